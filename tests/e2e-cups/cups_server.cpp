/*
 * Runs a throwaway CUPS scheduler and, beside it, a loopback socket that plays the printer.
 * CupsServer::Start builds a scratch tree, writes the configuration, forks cupsd and adds one
 * queue whose device is the port given by the caller. After that Print submits through lp,
 * WaitForJob polls the scheduler for the job's state, and the bytes sent to a SocketListener are
 * gathered by its thread and handed out by Next in order of arrival. The root folder and server
 * address are set by Start, so the other CupsServer methods depend on it; the destructors stop the
 * process and the thread before they release what these use.
 */
#include "cups_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace e2e {
namespace fs = std::filesystem;

namespace {

// The temporary stream is destroyed at the end of its statement, so the text is flushed and closed
// before the mode changes. The explicit chmod makes the mode independent of the umask.
void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A port nobody listens on right now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 from the initialisation, which asks the kernel to choose an unused port;
  // getsockname then reads the choice back. If either call fails the result stays 0.
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// A completed handshake is the whole test: nothing is sent. Start uses it to learn when cupsd has
// begun to listen.
bool CanConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// The queue's PPD: a PDF printer whose only filter is JobFilter.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VQE2E.PPD"
*Manufacturer: "Velmora"
*Product: "(Velmora Loopback Printer)"
*ModelName: "Velmora Loopback Printer"
*ShortNickName: "Velmora Loopback Printer"
*NickName: "Velmora Loopback Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "30"
*cupsVersion: 2.4
*cupsManualCopies: False
*cupsFilter: "application/pdf 0 JobFilter"
*VQPrinterLanguageEncoding: "SJIS"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize Letter/Letter: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*PageRegion Letter/Letter: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea Letter/Letter: "12 12 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*OpenUI *Duplex/Two-Sided: PickOne
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long Edge: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
*OpenUI *InputSlot/Paper Source: PickOne
*DefaultInputSlot: Auto
*InputSlot Auto/Auto Select: ""
*InputSlot BypassTray/Bypass Tray: ""
*CloseUI: *InputSlot
)PPD";

}  // namespace

// Binds to port 0 as FreePort does, but keeps the socket open, so the number stays reserved. On
// failure port_ remains 0 and no thread starts, which callers can see through port().
SocketListener::SocketListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return;
  port_ = ntohs(addr.sin_port);
  // Started last, because Run reads fd_ without the lock and needs a listening socket.
  thread_ = std::thread([this] { Run(); });
}

// An idle thread notices the flag within one poll timeout, and a connection being read is finished
// first. The socket is closed after the join because Run still polls it until then.
SocketListener::~SocketListener() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

// Serves one connection at a time; another sender waits in the listen backlog meanwhile.
void SocketListener::Run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd p{fd_, POLLIN, 0};
    // The 200 ms limit bounds how long a stop request can go unseen. A timeout or an interrupted
    // poll simply leads back to the stop check.
    if (::poll(&p, 1, 200) <= 0) continue;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The printer reads until the sender shuts its side down, then closes.
    std::string data;
    char buffer[65536];
    for (;;) {
      // A result of 0 means the sender has shut its side down. An interrupted read is repeated;
      // another error ends the stream, and the bytes that came before it are still queued.
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    ::close(client);
    // The lock is taken once the stream is complete, so Next cannot return half a job. A
    // connection that sent nothing is queued too, as an empty string.
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(data));
    ready_.notify_all();
  }
}

// received_ does not shrink; taken_ counts the entries handed out. With two streams waiting and
// taken_ at 0, the first call returns entry 0 and the second entry 1, both without waiting. A
// timeout gives nullopt and leaves taken_ alone.
std::optional<std::string> SocketListener::Next(int seconds) {
  std::unique_lock lock(mutex_);
  if (!ready_.wait_for(lock, std::chrono::seconds(seconds),
                       [this] { return received_.size() > taken_; }))
    return std::nullopt;
  return received_[taken_++];
}

// A false return may leave a scratch folder or a running cupsd behind; root_ and pid_ record them,
// and the destructor cleans them up.
bool CupsServer::Start(const std::string& filterPath, int devicePort, std::string& error) {
  if (::geteuid() != 0) {
    error = "a private cupsd needs root";
    return false;
  }
  if (::access("/usr/sbin/cupsd", X_OK) != 0 ||
      ::access("/usr/lib/cups/filter/pdftopdf", X_OK) != 0) {
    error = "cupsd or cups-filters is not installed";
    return false;
  }
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/vqe2e-XXXXXX";
  if (!::mkdtemp(pattern)) {
    error = "no scratch folder";
    return false;
  }
  root_ = pattern;
  // Filters run as lp: every folder on their way must be reachable, the temporary one writable.
  ::chmod(root_.c_str(), 0755);
  // Parents are listed by themselves so that they get their own chmod: creating conf/ppd alone
  // would also make conf, but with a mode left to the umask.
  for (const char* dir :
       {"conf", "conf/ppd", "lib", "lib/filter", "spool", "cache", "state", "log", "tmp", "etc"}) {
    fs::create_directories(root_ + "/" + dir);
    ::chmod((root_ + "/" + dir).c_str(), 0755);
  }
  ::chmod((root_ + "/tmp").c_str(), 01777);
  // These system folders are linked whole. lib/filter is a real folder with one link per filter,
  // so that JobFilter can be placed beside them.
  for (const char* dir : {"backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"}) {
    // With an error_code, a link that cannot be made is skipped instead of throwing.
    std::error_code ec;
    fs::create_directory_symlink(std::string("/usr/lib/cups/") + dir, root_ + "/lib/" + dir, ec);
  }
  for (const auto& entry : fs::directory_iterator("/usr/lib/cups/filter")) {
    std::error_code ec;
    fs::create_symlink(entry.path(), root_ + "/lib/filter/" + entry.path().filename().string(), ec);
  }
  // cupsd runs only filters owned by root and writable by nobody else.
  const std::string filter = root_ + "/lib/filter/JobFilter";
  // A copy, not a link: this process runs as root, so the new file belongs to root whoever built
  // the filter.
  fs::copy_file(filterPath, filter, fs::copy_options::overwrite_existing);
  ::chmod(filter.c_str(), 0755);

  // The driver configuration as packaged, with the test printer key so that the test can open
  // the passwords the printer receives.
  const std::string source = VQ_SOURCE_DIR;
  std::string table = source + "/packaging/velmora.convs";
  // Without a readable packaged table, a single rule stands in: PDF to application/vnd.apple-pdf
  // at cost 0 through pdftopdf.
  if (::access(table.c_str(), R_OK) != 0) {
    table = root_ + "/etc/velmora.convs";
    WriteFile(table, "application/pdf application/vnd.apple-pdf 0 pdftopdf\n");
  }
  fs::copy_file(source + "/tests/fixtures/keys/printer-test-public.pem",
                root_ + "/etc/printer-test-public.pem");
  ::chmod((root_ + "/etc/printer-test-public.pem").c_str(), 0644);
  WriteFile(root_ + "/etc/pdfdriver.conf",
            "converter_dir = /usr/lib/cups/filter/\n"
            "conversion_tables = " +
                table +
                "\n"
                "printer_public_key_file = " +
                root_ +
                "/etc/printer-test-public.pem\n"
                "job_copy_flag_path = " +
                root_ + "/no-job-copies\n");

  const int port = FreePort();
  // Client and WaitForJob take the address from here, so it must be set before lpadmin runs below.
  server_ = "127.0.0.1:" + std::to_string(port);
  // policyLines_ goes in as it is, directly before the Limit block, so its last line must bring
  // its own line end. PreserveJobHistory keeps finished jobs listed, which WaitForJob relies on to
  // see the completed state.
  WriteFile(root_ + "/conf/cupsd.conf",
            "Listen " + server_ +
                "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                "DefaultAuthType None\nMaxJobs 0\nPreserveJobHistory Yes\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n" +
                policyLines_ + "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  // ServerBin points cupsd at the linked tree, where JobFilter lies. SetEnv passes the path of
  // pdfdriver.conf to the programs cupsd starts, the filter among them.
  WriteFile(root_ + "/conf/cups-files.conf", "ServerRoot " + root_ + "/conf\nServerBin " + root_ +
                                                 "/lib\nDataDir /usr/share/cups\n"
                                                 "RequestRoot " +
                                                 root_ + "/spool\nCacheDir " + root_ +
                                                 "/cache\nStateDir " + root_ + "/state\nTempDir " +
                                                 root_ + "/tmp\nAccessLog " + root_ +
                                                 "/log/access_log\n"
                                                 "ErrorLog " +
                                                 root_ + "/log/error_log\nPageLog " + root_ +
                                                 "/log/page_log\n"
                                                 "Printcap " +
                                                 root_ +
                                                 "/printcap\nFileDevice No\nUser lp\nGroup lp\n"
                                                 "SetEnv VELMORA_PDFDRIVER_CONF " +
                                                 root_ + "/etc/pdfdriver.conf\n");
  WriteFile(root_ + "/vqe2e.ppd", kPpd);

  // The -f option keeps cupsd in the foreground, so pid_ is the scheduler itself and both waitpid
  // and SIGTERM reach it. If exec fails, the child ends with 127 and the loop below reports an
  // early exit.
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root_ + "/conf/cupsd.conf").c_str(), "-s",
            (root_ + "/conf/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool up = false;
  // Up to 200 tries with 100 ms between them, so about 20 seconds.
  for (int i = 0; i < 200 && !up; ++i) {
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped, so its number may be reused; -1 keeps the destructor from
      // signalling a stranger.
      pid_ = -1;
      error = "cupsd exited at start:\n" + Log();
      return false;
    }
    up = CanConnect(port);
    if (!up) ::usleep(100000);
  }
  if (!up) {
    error = "cupsd did not start listening:\n" + Log();
    return false;
  }
  std::string out;
  const std::string uri = "socket://127.0.0.1:" + std::to_string(devicePort);
  // After -p, the -E option enables the queue and lets it accept jobs. With abort-job a failed job
  // is aborted and the queue keeps running, so later jobs still print.
  if (Client({"lpadmin", "-p", kQueue, "-E", "-v", uri, "-P", root_ + "/vqe2e.ppd", "-o",
              "printer-error-policy=abort-job"},
             &out) != 0) {
    error = "lpadmin failed: " + out;
    return false;
  }
  return true;
}

// cupsd is waited for first, as it may write to the tree until it ends. VQ_E2E_KEEP keeps the tree
// whatever its value, even an empty one. remove_all deletes the links under lib, not the system
// files they point to.
CupsServer::~CupsServer() {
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

// Standard output and standard error arrive mixed in `output`. The result is 127 if the command
// could not be run, and -1 if the pipe failed or a signal ended the child.
int CupsServer::Client(const std::vector<std::string>& args, std::string* output) const {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::dup2(pipefd[1], 2);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
    // The pointers borrow from `args`, which stays alive until exec replaces the process; execvp
    // needs the closing null.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  // The parent has closed its write end, or the read would not see the end of the output. Reading
  // comes before waitpid because a child blocked on a full pipe would not exit.
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipefd[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CupsServer::Print(const std::string& file, const std::vector<std::string>& options,
                      std::string& output) const {
  std::vector<std::string> args = {"lp", "-d", kQueue};
  for (const auto& o : options) {
    args.push_back("-o");
    args.push_back(o);
  }
  args.push_back(file);
  if (Client(args, &output) != 0) return 0;
  std::smatch m;
  // lp names the request as queue and number: from "vqe2e-12" the group takes 12. Job numbers
  // start at 1, so 0 is free to mean failure, and `output` then holds lp's own words.
  if (!std::regex_search(output, m, std::regex(std::string(kQueue) + "-([0-9]+)"))) return 0;
  return std::atoi(m[1].str().c_str());
}

// Five tries a second, so 10 seconds make 50 tries; time spent connecting comes on top. A failed
// connection uses up one try and is not an error.
bool CupsServer::WaitForJob(int job, int seconds) const {
  const auto colon = server_.find(':');
  const std::string host = server_.substr(0, colon);
  const int port = std::atoi(server_.c_str() + colon + 1);
  for (int tick = 0; tick < seconds * 5; ++tick) {
    http_t* http =
        httpConnect2(host.c_str(), port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (http) {
      cups_job_t* jobs = nullptr;
      // All jobs are requested, since a finished one is no longer among the active jobs.
      const int count = cupsGetJobs2(http, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
      ipp_jstate_t state = IPP_JSTATE_PENDING;
      bool found = false;
      for (int i = 0; i < count; ++i) {
        if (jobs[i].id == job) {
          // Copied out because the array is freed before the state is judged.
          state = jobs[i].state;
          found = true;
        }
      }
      cupsFreeJobs(count, jobs);
      httpClose(http);
      // Completed has the highest number of the IPP job states, above stopped, canceled and
      // aborted, so it must be tested before the >= below.
      if (found && state == IPP_JSTATE_COMPLETED) return true;
      if (found && state >= IPP_JSTATE_STOPPED) return false;
    }
    ::usleep(200000);
  }
  return false;
}

std::string CupsServer::Log() const { return ReadFile(root_ + "/log/error_log"); }

}  // namespace e2e
