// The Qt backend on Qt's offscreen platform: same layout file, real widgets, real modal loop.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include "vq/ui/qt.h"

namespace {

using namespace vq::ui;
using vq::ui::qt::NativeWidget;
using vq::ui::qt::QtToolkit;

const std::string kLayout = std::string(VQ_SOURCE_DIR) + "/tests/fixtures/controls/all-widgets.ui";

class QtBackend : public ::testing::Test {
 protected:
  // QApplication keeps a reference to argc and uses argv for as long as it exists, so both are
  // static. One application serves the whole suite, and an instance that already exists is reused.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "ui_qt_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  // Every test gets a freshly loaded tree, so changes to state, actions or formatters don't carry
  // over. A fatal failure here keeps the test body from running with a null root.
  void SetUp() override {
    std::string error;
    root_ = toolkit_.loadLayout(kLayout, error);
    ASSERT_TRUE(root_) << error;
  }
  // Gives null when the native widget is of another class, which is what the kind checks rely on.
  // The outlet itself must exist, because the lookup result is dereferenced unchecked.
  template <class T>
  T* native(const char* outlet) {
    return qobject_cast<T*>(NativeWidget(*root_->findByOutlet(outlet)));
  }
  static inline QApplication* app_ = nullptr;
  // Declared before root_ so that it is destroyed after it: the widgets go first, then the toolkit
  // that made them.
  QtToolkit toolkit_;
  std::unique_ptr<Container> root_;
};

TEST_F(QtBackend, BuildsARealWidgetOfEveryKind) {
  EXPECT_TRUE(qobject_cast<QDialog*>(NativeWidget(*root_)));
  EXPECT_EQ(dynamic_cast<Window&>(*root_).title(), "Every Widget");
  ASSERT_TRUE(native<QComboBox>("list"));
  EXPECT_EQ(native<QComboBox>("list")->count(), 2);
  EXPECT_TRUE(native<QCheckBox>("check")->isChecked());
  EXPECT_TRUE(native<QRadioButton>("radioA"));
  EXPECT_EQ(native<QLineEdit>("name")->text(), "abc");
  EXPECT_EQ(native<QLineEdit>("secret")->echoMode(), QLineEdit::Password);
  // Steppers are arrows only: a spin box without its text.
  ASSERT_TRUE(native<QAbstractSpinBox>("count"));
  EXPECT_FALSE(native<QAbstractSpinBox>("count")->findChild<QLineEdit*>()->isVisible());
  EXPECT_EQ(root_->outletAs<Stepper>("count")->maximum(), 9);
  EXPECT_EQ(native<QLabel>("caption")->text(), "Caption");
  EXPECT_EQ(native<QTimeEdit>("start")->time(), QTime(1, 30));
  EXPECT_TRUE(native<QGroupBox>("box"));
  // The native parent follows the layout's nesting: the button hangs under the group box, not
  // directly under the dialog.
  EXPECT_EQ(native<QPushButton>("ok")->parent(), native<QGroupBox>("box"));
  EXPECT_EQ(native<QPushButton>("ok")->property("vqTag").toInt(), 20);
}

TEST_F(QtBackend, AbstractStateFollowsTheWidgets) {
  auto* list = root_->outletAs<PopUp>("list");
  list->setItemEnabled(1, false);
  EXPECT_FALSE(list->isItemEnabled(1));
  EXPECT_TRUE(list->isItemEnabled(0));
  // Item 1 was just disabled, yet selecting it from code still works; disabling limits the user,
  // not the program.
  list->selectIndex(1);
  EXPECT_EQ(native<QComboBox>("list")->currentIndex(), 1);

  auto* stepper = root_->outletAs<Stepper>("count");
  // 42 is above the maximum of 9, so the stepper stores 9.
  stepper->setValue(42);
  EXPECT_EQ(stepper->value(), 9);

  auto* label = root_->outletAs<Label>("caption");
  label->setTextColor(TextColor::Disabled);
  EXPECT_EQ(native<QLabel>("caption")->palette().color(QPalette::WindowText),
            QColor(Qt::lightGray));

  root_->findByOutlet("check")->setEnabled(false);
  EXPECT_FALSE(native<QCheckBox>("check")->isEnabled());
  root_->findByOutlet("caption")->setHidden(true);
  // isHidden reads the label's own flag, so the check doesn't depend on the dialog being on
  // screen.
  EXPECT_TRUE(native<QLabel>("caption")->isHidden());

  // A widget made after loading joins the tree in both layers: the tag search from the root finds
  // it inside the box, and its native widget is reparented to the group box.
  auto field = toolkit_.createTextField({5, 6, 70, 25}, 77);
  root_->outletAs<GroupBox>("box")->addChild(std::move(field));
  EXPECT_EQ(root_->findByTag(77)->frame().width, 70);
  EXPECT_EQ(NativeWidget(*root_->findByTag(77))->parent(), native<QGroupBox>("box"));
}

TEST_F(QtBackend, UserInputRunsActionsAndFormatter) {
  int clicks = 0, edits = 0;
  root_->findByOutlet("check")->setAction([&](Widget&) { ++clicks; });
  root_->findByOutlet("radioA")->setAction([&](Widget&) { ++clicks; });
  root_->findByOutlet("name")->setAction([&](Widget&) { ++edits; });
  QTest::mouseClick(native<QCheckBox>("check"), Qt::LeftButton);
  EXPECT_EQ(root_->outletAs<CheckBox>("check")->state(), 0);
  native<QRadioButton>("radioA")->click();
  native<QRadioButton>("radioA")->click();  // stays on, as a radio button does
  EXPECT_EQ(root_->outletAs<Radio>("radioA")->state(), 1);
  // One check box click plus two radio clicks. The second radio click changes no state but still
  // runs the action.
  EXPECT_EQ(clicks, 3);

  struct AtMostFour : Formatter {
    bool isPartialStringValid(const std::string& text, std::string&) override {
      return text.size() <= 4;
    }
  };
  auto* field = root_->outletAs<TextField>("name");
  // Emptied before the formatter is set, so the typed keys are measured from length 0: "abcd"
  // reaches 4 and is allowed, "e" would make 5.
  field->setText("");
  field->setFormatter(std::make_unique<AtMostFour>());
  QTest::keyClicks(native<QLineEdit>("name"), "abcdef");
  EXPECT_EQ(field->text(), "abcd");  // the fifth and sixth keys were refused
  // Emitted by hand in place of Return or a loss of focus. The count of 1 afterwards also shows
  // that neither setText nor the single keystrokes ran the action.
  emit native<QLineEdit>("name")->editingFinished();
  EXPECT_EQ(edits, 1);
}

TEST_F(QtBackend, AnAlertInsideAModalRunLeavesTheRunToItsWindow) {
  auto& window = dynamic_cast<Window&>(*root_);
  std::vector<Alert> seen;
  toolkit_.setAlertObserver([&](const Alert& a) { seen.push_back(a); });
  // Nobody is there to press OK, so without this the alert's loop would keep the test waiting.
  toolkit_.setAutoDismissAlerts(true);
  root_->findByOutlet("ok")->setAction([&](Widget&) {
    toolkit_.runAlert({"", "Check the name.", {"OK"}, AlertStyle::Warning});
    EXPECT_TRUE(window.isRunningModal());  // the alert's own loop did not end the window's run
    window.stopModal(ModalResult::OK);
  });
  // runModal blocks, so the click is queued beforehand and fires once the modal loop handles
  // events.
  QTimer::singleShot(0, [&] { native<QPushButton>("ok")->click(); });
  EXPECT_EQ(window.runModal(), ModalResult::OK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].informativeText, "Check the name.");
}

// The host puts a panel's view into its own tab. When the panel goes, its view must go with it,
// with no connection left that would call the freed wrapper.
TEST_F(QtBackend, AViewTheHostReparentedDiesWithItsWrapper) {
  // Declared before the view, so the host is still alive when the wrapper is destroyed.
  QWidget host;
  auto view = toolkit_.createWidget(Kind::View, {0, 0, 200, 100}, 1);
  auto& container = dynamic_cast<Container&>(*view);
  // The container owns the field; this plain pointer is good only until the view is reset.
  auto* field = container.addChild(toolkit_.create<TextField>({10, 10, 100, 25}, 2));
  // Captured by value, so the action shares ownership of the flag and can read it however late it
  // is called.
  auto alive = std::make_shared<bool>(true);
  field->setAction([alive](Widget&) { EXPECT_TRUE(*alive) << "action after the panel went"; });
  // QPointer turns null by itself when the widget is deleted, so it can be tested safely after the
  // reset.
  QPointer<QWidget> nativeView = NativeWidget(*view);
  nativeView->setParent(&host);
  host.show();
  auto* edit = qobject_cast<QLineEdit*>(NativeWidget(*field));
  // The field keeps the focus with an unfinished edit, the state in which tearing it down could
  // still report the end of editing and call the action.
  edit->setFocus();
  QTest::keyClicks(edit, "half");
  *alive = false;
  // The flag is already false here, so an action fired during destruction fails the test. The host
  // still lives, so the native view can only vanish through its wrapper.
  view.reset();
  EXPECT_TRUE(nativeView.isNull());
  EXPECT_TRUE(host.findChildren<QLineEdit*>().isEmpty());
}

}  // namespace

namespace {

// A setup window opened from another window belongs to it: transient for it and centred over it;
// an alert raised while it runs stands over it and carries its title.
TEST_F(QtBackend, WindowsAndAlertsOpenOverTheWindowThatOpenedThem) {
  QWidget opener;
  opener.setWindowTitle("Opener");
  opener.setGeometry(200, 150, 600, 400);
  opener.show();
  opener.activateWindow();
  // The opener must be the active window before runModal starts, since nothing else names it as
  // the parent; the pending events are then handled so that the activation has taken effect.
  QApplication::setActiveWindow(&opener);
  QApplication::processEvents();

  auto& window = dynamic_cast<Window&>(*root_);
  window.setTitle("Secure Print");
  auto* dialog = qobject_cast<QDialog*>(NativeWidget(window));
  QWidget* alertParent = nullptr;
  QString alertTitle;
  toolkit_.setAlertAnswer([&](const Alert&) {
    // The box is looked at from a queued call, which runs inside the alert's own event loop when
    // the box is the active modal widget. The results go to locals of the test, which outlive both
    // loops.
    QTimer::singleShot(0, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        alertParent = box->parentWidget();
        alertTitle = box->windowTitle();
      }
    });
    return 0;
  });
  QPoint offset;
  bool transient = false;
  // Everything about the dialog is read while it runs. The alert comes next and returns before
  // stopModal ends the window's run.
  QTimer::singleShot(0, [&] {
    // windowHandle is null until the native window exists, so it is checked before use.
    transient = dialog->windowHandle() &&
                dialog->windowHandle()->transientParent() == opener.windowHandle();
    offset = dialog->frameGeometry().center() - opener.frameGeometry().center();
    toolkit_.runAlert({"Out of range", "", {"OK"}});
    window.stopModal(ModalResult::OK);
  });
  EXPECT_EQ(window.runModal(), ModalResult::OK);
  EXPECT_TRUE(transient);
  // The distance is |dx| + |dy|, which leaves a little room for rounding and frames: an offset of
  // 2 and 2 passes, 3 and 2 does not.
  EXPECT_LE(offset.manhattanLength(), 4);
  EXPECT_EQ(alertParent, dialog);
  EXPECT_EQ(alertTitle, "Secure Print");
}

}  // namespace
