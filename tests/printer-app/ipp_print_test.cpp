// velmora-printer-app as a phone-class IPP client sees it: ipptool against the application on a
// loopback port, with an AppSocket listener as its printer. Every stream the listener receives is
// read back by jobstream-inspect, its passwords opened with the printer's private key, and
// compared with what JobFilter writes for the same job options.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "inspect.h"
#include "printer_app_harness.h"
#include "secblobenc/secblobenc.h"
#include "socket_listener.h"
#include "test_documents.h"

namespace printerapptest {
namespace {

const std::string kSamplePdf = kSource + "/samples/sample.pdf";
const std::string kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";
// Secrets chosen to appear nowhere else, so a search of the log and state finds only leaks.
const std::string kPasscode = "90817263";
const std::string kAccountPassword = "Acct-Pw-Zq81x";

class PrinterAppIpp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = new PrinterApp;
    listener_ = new vqsupport::SocketListener;
    std::string error;
    if (!app_->Start(error) ||
        !app_->AddPrinter("office", "velmora-sample", listener_->uri(), error))
      setupError_ = error;
  }
  static void TearDownTestSuite() {
    delete app_;
    delete listener_;
  }
  void SetUp() override { ASSERT_EQ(setupError_, ""); }

  // Submits with ipptool and waits for the job's end.
  int Submit(const std::string& test, const std::string& file = kSamplePdf,
             const std::string& printer = "office") {
    const auto r = app_->IppTool(test, printer, {"-v", "-f", file});
    EXPECT_EQ(r.status, 0) << r.output;
    return JobIdOf(r);
  }

  // The stream JobFilter writes for `options`, as the scheduler would run it for this printer.
  static std::string JobFilterStream(const std::string& options, const std::string& title,
                                     int copies, const std::string& ppd = "velmora-sample.ppd") {
    const std::string out = app_->root() + "/jobfilter.prn";
    vqsupport::RunOptions run;
    run.standardOutput = out;
    run.environment = {{"PPD", kSource + "/samples/" + ppd},
                       {"CONTENT_TYPE", "application/pdf"},
                       {"TMPDIR", app_->root()},
                       {"VELMORA_PDFDRIVER_CONF", app_->root() + "/pdfdriver.conf"}};
    const auto r = vqsupport::Run(
        {JOBFILTER_PATH, "7", "alice", title, std::to_string(copies), options, kSamplePdf}, run);
    EXPECT_EQ(r.status, 0) << r.output;
    return vqsupport::ReadFile(out);
  }

  static jobstream::Report Open(const std::string& stream) {
    const jobstream::Result result = jobstream::Inspect(stream, vqsupport::ReadFile(kPrivateKey));
    EXPECT_TRUE(result.ok) << result.defect;
    return result.report;
  }

  // The same stream but for what differs by nature: the passwords' ciphertexts (random), which
  // must open to the same secrets, and the PDF's bytes (the converter's time stamps).
  static void ExpectSameJob(const jobstream::Report& app, const jobstream::Report& filter) {
    ASSERT_EQ(app.attributes.size(), filter.attributes.size());
    for (std::size_t i = 0; i < app.attributes.size(); ++i) {
      EXPECT_EQ(app.attributes[i].code, filter.attributes[i].code);
      if (app.attributes[i].code != "JOEP" && app.attributes[i].code != "ACEP") {
        EXPECT_EQ(app.attributes[i].value, filter.attributes[i].value) << app.attributes[i].code;
      }
    }
    EXPECT_EQ(app.secrets, filter.secrets);
    EXPECT_EQ(app.renderMode, filter.renderMode);
    EXPECT_EQ(app.ticket, filter.ticket);
    EXPECT_EQ(app.trailer, filter.trailer);
    EXPECT_EQ(app.pdfPages, filter.pdfPages);
  }

  static PrinterApp* app_;
  static vqsupport::SocketListener* listener_;
  static std::string setupError_;
};

PrinterApp* PrinterAppIpp::app_ = nullptr;
vqsupport::SocketListener* PrinterAppIpp::listener_ = nullptr;
std::string PrinterAppIpp::setupError_;

TEST_F(PrinterAppIpp, AnnouncesThePpdsCapabilities) {
  const auto r = app_->IppTool(
      vqsupport::ReadFile(VQ_SOURCE_DIR "/tests/printer-app/get-printer-attributes.test"),
      "office");
  EXPECT_EQ(r.status, 0) << r.output;
}

struct PrintCase {
  const char* name;
  std::string operationLines;
  std::string jobLines;
  int copies;
  // What a CUPS client with the dialog plug-ins would hand JobFilter for the same job.
  std::string filterOptions;
};

std::string DelayTime() {
  // Tomorrow at 07:05, local time, as the printer is to start the job.
  std::time_t when = std::time(nullptr) + 86400;
  std::tm local{};
  localtime_r(&when, &local);
  local.tm_hour = 7;
  local.tm_min = 5;
  local.tm_sec = 0;
  when = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string DelayTicket() {
  std::time_t when = std::time(nullptr) + 86400;
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT07:05:00", &local);
  return text;
}

TEST_F(PrinterAppIpp, SecureHeldAccountedAndFinishedJobsMatchJobFilter) {
  const std::string common = kTicket + "DocumentNameTypeTicketKey=1 " + kTicket +
                             "PrintTypeProductTypeTicketKey=0 media=A4 ";
  const PrintCase cases[] = {
      {"secure print",
       " ATTR octetString job-password \"" + kPasscode +
           "\"\n"
           " ATTR keyword job-password-encryption none\n",
       " ATTR keyword sides two-sided-long-edge\n ATTR enum finishings 20\n ATTR integer copies "
       "2\n",
       2,
       common + kTicket + "PrintTypeTicketKey=2 " + kTicket + "PrintTypeUserNameTicketKey=alice " +
           kTicket + "PrintTypePasswordTicketKey=" + kPasscode +
           " sides=two-sided-long-edge VQStaple=UpperLeftSinglePort"},
      {"delayed print", "", " ATTR dateTime job-hold-until-time " + DelayTime() + "\n", 1,
       common + "sides=one-sided " + kTicket + "PrintTypeTicketKey=4 " + kTicket +
           "DelayPrintTicketKey=" + DelayTicket()},
      {"accounting", " ATTR octetString velmora-accounting-password \"" + kAccountPassword + "\"\n",
       " ATTR name job-account-id SALES-42\n ATTR name job-accounting-user-id carol\n", 1,
       common + "sides=one-sided " + kTicket + "PrintTypeTicketKey=1 " + kTicket +
           "JBAManageTypeListTicketKey=2 " + kTicket + "JBAUserIDListCtrlTicket=2 " + kTicket +
           "JBAUserIDTextEditTicket=carol " + kTicket + "JBAAccountIDTextEditTicket=SALES-42 " +
           kTicket + "JBAUserPasswordTextEditTicket=" +
           *secblobenc::StorageEncryptText(kAccountPassword, secblobenc::BuiltinStorageSeeds())},
      {"finishings", "",
       " ATTR enum finishings 74,14\n ATTR keyword velmora-front-cover msi\n"
       " ATTR keyword print-color-mode monochrome\n ATTR enum print-quality 5\n"
       " ATTR collection media-col {\n  MEMBER keyword media-size-name na_letter_8.5x11in\n"
       "  MEMBER keyword media-source tray-2\n  MEMBER keyword media-type stationery-recycled\n }\n"
       " ATTR keyword multiple-document-handling separate-documents-uncollated-copies\n",
       1,
       kTicket + "DocumentNameTypeTicketKey=1 " + kTicket + "PrintTypeProductTypeTicketKey=0 " +
           kTicket +
           "PrintTypeTicketKey=1 media=Letter InputSlot=2ndTray MediaType=RecyclePaper "
           "VQPunch=Left VQNumPunchHoles=2Holes Jog=EndOfSet VQIntCoverSheet=MSI VQColorMode=Black "
           "VQOutputMode=HighQuality Collate=false sides=one-sided"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int job = Submit(
        PrintJobTest(c.operationLines, " ATTR name job-name \"Quarterly report\"\n" + c.jobLines));
    ASSERT_GT(job, 0);
    const JobState state = WaitForJob(*app_, "office", job);
    ASSERT_EQ(state.state, "completed") << state.reasons << " " << state.message << app_->Log();
    const auto stream = listener_->Next(30);
    ASSERT_TRUE(stream) << "no stream";
    const jobstream::Report fromApp = Open(*stream);
    const jobstream::Report fromFilter =
        Open(JobFilterStream(c.filterOptions, "Quarterly report", c.copies));
    ExpectSameJob(fromApp, fromFilter);
  }
  // The secrets reached the printer, and nothing else: not the log (PAPPL's request dump
  // included), not the state file, not the job's attributes.
  const std::string log = app_->Log() + vqsupport::ReadFile(app_->root() + "/server.out");
  EXPECT_EQ(log.find(kPasscode), std::string::npos);
  EXPECT_EQ(log.find(kAccountPassword), std::string::npos);
  EXPECT_EQ(app_->State().find(kPasscode), std::string::npos);
  EXPECT_NE(log.find("log-level=debug would record job passwords"), std::string::npos);
}

TEST_F(PrinterAppIpp, AJobsPasswordsAreNotAmongItsAttributes) {
  const int job = Submit(PrintJobTest(" ATTR octetString job-password \"" + kPasscode + "\"\n",
                                      " ATTR name job-account-id SALES-42\n"));
  ASSERT_GT(job, 0);
  ASSERT_EQ(WaitForJob(*app_, "office", job).state, "completed");
  ASSERT_TRUE(listener_->Next(30));
  const std::string test = Header("Get-Job-Attributes") + " ATTR integer job-id " +
                           std::to_string(job) +
                           "\n ATTR keyword requested-attributes all\n STATUS successful-ok\n"
                           " EXPECT job-account-id\n EXPECT !job-password\n}\n";
  const auto r = app_->IppTool(test, "office", {"-v"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find(kPasscode), std::string::npos);
}

}  // namespace
}  // namespace printerapptest

namespace printerapptest {
namespace {

// Bad input ends the one job with its reason; nothing half-made reaches the printer and the next
// job prints.
TEST_F(PrinterAppIpp, BadJobsEndWithTheirReasonAndTheNextJobPrints) {
  const std::string corrupt = app_->root() + "/corrupt.pdf";
  vqsupport::WriteFile(corrupt, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\nnot a pdf");
  struct Case {
    const char* name;
    std::string test;
    std::string file;
    const char* reason;
    const char* message;
  };
  const Case cases[] = {
      {"unknown vendor value",
       PrintJobTest("", " ATTR keyword velmora-staple center-of-the-page\n"), kSamplePdf,
       "aborted-by-system", "velmora-staple 'center-of-the-page' is not supported"},
      {"finishing the printer lacks", PrintJobTest("", " ATTR enum finishings 50\n"), kSamplePdf,
       "aborted-by-system", "finishings 'bind-left' is not supported"},
      {"passcode with letters", PrintJobTest(" ATTR octetString job-password \"12ab\"\n", ""),
       kSamplePdf, "aborted-by-system", "job-password must be"},
      {"hashed passcode",
       PrintJobTest(" ATTR octetString job-password \"0123456789abcdef0123456789abcdef\"\n"
                    " ATTR keyword job-password-encryption sha2-256\n",
                    ""),
       kSamplePdf, "aborted-by-system", "job-password-encryption 'sha2-256' is not supported"},
      {"corrupt PDF", PrintJobTest("", ""), corrupt, "document-unprintable-error",
       "could not be converted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int job = Submit(c.test, c.file);
    ASSERT_GT(job, 0);
    const JobState state = WaitForJob(*app_, "office", job);
    EXPECT_EQ(state.state, "aborted");
    EXPECT_NE(state.reasons.find(c.reason), std::string::npos) << state.reasons;
    EXPECT_NE(state.message.find(c.message), std::string::npos) << state.message;
    // PAPPL connects before the job is made; the printer may see a connection, never a byte.
    const auto stream = listener_->Next(5);
    if (stream) {
      EXPECT_EQ(stream->size(), 0u);
    }
  }
  const int good = Submit(PrintJobTest("", ""));
  ASSERT_EQ(WaitForJob(*app_, "office", good).state, "completed");
  const auto stream = listener_->Next(30);
  ASSERT_TRUE(stream);
  Open(*stream);
}

// A finished job leaves no document behind, whether it printed, failed or came as a raster.
TEST_F(PrinterAppIpp, FinishedJobsLeaveNoDocuments) {
  const std::string corrupt = app_->root() + "/broken.pdf";
  vqsupport::WriteFile(corrupt, "%PDF-1.4\nnot a pdf");
  const std::string raster = WriteRaster(app_->root() + "/history.pwg", CUPS_RASTER_WRITE_PWG);
  const std::pair<std::string, std::string> jobs[] = {{"application/pdf", kSamplePdf},
                                                      {"application/pdf", corrupt},
                                                      {"image/pwg-raster", raster},
                                                      {"application/pdf", kSamplePdf}};
  for (const auto& [format, file] : jobs) {
    SCOPED_TRACE(file);
    const int job = Submit(PrintJobTest("", "", format), file);
    ASSERT_GT(job, 0);
    const std::string state = WaitForJob(*app_, "office", job).state;
    EXPECT_TRUE(state == "completed" || state == "aborted") << state;
    listener_->Next(file == corrupt ? 5 : 30);
  }
  const std::string spool = app_->root() + "/spool";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(spool))
    if (entry.is_regular_file() && entry.path().extension() != ".ipp")
      left.push_back(entry.path().filename().string());
  for (const auto& entry : std::filesystem::directory_iterator(app_->root()))
    if (entry.path().filename().string().rfind("velmora-job-", 0) == 0)
      left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST_F(PrinterAppIpp, AHugeJobNameWithMarkupStaysText) {
  std::string name = "<script>alert(1)</script>\\\" & @PJL EOJ ";
  while (name.size() < 250) name += "Quarterly report ";
  name.resize(250);
  const int job = Submit(PrintJobTest("", " ATTR name job-name \"" + name + "\"\n"));
  ASSERT_GT(job, 0);
  ASSERT_EQ(WaitForJob(*app_, "office", job).state, "completed");
  const auto stream = listener_->Next(30);
  ASSERT_TRUE(stream);
  const jobstream::Report report = Open(*stream);
  EXPECT_EQ(report.Attr("ACNA").find("<script>alert(1)</script>"), 0u);
  // The ticket is well-formed XML whatever the name held (Open checks it).
  // The job list page shows the name as text, never as markup.
  const auto page =
      vqsupport::Run({"curl", "-s", "-u", "admin:" + kAdminPassword,
                      "http://localhost:" + std::to_string(app_->port()) + "/office/jobs"});
  EXPECT_NE(page.output.find("&lt;script>alert(1)&lt;/script>"), std::string::npos) << page.output;
  EXPECT_EQ(page.output.find("<script>alert(1)"), std::string::npos);
}

// Every format the printer lists in document-format-supported prints: rasters and pictures
// become PDF image pages and take the PDF's path, so the printer gets the same kind of stream.
TEST_F(PrinterAppIpp, RasterAndPictureDocumentsPrintAsImagePages) {
  const std::string fixtures = kSource + "/tests/fixtures/printer-app/";
  struct Case {
    const char* format;
    std::string file;
    const char* paper;  // as the printer gets it
  };
  // The rasters are Letter and the job names no paper: they print on Letter. Pictures are
  // decoded onto the printer's default paper, A4.
  const Case cases[] = {
      {"image/pwg-raster",
       WriteRaster(app_->root() + "/page.pwg", CUPS_RASTER_WRITE_PWG, "srgb_8",
                   "na_letter_8.5x11in"),
       "letter"},
      {"image/urf",
       WriteRaster(app_->root() + "/page.urf", CUPS_RASTER_WRITE_APPLE, "srgb_8",
                   "na_letter_8.5x11in"),
       "letter"},
      {"image/jpeg", fixtures + "red-over-blue.jpg", "a4"},
      {"image/png", fixtures + "red-over-blue.png", "a4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The job's print-scaling reaches the decoder: pictures fill the page.
    const int job = Submit(PrintJobTest("",
                                        " ATTR keyword print-scaling fill\n"
                                        " ATTR name job-account-id SALES-42\n",
                                        c.format),
                           c.file);
    ASSERT_GT(job, 0);
    const JobState state = WaitForJob(*app_, "office", job);
    ASSERT_EQ(state.state, "completed") << state.reasons << " " << state.message << app_->Log();
    const auto stream = listener_->Next(30);
    ASSERT_TRUE(stream);
    const jobstream::Report report = Open(*stream);
    EXPECT_EQ(report.Attr("DAID"), "SALES-42");
    EXPECT_EQ(report.pdfPages, 1);
    EXPECT_EQ(report.Ticket("PwgPrintJobTicket/DocumentProcessing/MediaCol/MediaSizeName"),
              c.paper);
    const auto halves = HalvesOf(*stream, report.pdfLength, app_->root());
    EXPECT_EQ(halves.first, "red");
    EXPECT_EQ(halves.second, "blue");
  }
}

// A raster that cannot be read ends its job with the reason, and the printer gets nothing.
TEST_F(PrinterAppIpp, UnreadableRastersEndWithTheirReason) {
  const std::string noPage = app_->root() + "/no-page.pwg";
  vqsupport::WriteFile(noPage, "RaS2");
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  const Case cases[] = {
      {"a raster without pages", noPage, ""},
      {"a CMYK raster", WriteRaster(app_->root() + "/cmyk.pwg", CUPS_RASTER_WRITE_PWG, "cmyk_8"),
       "RGB, grey or black"},
  };
  for (const auto& [name, file, message] : cases) {
    SCOPED_TRACE(name);
    const int job = Submit(PrintJobTest("", "", "image/pwg-raster"), file);
    ASSERT_GT(job, 0);
    const JobState state = WaitForJob(*app_, "office", job);
    EXPECT_EQ(state.state, "aborted");
    EXPECT_NE(state.message.find(message), std::string::npos) << state.message;
    const auto stream = listener_->Next(3);
    if (stream) {
      EXPECT_EQ(stream->size(), 0u);
    }
  }
}

// Identify-Printer "displays" its message in the log as one plain line, whatever it holds; a job
// asking for other options on some pages ends with the reason instead of printing them alike.
TEST_F(PrinterAppIpp, IdentifyIsOneLogLineAndOverridesAreRefused) {
  const std::string identify = Header("Identify-Printer") +
                               " ATTR keyword identify-actions display\n"
                               " ATTR text message \"Room 4\\nE [forged] entry\"\n"
                               " STATUS successful-ok\n}\n";
  const auto r = app_->IppTool(identify, "office");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(app_->Log().find("Identify-Printer: \"Room 4 E [forged] entry\""), std::string::npos)
      << app_->Log();

  const int job = Submit(PrintJobTest("",
                                      " ATTR collection overrides {\n"
                                      "  MEMBER rangeOfInteger pages 2-3\n"
                                      "  MEMBER keyword sides two-sided-long-edge\n }\n"));
  ASSERT_GT(job, 0);
  const JobState state = WaitForJob(*app_, "office", job);
  EXPECT_EQ(state.state, "aborted");
  EXPECT_NE(state.message.find("overrides"), std::string::npos) << state.message;
  const auto stream = listener_->Next(3);
  if (stream) {
    EXPECT_EQ(stream->size(), 0u);
  }
}

// A printer that refuses the connection: the job waits, the printer shows as stopped, the
// application keeps answering, and once the printer listens the whole stream arrives.
TEST(PrinterAppDevice, ARefusedConnectionHoldsTheJobUntilThePrinterListens) {
  PrinterApp app;
  std::string error;
  ASSERT_TRUE(app.Start(error)) << error;
  const int port = vqsupport::FreeLoopbackPort();
  ASSERT_TRUE(app.AddPrinter("offline", "velmora-sample",
                             "socket://127.0.0.1:" + std::to_string(port), error))
      << error;
  const auto submitted = app.IppTool(PrintJobTest("", ""), "offline", {"-v", "-f", kSamplePdf});
  const int job = JobIdOf(submitted);
  ASSERT_GT(job, 0) << submitted.output;

  const std::string printerState =
      Header("Get-Printer-Attributes") +
      " ATTR keyword requested-attributes printer-state\n STATUS successful-ok\n"
      " EXPECT printer-state WITH-VALUE 5\n}\n";
  bool stopped = false;
  for (int i = 0; i < 50 && !stopped; ++i) {
    stopped = app.IppTool(printerState, "offline").status == 0;
    if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(stopped) << app.Log();
  EXPECT_NE(app.Log().find("Unable to open device"), std::string::npos);

  // The printer comes back on the same port.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the application did not try again";
  const int client = ::accept(fd, nullptr, nullptr);
  std::string stream;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(client, buffer, sizeof buffer)) > 0) stream.append(buffer, n);
  ::close(client);
  ::close(fd);
  EXPECT_EQ(WaitForJob(app, "offline", job).state, "completed");
  const jobstream::Result result = jobstream::Inspect(stream, vqsupport::ReadFile(kPrivateKey));
  EXPECT_TRUE(result.ok) << result.defect;
}

}  // namespace
}  // namespace printerapptest

namespace printerapptest {
namespace {

// Printers, their defaults and their uploaded key are there again after a restart.
TEST(PrinterAppState, PrintersDefaultsAndKeysSurviveARestart) {
  PrinterApp app;
  std::string error;
  ASSERT_TRUE(app.Start(error)) << error;
  ASSERT_TRUE(app.AddPrinter("office", "velmora-sample", "socket://127.0.0.1:9", error)) << error;
  const std::string page = "/office/velmora";
  auto curl = [&](std::vector<std::string> args) {
    std::vector<std::string> all = {"curl", "-s", "-u", "admin:" + kAdminPassword};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("http://localhost:" + std::to_string(app.port()) + page);
    return vqsupport::Run(all).output;
  };
  std::smatch session;
  const std::string form = curl({});
  ASSERT_TRUE(
      std::regex_search(form, session, std::regex(R"(name="session" value="([0-9a-f]+)\")")))
      << form;
  const std::string uploaded =
      curl({"-F", "session=" + session[1].str(), "-F", "action=key", "-F", "key=@" + kPublicKey});
  ASSERT_NE(uploaded.find("public key was saved"), std::string::npos) << uploaded;
  const auto defaults = app.Command(
      {"modify", "-d", "office", "-o", "velmora-staple-default=upper-left-single-port"});
  EXPECT_EQ(defaults.status, 0) << defaults.output;

  app.Stop();
  ASSERT_TRUE(app.Start(error)) << error;
  EXPECT_NE(app.Command({"printers"}).output.find("office"), std::string::npos);
  const std::string after = curl({});
  EXPECT_NE(after.find("socket://127.0.0.1:9"), std::string::npos);
  EXPECT_TRUE(std::regex_search(after, std::regex(R"(key-fingerprint">[0-9A-F]{64}<)")));
  const std::string test = Header("Get-Printer-Attributes") +
                           " ATTR keyword requested-attributes velmora-staple-default\n"
                           " STATUS successful-ok\n EXPECT velmora-staple-default WITH-VALUE "
                           "upper-left-single-port\n}\n";
  const auto r = app.IppTool(test, "office");
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace printerapptest
