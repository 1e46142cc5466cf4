// Printing through the dialog window to a private cupsd on loopback: the queue's PPD and the test
// panel in the window, the Print button, JobFilter under the scheduler and an AppSocket listener
// standing in for the printer; jobstream-inspect reads what the printer got.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cups/cups.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "../pdf/pdf_fixtures.h"
#include "cups_server.h"
#include "inspect.h"
#include "plugin_folder.h"
#include "vq/dialog/destinations.h"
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
    started_ = listener_->port() > 0 && server_->Start(JOBFILTER_PATH, listener_->port(), why_);
    if (!started_) return;
    // Only this scheduler, and no lpoptions of the user running the tests.
    ::setenv("CUPS_SERVER", server_->server().c_str(), 1);
    cupsSetServer(server_->server().c_str());
    home_ = server_->root() + "/home";
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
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

  // Every attribute the scheduler keeps for the job, by name, with its value as text.
  static std::map<std::string, std::string> JobAttributes(int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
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

  const auto attributes = JobAttributes(job);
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
