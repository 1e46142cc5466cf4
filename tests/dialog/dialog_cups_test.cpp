// Printing through the dialog window to a private cupsd on loopback: the queue's PPD and the test
// panel in the window, the Print button, JobFilter under the scheduler and an AppSocket listener
// standing in for the printer; jobstream-inspect reads what the printer got.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "dialog_driver.h"
#include "harness_suite.h"
#include "inspect.h"
#include "plugin_folder.h"
#include "print_harness.h"
#include "received_job.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/dialog_session.h"
#include "vq/dialog/job_options.h"
#include "vq/dialog/presets.h"
#include "vq/dialog/print_dialog.h"

namespace vq::dialog {
namespace {

const std::string kKeys = VQ_SOURCE_DIR "/tests/fixtures/keys";
constexpr const char* kQueue = "vqe2e";
constexpr const char* kCustomQueue = "vqe2ecustom";
using vqsupport::ReadFile;

// The test printer with custom paper sizes and the page size written into the job ticket.
std::string CustomSizePpd() {
  const std::string base = ReadFile(VQ_SOURCE_DIR "/tests/e2e-cups/loopback-printer.ppd");
  const std::string after = "*CloseUI: *PageRegion\n";
  const auto at = base.find(after);
  if (at == std::string::npos) return "";
  const std::string path = testing::TempDir() + "/dialog-cups-custom.ppd";
  std::ofstream(path) << base.substr(0, at + after.size())
                      << "*VariablePaperSize: True\n*MaxMediaWidth: \"1000\"\n"
                         "*MaxMediaHeight: \"1400\"\n*HWMargins: 0 0 0 0\n"
                         "*CustomPageSize True: \"pop pop pop pop pop\"\n"
                         "*ParamCustomPageSize Width: 1 points 72 1000\n"
                         "*ParamCustomPageSize Height: 2 points 72 1400\n"
                         "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
                         "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
                         "*ParamCustomPageSize Orientation: 5 int 0 0\n"
                         "*OpenUI *VQEmitPageSizeCommand/Page Size Command: Boolean\n"
                         "*DefaultVQEmitPageSizeCommand: True\n"
                         "*VQEmitPageSizeCommand True/On: \"\"\n"
                         "*VQEmitPageSizeCommand False/Off: \"\"\n"
                         "*CloseUI: *VQEmitPageSizeCommand\n"
                      << base.substr(at + after.size());
  return path;
}

class DialogPrints : public vqsupport::dialog::HarnessSuite {
 protected:
  static void SetUpTestSuite() {
    // Set up as the README tells administrators: the credential options are private. The tests
    // run as root, and root is in cupsd's system group, which may read every private value: the
    // jobs are alice's instead.
    vqsupport::dialog::HarnessOptions options;
    options.policyLines = "  JobPrivateAccess default\n  " + JobPrivateValuesLine() + "\n";
    options.owner = kOwner;
    options.queues = {{kQueue, VQ_SOURCE_DIR "/tests/e2e-cups/loopback-printer.ppd"},
                      {kCustomQueue, CustomSizePpd()}};
    StartHarness("dialog_cups_test", options);
  }

  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
    plugins_.Add(VQ_TEST_PLUGIN, "test.so");
    pdf_ = harness_->MakePdf("doc.pdf", 2);
  }

  std::unique_ptr<PrintDialog> OpenDialog() {
    return harness_->OpenDialog(kQueue, pdf_, messages_);
  }

  static QCheckBox* AllowBox(PrintDialog& dialog) {
    auto* view = dialog.session()->host().panels().at(0).panel->panelView();
    return qobject_cast<QCheckBox*>(ui::qt::NativeWidget(*view->findByOutlet("allow")));
  }

  static int JobCount() { return harness_->cupsd().JobCount(kQueue); }

  static std::map<std::string, std::string> JobAttributes(int job, const char* user) {
    return harness_->cupsd().JobAttributes(job, user);
  }

  // Waits for the job and answers the stream the printer got ("" after a failure).
  static std::string Received(int job, const std::string& name) {
    const auto received = vqsupport::Receive(harness_->cupsd(), harness_->listener(), job, name);
    EXPECT_EQ(received.problem, "");
    return received.stream.value_or("");
  }

  static constexpr const char* kOwner = "alice";

  dialogtest::PluginFolder plugins_;
  std::string pdf_;
  vqsupport::dialog::DialogMessages messages_;
  std::vector<std::string>& alerts_ = messages_.alerts;
  std::vector<std::string>& panelAlerts_ = messages_.panelAlerts;
};

TEST_F(DialogPrints, APanelThatRefusesKeepsTheDialogOpenAndNothingIsSent) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session()) << messages_.Last();
  ASSERT_EQ(dialog->session()->host().panels().size(), 1u);
  const int before = JobCount();
  AllowBox(*dialog)->click();
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->lastJobId(), 0);
  ASSERT_EQ(panelAlerts_.size(), 1u);
  EXPECT_EQ(panelAlerts_[0], "This panel does not allow printing.");
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(JobCount(), before);
}

TEST_F(DialogPrints, APrintReachesThePrinterWithThePanelsAndTheDialogsOptions) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  // The panel's own pop-up marks the paper source; the General tab sets two-sided and copies.
  auto* view = dialog->session()->host().panels().at(0).panel->panelView();
  auto* slot = qobject_cast<QComboBox*>(ui::qt::NativeWidget(*view->findByOutlet("slot")));
  ASSERT_TRUE(slot);
  slot->setCurrentIndex(1);
  emit slot->activated(1);
  ASSERT_EQ(vqsupport::dialog::PickData(dialog.get(), "duplexCombo", "DuplexNoTumble"), "");
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  ASSERT_GT(dialog->lastJobId(), 0) << (alerts_.empty() ? "" : alerts_.back());
  EXPECT_FALSE(dialog->isVisible());
  const int job = dialog->lastJobId();
  const auto received =
      vqsupport::Receive(harness_->cupsd(), harness_->listener(), job, "dialog-job");
  ASSERT_EQ(received.problem, "");
  const auto& stream = received.stream;
  const auto verdict = vqsupport::RunInspect(JOBSTREAM_INSPECT_PATH, received.streamPath);
  EXPECT_EQ(verdict.status, 0) << verdict.output;
  const auto result = jobstream::Inspect(*stream, ReadFile(kKeys + "/printer-test-private.pem"));
  ASSERT_TRUE(result.ok) << result.defect;
  EXPECT_EQ(result.report.Ticket("PwgPrintJobTicket/JobDescription/JobPassword"), "4711");
  EXPECT_EQ(result.report.pdfPages, 2);

  const auto attributes = JobAttributes(job, kOwner);
  ASSERT_FALSE(attributes.empty());
  for (const auto& [name, value] : attributes) EXPECT_FALSE(name.ends_with("Reference")) << name;
  auto value = [&](const char* n) { return attributes.count(n) ? attributes.at(n) : "-"; };
  EXPECT_EQ(value("com.velmora.rk.jt.printsettings.pdf.ww.PrintTypePasswordTicketKey"), "4711");
  EXPECT_EQ(value("InputSlot"), "BypassTray");
  EXPECT_EQ(value("sides"), "two-sided-long-edge");
  EXPECT_EQ(stream->find("Reference"), std::string::npos);
}

// A custom paper typed in millimetres reaches the scheduler and the printer with its size.
TEST_F(DialogPrints, ACustomPaperReachesThePrinterWithItsSize) {
  auto dialog = harness_->OpenDialog(kCustomQueue, pdf_, messages_);
  ASSERT_TRUE(dialog->session()) << messages_.Last();
  ASSERT_TRUE(dialog->session()->host().MarkFromHost("PageSize", "Custom.210x297mm"));
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  const int job = dialog->lastJobId();
  ASSERT_GT(job, 0) << messages_.Last();
  const std::string stream = Received(job, "custom-size-job");
  ASSERT_NE(stream, "");

  const auto attributes = JobAttributes(job, kOwner);
  auto value = [&](const char* n) { return attributes.count(n) ? attributes.at(n) : "-"; };
  EXPECT_EQ(value("PageSize").rfind("Custom.595.27", 0), 0u) << value("PageSize");
  EXPECT_EQ(value("media"), value("PageSize"));
  const auto result = jobstream::Inspect(stream, ReadFile(kKeys + "/printer-test-private.pem"));
  ASSERT_TRUE(result.ok) << result.defect;
  const std::string size = "PwgPrintJobTicket/DocumentProcessing/MediaCol/MediaSize/";
  EXPECT_EQ(result.report.Ticket(size + "XDimension"), "21000");
  EXPECT_EQ(result.report.Ticket(size + "YDimension"), "29700");
}

TEST_F(DialogPrints, AServerThatRefusesTheJobGivesAnAlertWithItsMessage) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  ASSERT_EQ(harness_->cupsd().Client({"cupsreject", kQueue}), 0);
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  harness_->cupsd().Client({"cupsaccept", kQueue});
  EXPECT_EQ(dialog->lastJobId(), 0);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find("The job was not printed."), std::string::npos) << alerts_[0];
  EXPECT_NE(alerts_[0].find("not accepting jobs"), std::string::npos) << alerts_[0];
}

// A paused queue that refuses jobs says so, with the printer's location, before anyone prints.
TEST_F(DialogPrints, APausedQueueThatRefusesJobsSaysSoBeforeThePrint) {
  auto& cupsd = harness_->cupsd();
  ASSERT_EQ(cupsd.Client({"lpadmin", "-p", kQueue, "-L", "Room 3"}), 0);
  ASSERT_EQ(cupsd.Client({"cupsdisable", kQueue}), 0);
  ASSERT_EQ(cupsd.Client({"cupsreject", kQueue}), 0);
  auto dialog = OpenDialog();
  cupsd.Client({"cupsenable", kQueue});
  cupsd.Client({"cupsaccept", kQueue});
  ASSERT_TRUE(dialog->session());
  const QString info = dialog->findChild<QLabel*>("destinationInfo")->text();
  EXPECT_TRUE(info.contains("Paused") && info.contains("Location: Room 3")) << info.toStdString();
  const QString notice = dialog->findChild<QLabel*>("noticeText")->text();
  EXPECT_TRUE(notice.contains("paused") && notice.contains("does not accept jobs"))
      << notice.toStdString();
  EXPECT_TRUE(dialog->findChild<QWidget*>("noticeBox")->isVisibleTo(dialog.get()));
}

}  // namespace
}  // namespace vq::dialog

namespace vq::dialog {
namespace {

// With the README's JobPrivateValues line, the passcode the panel sent is the owner's alone:
// another user asking for every attribute of the job gets the job without it.
TEST_F(DialogPrints, AnotherUserCannotReadTheCredentialOptions) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  const int job = dialog->lastJobId();
  ASSERT_GT(job, 0) << (alerts_.empty() ? "" : alerts_.back());
  ASSERT_NE(Received(job, "private-job"), "");

  const std::string passcode = "com.velmora.rk.jt.printsettings.pdf.ww.PrintTypePasswordTicketKey";
  const auto owner = JobAttributes(job, kOwner);
  EXPECT_EQ(owner.count(passcode) ? owner.at(passcode) : "-", "4711");
  const auto other = JobAttributes(job, "mallory");
  ASSERT_EQ(other.count("job-id"), 1u) << "the request itself was answered";
  EXPECT_EQ(other.count("InputSlot"), 1u) << "only private values are left out";
  for (const auto& key : CredentialKeys()) EXPECT_EQ(other.count(key), 0u) << key;
  EXPECT_EQ(other.count("job-name"), 0u) << "cupsd's own private values stay private";

  // The same through the job list, which is how lpstat asks.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  const std::string uri = std::string("ipp://localhost/printers/") + kQueue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               "mallory");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  ASSERT_TRUE(response) << cupsLastErrorString();
  int jobs = 0;
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    if (!ippGetName(a)) continue;
    jobs += std::string_view(ippGetName(a)) == "job-id";
    EXPECT_FALSE(IsCredentialKey(ippGetName(a))) << ippGetName(a);
  }
  ippDelete(response);
  EXPECT_GT(jobs, 0);
}

// The administrator section of the README gives exactly the line these tests run with.
TEST(AdministratorGuide, GivesTheJobPrivateValuesLine) {
  std::ifstream in(VQ_SOURCE_DIR "/README.md");
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(readme.find("  " + JobPrivateValuesLine() + "\n"), std::string::npos)
      << JobPrivateValuesLine();
}

}  // namespace
}  // namespace vq::dialog

namespace vq::dialog {
namespace {

// The stream without the second half of the PDF trailer's /ID, which the PDF writer makes anew
// for every file it writes: the one part of two runs of the same job that must differ.
std::string WithoutDocumentId(std::string stream) {
  const std::size_t id = stream.rfind("/ID [<");
  const std::size_t second = id == std::string::npos ? id : stream.find("><", id);
  const std::size_t end = second == std::string::npos ? second : stream.find(">]", second);
  EXPECT_NE(end, std::string::npos) << "no document ID in the stream";
  if (end != std::string::npos) stream.erase(second + 2, end - second - 2);
  return stream;
}

// The PPD the dialog shows is the one the scheduler keeps for the queue, fetched on the opening
// thread or on one of its own with the opening thread's scheduler and user (libcups keeps them
// per thread: a new thread would otherwise go to the scheduler of the environment).
TEST_F(DialogPrints, TheQueuesPpdIsTheSchedulersOnAnyThread) {
  const std::string kept = ReadFile(harness_->cupsd().root() + "/conf/ppd/" + kQueue + ".ppd");
  ASSERT_NE(kept, "");
  std::string error;
  const auto fetched = FetchPpd(kQueue, error);
  ASSERT_TRUE(fetched) << error;
  EXPECT_EQ(ReadFile(fetched->path), kept);

  const std::string server = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
  ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);  // no scheduler there
  OpenedPpd opened = OpenQueuePpdAsync(kQueue).get();
  OpenedPpd missing = OpenQueuePpdAsync("vqnosuchqueue").get();
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ASSERT_TRUE(opened.file) << opened.why;
  ASSERT_TRUE(opened.model) << opened.error;
  EXPECT_EQ(ReadFile(opened.file->path), kept);
  EXPECT_FALSE(missing.file);
  EXPECT_NE(missing.why, "");
}

// "Save job file" runs JobFilter as the scheduler does: the file holds the stream the printer got
// for the same settings and document.
TEST_F(DialogPrints, ASavedJobFileIsWhatTheSchedulerSends) {
  // The scheduler's filter reads the test server's driver configuration; so does this one.
  ::setenv("VELMORA_PDFDRIVER_CONF", (harness_->cupsd().root() + "/etc/pdfdriver.conf").c_str(), 1);
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  dialog->findChild<QSpinBox*>("copiesSpin")->setValue(2);
  ASSERT_EQ(vqsupport::dialog::PickData(dialog.get(), "duplexCombo", "DuplexTumble"), "");
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  const int job = dialog->lastJobId();
  ASSERT_GT(job, 0) << (alerts_.empty() ? "" : alerts_.back());
  const std::string sent = Received(job, "sent-job");
  ASSERT_NE(sent, "");

  const std::string saved = harness_->cupsd().root() + "/saved.prn";
  const PrintOutcome outcome =
      dialog->session()->SaveJobFile(JOBFILTER_PATH, {pdf_}, "doc.pdf", saved);
  ASSERT_EQ(outcome.status, PrintStatus::kSubmitted) << outcome.message;
  struct stat st {};
  ASSERT_EQ(::stat(saved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the stream holds the passcode";
  // Everything else is byte for byte the same, job owner, title and passcode included.
  const std::string file = ReadFile(saved);
  EXPECT_EQ(file.size(), sent.size());
  EXPECT_EQ(WithoutDocumentId(file), WithoutDocumentId(sent));
}

}  // namespace
}  // namespace vq::dialog

namespace vq::dialog {
namespace {

// A preset is an instance in the user's lpoptions that lpoptions itself reads back, with the
// driver's settings and, unless the user asked, without the passcode.
TEST_F(DialogPrints, APresetIsAnInstanceLpoptionsReadsBack) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  ASSERT_EQ(vqsupport::dialog::PickData(dialog.get(), "duplexCombo", "DuplexTumble"), "");
  const std::string lpoptions = UserLpoptionsPath();
  ASSERT_EQ(lpoptions, harness_->home() + "/.cups/lpoptions");
  std::filesystem::remove(lpoptions);

  auto outcome = dialog->session()->SavePreset(lpoptions, "booklet", false);
  ASSERT_EQ(outcome.status, PrintStatus::kSubmitted) << outcome.message;
  outcome = dialog->session()->SavePreset(lpoptions, "secure", true);
  ASSERT_EQ(outcome.status, PrintStatus::kSubmitted) << outcome.message;
  struct stat st {};
  ASSERT_EQ(::stat(lpoptions.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string queue = kQueue;
  const std::string passcode = "PrintTypePasswordTicketKey=4711";
  std::string options, marks, secure;
  ASSERT_EQ(harness_->cupsd().Client({"lpoptions", "-p", queue + "/booklet"}, &options), 0)
      << options;
  EXPECT_NE(options.find("Duplex=DuplexTumble"), std::string::npos) << options;
  EXPECT_NE(options.find("PrintTypeTicketKey=2"), std::string::npos) << options;
  EXPECT_EQ(options.find(passcode), std::string::npos) << options;
  EXPECT_EQ(options.find("Reference"), std::string::npos) << options;
  ASSERT_EQ(harness_->cupsd().Client({"lpoptions", "-p", queue + "/booklet", "-l"}, &marks), 0)
      << marks;
  EXPECT_NE(marks.find("*DuplexTumble"), std::string::npos) << marks;
  ASSERT_EQ(harness_->cupsd().Client({"lpoptions", "-p", queue + "/secure"}, &secure), 0) << secure;
  EXPECT_NE(secure.find(passcode), std::string::npos) << secure;

  // The dialog offers the instances with their settings.
  const auto dest = FindDestination(ListDestinations(), queue + "/booklet");
  ASSERT_TRUE(dest.has_value());
  EXPECT_EQ(std::count(dest->options.begin(), dest->options.end(),
                       std::pair<std::string, std::string>("Duplex", "DuplexTumble")),
            1);
}

}  // namespace
}  // namespace vq::dialog
