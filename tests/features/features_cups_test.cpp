// A real print with the Features panel: velmora-print with FeaturesPlugin loaded prints to a
// private cupsd on loopback whose queue has the sample features PPD; JobFilter runs under the
// scheduler and an AppSocket listener stands in for the printer. The job stream is read back
// with jobstream-inspect, and the job's attributes with an IPP request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <map>
#include <string>

#include "features_driver.h"
#include "features_support.h"
#include "harness_suite.h"
#include "inspect.h"
#include "plugin_folder.h"
#include "print_harness.h"
#include "received_job.h"
#include "vq/dialog/print_dialog.h"

namespace {

using featurestest::SamplePPD;
using vqsupport::dialog::Pick;
using vqsupport::dialog::ShowFeaturesPage;

constexpr const char* kFeaturesQueue = "vqfeatures";
constexpr const char* kTicketPrefix = "com.velmora.rk.jt.printsettings.pdf.ww.";

class FeaturesPrint : public vqsupport::dialog::HarnessSuite {
 protected:
  static void SetUpTestSuite() {
    // A queue set up with the sample PPD as an administrator would.
    vqsupport::dialog::HarnessOptions options;
    options.queues = {{kFeaturesQueue, SamplePPD()}};
    StartHarness("features_cups_test", options);
  }

  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
    plugins_.Add(VQ_FEATURES_PLUGIN, "FeaturesPlugin.so");
    pdf_ = harness_->MakePdf("features-doc.pdf", 3);
  }

  dialogtest::PluginFolder plugins_;
  std::string pdf_;
  vqsupport::dialog::DialogMessages messages_;
};

TEST_F(FeaturesPrint, ThePanelsChoicesAndTicketsReachThePrinter) {
  auto dialog = harness_->OpenDialog(kFeaturesQueue, pdf_, messages_);
  ASSERT_TRUE(dialog->session()) << messages_.Last();

  // Finishing: staple top left, three holes punched at the left, the offset per set.
  QWidget* page = ShowFeaturesPage(dialog.get(), "Finishing 1");
  ASSERT_TRUE(page);
  ASSERT_TRUE(Pick(page, "Top Left"));
  ASSERT_TRUE(Pick(page, "Left"));
  ASSERT_TRUE(Pick(page, "3 Holes"));
  ASSERT_TRUE(Pick(page, "Per Set"));
  // General: tab stock, so the tab ticket says so.
  page = ShowFeaturesPage(dialog.get(), "General 1");
  ASSERT_TRUE(page);
  ASSERT_TRUE(Pick(page, "Tab Stock"));
  // Advanced features: the tab margin shift switch.
  page = ShowFeaturesPage(dialog.get(), "Advanced Features");
  ASSERT_TRUE(page);
  ASSERT_EQ(vqsupport::dialog::Tick(page, "Tab Margin Shift"), "");

  QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
  ASSERT_GT(dialog->lastJobId(), 0) << messages_.Last();
  const int job = dialog->lastJobId();
  const auto received =
      vqsupport::Receive(harness_->cupsd(), harness_->listener(), job, "features-job");
  ASSERT_EQ(received.problem, "");
  const auto verdict = vqsupport::RunInspect(JOBSTREAM_INSPECT_PATH, received.streamPath);
  EXPECT_EQ(verdict.status, 0) << verdict.output;
  const auto result = jobstream::Inspect(*received.stream);
  ASSERT_TRUE(result.ok) << result.defect;
  EXPECT_EQ(result.report.pdfPages, 3);
  const auto& report = result.report;
  EXPECT_EQ(report.TicketAll("PwgPrintJobTicket/DocumentProcessing/Finishings/Finishing"),
            (std::vector<std::string>{"StapleTopLeft", "Punch3HoleLeft"}));
  EXPECT_EQ(report.Ticket("PwgPrintJobTicket/JobProcessing/JobOffset"), "OffsetSet");
  EXPECT_EQ(report.Ticket("PwgPrintJobTicket/DocumentProcessing/SheetCollate"), "Collated");

  // The panel's own tickets reach the filter as job options.
  const auto attributes = harness_->cupsd().JobAttributes(job, harness_->owner());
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
