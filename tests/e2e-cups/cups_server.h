// A private cupsd on loopback (its own configuration, spool and log folders and port) with one
// queue whose PPD names JobFilter and whose device is an AppSocket listener run here.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

// Accepts AppSocket connections on 127.0.0.1 and keeps what each one sent.
class SocketListener {
 public:
  SocketListener();
  ~SocketListener();
  int port() const { return port_; }
  // The bytes of the next finished connection, waiting at most `seconds`.
  std::optional<std::string> Next(int seconds);

 private:
  void Run();
  int fd_ = -1;
  int port_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> received_;
  std::size_t taken_ = 0;
  std::thread thread_;
};

class CupsServer {
 public:
  // Lines for the default policy of cupsd.conf (JobPrivateValues, ...); before Start.
  void SetPolicyLines(std::string lines) { policyLines_ = std::move(lines); }
  // Starts cupsd and adds the queue; `error` says why when it could not.
  bool Start(const std::string& filterPath, int devicePort, std::string& error);
  ~CupsServer();

  const std::string& root() const { return root_; }
  // "127.0.0.1:PORT", for CUPS_SERVER or cupsSetServer in a test that talks libcups itself.
  const std::string& server() const { return server_; }
  // Runs a CUPS client command against this server; returns its exit status and output.
  int Client(const std::vector<std::string>& args, std::string* output = nullptr) const;
  // Submits a file with options; returns the job id or 0.
  int Print(const std::string& file, const std::vector<std::string>& options,
            std::string& output) const;
  // Waits until the job has completed; false on timeout or when it stopped or was aborted.
  bool WaitForJob(int job, int seconds) const;
  // The scheduler's log, for failure messages.
  std::string Log() const;

  static constexpr const char* kQueue = "vqe2e";

 private:
  std::string root_;
  std::string server_;
  int pid_ = -1;
  std::string policyLines_;
};

}  // namespace e2e
