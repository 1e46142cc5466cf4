// Printing through the dialog window to a private cupsd on loopback: the queue's PPD and the test
// panel in the window, the Print button, JobFilter under the scheduler and an AppSocket listener
// standing in for the printer; jobstream-inspect reads what the printer got.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

#include "../pdf/pdf_fixtures.h"
#include "cups_server.h"
#include "inspect.h"
#include "plugin_folder.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/job_options.h"
#include "vq/dialog/presets.h"
#include "vq/dialog/print_dialog.h"

namespace vq::dialog {
namespace {

const std::string kKeys = VQ_SOURCE_DIR "/tests/fixtures/keys";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DialogPrints : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "dialog_cups_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    listener_ = new e2e::SocketListener();
    server_ = new e2e::CupsServer();
    // Set up as the README tells administrators: the credential options are private.
    server_->SetPolicyLines("  JobPrivateAccess default\n  " + JobPrivateValuesLine() + "\n");
    started_ = listener_->port() > 0 && server_->Start(JOBFILTER_PATH, listener_->port(), why_);
    if (!started_) return;
    // Only this scheduler, and no lpoptions of the user running the tests.
    // HOME first: libcups reads it once, when it is first used.
    home_ = server_->root() + "/home";
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("CUPS_SERVER", server_->server().c_str(), 1);
    cupsSetServer(server_->server().c_str());
    // The tests run as root, and root is in cupsd's system group, which may read every private
    // value. The jobs are alice's instead: without authentication cupsd takes the owner, and the
    // user a private value is checked against, from requesting-user-name.
    cupsSetUser(kOwner);
  }

  static void TearDownTestSuite() {
    delete server_;
    delete listener_;
  }

  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
    plugins_.Add(VQ_TEST_PLUGIN, "test.so");
    pdf_ = server_->root() + "/doc.pdf";
    vqtest::WritePdf(pdf_, vqtest::Pages(2));
    ::chmod(pdf_.c_str(), 0644);
  }

  std::unique_ptr<PrintDialog> OpenDialog() {
    DialogSetup setup;
    setup.destinations = ListDestinations();
    setup.initialDestination = e2e::CupsServer::kQueue;
    setup.documents = {pdf_};
    setup.title = "doc.pdf";
    auto dialog =
        std::make_unique<PrintDialog>(setup, LoadPlugins(PluginFolders()).plugins,
                                      [this](const std::string& m) { log_.push_back(m); });
    dialog->setAlertPresenter([this](QMessageBox::Icon, const QString& text, const QString& more) {
      alerts_.push_back((text + " " + more).toStdString());
    });
    dialog->toolkit().setAlertObserver(
        [this](const ui::Alert& a) { panelAlerts_.push_back(a.message); });
    dialog->toolkit().setAutoDismissAlerts(true);
    dialog->show();
    return dialog;
  }

  static QCheckBox* AllowBox(PrintDialog& dialog) {
    auto* view = dialog.session()->host().panels().at(0).panel->panelView();
    return qobject_cast<QCheckBox*>(ui::qt::NativeWidget(*view->findByOutlet("allow")));
  }

  static int JobCount() {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, e2e::CupsServer::kQueue, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
  }

  // Every attribute the scheduler shows `user` for the job, by name, with its value as text.
  static std::map<std::string, std::string> JobAttributes(int job, const char* user) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    std::map<std::string, std::string> attributes;
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
      char value[1024] = "";
      ippAttributeString(a, value, sizeof value);
      if (ippGetName(a)) attributes[ippGetName(a)] = value;
    }
    ippDelete(response);
    return attributes;
  }

  static constexpr const char* kOwner = "alice";

  dialogtest::PluginFolder plugins_;
  std::string pdf_;
  std::vector<std::string> log_, alerts_, panelAlerts_;
  static inline e2e::SocketListener* listener_ = nullptr;
  static inline e2e::CupsServer* server_ = nullptr;
  static inline bool started_ = false;
  static inline std::string why_, home_;
};

TEST_F(DialogPrints, APanelThatRefusesKeepsTheDialogOpenAndNothingIsSent) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session()) << (log_.empty() ? "" : log_.back());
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
  auto* duplex = dialog->findChild<QComboBox*>("duplexCombo");
  const int longEdge = duplex->findData("DuplexNoTumble");
  duplex->setCurrentIndex(longEdge);
  emit duplex->activated(longEdge);
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  ASSERT_GT(dialog->lastJobId(), 0) << (alerts_.empty() ? "" : alerts_.back());
  EXPECT_FALSE(dialog->isVisible());
  const int job = dialog->lastJobId();
  ASSERT_TRUE(server_->WaitForJob(job, 120)) << server_->Log();
  const auto stream = listener_->Next(30);
  ASSERT_TRUE(stream.has_value()) << "nothing reached the printer";

  const std::string streamPath = server_->root() + "/dialog-job.bin";
  std::ofstream(streamPath, std::ios::binary) << *stream;
  std::string verdict;
  EXPECT_EQ(server_->Client({JOBSTREAM_INSPECT_PATH, streamPath}, &verdict), 0) << verdict;
  const auto result = jobstream::Inspect(*stream, ReadAll(kKeys + "/printer-test-private.pem"));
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

TEST_F(DialogPrints, AServerThatRefusesTheJobGivesAnAlertWithItsMessage) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  ASSERT_EQ(server_->Client({"cupsreject", e2e::CupsServer::kQueue}), 0);
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  server_->Client({"cupsaccept", e2e::CupsServer::kQueue});
  EXPECT_EQ(dialog->lastJobId(), 0);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find("The job was not printed."), std::string::npos) << alerts_[0];
  EXPECT_NE(alerts_[0].find("not accepting jobs"), std::string::npos) << alerts_[0];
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
  ASSERT_TRUE(server_->WaitForJob(job, 120)) << server_->Log();
  ASSERT_TRUE(listener_->Next(30).has_value());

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
  const std::string uri = std::string("ipp://localhost/printers/") + e2e::CupsServer::kQueue;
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

// "Save job file" runs JobFilter as the scheduler does: the file holds the stream the printer got
// for the same settings and document.
TEST_F(DialogPrints, ASavedJobFileIsWhatTheSchedulerSends) {
  // The scheduler's filter reads the test server's driver configuration; so does this one.
  ::setenv("VELMORA_PDFDRIVER_CONF", (server_->root() + "/etc/pdfdriver.conf").c_str(), 1);
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session());
  dialog->findChild<QSpinBox*>("copiesSpin")->setValue(2);
  auto* duplex = dialog->findChild<QComboBox*>("duplexCombo");
  const int shortEdge = duplex->findData("DuplexTumble");
  duplex->setCurrentIndex(shortEdge);
  emit duplex->activated(shortEdge);
  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  const int job = dialog->lastJobId();
  ASSERT_GT(job, 0) << (alerts_.empty() ? "" : alerts_.back());
  ASSERT_TRUE(server_->WaitForJob(job, 120)) << server_->Log();
  const auto sent = listener_->Next(30);
  ASSERT_TRUE(sent.has_value());

  const std::string saved = server_->root() + "/saved.prn";
  const PrintOutcome outcome =
      dialog->session()->SaveJobFile(JOBFILTER_PATH, {pdf_}, "doc.pdf", saved);
  ASSERT_EQ(outcome.status, PrintStatus::kSubmitted) << outcome.message;
  struct stat st {};
  ASSERT_EQ(::stat(saved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the stream holds the passcode";
  // Everything else is byte for byte the same, job owner, title and passcode included.
  const std::string file = ReadAll(saved);
  EXPECT_EQ(file.size(), sent->size());
  EXPECT_EQ(WithoutDocumentId(file), WithoutDocumentId(*sent));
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
  auto* duplex = dialog->findChild<QComboBox*>("duplexCombo");
  const int shortEdge = duplex->findData("DuplexTumble");
  duplex->setCurrentIndex(shortEdge);
  emit duplex->activated(shortEdge);
  const std::string lpoptions = UserLpoptionsPath();
  ASSERT_EQ(lpoptions, home_ + "/.cups/lpoptions");
  std::filesystem::remove(lpoptions);

  auto outcome = dialog->session()->SavePreset(lpoptions, "booklet", false);
  ASSERT_EQ(outcome.status, PrintStatus::kSubmitted) << outcome.message;
  outcome = dialog->session()->SavePreset(lpoptions, "secure", true);
  ASSERT_EQ(outcome.status, PrintStatus::kSubmitted) << outcome.message;
  struct stat st {};
  ASSERT_EQ(::stat(lpoptions.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string queue = e2e::CupsServer::kQueue;
  const std::string passcode = "PrintTypePasswordTicketKey=4711";
  std::string options, marks, secure;
  ASSERT_EQ(server_->Client({"lpoptions", "-p", queue + "/booklet"}, &options), 0) << options;
  EXPECT_NE(options.find("Duplex=DuplexTumble"), std::string::npos) << options;
  EXPECT_NE(options.find("PrintTypeTicketKey=2"), std::string::npos) << options;
  EXPECT_EQ(options.find(passcode), std::string::npos) << options;
  EXPECT_EQ(options.find("Reference"), std::string::npos) << options;
  ASSERT_EQ(server_->Client({"lpoptions", "-p", queue + "/booklet", "-l"}, &marks), 0) << marks;
  EXPECT_NE(marks.find("*DuplexTumble"), std::string::npos) << marks;
  ASSERT_EQ(server_->Client({"lpoptions", "-p", queue + "/secure"}, &secure), 0) << secure;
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
