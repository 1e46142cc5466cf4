/*
 * Runs the real printer application as a child process for end-to-end tests and talks to it as a
 * client would, through its command line and through ipptool. Start writes the configuration into
 * a private directory, launches the server on a free loopback port and waits until it answers; the
 * commands and requests that follow depend on that port and directory. The free functions build
 * ipptool request text and read job ids and states out of its output. Stop ends the child, and the
 * destructor calls it before deleting the directory.
 */
#include "printer_app_harness.h"

#include "socket_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable; Start copies it so that the child
// inherits the test's environment.
extern char** environ;

namespace printerapptest {
namespace fs = std::filesystem;

PrinterApp::PrinterApp() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/vqpapp-XXXXXX";
  root_ = ::mkdtemp(pattern);
}

// The server is stopped first, as it would otherwise still be writing logs and state into the
// directory being removed. Setting VQ_E2E_KEEP, even to an empty value, keeps the directory for
// inspection. The error_code form is used so that a failed removal does not throw out of a
// destructor.
PrinterApp::~PrinterApp() {
  Stop();
  if (!std::getenv("VQ_E2E_KEEP")) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

// Shared by Start and Command, so that server and command-line client agree on the directory in
// which they meet. The pdfdriver.conf named here exists once Start has written it.
std::vector<std::pair<std::string, std::string>> PrinterApp::Environment() const {
  return {
      // The command line finds the server's socket, and PAPPL its temporary files, in root.
      {"SNAP_COMMON", root_},
      {"TMPDIR", root_},
      {"VELMORA_PPD_PATH", kSource + "/samples"},
      {"VELMORA_PDFDRIVER_CONF", root_ + "/pdfdriver.conf"},
  };
}

bool PrinterApp::Start(std::string& error, const std::vector<std::string>& extraOptions) {
  vqsupport::WriteFile(root_ + "/pdfdriver.conf",
                       "converter_dir = /usr/lib/cups/filter/\n"
                       "conversion_tables = " +
                           kSource +
                           "/packaging/velmora.convs\n"
                           "printer_public_key_file = " +
                           kPublicKey + "\n");
  vqsupport::WriteFile(root_ + "/admin-password", kAdminPassword + "\n", 0600);
  // Chosen before the arguments are built, because the number goes into server-port; PrinterUri
  // and IppTool use the same member later.
  port_ = vqsupport::FreeLoopbackPort();
  // VQ_SERVER_WRAPPER runs the server under a profiler ("perf record -g -o FILE --"), words
  // separated by spaces.
  std::vector<std::string> args;
  if (const char* wrapper = std::getenv("VQ_SERVER_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) args.push_back(word);
  }
  const std::vector<std::string> server = {VELMORA_PRINTER_APP_PATH,
                                           "server",
                                           "-o",
                                           "server-port=" + std::to_string(port_),
                                           "-o",
                                           "listen-hostname=localhost",
                                           "-o",
                                           "log-file=" + root_ + "/app.log",
                                           "-o",
                                           "log-level=debug",
                                           "-o",
                                           "spool-directory=" + root_ + "/spool",
                                           "-o",
                                           "state-file=" + root_ + "/app.state",
                                           "-o",
                                           "admin-password-file=" + root_ + "/admin-password"};
  // The server's command line follows the wrapper's words. With "perf record --" set, argv[0] is
  // "perf" and the application is an argument to it; without a wrapper, argv[0] is the application
  // itself.
  args.insert(args.end(), server.begin(), server.end());
  for (const auto& o : extraOptions) {
    args.push_back("-o");
    args.push_back(o);
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& [name, value] : Environment()) env.push_back(name + "=" + value);
  // These arrays point into the strings of args and env, so neither vector may change between here
  // and the spawn. Both arrays must end with a null pointer.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = root_ + "/server.out";
  // Standard output is opened first and then duplicated onto standard error, so both streams land
  // in server.out, which the start errors quote.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number directly. The pid is reset so that Stop does not signal
  // a process that was never started.
  if (rc != 0) {
    pid_ = -1;
    error = "cannot start velmora-printer-app";
    return false;
  }
  // Ready once it answers on its port.
  for (int i = 0; i < 100; ++i) {
    if (vqsupport::AcceptsOnLoopback(port_)) return true;
    int status = 0;
    // The child has ended and is reaped by this call, so its pid is no longer ours and must be
    // forgotten.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error = "velmora-printer-app ended at start: " + vqsupport::ReadFile(out);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The child is still running here and pid_ is kept, so Stop or the destructor can end it.
  error = "velmora-printer-app did not open its port: " + vqsupport::ReadFile(out);
  return false;
}

// Asks with SIGTERM, waits about ten seconds and then kills. Calling it twice, or after a failed
// start, does nothing, because pid_ is then -1.
void PrinterApp::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // If the loop already reaped the child, this call returns -1 rather than 0, so SIGKILL is not
  // sent to a pid that is no longer the child's.
  if (::waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

vqsupport::RunResult PrinterApp::Command(const std::vector<std::string>& args,
                                         const std::vector<std::string>& wrapper) const {
  std::vector<std::string> all = wrapper;
  all.push_back(VELMORA_PRINTER_APP_PATH);
  all.insert(all.end(), args.begin(), args.end());
  vqsupport::RunOptions options;
  options.environment = Environment();
  // PAPPL's command-line client leaves its parsed options to the exit, which LeakSanitizer would
  // report as a failed command; the server and the job streams stay checked.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Appended to the caller's own settings instead of replacing them: "halt_on_error=1" becomes
  // "halt_on_error=1:detect_leaks=0".
  options.environment.emplace_back("ASAN_OPTIONS",
                                   std::string(asan ? asan : "") + ":detect_leaks=0");
  options.seconds = 60;
  return vqsupport::Run(all, options);
}

bool PrinterApp::AddPrinter(const std::string& name, const std::string& driver,
                            const std::string& uri, std::string& error) const {
  const auto r = Command({"add", "-d", name, "-m", driver, "-v", uri});
  // The server's log is added, since the client's output may not say why the server refused. On
  // success error is left untouched.
  if (r.status != 0) error = "add " + name + ": " + r.output + "\n" + Log();
  return r.status == 0;
}

std::string PrinterApp::PrinterUri(const std::string& name) const {
  return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/" + name;
}

vqsupport::RunResult PrinterApp::IppTool(const std::string& testText, const std::string& printer,
                                         const std::vector<std::string>& arguments) const {
  // Shared by all PrinterApp objects in the process, so a later request gets a new file name and
  // earlier ones remain for inspection.
  static int counter = 0;
  const std::string file = root_ + "/request-" + std::to_string(++counter) + ".test";
  vqsupport::WriteFile(file, testText);
  std::vector<std::string> args = {"ipptool", "-t", "-T", "30"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // An empty printer name addresses the system object instead of a print queue. The URI given here
  // is what $uri stands for in the request text.
  args.push_back(printer.empty() ? "ipp://localhost:" + std::to_string(port_) + "/ipp/system"
                                 : PrinterUri(printer));
  args.push_back(file);
  vqsupport::RunOptions options;
  options.seconds = 60;
  return vqsupport::Run(args, options);
}

std::string PrinterApp::Log() const { return vqsupport::ReadFile(root_ + "/app.log"); }
std::string PrinterApp::State() const { return vqsupport::ReadFile(root_ + "/app.state"); }

// Leaves the opening brace unclosed and the operation group current, so the caller can append
// further attributes and must close the test itself.
std::string Header(const std::string& operation, const std::string& user) {
  return "{\n NAME \"" + operation + "\"\n OPERATION " + operation +
         "\n GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
         " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
         " ATTR name requesting-user-name " +
         user + "\n";
}

std::string PrintJobTest(const std::string& operationLines, const std::string& jobLines,
                         const std::string& format) {
  // The order matters: operationLines join the group opened by Header, and jobLines come after the
  // switch to the job group. $filename is filled in by ipptool, so the caller has to pass a file
  // with its arguments.
  return Header("Print-Job") + " ATTR mimeMediaType document-format " + format + "\n" +
         operationLines + " GROUP job-attributes-tag\n" + jobLines +
         " FILE $filename\n STATUS successful-ok\n EXPECT job-id OF-TYPE integer\n"
         " DISPLAY job-id\n}\n";
}

// Reads the id from the line that DISPLAY job-id prints: "job-id (integer) = 12" gives 12. Zero
// means that no such line was found; IPP job ids start at 1.
int JobIdOf(const vqsupport::RunResult& r) {
  std::smatch m;
  if (std::regex_search(r.output, m, std::regex(R"(job-id \(integer\) = (\d+))")))
    return std::stoi(m[1]);
  return 0;
}

// Polls until the job has a state other than "pending" or "processing". That includes
// "pending-held" and "processing-stopped", so a return does not prove that the job has finished.
// When the time runs out, the last state seen is returned, which is empty if no answer could be
// read.
JobState WaitForJob(const PrinterApp& app, const std::string& printer, int jobId, int seconds) {
  const std::string test =
      "{\n NAME \"job state\"\n OPERATION Get-Job-Attributes\n"
      " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
      " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
      " ATTR integer job-id " +
      std::to_string(jobId) +
      "\n"
      " ATTR name requesting-user-name alice\n"
      " ATTR keyword requested-attributes job-state,job-state-reasons,job-state-message\n"
      " STATUS successful-ok\n DISPLAY job-state\n DISPLAY job-state-reasons\n"
      " DISPLAY job-state-message\n}\n";
  JobState state;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Splits "job-state (enum) = completed" into the name and "completed". The name must be followed
  // by a space and a bracket, so "job-state" does not match the start of "job-state-reasons".
  const std::regex line(R"(^\s*(job-state|job-state-reasons|job-state-message) \([^)]*\) = (.*)$)");
  do {
    const auto r = app.IppTool(test, printer, {"-v"});
    std::istringstream in(r.output);
    std::string text;
    while (std::getline(in, text)) {
      std::smatch m;
      if (!std::regex_match(text, m, line)) continue;
      if (m[1] == "job-state") state.state = m[2];
      if (m[1] == "job-state-reasons") state.reasons = m[2];
      if (m[1] == "job-state-message") state.message = m[2];
    }
    // An empty state means that the request gave nothing readable, so it counts as not ready and
    // is tried again.
    if (state.state != "pending" && state.state != "processing" && !state.state.empty())
      return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return state;
}

}  // namespace printerapptest
