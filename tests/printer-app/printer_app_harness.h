// A velmora-printer-app of the test's own: started on a free loopback port with its state,
// spool, socket and log in a scratch folder, our sample PPDs as its drivers and the test printer
// key in its driver configuration; printers added through its command line; requests sent with
// ipptool from test files written on the fly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace printerapptest {

inline const std::string kSource = VQ_SOURCE_DIR;
inline const std::string kPrivateKey = kSource + "/tests/fixtures/keys/printer-test-private.pem";
inline const std::string kPublicKey = kSource + "/tests/fixtures/keys/printer-test-public.pem";
// The administrator's password of every test application (for its web pages).
inline const std::string kAdminPassword = "test-admin-pw";

class PrinterApp {
 public:
  PrinterApp();
  ~PrinterApp();
  PrinterApp(const PrinterApp&) = delete;
  PrinterApp& operator=(const PrinterApp&) = delete;

  // Starts the server; `extraOptions` are more "-o name=value" settings.
  bool Start(std::string& error, const std::vector<std::string>& extraOptions = {});
  void Stop();
  bool running() const { return pid_ > 0; }

  // `velmora-printer-app SUB-COMMAND ARGS...` against this server; `wrapper` (such as setpriv
  // and its arguments) runs it as another user.
  vqsupport::RunResult Command(const std::vector<std::string>& args,
                               const std::vector<std::string>& wrapper = {}) const;
  bool AddPrinter(const std::string& name, const std::string& driver, const std::string& uri,
                  std::string& error) const;

  // Runs an ipptool test file against a printer (the system when `printer` is empty).
  vqsupport::RunResult IppTool(const std::string& testText, const std::string& printer,
                               const std::vector<std::string>& arguments = {}) const;

  std::string PrinterUri(const std::string& name) const;
  int port() const { return port_; }
  int pid() const { return pid_; }
  const std::string& root() const { return root_; }
  std::string Log() const;
  std::string State() const;
  std::vector<std::pair<std::string, std::string>> Environment() const;

 private:
  std::string root_;
  int port_ = 0;
  int pid_ = -1;
};

// ipptool test text: the start of a request from `user` to the test's URI (operation group open).
std::string Header(const std::string& operation, const std::string& user = "alice");
// A Print-Job request: operation and job attribute lines in ipptool's syntax.
std::string PrintJobTest(const std::string& operationLines, const std::string& jobLines,
                         const std::string& format = "application/pdf");
// The job-id an ipptool run displayed (0 when none).
int JobIdOf(const vqsupport::RunResult& r);

// The state of a job as Get-Job-Attributes answers it.
struct JobState {
  std::string state;    // "completed", "aborted", "pending", ...
  std::string reasons;  // job-state-reasons
  std::string message;  // job-state-message
};
// Polls the job until it leaves pending/processing or `seconds` pass.
JobState WaitForJob(const PrinterApp& app, const std::string& printer, int jobId, int seconds = 60);

}  // namespace printerapptest
