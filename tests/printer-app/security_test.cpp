// What no client may do to velmora-printer-app: crash it, read a job's secrets anywhere (other
// users' answers, the spool, the state, the log, the web pages), print a secure job without its
// passcode, administer it without the right, or change the log level or a printer without the
// administrator's login. Last, a seeded run of malformed requests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cups/cups.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <thread>

#include "inspect.h"
#include "printer_app_harness.h"
#include "socket_listener.h"

namespace printerapptest {
namespace {

namespace fs = std::filesystem;

const std::string kSamplePdf = kSource + "/samples/sample.pdf";
// Secrets found nowhere else, so that any search that finds them finds a leak.
const std::string kPasscode = "31415926";
const std::string kAccountPassword = "Acct-Leak-Qx7w";

std::string Url(const PrinterApp& app, const std::string& path) {
  return "http://localhost:" + std::to_string(app.port()) + path;
}

// curl's answer: the HTTP status, then the body.
struct Page {
  int status = 0;
  std::string body;
};
// The body goes to `page.html` under the app's root and the status to standard output, so the
// output can be parsed as a number. Each call writes to that same file, so calls must not overlap.
// An `-F` among `args` makes the request a form POST. With `login` false no credentials are sent,
// unless `args` brings its own `-u`.
Page Curl(const PrinterApp& app, const std::string& path, std::vector<std::string> args = {},
          bool login = true) {
  const std::string body = app.root() + "/page.html";
  std::vector<std::string> all = {"curl", "-s", "-o", body, "-w", "%{http_code}"};
  if (login) {
    all.push_back("-u");
    all.push_back("admin:" + kAdminPassword);
  }
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(Url(app, path));
  const auto r = vqsupport::Run(all);
  Page page;
  // When no HTTP answer comes, curl prints 000, which becomes 0 and matches no status that a test
  // expects.
  page.status = std::atoi(r.output.c_str());
  page.body = vqsupport::ReadFile(body);
  return page;
}

// The session token PAPPL's forms need (a form without it is refused before its action).
std::string Session(const PrinterApp& app, const std::string& path) {
  std::smatch m;
  // The page is kept in a named string because the match in `m` points into it until `m[1].str()`
  // copies the token out.
  const std::string page = Curl(app, path).body;
  // The backslash keeps the group's closing parenthesis and the quote after it from ending the raw
  // string early; the regex still matches a plain quote. A page without the field gives an empty
  // token, which callers assert against before they post a form.
  return std::regex_search(page, m, std::regex(R"(name="session" value="([0-9a-f]+)\")"))
             ? m[1].str()
             : "";
}

// Every file under `folder`, read whole.
std::string AllFiles(const std::string& folder) {
  std::string all;
  // With an error code passed in, a folder that does not exist gives no entries instead of an
  // exception, and the result is empty. PDF files are left out of the text.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() != ".pdf")
      all += vqsupport::ReadFile(entry.path());
  return all;
}

// Looks for `secret` as a substring in both parts of an opened stream, its secrets and its ticket.
// This is the counterpart to the leak search: it shows that the passcode did reach the printer, so
// its absence elsewhere means something.
bool StreamHolds(const jobstream::Report& report, const std::string& secret) {
  for (const auto& [code, value] : report.secrets)
    if (value.find(secret) != std::string::npos) return true;
  for (const auto& [path, text] : report.ticket)
    if (text.find(secret) != std::string::npos) return true;
  return false;
}

// Gives each test its own server with one printer, `office`, whose device is the test's own
// listener. `listener_` is declared before `app_` and is therefore destroyed after it, which keeps
// the device in place until the server object is gone.
class PrinterAppSecurity : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so the tests can take a started
  // server and its printer for granted.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(app_.Start(error)) << error;
    ASSERT_TRUE(app_.AddPrinter("office", "velmora-sample", listener_.uri(), error)) << error;
  }
  // This returns a value, so it cannot use gtest's fatal ASSERT, which needs a void function. A
  // failed submission is recorded and the test goes on, so a caller that depends on the id should
  // assert that it is above 0.
  int Submit(const std::string& test, const std::string& file = kSamplePdf) {
    const auto r = app_.IppTool(test, "office", {"-v", "-f", file});
    EXPECT_EQ(r.status, 0) << r.output;
    return JobIdOf(r);
  }
  // Answers that the server still serves requests.
  bool Alive() {
    // A whole IPP exchange rather than a look at the process, so a server that still runs but no
    // longer answers successfully counts as dead too.
    const auto r = app_.IppTool(Header("Get-Printer-Attributes") +
                                    " ATTR keyword requested-attributes printer-state\n"
                                    " STATUS successful-ok\n}\n",
                                "office");
    return r.status == 0;
  }
  // Reads each place as it is at this moment, so call it once the job under test has ended or its
  // request was refused; what is written later is not searched.
  std::string Everything() {
    return app_.Log() + AllFiles(app_.root() + "/spool") + app_.State() +
           vqsupport::ReadFile(app_.root() + "/server.out");
  }
  // What a client received is not among the places searched by default. Pass such answers and
  // pages as `extra`, joined into one string.
  void ExpectNoSecretAnywhere(const std::string& extra = "") {
    const std::string all = Everything() + extra;
    EXPECT_EQ(all.find(kPasscode), std::string::npos);
    EXPECT_EQ(all.find(kAccountPassword), std::string::npos);
  }

  vqsupport::SocketListener listener_;
  PrinterApp app_;
};

// --- Crashes ---

TEST_F(PrinterAppSecurity, JobsWithoutADocumentAreNeverReleased) {
  struct Case {
    const char* name;
    std::string test;
  };
  // The block is left open on purpose: each use appends its own attributes, the expected status
  // and the closing brace.
  const std::string create = Header("Create-Job") + " GROUP job-attributes-tag\n";
  const int held = JobIdOf(app_.IppTool(create + " ATTR keyword job-hold-until indefinite\n"
                                                 " STATUS successful-ok\n DISPLAY job-id\n}\n",
                                        "office", {"-v"}));
  ASSERT_GT(held, 0);
  // The first case asks for the release outright. The second asks for a hold that would end by the
  // clock, with no further request, and must be refused when the job is created.
  const Case cases[] = {
      {"release of a job without document", Header("Release-Job") + " ATTR integer job-id " +
                                                std::to_string(held) +
                                                "\n STATUS client-error-not-possible\n}\n"},
      {"Create-Job held until a time",
       create + " ATTR keyword job-hold-until evening\n"
                " STATUS client-error-attributes-or-values-not-supported\n}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = app_.IppTool(c.test, "office", {"-v"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(Alive());
  }
  // The web pages' release actions are refused too.
  const std::string session = Session(app_, "/office/jobs");
  ASSERT_FALSE(session.empty());
  // The page's own status is not looked at. What counts is that the server still answers and that
  // the log gives the reason for the refusal.
  Curl(app_, "/office/jobs",
       {"-F", "session=" + session, "-F", "action=release-job", "-F",
        "job-id=" + std::to_string(held)});
  EXPECT_TRUE(Alive());
  EXPECT_NE(app_.Log().find("Not released: the job has no document yet."), std::string::npos);

  // With its document, the same job is released and prints.
  const auto sent =
      app_.IppTool(Header("Send-Document") + " ATTR integer job-id " + std::to_string(held) +
                       "\n ATTR mimeMediaType document-format application/pdf\n"
                       " ATTR boolean last-document true\n FILE $filename\n"
                       " STATUS successful-ok\n}\n",
                   "office", {"-f", kSamplePdf});
  EXPECT_EQ(sent.status, 0) << sent.output;
  const auto released = app_.IppTool(Header("Release-Job") + " ATTR integer job-id " +
                                         std::to_string(held) + "\n STATUS successful-ok\n}\n",
                                     "office");
  EXPECT_EQ(released.status, 0) << released.output;
  // Completion under the same id shows that the refused releases left the job intact and usable.
  EXPECT_EQ(WaitForJob(app_, "office", held).state, "completed");
}

TEST_F(PrinterAppSecurity, JobsCanceledAsTheyStartDoNotCrashTheServer) {
  // The cancel races with the start of the job, so one round could miss the bad moment; eight give
  // it more chances. Cancel-Job carries no expected status because the job may already have
  // finished by then.
  for (int i = 0; i < 8; ++i) {
    const auto r = app_.IppTool(PrintJobTest("", ""), "office", {"-v", "-f", kSamplePdf});
    const int job = JobIdOf(r);
    ASSERT_GT(job, 0) << r.output;
    app_.IppTool(Header("Cancel-Job") + " ATTR integer job-id " + std::to_string(job) + "\n}\n",
                 "office");
  }
  EXPECT_TRUE(Alive()) << app_.Log();
}

TEST_F(PrinterAppSecurity, TheAddPrinterPageWorksWithoutAvahi) {
  // The log line expected below belongs to a machine without the daemon, so the case cannot be
  // tried where one is running.
  if (fs::exists("/run/avahi-daemon/socket")) GTEST_SKIP() << "an avahi-daemon is running";
  EXPECT_EQ(Curl(app_, "/addprinter").status, 200);
  EXPECT_TRUE(Alive());
  EXPECT_NE(app_.Log().find("DNS-SD is off"), std::string::npos);
}

// --- Secrets ---

TEST_F(PrinterAppSecurity, SecretsSentTwiceAppearNowhere) {
  // The same two secrets go into both attribute blocks of one request, so handling only the first
  // copy of each would leave the second to be found by the search below.
  const int job = Submit(PrintJobTest(" ATTR octetString job-password \"" + kPasscode +
                                          "\"\n ATTR octetString velmora-accounting-password \"" +
                                          kAccountPassword + "\"\n",
                                      " ATTR octetString job-password \"" + kPasscode +
                                          "\"\n ATTR octetString velmora-accounting-password \"" +
                                          kAccountPassword + "\"\n ATTR name job-account-id A1\n"));
  ASSERT_GT(job, 0);
  ASSERT_EQ(WaitForJob(app_, "office", job).state, "completed") << app_.Log();
  const auto stream = listener_.Next(30);
  ASSERT_TRUE(stream);
  // Opening the stream with the private key comes before the leak search: if the passcode had been
  // lost on the way, finding it nowhere would prove nothing.
  const auto opened = jobstream::Inspect(*stream, vqsupport::ReadFile(kPrivateKey));
  ASSERT_TRUE(opened.ok) << opened.defect;
  EXPECT_TRUE(StreamHolds(opened.report, kPasscode));

  // Another user's view: every job attribute of every job, as Get-Jobs and Get-Job-Attributes.
  const std::string asBob =
      Header("Get-Jobs", "bob") +
      " ATTR keyword which-jobs all\n ATTR keyword requested-attributes all\n}\n{\n"
      " NAME \"another user's job\"\n OPERATION Get-Job-Attributes\n"
      " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
      " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
      " ATTR integer job-id " +
      std::to_string(job) +
      "\n ATTR name requesting-user-name bob\n ATTR keyword requested-attributes all\n}\n";
  // One file holds two ipptool tests: the brace pair in the middle closes Get-Jobs and opens
  // Get-Job-Attributes. Both ask for all attributes as bob, and the verbose output holds what he
  // was shown.
  const auto answers = app_.IppTool(asBob, "office", {"-v"});
  std::string pages;
  // These pages are fetched with the administrator's login, Curl's default, so the search also
  // covers what the most privileged web user can see.
  for (const char* path : {"/office/", "/office/jobs", "/jobs", "/logs", "/logfile.txt"})
    pages += Curl(app_, path).body;
  ExpectNoSecretAnywhere(answers.output + pages);
}

TEST_F(PrinterAppSecurity, SecretsInOtherRequestsAreRefusedAndDropped) {
  // A plain job comes first to supply a valid id. The bad-request answer below is then about the
  // passcode in the request and not about an unknown job.
  const int job = Submit(PrintJobTest("", ""));
  ASSERT_GT(job, 0);
  WaitForJob(app_, "office", job);
  listener_.Next(30);
  const auto r = app_.IppTool(Header("Get-Job-Attributes") + " ATTR integer job-id " +
                                  std::to_string(job) + "\n ATTR octetString job-password \"" +
                                  kPasscode + "\"\n STATUS client-error-bad-request\n}\n",
                              "office", {"-v"});
  EXPECT_EQ(r.status, 0) << r.output;
  ExpectNoSecretAnywhere();
}

// PAPPL's local socket, which the command line uses.
std::string SocketPath(const PrinterApp& app) {
  // The name carries the user id except for root: uid 1000 gives `velmora-printer-app1000.sock`,
  // uid 0 gives `velmora-printer-app.sock`.
  const uid_t uid = ::getuid();
  return app.root() + "/velmora-printer-app" + (uid ? std::to_string(uid) : "") + ".sock";
}

// A Print-Job over the local socket with `passcode` (none when nullopt); the job's id or 0.
int PrintOverSocket(const PrinterApp& app, std::optional<std::string> passcode) {
  // CUPS takes a host name that starts with a slash as the path of a local socket, so the port is
  // 0. The connection attempt is given up after 5000 ms.
  http_t* http = httpConnect2(SocketPath(app).c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                              1, 5000, nullptr);
  if (!http) return 0;
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               app.PrinterUri("office").c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "alice");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  // No passcode and an empty one are different requests: nullopt leaves the attribute out, while
  // an empty string sends it with length 0.
  if (passcode)
    ippAddOctetString(request, IPP_TAG_OPERATION, "job-password", passcode->data(),
                      static_cast<int>(passcode->size()));
  // cupsDoFileRequest frees `request` itself, so only the response is deleted here.
  ipp_t* response = cupsDoFileRequest(http, request, "/ipp/print/office", kSamplePdf.c_str());
  // With no response, or one without a job-id, the CUPS getters pass the null along and yield 0,
  // the value callers take as failure.
  const int job = ippGetInteger(ippFindAttribute(response, "job-id", IPP_TAG_INTEGER), 0);
  ippDelete(response);
  httpClose(http);
  return job;
}

TEST_F(PrinterAppSecurity, TheLocalSocketTakesThePasscodeOrRefusesTheJob) {
  struct Case {
    const char* name;
    std::string passcode;
    const char* refusal;  // "" when the job prints with the passcode
  };
  const Case cases[] = {
      {"passcode", kPasscode, ""},
      {"empty passcode", "", "job-password is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Even the empty passcode gets a job id. The refusal shows afterwards, as an aborted job whose
    // message gives the reason.
    const int job = PrintOverSocket(app_, c.passcode);
    ASSERT_GT(job, 0) << app_.Log();
    const JobState state = WaitForJob(app_, "office", job);
    if (!*c.refusal) {
      EXPECT_EQ(state.state, "completed") << state.message;
      const auto stream = listener_.Next(30);
      ASSERT_TRUE(stream);
      const auto opened = jobstream::Inspect(*stream, vqsupport::ReadFile(kPrivateKey));
      ASSERT_TRUE(opened.ok) << opened.defect;
      EXPECT_TRUE(StreamHolds(opened.report, kPasscode));
    } else {
      EXPECT_EQ(state.state, "aborted");
      EXPECT_NE(state.message.find(c.refusal), std::string::npos) << state.message;
      // A refused job may still have opened a connection to the device. Either no stream within
      // the wait or a stream of zero bytes passes; a single byte fails.
      const auto stream = listener_.Next(3);
      if (stream) {
        EXPECT_EQ(stream->size(), 0u);
      }
    }
  }
  // PAPPL's command-line client would drop the passcode and print unprotected: it refuses.
  const auto submitted =
      app_.Command({"submit", "-d", "office", "-o", "job-password=" + kPasscode, kSamplePdf});
  EXPECT_NE(submitted.status, 0);
  EXPECT_NE(submitted.output.find("job-password"), std::string::npos) << submitted.output;
  ExpectNoSecretAnywhere();
}

TEST_F(PrinterAppSecurity, TheLogsPageCannotTurnOnDebugging) {
  const std::string session = Session(app_, "/logs");
  ASSERT_FALSE(session.empty());
  // The form is sent with a valid token and login and is answered with 200, so the status alone
  // does not tell whether the level changed. The job sent next, the search of the log and the
  // info-level line decide that.
  const Page set = Curl(app_, "/logs", {"-F", "session=" + session, "-F", "log_level=Debugging"});
  EXPECT_EQ(set.status, 200);
  const int job =
      Submit(PrintJobTest(" ATTR octetString job-password \"" + kPasscode + "\"\n", ""));
  ASSERT_EQ(WaitForJob(app_, "office", job).state, "completed");
  listener_.Next(30);
  ExpectNoSecretAnywhere(Curl(app_, "/logfile.txt").body);
  EXPECT_NE(app_.Log().find("logging at the info level"), std::string::npos);
}

// A held secure job outlives a restart, its passcode (kept in memory only) does not: the job
// ends at start with the reason and never prints.
TEST_F(PrinterAppSecurity, AHeldSecureJobEndsAtRestartInsteadOfPrintingUnprotected) {
  // The indefinite hold keeps the job from printing before the server stops, so it is still
  // pending when the server starts again.
  const int job = Submit(PrintJobTest(" ATTR octetString job-password \"" + kPasscode + "\"\n",
                                      " ATTR keyword job-hold-until indefinite\n"));
  ASSERT_GT(job, 0);
  app_.Stop();
  std::string error;
  ASSERT_TRUE(app_.Start(error)) << error;
  // No status is expected here, since the job may have ended during the start. The release is sent
  // anyway, to show that even an explicit one does not make the job print.
  app_.IppTool(Header("Release-Job") + " ATTR integer job-id " + std::to_string(job) + "\n}\n",
               "office");
  const JobState state = WaitForJob(app_, "office", job);
  EXPECT_EQ(state.state, "canceled");
  EXPECT_NE(state.message.find("no longer held"), std::string::npos) << state.message;
  const auto stream = listener_.Next(3);
  if (stream) {
    EXPECT_EQ(stream->size(), 0u);
  }
  ExpectNoSecretAnywhere();
}

// --- Administration ---

TEST_F(PrinterAppSecurity, TheStateIsPrivateAndThePasswordFileIsTheTruth) {
  // A new password in the file: after the restart it, and only it, logs in.
  app_.Stop();
  struct stat info {};
  ASSERT_EQ(::stat((app_.root() + "/app.state").c_str(), &info), 0);
  // The mask drops the file type bits: a regular file's mode 0100600 becomes 0600, which is read
  // and write for the owner and nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string changed = app_.root() + "/new-admin-password";
  vqsupport::WriteFile(changed, "a-new-passphrase\n", 0600);
  std::string error;
  ASSERT_TRUE(app_.Start(error, {"admin-password-file=" + changed})) << error;
  // Curl logs in with `kAdminPassword` by default, so this is the old password being refused.
  EXPECT_EQ(Curl(app_, "/office/velmora").status, 401);
  // `login` is false so that only the new credentials are sent. The newline that ends the password
  // file is not part of the password.
  EXPECT_EQ(Curl(app_, "/office/velmora", {"-u", "admin:a-new-passphrase"}, false).status, 200);
}

TEST_F(PrinterAppSecurity, WebActionsNeedTheAdministratorsLogin) {
  // The token is fetched with the login and then sent without it. The requests below therefore
  // lack nothing but the login, and the 401 cannot be put down to a missing token.
  const std::string session = Session(app_, "/office/");
  ASSERT_FALSE(session.empty());
  for (const char* action : {"hold-new-jobs", "pause-printer"}) {
    SCOPED_TRACE(action);
    const Page page =
        Curl(app_, "/office/", {"-F", "session=" + session, "-F", std::string("action=") + action},
             false);
    EXPECT_EQ(page.status, 401);
  }
  // A 401 does not prove that nothing happened, so the printer itself is asked: state 3 is idle in
  // IPP, and the reason `none` means that neither the hold nor the pause took effect.
  const auto state = app_.IppTool(Header("Get-Printer-Attributes") +
                                      " ATTR keyword requested-attributes printer-state,"
                                      "printer-state-reasons\n STATUS successful-ok\n"
                                      " EXPECT printer-state WITH-VALUE 3\n"
                                      " EXPECT printer-state-reasons WITH-VALUE none\n}\n",
                                  "office");
  EXPECT_EQ(state.status, 0) << state.output;
  // IPP administration from this machine needs the password too.
  // (ipptool reads the HTTP 401 as this status.)
  const auto pause = app_.IppTool(Header("Pause-Printer") + " STATUS successful-ok\n}\n", "office");
  EXPECT_NE(pause.output.find("client-error-not-authenticated"), std::string::npos) << pause.output;
}

// Only root, the server's own user and the administrators' group administer over the local
// socket; anyone else may print there, as themselves.
TEST_F(PrinterAppSecurity, TheLocalSocketAdministersForRootAndTheAdminGroupOnly) {
  if (::getuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root";
  ::chmod(app_.root().c_str(), 0711);  // nobody reaches the socket, and nothing else there
  // Runs a command of the app as uid and gid 65534. The supplementary groups are cleared as well,
  // because a group inherited from root's session could otherwise grant the administrators'
  // rights.
  auto asNobody = [&](const std::vector<std::string>& args) {
    return app_.Command(args,
                        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  };
  // (PAPPL 1.3.1's `delete` cannot find a printer made in the same run: its printer-id reads 0.)
  const auto paused = asNobody({"pause", "-d", "office"});
  EXPECT_NE(paused.status, 0) << paused.output;
  EXPECT_NE(paused.output.find("Administration over the local socket"), std::string::npos)
      << paused.output;
  // The refusal message is backed by the printer's state: still 3, idle, and not stopped by the
  // pause.
  const auto state =
      app_.IppTool(Header("Get-Printer-Attributes") +
                       " ATTR keyword requested-attributes printer-state\n"
                       " STATUS successful-ok\n EXPECT printer-state WITH-VALUE 3\n}\n",
                   "office");
  EXPECT_EQ(state.status, 0) << state.output;
  const auto printed = asNobody({"submit", "-d", "office", kSamplePdf});
  EXPECT_EQ(printed.status, 0) << printed.output;
  listener_.Next(30);
}

// --- Malformed requests ---

// Requests that are IPP in form but anything in content, and bytes of valid requests changed at
// random: the server answers or drops each, and serves the next.
TEST_F(PrinterAppSecurity, SurvivesSeededMalformedRequests) {
  // The seed is fixed and mt19937 is specified exactly, so each run draws the same numbers.
  // Adding, removing or moving a `random()` call changes every request after it.
  std::mt19937 random(20261218);
  const ipp_op_t ops[] = {IPP_OP_PRINT_JOB,
                          IPP_OP_CREATE_JOB,
                          IPP_OP_SEND_DOCUMENT,
                          IPP_OP_VALIDATE_JOB,
                          IPP_OP_CANCEL_JOB,
                          IPP_OP_RELEASE_JOB,
                          IPP_OP_HOLD_JOB,
                          IPP_OP_GET_JOBS,
                          IPP_OP_GET_JOB_ATTRIBUTES,
                          IPP_OP_SET_JOB_ATTRIBUTES,
                          IPP_OP_PAUSE_PRINTER,
                          IPP_OP_CLOSE_JOB,
                          IPP_OP_GET_PRINTER_ATTRIBUTES,
                          static_cast<ipp_op_t>(0x4ffe)};
  const char* names[] = {"job-password",
                         "velmora-accounting-password",
                         "job-password-encryption",
                         "velmora-job-secrets",
                         "job-hold-until",
                         "job-id",
                         "requesting-user-name",
                         "document-format",
                         "job-name",
                         "media-col",
                         "finishings",
                         "printer-uri"};
  const ipp_tag_t groups[] = {IPP_TAG_OPERATION, IPP_TAG_JOB, IPP_TAG_PRINTER,
                              IPP_TAG_SUBSCRIPTION};
  const std::string uri = app_.PrinterUri("office");
  for (int i = 0; i < 300; ++i) {
    ipp_t* request = ippNewRequest(ops[random() % std::size(ops)]);
    // About one request in eight skips this attribute. The names drawn below may still add a
    // `printer-uri`, possibly a second one or one of the wrong type.
    if (random() % 8) {
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    }
    // Adds 0 to 7 attributes. Name, group and value type are drawn independently and with repeats,
    // so `job-id` may turn up as a boolean in the printer group, or twice.
    const int count = static_cast<int>(random() % 8);
    for (int a = 0; a < count; ++a) {
      const char* name = names[random() % std::size(names)];
      const ipp_tag_t group = groups[random() % std::size(groups)];
      switch (random() % 5) {
        case 0:
          // The cast covers the whole range of int, negative values included: a drawn 4294967295
          // becomes -1.
          ippAddInteger(request, group, IPP_TAG_INTEGER, name, static_cast<int>(random()));
          break;
        case 1:
          ippAddOctetString(request, group, name, kPasscode.data(),
                            static_cast<int>(random() % kPasscode.size()));
          break;
        case 2:
          ippAddString(request, group, IPP_TAG_KEYWORD, name, nullptr,
                       random() % 2 ? "indefinite" : "");
          break;
        case 3:
          ippAddBoolean(request, group, name, static_cast<char>(random() % 2));
          break;
        default:
          ippAddOutOfBand(request, group, IPP_TAG_NOVALUE, name);
      }
    }
    // Half the requests are sent as bytes, a few of them changed.
    http_t* http = httpConnect2("localhost", app_.port(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    // Each request gets its own connection, so one left broken by a bad exchange cannot spoil the
    // next. The connect also serves as a check: if a request brings the server down, the following
    // round fails here and names its number.
    ASSERT_NE(http, nullptr) << "request " << i << " " << app_.Log();
    httpSetTimeout(http, 5.0, nullptr, nullptr);  // a stuck exchange fails, the run goes on
    if (random() % 2) {
      // cupsDoRequest frees the request, whereas the branch below only serialises it and has to
      // delete it itself.
      ippDelete(cupsDoRequest(http, request, "/ipp/print/office"));
    } else {
      // The buffer has 16 bytes more than the computed length. `at` counts the bytes really
      // written, and the string is cut to that before any byte is changed.
      std::string bytes(ippLength(request) + 16, '\0');
      std::size_t at = 0;
      std::pair<std::string*, std::size_t*> sink(&bytes, &at);
      // ippWriteIO takes a plain function pointer, so the lambda cannot capture anything. The
      // buffer and its write position reach it through the `sink` pointer instead.
      ippWriteIO(
          &sink,
          [](void* data, ipp_uchar_t* buffer, size_t length) -> ssize_t {
            auto* out = static_cast<std::pair<std::string*, std::size_t*>*>(data);
            // Answering -1 makes ippWriteIO stop with an error rather than let the copy run past
            // the buffer.
            if (*out->second + length > out->first->size()) return -1;
            std::memcpy(out->first->data() + *out->second, buffer, length);
            *out->second += length;
            return static_cast<ssize_t>(length);
          },
          1, nullptr, request);
      bytes.resize(at);
      // Overwrites 0 to 3 bytes at random places. The emptiness test guards the modulo below
      // against a division by zero.
      for (int flips = static_cast<int>(random() % 4); flips > 0 && !bytes.empty(); --flips)
        bytes[random() % bytes.size()] = static_cast<char>(random());
      // One message in four is cut to a random length. The `+ 1` allows the full length as well
      // and keeps the modulo valid when the string is empty.
      if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));
      httpClearFields(http);
      httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
      // The length is set after the cut, so the damage lies in the IPP content and the HTTP
      // message around it stays consistent.
      httpSetLength(http, bytes.size());
      if (httpPost(http, "/ipp/print/office") == 0) {
        httpWrite2(http, bytes.data(), bytes.size());
        // Reads on until a final status or an error. The 5-second timeout set above keeps a silent
        // server from holding the loop forever.
        while (httpUpdate(http) == HTTP_STATUS_CONTINUE) {
        }
        httpFlush(http);
      }
      ippDelete(request);
    }
    httpClose(http);
  }
  EXPECT_TRUE(Alive()) << app_.Log();
  ExpectNoSecretAnywhere();
}

}  // namespace
}  // namespace printerapptest
