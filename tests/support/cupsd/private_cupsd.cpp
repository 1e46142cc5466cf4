/*
 * Runs a throwaway CUPS scheduler out of a scratch folder and acts as its client. Start has to
 * succeed first: it lays out the folders, assembles the filter tree, writes both configuration
 * files, forks cupsd and waits for its port. The other methods build on what it leaves in root_,
 * server_ and pid_: commands run with CUPS_SERVER set, job queries open their own HTTP connection,
 * and the log is read from disk. The destructor stops the child before it removes the folder.
 */
#include "private_cupsd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>

#include "process.h"
#include "socket_listener.h"

namespace vqsupport {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemServerBin = "/usr/lib/cups";

// Links every entry of `from` into `to` that `to` has none of, `except` left out.
void LinkMissing(const fs::path& from, const fs::path& to, const std::string& except = {}) {
  for (const auto& entry : fs::directory_iterator(from)) {
    const auto name = entry.path().filename();
    if (name == except) continue;
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as present. A link that
    // cannot be made is passed over, as `ec` is not looked at.
    if (!fs::exists(fs::symlink_status(to / name, ec)))
      fs::create_symlink(entry.path(), to / name, ec);
  }
}

// These two let unique_ptr release the CUPS handles on each return path; unique_ptr does not call
// them for a null handle.
struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

}  // namespace

std::optional<std::string> PrivateCupsd::Unavailable() {
  if (::geteuid() != 0) return "a private cupsd needs root";
  // pdftopdf is taken as the sign that the cups-filters converters are installed.
  if (::access("/usr/sbin/cupsd", X_OK) != 0 ||
      ::access((std::string(kSystemServerBin) + "/filter/pdftopdf").c_str(), X_OK) != 0)
    return "cupsd or cups-filters is not installed";
  return std::nullopt;
}

bool PrivateCupsd::Start(const CupsdOptions& options, std::string& error) {
  if (auto why = Unavailable()) {
    error = *why;
    return false;
  }
  char pattern[] = "/tmp/vqcupsd-XXXXXX";
  if (!::mkdtemp(pattern)) {
    error = "no scratch folder";
    return false;
  }
  // Recorded as soon as the folder exists, so the destructor also clears up after a later step has
  // failed.
  root_ = pattern;
  // Filters run as lp: every folder on their way must be reachable, the temporary one writable.
  ::chmod(root_.c_str(), 0755);
  for (const char* dir : {"conf", "conf/ppd", "spool", "cache", "state", "log", "tmp"}) {
    fs::create_directories(root_ + "/" + dir);
    ::chmod((root_ + "/" + dir).c_str(), 0755);
  }
  ::chmod((root_ + "/tmp").c_str(), 01777);

  // cupsd runs only filters owned by root and writable by nobody else: copies, mode 0755.
  const fs::path serverBin =
      options.serverBin.empty() ? fs::path(root_) / "lib" : fs::path(options.serverBin);
  std::error_code ec;
  fs::create_directories(serverBin / "filter", ec);
  for (const auto& filter : options.filters) {
    const fs::path copy = serverBin / "filter" / fs::path(filter).filename();
    if (!fs::copy_file(filter, copy, fs::copy_options::overwrite_existing, ec)) {
      error = "cannot copy " + filter + ": " + ec.message();
      return false;
    }
    ::chmod(copy.c_str(), 0755);
  }
  // The test's filters were copied first, so a system filter of the same name is not linked over
  // them. `filter` is left out here and filled entry by entry in the second call, because it has
  // to be a real folder holding both kinds.
  LinkMissing(kSystemServerBin, serverBin, "filter");
  LinkMissing(fs::path(kSystemServerBin) / "filter", serverBin / "filter");

  std::string driverConfig = options.driverConfig;
  if (options.driver) {
    // `driver` wins over a path in `driverConfig`; an empty answer means that `error` is already
    // set.
    driverConfig = WriteDriverConfig(root_ + "/etc", *options.driver, error);
    if (driverConfig.empty()) return false;
  }

  // Chosen before the files are written, because the Listen line, server_ and the start check
  // below must all name the same port.
  const int port = FreeLoopbackPort();
  server_ = "127.0.0.1:" + std::to_string(port);
  const std::string conf = root_ + "/conf/cupsd.conf";
  const std::string files = root_ + "/conf/cups-files.conf";
  // Job history is kept without a limit on the number of jobs, since WaitForJob and JobCount ask
  // about jobs that have already ended. The debug log level feeds Log and LogTail.
  WriteFile(conf, "Listen " + server_ +
                      "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                      "DefaultAuthType None\nMaxJobs 0\nPreserveJobHistory Yes\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n" +
                      options.policyLines +
                      "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  // Debian's cupsd 2.4 passes its filters only the environment that SetEnv names.
  std::string filesConf = "ServerRoot " + root_ + "/conf\nServerBin " + serverBin.string() +
                          "\nDataDir /usr/share/cups\nRequestRoot " + root_ + "/spool\nCacheDir " +
                          root_ + "/cache\nStateDir " + root_ + "/state\nTempDir " + root_ +
                          "/tmp\nAccessLog " + root_ + "/log/access_log\nErrorLog " + root_ +
                          "/log/error_log\nPageLog " + root_ + "/log/page_log\nPrintcap " + root_ +
                          "/printcap\nFileDevice No\nUser lp\nGroup lp\n";
  if (!driverConfig.empty()) filesConf += "SetEnv VELMORA_PDFDRIVER_CONF " + driverConfig + "\n";
  WriteFile(files, filesConf);

  pid_ = ::fork();
  // `-f` keeps cupsd in the foreground, so pid_ stays the scheduler's own process for waitpid and
  // SIGTERM. If exec fails, _exit ends the child without running the test program's exit handlers.
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Up to 200 tries with 100 ms between them, about 20 seconds. The exit check comes first, so a
  // scheduler that rejects its configuration is reported at once with its log.
  for (int i = 0; i < 200; ++i) {
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped, so the destructor must neither signal nor wait for that number
      // again.
      pid_ = -1;
      error = "cupsd exited at start:\n" + Log();
      return false;
    }
    if (AcceptsOnLoopback(port)) return true;
    ::usleep(100000);
  }
  error = "cupsd did not start listening:\n" + Log();
  return false;
}

bool PrivateCupsd::AddQueue(const std::string& name, const std::string& ppd,
                            const std::string& deviceUri, std::string& error) const {
  std::string out;
  // `-E` has to follow `-p`: there it enables the queue and lets it accept jobs, while before `-p`
  // it would ask for encryption.
  if (Client({"lpadmin", "-p", name, "-E", "-v", deviceUri, "-P", ppd, "-o",
              "printer-error-policy=abort-job"},
             &out) != 0) {
    error = "lpadmin failed for " + name + ": " + out;
    return false;
  }
  return true;
}

// Waiting for the child before deleting keeps cupsd from writing into a folder that is being
// removed. The test on pid_ matters because kill with -1 would signal every process it may reach.
// remove_all deletes the links into the system's folders, not their targets, and with `ec` it
// reports failure without throwing.
PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  if (!root_.empty() && std::getenv("VQ_E2E_KEEP") == nullptr) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

// Passes on the status from Run, so -1 means that the command was killed or never ran, and
// anything else is the command's own exit status.
int PrivateCupsd::Client(const std::vector<std::string>& args, std::string* output) const {
  RunOptions options;
  options.environment = {{"CUPS_SERVER", server_}};
  const RunResult result = Run(args, options);
  if (output) *output = result.output;
  return result.status;
}

int PrivateCupsd::Print(const std::string& queue, const std::string& file,
                        const std::vector<std::string>& lpArguments, std::string& output) const {
  std::vector<std::string> args = {"lp", "-d", queue};
  args.insert(args.end(), lpArguments.begin(), lpArguments.end());
  args.push_back(file);
  if (Client(args, &output) != 0) return 0;
  std::smatch m;
  // The id is read from lp's reply: for queue `office`, "request id is office-12 (1 file(s))"
  // gives 12. A reply without such an id counts as a failure, like a non-zero status.
  if (!std::regex_search(output, m, std::regex(queue + "-([0-9]+)"))) return 0;
  return std::atoi(m[1].str().c_str());
}

std::map<std::string, std::string> PrivateCupsd::JobAttributes(int job,
                                                               const std::string& user) const {
  std::map<std::string, std::string> attributes;
  const auto colon = server_.find(':');
  // server_ is split at its colon into host and port. The connection is blocking and gives up
  // after 5000 ms; the caller then gets an empty map, which WaitForJob treats as "ask again".
  std::unique_ptr<http_t, HttpCloser> http(
      httpConnect2(server_.substr(0, colon).c_str(), std::atoi(server_.c_str() + colon + 1),
                   nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr));
  if (!http) return attributes;
  // Left as a plain pointer because cupsDoRequest frees the request; an owner here would free it
  // twice.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  // The scheduler applies its privacy rules to this name, so the same job can show different
  // values to different users.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               user.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  std::unique_ptr<ipp_t, IppDeleter> response(cupsDoRequest(http.get(), request, "/"));
  // A null response yields no first attribute, so a failed request also ends in an empty map.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a;
       a = ippNextAttribute(response.get())) {
    // Separators between attribute groups have no name and cannot be map keys.
    if (!ippGetName(a)) continue;
    std::string value(4096, '\0');
    // The result is the full length needed, which may exceed the buffer: a 5000-byte value is cut
    // to the 4095 bytes that were really written.
    const std::size_t n = ippAttributeString(a, value.data(), value.size());
    value.resize(std::min(n, value.size() - 1));
    attributes[ippGetName(a)] = value;
  }
  return attributes;
}

JobEnd PrivateCupsd::WaitForJob(int job, int seconds) const {
  JobEnd end;
  end.state = "timeout";
  // Ten polls a second: 120 seconds means 1200 polls. The time the queries take comes on top, so
  // the wait can run longer than `seconds`.
  for (int tick = 0; tick < seconds * 10; ++tick) {
    // root may read every job, whoever owns it.
    const auto attributes = JobAttributes(job, "root");
    const auto state = attributes.find("job-state");
    if (state != attributes.end()) {
      end.state = state->second;
      const auto reasons = attributes.find("job-state-reasons");
      const auto message = attributes.find("job-printer-state-message");
      end.reasons = (reasons == attributes.end() ? "" : reasons->second) + "; " +
                    (message == attributes.end() ? "" : message->second);
      if (end.state == "completed") {
        end.completed = true;
        return end;
      }
      if (end.state == "aborted" || end.state == "canceled" || end.state == "stopped") return end;
    }
    ::usleep(100000);
  }
  // Plain "timeout" is left for a job whose state could never be read; otherwise the last state
  // seen is added, as in "timeout while processing".
  if (end.state != "timeout") end.state = "timeout while " + end.state;
  return end;
}

int PrivateCupsd::JobCount(const std::string& queue) const {
  const auto colon = server_.find(':');
  std::unique_ptr<http_t, HttpCloser> http(
      httpConnect2(server_.substr(0, colon).c_str(), std::atoi(server_.c_str() + colon + 1),
                   nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr));
  if (!http) return -1;
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, not just those of the user running the test.
  const int count = cupsGetJobs2(http.get(), &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(count, jobs);
  return count;
}

std::string PrivateCupsd::Log() const { return ReadFile(root_ + "/log/error_log"); }

std::string PrivateCupsd::LogTail(std::size_t bytes) const {
  const std::string log = Log();
  // A 10000-byte log with a limit of 6000 starts at offset 4000; a shorter log is returned whole.
  return log.substr(log.size() > bytes ? log.size() - bytes : 0);
}

}  // namespace vqsupport
