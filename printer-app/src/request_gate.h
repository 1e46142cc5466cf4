// Every IPP request the server receives is checked and cleaned here before PAPPL handles, logs or
// stores any of it, on every connection (network, TLS and PAPPL's local socket alike): secrets
// leave the request, the local socket's peer is checked before it may administer, and requests
// PAPPL 1.3 cannot survive are refused with a reason.
#pragma once

#include <pappl/pappl.h>
#include <sys/types.h>

#include <string>

#include "app_context.h"
#include "job_credentials.h"

namespace printerapp {

// Who sent a request over PAPPL's local socket (peer credentials); PAPPL asks no login there.
struct Peer {
  bool localSocket = false;
  bool administrator = false;  // root, the server's own user, or a member of the admin group
  std::string user;            // the peer's login name
};

struct GateVerdict {
  ipp_status_t status = IPP_STATUS_OK;  // anything else refuses the request with `message`
  std::string message;
  bool ok() const { return status == IPP_STATUS_OK; }
};

// Checks and cleans `request` as sent by `peer`. `pending` receives the secrets a job-creating
// request carried, for the job PAPPL is about to make in this thread.
GateVerdict CheckRequest(pappl_system_t* system, const Peer& peer, ipp_t* request,
                         JobSecrets& pending);

// PAPPL 1.3 cannot process a job without a document: such a job must never be released.
bool HasDocument(pappl_job_t* job);
// A held job of `printer` that has no document yet, or 0.
int HeldJobWithoutDocument(pappl_printer_t* printer);

// Whether the user `uid` (primary group `gid`) may administer from the local socket.
bool MayAdminister(uid_t uid, gid_t gid, const std::string& adminGroup);

// Puts the gate in front of `system`, the server of this process.
void InstallRequestGate(pappl_system_t* system, AppContext* app);

// The secrets of the job this thread's request is creating (once; empty afterwards).
JobSecrets TakePendingSecrets();

}  // namespace printerapp
