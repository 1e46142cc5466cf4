// JobFilter under a real CUPS scheduler on loopback: the sample PPD, a file device, the real
// pdftopdf converter through the packaged conversion table, and the job read back by the checker.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "filter_run.h"
#include "inspect.h"
#include "secblobenc/secblobenc.h"

namespace filtertest {
namespace {

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

int Command(std::vector<std::string> args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::freopen("/dev/null", "w", stdout);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A scheduler with its own configuration in a private folder, stopped with its scope.
class Scheduler {
 public:
  explicit Scheduler(const TempDir& dir) : port_(FreePort()) {
    const std::string root = dir.path();
    fs::permissions(root, fs::perms(0755));  // filters run as the scheduler's user
    for (const char* sub : {"conf", "cache", "state", "log", "serverbin/filter"})
      fs::create_directories(root + "/" + sub);
    for (const char* sub : {"spool", "tmp"}) {
      fs::create_directories(root + "/" + sub);
      fs::permissions(root + "/" + sub, fs::perms(01777));
    }
    for (const auto& e : fs::directory_iterator("/usr/lib/cups"))
      if (e.path().filename() != "filter")
        fs::create_symlink(e.path(), root + "/serverbin/" + e.path().filename().string());
    for (const auto& e : fs::directory_iterator("/usr/lib/cups/filter"))
      fs::create_symlink(e.path(), root + "/serverbin/filter/" + e.path().filename().string());
    fs::copy_file(FilterPath(), root + "/serverbin/filter/JobFilter");
    fs::permissions(root + "/serverbin/filter/JobFilter", fs::perms(0755));
    // The filter runs as the scheduler's user: give it copies it can read wherever the checkout is.
    fs::copy_file(VQ_SOURCE_DIR "/packaging/velmora.convs", root + "/velmora.convs");
    fs::copy_file(kKeys + "/printer-test-public.pem", root + "/printer-public.pem");
    WriteFile(root + "/pdfdriver.conf",
              "converter_dir = /usr/lib/cups/filter/\n"
              "conversion_tables = " +
                  root +
                  "/velmora.convs\n"
                  "printer_public_key_file = " +
                  root + "/printer-public.pem\n");
    WriteFile(root + "/conf/cupsd.conf",
              "Listen 127.0.0.1:" + std::to_string(port_) +
                  "\nLogLevel debug\nWebInterface No\nBrowsing No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                  "</Policy>\n");
    WriteFile(root + "/conf/cups-files.conf",
              "ServerRoot " + root + "/conf\nServerBin " + root +
                  "/serverbin\nDataDir /usr/share/cups\nRequestRoot " + root + "/spool\nCacheDir " +
                  root + "/cache\nStateDir " + root + "/state\nTempDir " + root +
                  "/tmp\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                  "/log/access_log\nPageLog " + root +
                  "/log/page_log\nFileDevice Yes\n"
                  "SetEnv VELMORA_PDFDRIVER_CONF " +
                  root + "/pdfdriver.conf\n");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root + "/conf/cupsd.conf").c_str(), "-s",
              (root + "/conf/cups-files.conf").c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 200 && !Accepts(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Scheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  bool running() const { return Accepts(port_); }

 private:
  int port_;
  pid_t pid_ = -1;
};

TEST(Scheduler, SecurePrintJobReachesTheDeviceAsAWellFormedStream) {
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/filter/pdftopdf"))
    GTEST_SKIP() << "no CUPS scheduler or pdftopdf on this system";
  TempDir dir;
  Scheduler cups(dir);
  ASSERT_TRUE(cups.running()) << ReadFile(dir / "log/error_log");
  const std::string device = dir / "device.prn";
  WriteFile(device, "");
  fs::permissions(device, fs::perms(0666));
  ASSERT_EQ(Command({"lpadmin", "-h", cups.host(), "-p", "vq", "-E", "-v", "file://" + device, "-P",
                     VQ_SOURCE_DIR "/samples/velmora-sample.ppd"}),
            0);

  const std::string password = "Passw0rd/Sched";
  const std::string stored =
      *secblobenc::StorageEncryptText(password, secblobenc::BuiltinStorageSeeds());
  ASSERT_EQ(Command({"lp",
                     "-h",
                     cups.host(),
                     "-d",
                     "vq",
                     "-n",
                     "2",
                     "-o",
                     "Collate=True",
                     "-o",
                     "sides=one-sided",
                     "-o",
                     "InputSlot=2ndTray",
                     "-o",
                     kTicket + "PrintTypeTicketKey=2",
                     "-o",
                     kTicket + "PrintTypeUserNameTicketKey=alice",
                     "-o",
                     kTicket + "PrintTypePasswordTicketKey=2468",
                     "-o",
                     kTicket + "JBAManageTypeListTicketKey=2",
                     "-o",
                     kTicket + "JBAUserIDListCtrlTicket=2",
                     "-o",
                     kTicket + "JBAUserIDTextEditTicket=alice",
                     "-o",
                     kTicket + "JBAUserPasswordTextEditTicket=" + stored,
                     VQ_SOURCE_DIR "/samples/sample.pdf"}),
            0);

  std::string stream;
  for (int i = 0; i < 300; ++i) {
    stream = ReadFile(device);
    if (stream.size() > 9 && stream.ends_with("@PJL EOJ\n")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto result = jobstream::Inspect(stream, ReadFile(kKeys + "/printer-test-private.pem"));
  ASSERT_TRUE(result.ok) << result.defect << "\n" << ReadFile(dir / "log/error_log");
  const auto& r = result.report;
  EXPECT_EQ(r.pdfPages, 3);  // the printer makes the copies
  EXPECT_EQ(r.Trailer("JOBCOPIES"), "2");
  EXPECT_EQ(r.Trailer("DUPLEXTYPE"), "SIMPLEX");
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/JobDescription/JobPassword"), "2468");
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/DocumentProcessing/MediaCol/MediaLocations/MediaLocation"),
            "Tray2");
  EXPECT_EQ(r.Attr("JOAU"), "alice");
  EXPECT_EQ(r.secrets.count("JOEP") ? r.secrets.at("JOEP") : "", password);
}

}  // namespace
}  // namespace filtertest
