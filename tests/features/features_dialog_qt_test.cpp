// FeaturesPlugin as the dialog meets it: the shared library loaded with dlopen from a plug-in
// folder beside a second plug-in, its panel shown in velmora-print's window on real Qt widgets,
// a choice made there reaching the print settings. The panel is written as a PNG for review.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "features_support.h"
#include "vq/dialog/print_dialog.h"
#include "vq/ui/qt.h"

namespace {

using featurestest::SamplePPD;
using featurestest::ScratchDir;
using featurestest::TrimmerSamplePPD;

// Fixture whose tests drive a real dialog window. Each test gets its own plug-in folder and
// message log, while the QApplication is shared by the whole process. Open() turns the folder into
// a dialog; TabIndex() then finds the panel's tab in it.
class FeaturesDialog : public testing::Test {
 protected:
  // Runs once for this suite and once more for FeaturesWindows, which inherits it. The qApp test
  // keeps the second run from constructing another QApplication, which Qt does not allow in one
  // process.
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so all three
    // are static rather than locals of this function.
    static int argc = 1;
    static char name[] = "features_dialog_qt_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
  }

  void SetUp() override {
    for (auto [built, name] : {std::pair{VQ_FEATURES_PLUGIN, "FeaturesPlugin.so"},
                               std::pair{VQ_SECOND_PLUGIN, "AccountProbe.so"}}) {
      // Without options copy_file fails when the target exists, so the folder must not already
      // hold either name.
      std::filesystem::copy_file(built, folder_.path() / name);
      ::chmod((folder_.path() / name).c_str(), 0755);
    }
    ::setenv("VELMORA_PDE_PATH", folder_.path().c_str(), 1);
  }
  // The variable belongs to the process, so it is removed before the next test points it at a
  // folder of its own.
  void TearDown() override { ::unsetenv("VELMORA_PDE_PATH"); }

  // Loads the plug-ins from folder_, hands them to a new dialog and shows it. Messages from the
  // scan and later ones from the dialog both land in log_. The message callback captures the
  // fixture, so the dialog must not outlive it; the tests hold it in a local variable.
  std::unique_ptr<vq::dialog::PrintDialog> Open(const std::string& ppd = SamplePPD(),
                                                vq::dialog::OptionList options = {}) {
    auto scan = vq::dialog::LoadPlugins({folder_.path()});
    for (auto& m : scan.messages) log_.push_back(m);
    vq::dialog::DialogSetup setup;
    setup.ppdFile = ppd;
    setup.options = std::move(options);
    auto dialog = std::make_unique<vq::dialog::PrintDialog>(
        setup, std::move(scan.plugins), [this](const std::string& m) { log_.push_back(m); });
    // Qt reports a child as visible only when its window is shown, and the tests check isVisible()
    // on rows, buttons and fields.
    dialog->show();
    return dialog;
  }

  // Returns -1 when no tab has this title, so callers check the result before they use it as an
  // index.
  static int TabIndex(const vq::dialog::PrintDialog& dialog, const QString& title) {
    for (int i = 0; i < dialog.tabs()->count(); ++i)
      if (dialog.tabs()->tabText(i) == title) return i;
    return -1;
  }

  ScratchDir folder_;
  std::vector<std::string> log_;
};

TEST_F(FeaturesDialog, ThePanelShowsItsPagesAndAChoiceReachesThePrintSettings) {
  auto dialog = Open();
  // The streamed part is evaluated only when the check fails, that is when log_ holds a message,
  // so front() is not reached on an empty vector.
  EXPECT_TRUE(log_.empty()) << log_.front();
  const int tab = TabIndex(*dialog, "Production Features");
  ASSERT_GE(tab, 0) << "the Features panel has its tab";
  dialog->tabs()->setCurrentIndex(tab);
  QWidget* page = dialog->tabs()->widget(tab);

  // The page pop-up and the rows are real Qt widgets.
  QComboBox* pages = nullptr;
  // The page pop-up is recognised by its ten entries, one for each page of the sample PPD. A PPD
  // with another number of pages leaves `pages` null and stops the test at the assertion below.
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->count() == 10) pages = combo;
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->itemText(3), "Finishing 1");
  pages->setCurrentIndex(3);
  // setCurrentIndex does not send activated(), which Qt reserves for a choice by the user. The
  // test sends it itself, so that the panel reacts as to a real pick.
  emit pages->activated(3);
  QComboBox* staple = nullptr;
  // The staple list is told from the other pop-ups by one of its choice texts.
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->findText("Center (Saddle)") >= 0) staple = combo;
  ASSERT_TRUE(staple);
  EXPECT_TRUE(staple->isVisible());
  const int left = staple->findText("Top Left");
  staple->setCurrentIndex(left);
  emit staple->activated(left);
  auto& host = dialog->session()->host();
  // The visible text "Top Left" stands for the PPD choice UpperLeftSinglePort. The mark is read
  // before CheckAndSave, so the pick itself must have set it. A null PPD gives an empty string and
  // a failed comparison.
  EXPECT_EQ(host.ppdFile() ? std::string(ppdFindMarkedChoice(host.ppdFile(), "VQStaple")->choice)
                           : std::string(),
            "UpperLeftSinglePort");
  // The PPD mark was there before this call; the ticket below is read after it, once the panel has
  // been asked to check and save.
  EXPECT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  EXPECT_EQ(
      host.printSettings()->GetValue("com.velmora.rk.jt.printsettings.pdf.ww.CoilPunchFaceTicket"),
      "true");

  const QString dir = QStringLiteral(VQ_BINARY_DIR "/features-screens");
  // mkpath also succeeds when the folder exists. Without the folder the save() calls below would
  // return false and fail the test.
  QDir().mkpath(dir);
  // One page of each layout: 0 to 3 are the general, cover, booklet and first finishing pages, 9
  // is the advanced one. The finishing and image pages between them are left out.
  for (int i : {0, 1, 2, 3, 9}) {
    pages->setCurrentIndex(i);
    emit pages->activated(i);
    EXPECT_TRUE(dialog->grab().toImage().save(dir + QString("/features-page-%1.png").arg(i)));
  }
}

// The separator window's tags in its layout.
constexpr int kSepPageListTag = 302;
// These numbers must equal the "vqTag" property of the widgets in the window; ByTag() finds them
// by nothing else.
constexpr int kSepOKTag = 304;

// Returns the first descendant of type T with this tag, or null. A widget without the property
// reads as 0, so 0 cannot serve as a tag here. The type counts too: a label with the same tag as a
// field is passed over.
template <class T>
T* ByTag(QWidget* root, int tag) {
  for (auto* widget : root->findChildren<T*>())
    if (widget->property("vqTag").toInt() == tag) return widget;
  return nullptr;
}

// Opens the separator window twice from the same list. The first run ends in a cancel and must
// leave no trace; the second must store its page list.
TEST_F(FeaturesDialog, TheSeparatorWindowRunsOnQtAndItsPagesReachThePrintSettings) {
  auto dialog = Open();
  const int tab = TabIndex(*dialog, "Production Features");
  ASSERT_GE(tab, 0);
  dialog->tabs()->setCurrentIndex(tab);
  QWidget* page = dialog->tabs()->widget(tab);
  QComboBox* separator = nullptr;
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->property("vqTag").toInt() == 105) separator = combo;
  ASSERT_TRUE(separator);
  std::vector<std::string> alerts;
  // Answers each alert at once with 0 and keeps its text, so no alert box waits for a user.
  dialog->toolkit().setAlertAnswer([&](const vq::ui::Alert& alert) {
    alerts.push_back(alert.informativeText);
    return 0;
  });
  const QString dir = QStringLiteral(VQ_BINARY_DIR "/features-screens");
  QDir().mkpath(dir);

  // First run: page 1 is refused (the alert, the window stays), then Escape: nothing stored, so
  // the separator choice goes back to the first.
  bool stayedOpen = false;
  // The window is modal: the activated() call further down does not return until it closes. The
  // steps are therefore queued first and run from the window's own event loop. They must end by
  // closing the window, or the test would hang.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    auto* field = ByTag<QLineEdit>(window, kSepPageListTag);
    ASSERT_TRUE(field);
    field->setFocus();
    // The characters are acceptable while typing, but page 1 lies below the lowest allowed page,
    // 2, so the refusal comes with OK.
    QTest::keyClicks(field, "1,5");
    ByTag<QPushButton>(window, kSepOKTag)->click();
    // Noted between OK and Escape; after Escape the window is gone in either case.
    stayedOpen = window->isVisible();
    EXPECT_TRUE(window->grab().toImage().save(dir + "/features-separator-window.png"));
    QTest::keyClick(window, Qt::Key_Escape);
  });
  separator->setCurrentIndex(2);
  emit separator->activated(2);
  EXPECT_TRUE(stayedOpen);
  // An assertion rather than an expectation, because alerts[0] is read next.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Enter page numbers from 2 to 9999, separated by commas.");
  EXPECT_EQ(separator->currentIndex(), 0);

  // Second run: letters are refused as they are typed; a valid list passes OK.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    auto* field = ByTag<QLineEdit>(window, kSepPageListTag);
    field->setFocus();
    // Five characters and a space are typed, but the letter is dropped by the field: "10a, 2"
    // becomes "10, 2".
    QTest::keyClicks(field, "10a, 2");
    EXPECT_EQ(field->text(), "10, 2");
    ByTag<QPushButton>(window, kSepOKTag)->click();
  });
  separator->setCurrentIndex(2);
  emit separator->activated(2);
  // Still the one alert of the first run, so the second list was accepted without a message.
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_EQ(separator->currentIndex(), 2);
  auto& host = dialog->session()->host();
  EXPECT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  // The list was typed as "10, 2" and is stored in ascending order with a space between the pages.
  EXPECT_EQ(
      host.printSettings()->GetValue("com.velmora.rk.jt.printsettings.pdf.ww.SeparatorPageTicket"),
      "2 10");
}

// The tab-margin window's tags in its layout.
constexpr int kTabInchTextTag = 211;
// The window holds a field for each unit at the same time and shows the one whose radio button is
// selected. A hidden field can still be found by its tag.
constexpr int kTabMMTextTag = 213;
constexpr int kTabMMRadioTag = 215;
constexpr int kTabInchesRadioTag = 216;
constexpr int kTabOKTag = 221;
// Unlike the tags above, this one belongs to a button on the panel's page, not to a widget in the
// window.
constexpr int kTabMarginSetupButtonTag = 101;

// Covers the switch that enables the setup button, a refused width with a refused unit change, and
// an accepted width in inches that must reach the tickets of both units.
TEST_F(FeaturesDialog, TheTabMarginWindowRunsOnQtAndItsLengthReachesThePrintSettings) {
  auto dialog = Open();
  const int tab = TabIndex(*dialog, "Production Features");
  ASSERT_GE(tab, 0);
  dialog->tabs()->setCurrentIndex(tab);
  QWidget* page = dialog->tabs()->widget(tab);
  QComboBox* pages = nullptr;
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->count() == 10) pages = combo;
  ASSERT_TRUE(pages);
  pages->setCurrentIndex(9);  // advanced features
  emit pages->activated(9);
  auto* setup = ByTag<QPushButton>(page, kTabMarginSetupButtonTag);
  ASSERT_TRUE(setup);
  // The setup button waits for the panel's tab-margin switch, and its tooltip says so.
  EXPECT_FALSE(setup->isEnabled());
  EXPECT_EQ(setup->toolTip(), "Turn on Tab Margin Shift to use this");
  QCheckBox* shift = nullptr;
  for (auto* box : page->findChildren<QCheckBox*>())
    if (box->text() == "Tab Margin Shift") shift = box;
  ASSERT_TRUE(shift);
  // click() toggles the box and sends clicked() as a user would; setChecked() would not send that
  // signal.
  shift->click();
  ASSERT_TRUE(setup->isEnabled());
  EXPECT_TRUE(setup->toolTip().isEmpty());
  ASSERT_TRUE(setup->isVisible());
  std::vector<std::string> alerts;
  dialog->toolkit().setAlertAnswer([&](const vq::ui::Alert& alert) {
    alerts.push_back(alert.informativeText);
    return 0;
  });
  const QString dir = QStringLiteral(VQ_BINARY_DIR "/features-screens");
  QDir().mkpath(dir);

  // First run: 20 mm is refused on OK (the alert, the window stays), then Escape cancels.
  bool stayedOpen = false;
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    auto* field = ByTag<QLineEdit>(window, kTabMMTextTag);
    ASSERT_TRUE(field);
    // Both fields start with the same length: 0.50 inch times 25.4 is 12.7 mm.
    EXPECT_EQ(field->text(), "12.7");
    EXPECT_EQ(ByTag<QLineEdit>(window, kTabInchTextTag)->text(), "0.50");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "2x0");  // the letter is refused as it is typed
    EXPECT_EQ(field->text(), "20");
    // Switching units with a bad width is refused by an alert; while it is up, and after,
    // exactly one unit radio shows as selected.
    auto* mm = ByTag<QRadioButton>(window, kTabMMRadioTag);
    auto* inches = ByTag<QRadioButton>(window, kTabInchesRadioTag);
    ASSERT_TRUE(mm && inches);
    std::vector<int> checkedDuringAlert;
    // Replaces the answer for a while, so that the radio buttons can be sampled during the alert
    // itself. The sum must be 1: 0 would mean no unit selected, 2 both.
    dialog->toolkit().setAlertAnswer([&](const vq::ui::Alert& alert) {
      alerts.push_back(alert.informativeText);
      checkedDuringAlert.push_back(int(mm->isChecked()) + int(inches->isChecked()));
      return 0;
    });
    // The field holds 20, above the limit of 15.0 mm, so the change to inches is refused and
    // millimetres stay selected.
    inches->click();
    EXPECT_EQ(checkedDuringAlert, std::vector<int>{1});
    EXPECT_TRUE(mm->isChecked());
    EXPECT_FALSE(inches->isChecked());
    ByTag<QPushButton>(window, kTabOKTag)->click();
    stayedOpen = window->isVisible();
    QTest::keyClick(window, Qt::Key_Escape);
    // Puts an answer back that does not refer to checkedDuringAlert. That vector is local to this
    // step and is gone when the next alert may come.
    dialog->toolkit().setAlertAnswer([&](const vq::ui::Alert& alert) {
      alerts.push_back(alert.informativeText);
      return 0;
    });
  });
  setup->click();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(alerts.size(), 2u);  // the refused unit switch, then OK
  EXPECT_EQ(alerts[0], "Enter a width from 0.0 to 15.0 mm, with at most one decimal.");
  EXPECT_EQ(alerts[1], alerts[0]);

  // Second run: inches, 0.25 typed: the hidden millimetre field follows; OK.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    // The 20 typed in the first run was dropped by Escape; the window opens with the old width.
    EXPECT_EQ(ByTag<QLineEdit>(window, kTabMMTextTag)->text(), "12.7");
    ByTag<QRadioButton>(window, kTabInchesRadioTag)->click();
    auto* field = ByTag<QLineEdit>(window, kTabInchTextTag);
    ASSERT_TRUE(field->isVisible());
    EXPECT_FALSE(ByTag<QLineEdit>(window, kTabMMTextTag)->isVisible());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "0.25");
    // 0.25 inch is 6.35 mm, shown with one decimal as 6.4.
    EXPECT_EQ(ByTag<QLineEdit>(window, kTabMMTextTag)->text(), "6.4");
    EXPECT_TRUE(window->grab().toImage().save(dir + "/features-tab-margin-window.png"));
    ByTag<QPushButton>(window, kTabOKTag)->click();
  });
  setup->click();
  EXPECT_EQ(alerts.size(), 2u);
  auto& host = dialog->session()->host();
  EXPECT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  const std::string prefix = "com.velmora.rk.jt.printsettings.pdf.ww.";
  // The tickets hold whole numbers: hundredths of an inch (0.25 gives 25) and tenths of a
  // millimetre (6.4 gives 64).
  EXPECT_EQ(host.printSettings()->GetValue(prefix + "TabMarginInchesShiftTicket"), "25");
  EXPECT_EQ(host.printSettings()->GetValue(prefix + "TabMarginMMShiftTicket"), "64");
  EXPECT_EQ(host.printSettings()->GetValue(prefix + "TabMarginInchesRadioTicket"), "1");
}

// ---- The setup windows of the other features, end to end ----------------------------------------

// Runs `step` on the modal window the next action opens; the window is found by a tag in it.
void OnNextWindow(std::function<void(QWidget&)> step) {
  // The step is moved into the timer's callback because it runs after this function has returned.
  // Call this before the action that opens the window. The step must close the window, since the
  // action returns only then.
  QTimer::singleShot(0, [step = std::move(step)] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    step(*window);
  });
}

// Replaces the whole text of a field by key presses, so that the field's filter and its edit
// handling run; setText() would go round the keys.
void TypeInto(QWidget& window, int tag, const QString& text) {
  auto* field = ByTag<QLineEdit>(&window, tag);
  ASSERT_TRUE(field);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
}

QString TextOf(QWidget& window, int tag) {
  if (auto* field = ByTag<QLineEdit>(&window, tag)) return field->text();
  if (auto* label = ByTag<QLabel>(&window, tag)) return label->text();
  return "<none>";
}

// Picks an entry by its visible text, as a user would. If the choice opens a window, this returns
// after that window has closed, so its steps must be queued first.
void Choose(QComboBox* combo, const QString& text) {
  ASSERT_TRUE(combo);
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Tags of the windows' layouts.
constexpr int kNumInSeqFieldTag = 612, kNumInSeqOKTag = 621, kNumInSeqButtonTag = 111;
// The third tag is a pop-up list, not a button: choosing the entry opens this window.
constexpr int kOffsetPagesFieldTag = 602, kOffsetPagesOKTag = 631, kOffsetListTag = 109;
constexpr int kBookletMMFieldTag = 313, kBookletOKTag = 321, kBookletButtonTag = 107;
constexpr int kBookletSwitchTag = 106;
constexpr int kTrimmerListTag = 113, kTrimmerButtonTag = 112;
constexpr int kTrimMMLabel = 8006, kTrimMMField = 8008, kTrimMMStepper = 8009,
              kTrimInchField = 8003;
constexpr int kTrimInchesRadio = 8005, kTrimOK = 8021, kTrimCancel = 8022, kTrimDefault = 8023;
// The window for three edges has its own tags, from 9005 up, while the one-edge window uses 8003
// to 8023. The same setup button opens one or the other, depending on the trimmer list.
constexpr int kHeightMMField = 9007, kWidthMMField = 9017, kAdjustMMField = 9025;
constexpr int kAdjustMMStepper = 9026, kHeightLabel = 9005, kAdjustInchField = 9021;
constexpr int kTopLowerInchesRadio = 9009;
constexpr int kTopLowerOK = 9041, kTopLowerCancel = 9042, kTopLowerDefault = 9043;

// Adds steps for the panel's pages and a reader for the final job options, on top of the dialog
// and plug-in folder of the base fixture.
class FeaturesWindows : public FeaturesDialog {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a function that returns void. The tab is
  // selected so that the widgets on it become visible.
  QWidget* PanelPage(vq::dialog::PrintDialog& dialog) {
    const int tab = TabIndex(dialog, "Production Features");
    EXPECT_GE(tab, 0);
    dialog.tabs()->setCurrentIndex(tab);
    return dialog.tabs()->widget(tab);
  }
  static void ShowPage(QWidget* page, const QString& title) {
    for (auto* combo : page->findChildren<QComboBox*>())
      if (combo->count() == 10) Choose(combo, title);
  }
  // Reads the options as the job would carry them, not the print settings. "<missing>" tells an
  // absent option from an empty one.
  static std::string Option(const vq::dialog::PrintDialog& dialog, const std::string& name) {
    for (const auto& [key, value] : dialog.session()->JobOptions())
      if (key == name) return value;
    return "<missing>";
  }
  // Kept apart from folder_, which is scanned for plug-ins.
  ScratchDir scratch_;
  const QString screens_ = QStringLiteral(VQ_BINARY_DIR "/features-screens");
};

const std::string kPrefix = "com.velmora.rk.jt.printsettings.pdf.ww.";

// Walks through five setup windows in one dialog and reads all tickets at the end. A value that a
// cancelled window kept, or that a later window overwrote, would show in the final table.
TEST_F(FeaturesWindows, CountBookletAndTrimmerWindowsReachTheJobOptions) {
  QDir().mkpath(screens_);
  auto dialog = Open(TrimmerSamplePPD(scratch_), {{"PageSize", "A3"}});
  QWidget* page = PanelPage(*dialog);
  std::vector<std::string> alerts;
  dialog->toolkit().setAlertAnswer([&](const vq::ui::Alert& alert) {
    alerts.push_back(alert.informativeText);
    return 0;
  });
  ShowPage(page, "Advanced Features");

  // Number in sequence: the switch, then its window.
  QCheckBox* numbering = nullptr;
  for (auto* box : page->findChildren<QCheckBox*>())
    if (box->text() == "Number in Sequence") numbering = box;
  ASSERT_TRUE(numbering);
  // The switch goes on before its setup button is pressed, since click() does nothing on a
  // disabled button.
  numbering->click();
  OnNextWindow([](QWidget& w) {
    TypeInto(w, kNumInSeqFieldTag, "7");
    ByTag<QPushButton>(&w, kNumInSeqOKTag)->click();
  });
  ByTag<QPushButton>(page, kNumInSeqButtonTag)->click();

  // Offset per number of pages: choosing it opens its window.
  OnNextWindow([](QWidget& w) {
    TypeInto(w, kOffsetPagesFieldTag, "12");
    ByTag<QPushButton>(&w, kOffsetPagesOKTag)->click();
  });
  Choose(ByTag<QComboBox>(page, kOffsetListTag), "Per Number of Pages");

  // Trimming one edge: Default, then a width typed; OK.
  auto* setup = ByTag<QPushButton>(page, kTrimmerButtonTag);
  ASSERT_TRUE(setup);
  Choose(ByTag<QComboBox>(page, kTrimmerListTag), "Fore Edge");
  ASSERT_TRUE(setup->isEnabled());
  OnNextWindow([&](QWidget& w) {
    EXPECT_EQ(TextOf(w, kTrimMMLabel), "Finished width (190.0 to 208.0 mm):");
    // A3 folded is 210 mm wide, so the default cut is 210.0 - 202.0 = 8.0 mm. The limits in the
    // label leave a cut of 2.0 to 20.0 mm.
    EXPECT_EQ(TextOf(w, kTrimMMField), "202.0");
    TypeInto(w, kTrimMMField, "195.5");
    // 195.5 mm / 25.4 is 7.697 inches, shown as 7.70.
    EXPECT_EQ(TextOf(w, kTrimInchField), "7.70");
    // Default brings back the computed width and discards the typed one, so the width is typed
    // again before OK.
    ByTag<QPushButton>(&w, kTrimDefault)->click();
    EXPECT_EQ(TextOf(w, kTrimMMField), "202.0");
    TypeInto(w, kTrimMMField, "195.5");
    EXPECT_TRUE(w.grab().toImage().save(screens_ + "/features-trimmer-window.png"));
    ByTag<QPushButton>(&w, kTrimOK)->click();
  });
  setup->click();
  // Cancel after a stepper click, then Escape after a unit switch: nothing changes.
  OnNextWindow([&](QWidget& w) {
    EXPECT_EQ(TextOf(w, kTrimMMField), "195.5");
    // One step is 0.1 mm. The next window must show 195.5 again, which proves that Cancel dropped
    // the step.
    ByTag<QAbstractSpinBox>(&w, kTrimMMStepper)->stepUp();
    EXPECT_EQ(TextOf(w, kTrimMMField), "195.6");
    ByTag<QPushButton>(&w, kTrimCancel)->click();
  });
  setup->click();
  OnNextWindow([&](QWidget& w) {
    EXPECT_EQ(TextOf(w, kTrimMMField), "195.5");
    ByTag<QRadioButton>(&w, kTrimInchesRadio)->click();
    EXPECT_TRUE(ByTag<QLineEdit>(&w, kTrimInchField)->isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  setup->click();

  // Three edges: an adjustment and a height; Default, Cancel and Escape around it.
  Choose(ByTag<QComboBox>(page, kTrimmerListTag), "Three Edges");
  OnNextWindow([&](QWidget& w) {
    EXPECT_EQ(TextOf(w, kHeightLabel), "Finished height (247.0 to 285.0 mm):");
    TypeInto(w, kAdjustMMField, "-1.0");
    TypeInto(w, kHeightMMField, "285.0");
    ByTag<QPushButton>(&w, kTopLowerOK)->click();  // refused: 5.0 mm left at one edge
    EXPECT_TRUE(w.isVisible());
    // Default resets the adjustment and the height together, after the refused OK had left the
    // typed values in place.
    ByTag<QPushButton>(&w, kTopLowerDefault)->click();
    EXPECT_EQ(TextOf(w, kAdjustMMField), "0.0");
    EXPECT_EQ(TextOf(w, kHeightMMField), "279.0");
    TypeInto(w, kAdjustMMField, "-1.0");
    // The cut is 297.0 - 280.0 = 17.0 mm, or 8.5 at each edge. An adjustment of 1.0 makes that 7.5
    // and 9.5, which is accepted.
    TypeInto(w, kHeightMMField, "280.0");
    TypeInto(w, kWidthMMField, "200.0");
    EXPECT_TRUE(w.grab().toImage().save(screens_ + "/features-three-edge-window.png"));
    ByTag<QPushButton>(&w, kTopLowerOK)->click();
  });
  setup->click();
  ASSERT_EQ(alerts.size(), 1u);
  // rfind with position 0 tests whether the text starts with these words; the rest of the message
  // is left open.
  EXPECT_EQ(alerts[0].rfind("The cut at the top and at the bottom edge", 0), 0u) << alerts[0];
  OnNextWindow([&](QWidget& w) {
    EXPECT_EQ(TextOf(w, kAdjustMMField), "-1.0");
    ByTag<QAbstractSpinBox>(&w, kAdjustMMStepper)->stepDown();
    EXPECT_EQ(TextOf(w, kAdjustMMField), "-1.1");
    ByTag<QPushButton>(&w, kTopLowerCancel)->click();
  });
  setup->click();
  OnNextWindow([&](QWidget& w) {
    EXPECT_EQ(TextOf(w, kAdjustMMField), "-1.0");
    TypeInto(w, kHeightMMField, "250.0");
    ByTag<QRadioButton>(&w, kTopLowerInchesRadio)->click();
    // -1.0 mm / 25.4 is -0.039 inch, shown as -0.04.
    EXPECT_EQ(TextOf(w, kAdjustInchField), "-0.04");
    EXPECT_TRUE(w.grab().toImage().save(screens_ + "/features-three-edge-window-inches.png"));
    // Drops the height of 250.0; the ticket for the height must still be 2800 at the end.
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  setup->click();

  // The booklet margin: a booklet binding, the switch, then its window.
  ShowPage(page, "Booklet Layout");
  QComboBox* binding = nullptr;
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->findText("Left Binding") >= 0) binding = combo;
  Choose(binding, "Left Binding");
  auto* margin = ByTag<QCheckBox>(page, kBookletSwitchTag);
  ASSERT_TRUE(margin);
  // Choosing a binding is what makes the switch available.
  ASSERT_TRUE(margin->isEnabled());
  margin->click();
  OnNextWindow([](QWidget& w) {
    TypeInto(w, kBookletMMFieldTag, "12");
    ByTag<QPushButton>(&w, kBookletOKTag)->click();
  });
  ByTag<QPushButton>(page, kBookletButtonTag)->click();
  EXPECT_EQ(alerts.size(), 1u);

  auto& host = dialog->session()->host();
  ASSERT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  // Trimmer sizes are in tenths of a millimetre. The one-edge values stay beside the three-edge
  // ones: 195.5 mm gives 1955, and its cut of 210.0 - 195.5 = 14.5 mm gives 145. The booklet shift
  // is twice the typed 12.
  const std::pair<std::string, std::string> expected[] = {
      {"NumInSequenceTextEditTicket", "7"},
      {"NumInSequenceLArrowTicket", "7"},
      {"OffsetStackingPagesTextEditTicket", "12"},
      {"OffsetStackingPagesLArrowTicket", "12"},
      {"BookletMarginMMShiftTicket", "24"},
      {"BookletMarginMMTextEditTicket", "12"},
      {"TrimmerSelectTicket", "3"},
      {"TrimmerMMShiftTicket", "145"},
      {"TrimmerMMCuttingSizeTicket", "1955"},
      {"TrimmerHeightMMSizeTicket", "2800"},
      {"TrimmerWidthMMSizeTicket", "2000"},
      {"TrimmerAdjustMMSizeTicket", "-10"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Option(*dialog, kPrefix + key), value) << key;
  EXPECT_EQ(Option(*dialog, "VQSignature"), "LeftSig");
}

// Follows a paper size that the PPD does not list, from the job option to the trimmer's limits,
// and then checks that the custom name goes and comes with the page size.
TEST_F(FeaturesWindows, ACustomPaperReachesTheTrimmerThroughTheHost) {
  auto dialog = Open(TrimmerSamplePPD(scratch_), {{"PageSize", "Custom.500x800"}});
  auto& host = dialog->session()->host();
  auto rect = host.unadjustedPaperRect();
  ASSERT_TRUE(rect);
  EXPECT_DOUBLE_EQ(rect->width(), 500);
  EXPECT_DOUBLE_EQ(rect->height(), 800);
  EXPECT_EQ(host.printSettings()->GetValue(vq::host::kPageToPaperMappingMediaNameKey),
            "Custom.500x800");
  QWidget* page = PanelPage(*dialog);
  ShowPage(page, "Advanced Features");
  Choose(ByTag<QComboBox>(page, kTrimmerListTag), "Fore Edge");
  OnNextWindow([&](QWidget& w) {
    // 800 points are 282.2 mm, and half of that is 141.1. The limits are this half less 20.0 and
    // less 2.0 mm.
    EXPECT_EQ(TextOf(w, kTrimMMLabel), "Finished width (121.1 to 139.1 mm):");
    ByTag<QPushButton>(&w, kTrimOK)->click();
  });
  ByTag<QPushButton>(page, kTrimmerButtonTag)->click();
  ASSERT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  EXPECT_EQ(Option(*dialog, kPrefix + "TrimmerMMCuttingSizeTicket"), "1331");  // 1411 - 80
  // A paper of the PPD's own: no custom name is left behind.
  ASSERT_TRUE(host.MarkFromHost("PageSize", "A4"));
  // The value is optional, so this asks for the key to be absent, not merely empty.
  EXPECT_FALSE(host.printSettings()->GetValue(vq::host::kPageToPaperMappingMediaNameKey));
  rect = host.unadjustedPaperRect();
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->height(), 842, 0.01);
  // A size in millimetres is named in points, as short as reads back to the same size.
  ASSERT_TRUE(host.MarkFromHost("PageSize", "Custom.210x297mm"));
  // 210 mm / 25.4 * 72 is 595.2756 points, and 297 mm is 841.8898.
  EXPECT_EQ(host.printSettings()->GetValue(vq::host::kPageToPaperMappingMediaNameKey),
            "Custom.595.2756x841.8898");
}

}  // namespace
