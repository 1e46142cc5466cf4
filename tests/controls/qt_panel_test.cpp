// The same test panel on the Qt backend under the offscreen platform: the framework drives real
// widgets without knowing the toolkit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include "test_panel.h"
#include "vq/host/test_host.h"
#include "vq/ui/qt.h"

namespace testpanel {
namespace {

const std::string kFixtures = std::string(VQ_SOURCE_DIR) + "/tests/fixtures/controls";

template <class T>
T* Native(vq::ui::Container& root, int tag) {
  return qobject_cast<T*>(vq::ui::qt::NativeWidget(*root.findByTag(tag)));
}

TEST(QtPanel, FrameworkDrivesRealWidgets) {
  static int argc = 1;
  static char name[] = "controls_qt_test";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  vq::ui::qt::QtToolkit toolkit;
  toolkit.setAutoDismissAlerts(true);
  vq::host::TestHost host(toolkit, kFixtures + "/controls-test.ppd");
  auto bundle = vq::bundle::Bundle::Open(kFixtures + "/TestPanel.bundle");
  ASSERT_TRUE(bundle);
  {
    TestPanel panel(host, *bundle);
    ASSERT_TRUE(panel.Build());
    panel.SetUIDataToIniData();
    panel.GetValueFromPreset();
    panel.SetCurrentValueToUI();
    vq::ui::Container& view = *panel.GetPanelView();

    auto* paper = Native<QComboBox>(view, kPaperID);
    ASSERT_EQ(paper->count(), 3);
    EXPECT_EQ(paper->itemText(0), "Plain Paper");
    paper->setCurrentIndex(2);
    emit paper->activated(2);  // as when the user picks Film
    EXPECT_FALSE(Native<QCheckBox>(view, kDuplexID)->isEnabled());

    auto* staple = Native<QComboBox>(view, kStapleID);
    staple->setCurrentIndex(1);
    emit staple->activated(1);
    EXPECT_EQ(host.markedChoice("VQStaple"), "Front");
    auto* punchModel =
        qobject_cast<QStandardItemModel*>(Native<QComboBox>(view, kPunchID)->model());
    EXPECT_FALSE(punchModel->item(2)->isEnabled());

    // The setup window runs a real modal loop; typing goes through the formatter.
    vq::ui::Container& win = *panel.window->GetPanelView();
    QTimer::singleShot(0, [&] {
      auto* digits = Native<QLineEdit>(win, kDigitsID);
      digits->clear();
      QTest::keyClicks(digits, "12a3");
      Native<QPushButton>(win, kOkID)->click();
    });
    Native<QPushButton>(view, kSetupID)->click();
    EXPECT_EQ(panel.window->digits->ControlText(), "123");
    EXPECT_EQ(toolkit.beeps(), 1);
    EXPECT_EQ(panel.window->window()->title(), "Number Setup");
  }
}

}  // namespace
}  // namespace testpanel
