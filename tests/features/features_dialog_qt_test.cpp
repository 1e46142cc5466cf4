// FeaturesPlugin as the dialog meets it: the shared library loaded with dlopen from a plug-in
// folder beside a second plug-in, its panel shown in velmora-print's window on real Qt widgets,
// a choice made there reaching the print settings. The panel is written as a PNG for review.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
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

class FeaturesDialog : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "features_dialog_qt_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
  }

  void SetUp() override {
    for (auto [built, name] : {std::pair{VQ_FEATURES_PLUGIN, "FeaturesPlugin.so"},
                               std::pair{VQ_SECOND_PLUGIN, "AccountProbe.so"}}) {
      std::filesystem::copy_file(built, folder_.path() / name);
      ::chmod((folder_.path() / name).c_str(), 0755);
    }
    ::setenv("VELMORA_PDE_PATH", folder_.path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("VELMORA_PDE_PATH"); }

  std::unique_ptr<vq::dialog::PrintDialog> Open() {
    auto scan = vq::dialog::LoadPlugins({folder_.path()});
    for (auto& m : scan.messages) log_.push_back(m);
    vq::dialog::DialogSetup setup;
    setup.ppdFile = SamplePPD();
    auto dialog = std::make_unique<vq::dialog::PrintDialog>(
        setup, std::move(scan.plugins), [this](const std::string& m) { log_.push_back(m); });
    dialog->show();
    return dialog;
  }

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
  EXPECT_TRUE(log_.empty()) << log_.front();
  const int tab = TabIndex(*dialog, "Production Features");
  ASSERT_GE(tab, 0) << "the Features panel has its tab";
  dialog->tabs()->setCurrentIndex(tab);
  QWidget* page = dialog->tabs()->widget(tab);

  // The page pop-up and the rows are real Qt widgets.
  QComboBox* pages = nullptr;
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->count() == 10) pages = combo;
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->itemText(3), "Finishing 1");
  pages->setCurrentIndex(3);
  emit pages->activated(3);
  QComboBox* staple = nullptr;
  for (auto* combo : page->findChildren<QComboBox*>())
    if (combo->findText("Center (Saddle)") >= 0) staple = combo;
  ASSERT_TRUE(staple);
  EXPECT_TRUE(staple->isVisible());
  const int left = staple->findText("Top Left");
  staple->setCurrentIndex(left);
  emit staple->activated(left);
  auto& host = dialog->session()->host();
  EXPECT_EQ(host.ppdFile() ? std::string(ppdFindMarkedChoice(host.ppdFile(), "VQStaple")->choice)
                           : std::string(),
            "UpperLeftSinglePort");
  EXPECT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  EXPECT_EQ(
      host.printSettings()->GetValue("com.velmora.rk.jt.printsettings.pdf.ww.CoilPunchFaceTicket"),
      "true");

  const QString dir = QStringLiteral(VQ_BINARY_DIR "/features-screens");
  QDir().mkpath(dir);
  for (int i : {0, 1, 2, 3, 9}) {
    pages->setCurrentIndex(i);
    emit pages->activated(i);
    EXPECT_TRUE(dialog->grab().toImage().save(dir + QString("/features-page-%1.png").arg(i)));
  }
}

// The separator window's tags in its layout.
constexpr int kSepPageListTag = 302;
constexpr int kSepOKTag = 304;

template <class T>
T* ByTag(QWidget* root, int tag) {
  for (auto* widget : root->findChildren<T*>())
    if (widget->property("vqTag").toInt() == tag) return widget;
  return nullptr;
}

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
  dialog->toolkit().setAlertAnswer([&](const vq::ui::Alert& alert) {
    alerts.push_back(alert.informativeText);
    return 0;
  });
  const QString dir = QStringLiteral(VQ_BINARY_DIR "/features-screens");
  QDir().mkpath(dir);

  // First run: page 1 is refused (the alert, the window stays), then Escape: nothing stored, so
  // the separator choice goes back to the first.
  bool stayedOpen = false;
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    auto* field = ByTag<QLineEdit>(window, kSepPageListTag);
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, "1,5");
    ByTag<QPushButton>(window, kSepOKTag)->click();
    stayedOpen = window->isVisible();
    EXPECT_TRUE(window->grab().toImage().save(dir + "/features-separator-window.png"));
    QTest::keyClick(window, Qt::Key_Escape);
  });
  separator->setCurrentIndex(2);
  emit separator->activated(2);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Enter page numbers from 2 to 9999, separated by commas.");
  EXPECT_EQ(separator->currentIndex(), 0);

  // Second run: letters are refused as they are typed; a valid list passes OK.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    auto* field = ByTag<QLineEdit>(window, kSepPageListTag);
    field->setFocus();
    QTest::keyClicks(field, "10a, 2");
    EXPECT_EQ(field->text(), "10, 2");
    ByTag<QPushButton>(window, kSepOKTag)->click();
  });
  separator->setCurrentIndex(2);
  emit separator->activated(2);
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_EQ(separator->currentIndex(), 2);
  auto& host = dialog->session()->host();
  EXPECT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  EXPECT_EQ(
      host.printSettings()->GetValue("com.velmora.rk.jt.printsettings.pdf.ww.SeparatorPageTicket"),
      "2 10");
}

// The tab-margin window's tags in its layout.
constexpr int kTabInchTextTag = 211;
constexpr int kTabMMTextTag = 213;
constexpr int kTabInchesRadioTag = 216;
constexpr int kTabOKTag = 221;
constexpr int kTabMarginSetupButtonTag = 101;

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
  // The setup button waits for the panel's tab-margin switch.
  EXPECT_FALSE(setup->isEnabled());
  QCheckBox* shift = nullptr;
  for (auto* box : page->findChildren<QCheckBox*>())
    if (box->text() == "Tab Margin Shift") shift = box;
  ASSERT_TRUE(shift);
  shift->click();
  ASSERT_TRUE(setup->isEnabled());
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
    EXPECT_EQ(field->text(), "12.7");
    EXPECT_EQ(ByTag<QLineEdit>(window, kTabInchTextTag)->text(), "0.50");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "2x0");  // the letter is refused as it is typed
    EXPECT_EQ(field->text(), "20");
    ByTag<QPushButton>(window, kTabOKTag)->click();
    stayedOpen = window->isVisible();
    QTest::keyClick(window, Qt::Key_Escape);
  });
  setup->click();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Enter a width from 0.0 to 15.0 mm, with at most one decimal.");

  // Second run: inches, 0.25 typed: the hidden millimetre field follows; OK.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    EXPECT_EQ(ByTag<QLineEdit>(window, kTabMMTextTag)->text(), "12.7");
    ByTag<QRadioButton>(window, kTabInchesRadioTag)->click();
    auto* field = ByTag<QLineEdit>(window, kTabInchTextTag);
    ASSERT_TRUE(field->isVisible());
    EXPECT_FALSE(ByTag<QLineEdit>(window, kTabMMTextTag)->isVisible());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "0.25");
    EXPECT_EQ(ByTag<QLineEdit>(window, kTabMMTextTag)->text(), "6.4");
    EXPECT_TRUE(window->grab().toImage().save(dir + "/features-tab-margin-window.png"));
    ByTag<QPushButton>(window, kTabOKTag)->click();
  });
  setup->click();
  EXPECT_EQ(alerts.size(), 1u);
  auto& host = dialog->session()->host();
  EXPECT_EQ(host.CheckAndSave().check, vq::dialog::PrintCheck::kPrint);
  const std::string prefix = "com.velmora.rk.jt.printsettings.pdf.ww.";
  EXPECT_EQ(host.printSettings()->GetValue(prefix + "TabMarginInchesShiftTicket"), "25");
  EXPECT_EQ(host.printSettings()->GetValue(prefix + "TabMarginMMShiftTicket"), "64");
  EXPECT_EQ(host.printSettings()->GetValue(prefix + "TabMarginInchesRadioTicket"), "1");
}

}  // namespace
