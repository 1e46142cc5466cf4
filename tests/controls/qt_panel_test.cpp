// The same test panel on the Qt backend under the offscreen platform: the framework drives real
// widgets without knowing the toolkit. The setup window runs a real modal loop; the steps inside
// it run from single-shot timers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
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

class QtPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "controls_qt_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  static void TearDownTestSuite() { app_.reset(); }

  void SetUp() override {
    host_ = std::make_unique<vq::host::TestHost>(toolkit_, kFixtures + "/controls-test.ppd");
    auto bundle = vq::bundle::Bundle::Open(kFixtures + "/TestPanel.bundle");
    ASSERT_TRUE(bundle);
    bundle_ = std::make_unique<vq::bundle::Bundle>(*bundle);
    toolkit_.setAlertObserver([this](const vq::ui::Alert& alert) { alerts_.push_back(alert); });
    toolkit_.setAutoDismissAlerts(true);
  }

  // A panel built and shown with its values, as the host opens it.
  std::unique_ptr<TestPanel> ShownPanel() {
    auto panel = std::make_unique<TestPanel>(*host_, *bundle_);
    EXPECT_TRUE(panel->Build());
    panel->SetUIDataToIniData();
    panel->GetValueFromPreset();
    panel->SetCurrentValueToUI();
    return panel;
  }

  static std::unique_ptr<QApplication> app_;
  vq::ui::qt::QtToolkit toolkit_;
  std::unique_ptr<vq::host::TestHost> host_;
  std::unique_ptr<vq::bundle::Bundle> bundle_;
  std::vector<vq::ui::Alert> alerts_;
};

std::unique_ptr<QApplication> QtPanelTest::app_;

TEST_F(QtPanelTest, FrameworkDrivesRealWidgets) {
  auto panel = ShownPanel();
  vq::ui::Container& view = *panel->GetPanelView();

  auto* paper = Native<QComboBox>(view, kPaperID);
  ASSERT_EQ(paper->count(), 3);
  EXPECT_EQ(paper->itemText(0), "Plain Paper");
  paper->setCurrentIndex(2);
  emit paper->activated(2);  // as when the user picks Film
  EXPECT_FALSE(Native<QCheckBox>(view, kDuplexID)->isEnabled());

  auto* staple = Native<QComboBox>(view, kStapleID);
  staple->setCurrentIndex(1);
  emit staple->activated(1);
  EXPECT_EQ(host_->markedChoice("VQStaple"), "Front");
  auto* punchModel = qobject_cast<QStandardItemModel*>(Native<QComboBox>(view, kPunchID)->model());
  EXPECT_FALSE(punchModel->item(2)->isEnabled());

  // Typing goes through the formatter.
  vq::ui::Container& win = *panel->window->GetPanelView();
  QTimer::singleShot(0, [&] {
    auto* digits = Native<QLineEdit>(win, kDigitsID);
    digits->clear();
    QTest::keyClicks(digits, "12a3");
    Native<QPushButton>(win, kOkID)->click();
  });
  Native<QPushButton>(view, kSetupID)->click();
  EXPECT_EQ(panel->window->digits->ControlText(), "123");
  EXPECT_EQ(toolkit_.beeps(), 1);
  EXPECT_EQ(panel->window->window()->title(), "Number Setup");
}

// Rows made in code inside a group box: row 0 at the top of the box, each next row lower.
TEST_F(QtPanelTest, RowsOfAGroupBoxRunFromTheTopDown) {
  auto panel = ShownPanel();
  auto* box = panel->GetPanelView()->outletAs<vq::ui::GroupBox>("finishing");
  ASSERT_TRUE(box);
  static const PPDCtrlPositionData position{5, 3, 0, 4};
  std::vector<int> ys;
  for (int row = 0; row < 4; ++row) {
    auto ext = std::make_unique<KPPDTEXTEDITCONTROLEXT>();
    ext->CreateControl(toolkit_, "VQPunch", &kDigitsIni, nullptr, nullptr,
                       vq::prefs::Domain::CurrentUser, &kDigitsFilter, 300, 80, nullptr, row, 0,
                       box, &position, 160 + row);
    KPPDTEXTEDITCONTROLEXT* raw = ext.get();
    panel->RunTimeAddNewControl(std::move(ext));
    raw->InitializeCtrl(bundle_.get(), host_->ppdFile());
    auto* edit = Native<QLineEdit>(*box, 160 + row);
    ASSERT_TRUE(edit) << row;
    EXPECT_EQ(edit->parentWidget(), vq::ui::qt::NativeWidget(*box)) << row;
  }
  // Qt's grid places them: one column, each row below the last, inside the box.
  QWidget* native = vq::ui::qt::NativeWidget(*box);
  QApplication::processEvents();
  native->layout()->activate();
  for (int row = 0; row < 4; ++row) {
    const QRect g = Native<QLineEdit>(*box, 160 + row)->geometry();
    if (!ys.empty()) EXPECT_GT(g.y(), ys.back()) << row;
    ys.push_back(g.y());
    EXPECT_EQ(g.x(), Native<QLineEdit>(*box, 160)->geometry().x()) << row;
    EXPECT_GE(g.y(), 0);
    EXPECT_LE(g.bottom(), native->height());
  }
}

// Escape with a pending edit: the Cancel path runs, and the edit is not committed.
TEST_F(QtPanelTest, EscapeLeavesTheSetupWindowThroughCancel) {
  auto panel = ShownPanel();
  SetupWindow& window = *panel->window;
  vq::ui::Container& win = *window.GetPanelView();
  auto* dialog = qobject_cast<QDialog*>(vq::ui::qt::NativeWidget(*window.window()));
  ASSERT_TRUE(dialog);
  QTimer::singleShot(0, [&] {
    auto* digits = Native<QLineEdit>(win, kDigitsID);
    EXPECT_EQ(digits->text(), "7");
    digits->setFocus();
    digits->selectAll();
    QTest::keyClicks(digits, "42");
    EXPECT_EQ(digits->text(), "42");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(window.ActivateWindow(), vq::ui::ModalResult::Cancel);
  EXPECT_EQ(window.cancels, 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(window.digits->ControlText(), "7");
  EXPECT_TRUE(alerts_.empty());

  // The next activation shows the committed value again.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(Native<QLineEdit>(win, kDigitsID)->text(), "7");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(window.ActivateWindow(), vq::ui::ModalResult::Cancel);
  EXPECT_EQ(window.cancels, 2);
}

// OK on a refused value: the message, answered, leaves the window open; the corrected value
// commits with OK.
TEST_F(QtPanelTest, OKAfterARefusedValueKeepsTheWindowUntilCorrected) {
  auto panel = ShownPanel();
  SetupWindow& window = *panel->window;
  vq::ui::Container& win = *window.GetPanelView();
  int answered = 0;
  toolkit_.setAlertAnswer([&](const vq::ui::Alert&) {
    ++answered;
    return 0;
  });
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    auto* digits = Native<QLineEdit>(win, kDigitsID);
    digits->setText("9a");  // pasted past the formatter
    Native<QPushButton>(win, kOkID)->click();
    stillOpen = window.window()->isVisible() && window.window()->isRunningModal();
    EXPECT_EQ(window.digits->ControlText(), "7");
    digits->clear();
    QTest::keyClicks(digits, "0012");
    Native<QPushButton>(win, kOkID)->click();
  });
  EXPECT_EQ(window.ActivateWindow(), vq::ui::ModalResult::OK);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(answered, 1);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].informativeText, "Enter digits only.");
  EXPECT_EQ(window.cancels, 0);
  EXPECT_EQ(window.digits->ControlText(), "0012");
}

// A window shown with a focused field holding an edit not yet ended: destroying the window, or
// the whole panel, ends that edit on the way down; no action may reach a released control.
TEST_F(QtPanelTest, DestroyedWithAFocusedFieldInTheMiddleOfAnEdit) {
  auto startEdit = [](QDialog* dialog, QLineEdit* edit, vq::ui::TextField& field) {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    QTest::keyClicks(edit, "5");
    ASSERT_TRUE(edit->hasFocus());
    ASSERT_TRUE(field.isEditing());
  };
  {
    auto panel = ShownPanel();
    vq::ui::Container& win = *panel->window->GetPanelView();
    startEdit(qobject_cast<QDialog*>(vq::ui::qt::NativeWidget(*panel->window->window())),
              Native<QLineEdit>(win, kDigitsID), *win.outletAs<vq::ui::TextField>("digits"));
    panel.reset();
  }
  {
    std::string error;
    auto layout = toolkit_.loadLayout(bundle_->ResourcePath("SetupWindow", "ui")->string(), error);
    ASSERT_TRUE(layout) << error;
    auto window = std::make_unique<SetupWindow>(std::move(layout));
    window->InitializeUserPane(bundle_.get(), host_->ppdFile());
    vq::ui::Container& win = *window->GetPanelView();
    startEdit(qobject_cast<QDialog*>(vq::ui::qt::NativeWidget(*window->window())),
              Native<QLineEdit>(win, kDigitsID), *win.outletAs<vq::ui::TextField>("digits"));
    window.reset();
  }
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace testpanel
