// The dialog window under Qt's offscreen platform, on a PPD file: the plug-in panel's tab, the
// "Other options" tab grouped as the PPD groups its options, conflicts shown where the user
// looks, the summary in the panels' order. Each tab is also rendered to a PNG for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "plugin_folder.h"
#include "vq/dialog/print_dialog.h"

namespace vq::dialog {
namespace {

class DialogWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "dialog_qt_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
  }

  std::unique_ptr<PrintDialog> Open() {
    folder_.Add(VQ_TEST_PLUGIN, "a-test.so");
    folder_.Add(VQ_THROWING_PLUGIN, "b-throwing.so");
    folder_.Add(VQ_NO_ENTRY_PLUGIN, "c-noentry.so");
    auto scan = LoadPlugins(PluginFolders());
    for (auto& m : scan.messages) log_.push_back(m);
    DialogSetup setup;
    setup.ppdFile = VQ_DIALOG_FIXTURES "/dialog-test.ppd";
    setup.options = {{"copies", "2"}, {"VQColorMode", "Gray"}};
    auto dialog = std::make_unique<PrintDialog>(
        setup, std::move(scan.plugins), [this](const std::string& m) { log_.push_back(m); });
    dialog->show();
    return dialog;
  }

  static QStringList TabTitles(const PrintDialog& d) {
    QStringList titles;
    for (int i = 0; i < d.tabs()->count(); ++i) titles << d.tabs()->tabText(i);
    return titles;
  }

  dialogtest::PluginFolder folder_;
  std::vector<std::string> log_;
};

TEST_F(DialogWindow, ShowsThePanelAndEveryOptionNoOtherTabShows) {
  auto dialog = Open();
  EXPECT_EQ(TabTitles(*dialog), (QStringList{"General", "Test Panel", "Other options", "Summary"}));
  ASSERT_EQ(log_.size(), 2u) << "the two broken plug-ins are named in the log";
  EXPECT_NE(log_[0].find("c-noentry.so skipped"), std::string::npos) << log_[0];
  EXPECT_NE(log_[1].find("b-throwing.so skipped"), std::string::npos) << log_[1];
  EXPECT_FALSE(dialog->printButton()->isEnabled()) << "a PPD file alone has no queue";

  QStringList options, groups;
  for (auto* combo : dialog->findChildren<QComboBox*>())
    if (combo->objectName().startsWith("option-")) options << combo->objectName().mid(7);
  for (auto* box : dialog->findChildren<QGroupBox*>()) groups << box->title();
  options.sort();
  EXPECT_EQ(options,
            (QStringList{"MediaType", "VQColorMode", "VQSignature", "VQStaple", "VQTrimming"}));
  EXPECT_EQ(groups, (QStringList{"General", "Finishing"}));
  // The command line's choices are marked and shown.
  EXPECT_EQ(dialog->findChild<QComboBox*>("option-VQColorMode")->currentData().toString(), "Gray");
  EXPECT_EQ(dialog->findChild<QSpinBox*>("copiesSpin")->value(), 2);
}

TEST_F(DialogWindow, AConflictIsShownAndThePanelsAreTold) {
  auto dialog = Open();
  auto* booklet = dialog->findChild<QComboBox*>("option-VQSignature");
  ASSERT_TRUE(booklet);
  const int left = booklet->findData("LeftSig");
  booklet->setCurrentIndex(left);
  emit booklet->activated(left);
  auto* text = dialog->findChild<QLabel*>("conflictText");
  EXPECT_EQ(text->text(),
            "Conflicting settings: Booklet: Left Binding conflicts with Two-Sided: Off");
  EXPECT_FALSE(dialog->findChild<QLabel*>("conflictIcon")->pixmap().isNull());

  // Two-sided on the General tab resolves it.
  auto* duplex = dialog->findChild<QComboBox*>("duplexCombo");
  const int longEdge = duplex->findData("DuplexNoTumble");
  duplex->setCurrentIndex(longEdge);
  emit duplex->activated(longEdge);
  EXPECT_TRUE(text->text().isEmpty());

  dialog->tabs()->setCurrentIndex(dialog->tabs()->count() - 1);
  auto* tree = dialog->findChild<QTreeWidget*>("summaryTree");
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* panel = tree->topLevelItem(1);
  EXPECT_EQ(panel->text(0), "Test Panel");
  QStringList lines;
  for (int i = 0; i < panel->childCount(); ++i)
    lines << panel->child(i)->text(0) + "=" + panel->child(i)->text(1);
  EXPECT_EQ(lines, (QStringList{"Print type=Secure", "Allow printing=Yes", "Changes seen=2"}));
}

TEST_F(DialogWindow, EveryTabRendersToAPicture) {
  auto dialog = Open();
  dialog->resize(640, 520);
  const QString dir = QStringLiteral(VQ_BINARY_DIR "/dialog-screens");
  QDir().mkpath(dir);
  for (int i = 0; i < dialog->tabs()->count(); ++i) {
    dialog->tabs()->setCurrentIndex(i);
    QApplication::processEvents();
    const QImage image = dialog->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(dir + "/tab-" + QString::number(i) + ".png"));
  }
}

}  // namespace
}  // namespace vq::dialog
