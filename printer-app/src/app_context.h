// What the callbacks of one running printer application share: the driver catalog, the secrets
// waiting for their jobs and the program that makes job streams.
#pragma once

#include <pappl/pappl.h>

#include <mutex>
#include <string>
#include <vector>

#include "driver_catalog.h"
#include "job_claims.h"
#include "job_credentials.h"
#include "stream_server.h"

namespace printerapp {

struct AppContext {
  DriverCatalog catalog;
  std::vector<pappl_pr_driver_t> drivers;  // PAPPL's list, pointing into the catalog
  CredentialVault vault;
  JobClaims claims;
  std::string helperPath;   // this program, re-executed to make job streams
  StreamServer streams;     // the helper kept running, which forks one process per job
  std::string spoolDir;     // PAPPL's spool folder: job documents and attribute files
  std::string settingsDir;  // per-printer settings (device key, configuration), beside the state
  std::string stateFile;    // PAPPL's state: printers, devices, defaults
  // Looking up a job attribute moves the attribute list's cursor, and so does PAPPL writing a
  // waiting job's attributes when it saves its state: the two never run at once.
  std::mutex jobAttributes;
  std::string adminGroup;  // members administer over the local socket (peer credentials)
};

}  // namespace printerapp
