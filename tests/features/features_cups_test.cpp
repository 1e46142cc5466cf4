// A real print with the Features panel: velmora-print with FeaturesPlugin loaded prints to a
// private cupsd on loopback whose queue has the sample features PPD; JobFilter runs under the
// scheduler and an AppSocket listener stands in for the printer. The job stream is read back
// with jobstream-inspect, and the job's attributes with an IPP request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cups/cups.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../pdf/pdf_fixtures.h"
#include "cups_server.h"
#include "features_support.h"
#include "inspect.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/print_dialog.h"
#include "vq/ui/qt.h"

namespace {

using featurestest::SamplePPD;
using featurestest::ScratchDir;

constexpr const char* kFeaturesQueue = "vqfeatures";
constexpr const char* kTicketPrefix = "com.velmora.rk.jt.printsettings.pdf.ww.";

class FeaturesPrint : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "features_cups_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    listener_ = new e2e::SocketListener();
    server_ = new e2e::CupsServer();
    started_ = listener_->port() > 0 && server_->Start(JOBFILTER_PATH, listener_->port(), why_);
    if (!started_) return;
    const std::string home = server_->root() + "/home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("CUPS_SERVER", server_->server().c_str(), 1);
    cupsSetServer(server_->server().c_str());
    cupsSetUser("alice");
    // A second queue on the same printer, set up with the sample PPD as an administrator would.
    std::string out;
    const std::string uri = "socket://127.0.0.1:" + std::to_string(listener_->port());
    if (server_->Client({"lpadmin", "-p", kFeaturesQueue, "-E", "-v", uri, "-P", SamplePPD(), "-o",
                         "printer-error-policy=abort-job"},
                        &out) != 0) {
      started_ = false;
      why_ = "lpadmin failed: " + out;
    }
  }

  static void TearDownTestSuite() {
    delete server_;
    delete listener_;
  }

  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
    std::filesystem::copy_file(VQ_FEATURES_PLUGIN, plugins_.path() / "FeaturesPlugin.so");
    ::chmod((plugins_.path() / "FeaturesPlugin.so").c_str(), 0755);
    ::setenv("VELMORA_PDE_PATH", plugins_.path().c_str(), 1);
    pdf_ = server_->root() + "/features-doc.pdf";
    vqtest::WritePdf(pdf_, vqtest::Pages(3));
    ::chmod(pdf_.c_str(), 0644);
  }
  void TearDown() override { ::unsetenv("VELMORA_PDE_PATH"); }

  std::unique_ptr<vq::dialog::PrintDialog> OpenDialog() {
    vq::dialog::DialogSetup setup;
    setup.destinations = vq::dialog::ListDestinations();
    setup.initialDestination = kFeaturesQueue;
    setup.documents = {pdf_};
    setup.title = "features-doc.pdf";
    auto scan = vq::dialog::LoadPlugins({plugins_.path()});
    for (auto& m : scan.messages) log_.push_back(m);
    auto dialog = std::make_unique<vq::dialog::PrintDialog>(
        setup, std::move(scan.plugins), [this](const std::string& m) { log_.push_back(m); });
    dialog->setAlertPresenter([this](QMessageBox::Icon, const QString& text, const QString& more) {
      alerts_.push_back((text + " " + more).toStdString());
    });
    dialog->toolkit().setAutoDismissAlerts(true);
    dialog->show();
    return dialog;
  }

  // The Features tab's page pop-up set to `title`, as the user picks it.
  static QWidget* ShowPage(vq::dialog::PrintDialog& dialog, const QString& title) {
    QWidget* tab = nullptr;
    for (int i = 0; i < dialog.tabs()->count(); ++i)
      if (dialog.tabs()->tabText(i) == "Production Features") {
        dialog.tabs()->setCurrentIndex(i);
        tab = dialog.tabs()->widget(i);
      }
    if (!tab) return nullptr;
    for (auto* combo : tab->findChildren<QComboBox*>()) {
      const int index = combo->findText(title);
      if (index < 0) continue;
      combo->setCurrentIndex(index);
      emit combo->activated(index);
      return tab;
    }
    return nullptr;
  }

  // Picks the item `text` in the visible list that has it.
  static bool Pick(QWidget* page, const QString& text) {
    for (auto* combo : page->findChildren<QComboBox*>()) {
      const int index = combo->findText(text);
      if (index < 0 || !combo->isVisible()) continue;
      combo->setCurrentIndex(index);
      emit combo->activated(index);
      return true;
    }
    return false;
  }

  // The harness waits on its own queue only; this one asks for the job's state on any queue.
  static bool WaitForJob(int job, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      const auto attributes = JobAttributes(job);
      auto state = attributes.find("job-state");
      if (state != attributes.end()) {
        if (state->second == "completed") return true;
        if (state->second == "aborted" || state->second == "canceled" || state->second == "stopped")
          return false;
      }
      ::usleep(100000);
    }
    return false;
  }

  static std::map<std::string, std::string> JobAttributes(int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "alice");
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

  ScratchDir plugins_;
  std::string pdf_;
  std::vector<std::string> log_, alerts_;
  static inline e2e::SocketListener* listener_ = nullptr;
  static inline e2e::CupsServer* server_ = nullptr;
  static inline bool started_ = false;
  static inline std::string why_;
};

TEST_F(FeaturesPrint, ThePanelsChoicesAndTicketsReachThePrinter) {
  auto dialog = OpenDialog();
  ASSERT_TRUE(dialog->session()) << (log_.empty() ? "" : log_.back());

  // Finishing: staple top left, three holes punched at the left, the offset per set.
  QWidget* page = ShowPage(*dialog, "Finishing 1");
  ASSERT_TRUE(page);
  ASSERT_TRUE(Pick(page, "Top Left"));
  ASSERT_TRUE(Pick(page, "Left"));
  ASSERT_TRUE(Pick(page, "3 Holes"));
  ASSERT_TRUE(Pick(page, "Per Set"));
  // General: tab stock, so the tab ticket says so.
  page = ShowPage(*dialog, "General 1");
  ASSERT_TRUE(page);
  ASSERT_TRUE(Pick(page, "Tab Stock"));
  // Advanced features: the tab margin shift switch.
  page = ShowPage(*dialog, "Advanced Features");
  ASSERT_TRUE(page);
  QCheckBox* tabMargin = nullptr;
  for (auto* box : page->findChildren<QCheckBox*>())
    if (box->text() == "Tab Margin Shift" && box->isVisible()) tabMargin = box;
  ASSERT_TRUE(tabMargin);
  tabMargin->click();

  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  ASSERT_GT(dialog->lastJobId(), 0) << (alerts_.empty() ? "" : alerts_.back());
  const int job = dialog->lastJobId();
  ASSERT_TRUE(WaitForJob(job, 120)) << server_->Log();
  const auto stream = listener_->Next(30);
  ASSERT_TRUE(stream.has_value()) << "nothing reached the printer";

  const std::string streamPath = server_->root() + "/features-job.bin";
  std::ofstream(streamPath, std::ios::binary) << *stream;
  std::string verdict;
  EXPECT_EQ(server_->Client({JOBSTREAM_INSPECT_PATH, streamPath}, &verdict), 0) << verdict;
  const auto result = jobstream::Inspect(*stream);
  ASSERT_TRUE(result.ok) << result.defect;
  EXPECT_EQ(result.report.pdfPages, 3);
  const auto& report = result.report;
  EXPECT_EQ(report.TicketAll("PwgPrintJobTicket/DocumentProcessing/Finishings/Finishing"),
            (std::vector<std::string>{"StapleTopLeft", "Punch3HoleLeft"}));
  EXPECT_EQ(report.Ticket("PwgPrintJobTicket/JobProcessing/JobOffset"), "OffsetSet");
  EXPECT_EQ(report.Ticket("PwgPrintJobTicket/DocumentProcessing/SheetCollate"), "Collated");

  // The panel's own tickets reach the filter as job options.
  const auto attributes = JobAttributes(job);
  auto value = [&](const std::string& key) {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string("<missing>") : it->second;
  };
  EXPECT_EQ(value("VQStaple"), "UpperLeftSinglePort");
  EXPECT_EQ(value("MediaType"), "TabbedPaper");
  EXPECT_EQ(value(std::string(kTicketPrefix) + "CoilPunchFaceTicket"), "true");
  EXPECT_EQ(value(std::string(kTicketPrefix) + "featuresMediaTypeTabTicket"), "true");
  EXPECT_EQ(value(std::string(kTicketPrefix) + "TabMarginSwitchTicket"), "1");
}

}  // namespace
