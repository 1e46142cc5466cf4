// A private cupsd on loopback for tests: its own configuration, spool, state and log folders
// and port, the system's backends and cups-filters converters beside the driver's filter, queues
// added from a PPD, and the jobs' ends and attributes read back over IPP. Needs root.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver_config.h"

namespace vqsupport {

struct CupsdOptions {
  // Lines inside <Policy default>, before its <Limit All> (JobPrivateValues, ...).
  std::string policyLines;
  // The filter programs' folder: empty for one of the scheduler's own, into which `filters`
  // are copied; or an installed server-bin folder (with filter/JobFilter), used as it is. The
  // system's backends and converters are linked into either where it has none of that name.
  std::string serverBin;
  std::vector<std::string> filters;
  // The driver configuration every filter the scheduler runs reads (VELMORA_PDFDRIVER_CONF):
  // an existing file, or one written into <root>/etc from `driver`; neither: not set.
  std::string driverConfig;
  std::optional<DriverConfig> driver;
};

// How a job ended, as the scheduler says it.
struct JobEnd {
  bool completed = false;
  std::string state;    // "completed", "aborted", ... or "timeout"
  std::string reasons;  // job-state-reasons and job-printer-state-message
  std::string Describe() const { return state + " (" + reasons + ")"; }
};

class PrivateCupsd {
 public:
  PrivateCupsd() = default;
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Why no private cupsd can run here (not root, cupsd or the converters missing), or nullopt.
  static std::optional<std::string> Unavailable();

  // Starts cupsd; `error` says why when it could not (its log included).
  bool Start(const CupsdOptions& options, std::string& error);
  // Adds an enabled queue that aborts a job its filters fail rather than stopping itself.
  bool AddQueue(const std::string& name, const std::string& ppd, const std::string& deviceUri,
                std::string& error) const;

  // The scratch folder (removed with the object unless VQ_E2E_KEEP is set).
  const std::string& root() const { return root_; }
  // "127.0.0.1:PORT", for CUPS_SERVER or cupsSetServer.
  const std::string& server() const { return server_; }

  // Runs a CUPS client command (lp, lpadmin, lpoptions, ...) against this server.
  int Client(const std::vector<std::string>& args, std::string* output = nullptr) const;
  // Submits a file with lp; answers the job id, or 0 with lp's words in `output`.
  int Print(const std::string& queue, const std::string& file,
            const std::vector<std::string>& lpArguments, std::string& output) const;
  // Waits until the job has ended or `seconds` have passed.
  JobEnd WaitForJob(int job, int seconds) const;
  // Every attribute the scheduler shows `user` for the job, by name, its value as text.
  std::map<std::string, std::string> JobAttributes(int job, const std::string& user) const;
  // The jobs of a queue, finished ones included.
  int JobCount(const std::string& queue) const;

  // The scheduler's log, and its last part for failure messages.
  std::string Log() const;
  std::string LogTail(std::size_t bytes = 6000) const;

 private:
  std::string root_;
  std::string server_;
  int pid_ = -1;
};

}  // namespace vqsupport
