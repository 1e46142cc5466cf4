// The dialog window under Qt's offscreen platform, on a PPD file: the plug-in panel's tab, the
// "Other options" tab grouped as the PPD groups its options (built after the first frame, with
// every choice made before it shown), conflicts shown where the user looks, the summary in the
// panels' order. Each tab is also rendered to a PNG for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <set>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "plugin_folder.h"
#include "vq/dialog/bundle_translator.h"
#include "vq/dialog/job_file.h"
#include "vq/dialog/print_dialog.h"
#include "vq/prefs/prefs.h"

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

  // The dialog on `ppd` with the options of `-o`, shown: nothing has been painted yet.
  std::unique_ptr<PrintDialog> Open(const std::string& ppd = VQ_DIALOG_FIXTURES "/dialog-test.ppd",
                                    OptionList options = {{"copies", "2"},
                                                          {"VQColorMode", "Gray"}}) {
    folder_.Add(VQ_TEST_PLUGIN, "a-test.so");
    folder_.Add(VQ_THROWING_PLUGIN, "b-throwing.so");
    folder_.Add(VQ_NO_ENTRY_PLUGIN, "c-noentry.so");
    auto scan = LoadPlugins(PluginFolders());
    for (auto& m : scan.messages) log_.push_back(m);
    DialogSetup setup;
    setup.ppdFile = ppd;
    setup.options = std::move(options);
    auto dialog = std::make_unique<PrintDialog>(
        setup, std::move(scan.plugins), [this](const std::string& m) { log_.push_back(m); });
    dialog->show();
    return dialog;
  }

  static void OpenOtherOptions(PrintDialog& d) {
    d.tabs()->setCurrentWidget(d.findChild<QWidget*>("otherTab"));
  }

  static QComboBox* Option(const PrintDialog& d, const QString& keyword) {
    return d.findChild<QComboBox*>("option-" + keyword);
  }

  // Whether the conflict icon beside an option of "Other options" shows (once its tab does).
  static bool WarningShown(const PrintDialog& d, const QComboBox* option) {
    const auto* icon = d.findChild<QLabel*>("conflict-" + option->objectName().mid(7));
    return icon && icon->isVisibleTo(d.findChild<QWidget*>("otherTab"));
  }

  static QString WarningTip(const PrintDialog& d, const QComboBox* option) {
    const auto* icon = d.findChild<QLabel*>("conflict-" + option->objectName().mid(7));
    return icon ? icon->toolTip() : QString();
  }

  static std::string JobOption(const PrintDialog& d, const std::string& name) {
    for (const auto& [key, value] : d.session()->JobOptions())
      if (key == name) return value;
    return {};
  }

  static QStringList TabTitles(const PrintDialog& d) {
    QStringList titles;
    for (int i = 0; i < d.tabs()->count(); ++i) titles << d.tabs()->tabText(i);
    return titles;
  }

  dialogtest::PluginFolder folder_;
  std::vector<std::string> log_;
};

// A PPD of `groups` groups of `options` two-choice options each, VQMany0, VQMany1, ...
std::string ManyOptionsPpd(int groups, int options) {
  std::string ppd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"VQMANY.PPD\"\n"
      "*Manufacturer: \"Velmora\"\n*Product: \"(Velmora Many)\"\n"
      "*ModelName: \"Velmora Many\"\n*ShortNickName: \"Velmora Many\"\n"
      "*NickName: \"Velmora Many\"\n*PSVersion: \"(3010.000) 0\"\n";
  for (int g = 0; g < groups; ++g) {
    const std::string group = "G" + std::to_string(g);
    ppd += "*OpenGroup: " + group + "/Group " + std::to_string(g) + "\n";
    for (int o = 0; o < options; ++o) {
      const std::string name = "VQMany" + std::to_string(g * options + o);
      ppd += "*OpenUI *" + name + "/" + name + ": PickOne\n*Default" + name + ": None\n*" + name +
             " None/None: \"\"\n*" + name + " On/On: \"\"\n*CloseUI: *" + name + "\n";
    }
    ppd += "*CloseGroup: " + group + "\n";
  }
  return ppd;
}

TEST_F(DialogWindow, ShowsThePanelAndEveryOptionNoOtherTabShows) {
  auto dialog = Open();
  EXPECT_EQ(TabTitles(*dialog), (QStringList{"General", "Test Panel", "Other options", "Summary"}));
  ASSERT_EQ(log_.size(), 2u) << "the two broken plug-ins are named in the log";
  EXPECT_NE(log_[0].find("c-noentry.so skipped"), std::string::npos) << log_[0];
  EXPECT_NE(log_[1].find("b-throwing.so skipped"), std::string::npos) << log_[1];
  EXPECT_FALSE(dialog->printButton()->isEnabled()) << "a PPD file alone has no queue";

  OpenOtherOptions(*dialog);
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
  OpenOtherOptions(*dialog);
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

// Choices made before "Other options" is built (the command line's, a conflict, a change on the
// General tab) reach the job at once and are what its rows show when it is opened.
TEST_F(DialogWindow, ChoicesMadeBeforeOtherOptionsIsBuiltAreSentAndShown) {
  auto dialog = Open(VQ_DIALOG_FIXTURES "/dialog-test.ppd",
                     {{"VQColorMode", "Gray"}, {"VQSignature", "LeftSig"}});
  EXPECT_EQ(JobOption(*dialog, "VQColorMode"), "Gray");
  EXPECT_EQ(JobOption(*dialog, "VQSignature"), "LeftSig");
  auto* text = dialog->findChild<QLabel*>("conflictText");
  EXPECT_EQ(text->text(),
            "Conflicting settings: Booklet: Left Binding conflicts with Two-Sided: Off");
  auto* paper = dialog->findChild<QComboBox*>("paperSizeCombo");
  const int letter = paper->findData("Letter");
  paper->setCurrentIndex(letter);
  emit paper->activated(letter);

  OpenOtherOptions(*dialog);
  auto* color = Option(*dialog, "VQColorMode");
  auto* booklet = Option(*dialog, "VQSignature");
  ASSERT_TRUE(color && booklet);
  EXPECT_EQ(color->currentData().toString(), "Gray");
  EXPECT_EQ(booklet->currentData().toString(), "LeftSig");
  EXPECT_TRUE(WarningShown(*dialog, booklet));
  EXPECT_EQ(WarningTip(*dialog, booklet), "Booklet: Left Binding conflicts with Two-Sided: Off");
  EXPECT_FALSE(WarningShown(*dialog, color));
  EXPECT_EQ(JobOption(*dialog, "PageSize"), "Letter");

  // The rows act as before: a choice reaches the job, a resolved conflict hides the icon.
  const int colour = color->findData("Color");
  color->setCurrentIndex(colour);
  emit color->activated(colour);
  EXPECT_EQ(JobOption(*dialog, "VQColorMode"), "Color");
  auto* duplex = dialog->findChild<QComboBox*>("duplexCombo");
  const int longEdge = duplex->findData("DuplexNoTumble");
  duplex->setCurrentIndex(longEdge);
  emit duplex->activated(longEdge);
  EXPECT_FALSE(WarningShown(*dialog, booklet));
  EXPECT_TRUE(WarningTip(*dialog, booklet).isEmpty());
  EXPECT_TRUE(text->text().isEmpty());
}

// On a large PPD "Other options" is built a slice at a time while the dialog waits for the user,
// without its tab being opened: every option in the PPD's order and groups, each showing the
// choice marked when its row was made or marked since, and conflicts on rows made later.
TEST_F(DialogWindow, OtherOptionsOfALargePpdAreBuiltWhileIdleInThePpdsOrder) {
  // More options a group than one form holds, so that each group spans several forms, and titles
  // of two and three digits in one group (VQMany60 to VQMany119).
  constexpr int kGroups = 3, kOptions = 60;
  std::string ppd = ManyOptionsPpd(kGroups, kOptions);
  QStringList expected;
  for (int g = 0; g < kGroups; ++g)
    for (int o = 0; o < kOptions; ++o)
      expected << QString("G%1:VQMany%2").arg(g).arg(g * kOptions + o);
  ppd += "*UIConstraints: *VQMany0 On *VQMany89 On\n";
  folder_.Write("many.ppd", ppd, 0644);
  auto dialog = Open(folder_.path() / "many.ppd", {{"VQMany89", "On"}});
  // A panel marks a choice once the first rows are made.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Option(*dialog, "VQMany0") != nullptr; }));
  ASSERT_TRUE(dialog->session()->host().MarkFromHost("VQMany0", "On"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->otherOptionsBuilt(); }));
  EXPECT_EQ(dialog->tabs()->currentIndex(), 0) << "built without the tab being opened";
  // Opened, so that its rows have their places.
  OpenOtherOptions(*dialog);
  QCoreApplication::processEvents();

  QStringList rows;
  QLayout* page = dialog->findChild<QWidget*>("otherContents")->layout();
  for (int i = 0; i < page->count(); ++i) {
    auto* box = qobject_cast<QGroupBox*>(page->itemAt(i)->widget());
    if (!box) continue;
    // The group's forms line up: every field starts where the first one does.
    std::set<int> fieldStarts;
    for (int f = 0; f < box->layout()->count(); ++f) {
      auto* form = qobject_cast<QFormLayout*>(box->layout()->itemAt(f)->widget()->layout());
      ASSERT_TRUE(form);
      for (int r = 0; r < form->rowCount(); ++r) {
        QWidget* field = form->itemAt(r, QFormLayout::FieldRole)->layout()->itemAt(0)->widget();
        rows << box->title().remove("roup ") + ":" + field->objectName().mid(7);
        fieldStarts.insert(field->mapTo(box, QPoint(0, 0)).x());
      }
    }
    EXPECT_EQ(fieldStarts.size(), 1u) << box->title().toStdString();
  }
  EXPECT_EQ(rows, expected);
  for (const QString keyword : {"VQMany0", "VQMany89"}) {
    auto* option = Option(*dialog, keyword);
    ASSERT_TRUE(option);
    EXPECT_EQ(option->currentData().toString(), "On") << keyword.toStdString();
    EXPECT_TRUE(WarningShown(*dialog, option)) << keyword.toStdString();
  }
  EXPECT_EQ(Option(*dialog, "VQMany45")->currentData().toString(), "None");
  EXPECT_FALSE(WarningShown(*dialog, Option(*dialog, "VQMany45")));
}

// "Other options" opened before any row was built makes every row while its page is shown: twice
// the options must cost about twice the time, not four times. The ratio is printed, not timed.
TEST_F(DialogWindow, OtherOptionsOpenedAtOnceCostTimeInProportionToTheOptions) {
  // One group: every row of its form is laid out again when a row is shown on a visible page.
  auto openAtOnce = [&](int options) {
    folder_.Write("big.ppd", ManyOptionsPpd(1, options), 0644);
    auto dialog = Open(folder_.path() / "big.ppd", {});
    QElapsedTimer timer;
    timer.start();
    OpenOtherOptions(*dialog);
    QApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    EXPECT_TRUE(dialog->otherOptionsBuilt());
    const QString last = QString("VQMany%1").arg(options - 1);
    EXPECT_TRUE(Option(*dialog, last) && Option(*dialog, last)->isVisible()) << "rows are shown";
    return seconds;
  };
  openAtOnce(100);  // warms the caches
  const double once = openAtOnce(600), twice = openAtOnce(1200);
  std::printf(
      "\"Other options\" opened at once: 600 options %.3f s, 1200 options %.3f s, "
      "ratio %.2f\n",
      once, twice, twice / once);
}

// The first sheet of the document is drawn in the dialog once it is on the screen, and drawn
// again for the turn, the pages per sheet and the page range; a document poppler cannot read
// says so in words, not as an error.
TEST_F(DialogWindow, ThePreviewFollowsTurnPagesPerSheetAndRange) {
  const QString pdf = QString::fromStdString(folder_.path() / "colours.pdf");
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < colours.size(); ++i) {
      if (i) writer.newPage();
      painter.fillRect(QRect(QPoint(0, 0), painter.viewport().size()), colours[i]);
    }
  }
  folder_.Write("notes.txt", "plain text\n", 0644);
  auto open = [&](const QString& document) {
    DialogSetup setup;
    setup.ppdFile = VQ_DIALOG_FIXTURES "/dialog-test.ppd";
    setup.documents = {document.toStdString()};
    auto dialog = std::make_unique<PrintDialog>(setup, LoadPlugins(PluginFolders()).plugins,
                                                [](const std::string&) {});
    dialog->show();
    return dialog;
  };
  auto dialog = open(pdf);
  auto* view = dialog->findChild<QLabel*>("documentPreview");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->pixmap().isNull(); }));
  // The colour at a point of the sheet given in fractions of its width and height.
  auto colour = [&](double x, double y) {
    const QImage image = view->pixmap().toImage();
    return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
  };
  auto choose = [&](const char* combo, int index) {
    dialog->findChild<QComboBox*>(combo)->setCurrentIndex(index);
  };
  EXPECT_LT(view->pixmap().width(), view->pixmap().height()) << "an A4 sheet upright";
  EXPECT_EQ(colour(0.5, 0.5), QColor(Qt::red));

  choose("orientationCombo", 2);  // Landscape
  EXPECT_GT(view->pixmap().width(), view->pixmap().height());
  choose("numberUpCombo", 1);  // 2 pages per sheet, side by side on the wide sheet
  EXPECT_EQ(colour(0.25, 0.5), QColor(Qt::red));
  EXPECT_EQ(colour(0.75, 0.5), QColor(Qt::green));
  dialog->findChild<QLineEdit*>("pageRangeEdit")->setText("2-3");
  EXPECT_EQ(colour(0.25, 0.5), QColor(Qt::green));
  EXPECT_EQ(colour(0.75, 0.5), QColor(Qt::blue));
  choose("pageSetCombo", 2);  // even sheets: pages 2 and 3 make one sheet only
  EXPECT_TRUE(view->pixmap().isNull());
  EXPECT_EQ(view->text(), "No page is printed with these settings.");

  dialog = open(QString::fromStdString(folder_.path() / "notes.txt"));
  view = dialog->findChild<QLabel*>("documentPreview");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->text().isEmpty(); }));
  EXPECT_EQ(view->text(), "No preview: the document is not a PDF file. It prints all the same.");
}

// Pages per sheet, page order, odd or even and scaling are on the General tab and reach the
// job; an option the PPD has itself is left to "Other options".
TEST_F(DialogWindow, PageLayoutSettingsReachTheJobUnlessThePpdHasThem) {
  auto dialog = Open(VQ_DIALOG_FIXTURES "/dialog-test.ppd", {{"number-up", "4"}});
  EXPECT_EQ(dialog->findChild<QComboBox*>("numberUpCombo")->currentText(), "4 pages per sheet");
  dialog->findChild<QCheckBox*>("reverseOrderCheck")->setChecked(true);
  dialog->findChild<QComboBox*>("pageSetCombo")->setCurrentIndex(1);
  dialog->findChild<QCheckBox*>("fitToPageCheck")->setChecked(true);
  dialog->tabs()->setCurrentIndex(dialog->tabs()->count() - 1);  // the summary reads the tab
  EXPECT_EQ(JobOption(*dialog, "number-up"), "4");
  EXPECT_EQ(JobOption(*dialog, "outputorder"), "reverse");
  EXPECT_EQ(JobOption(*dialog, "page-set"), "odd");
  EXPECT_EQ(JobOption(*dialog, "fit-to-page"), "true");
  const auto* general = dialog->findChild<QTreeWidget*>("summaryTree")->topLevelItem(0);
  QStringList lines;
  for (int i = 0; i < general->childCount(); ++i)
    lines << general->child(i)->text(0) + "=" + general->child(i)->text(1);
  EXPECT_TRUE(lines.contains("Pages per sheet=4")) << lines.join(", ").toStdString();
  EXPECT_TRUE(lines.contains("Only print=Odd sheets only")) << lines.join(", ").toStdString();

  std::ifstream in(VQ_DIALOG_FIXTURES "/dialog-test.ppd");
  folder_.Write("order.ppd",
                std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()} +
                    "*OpenUI *OutputOrder/Output Order: PickOne\n*DefaultOutputOrder: Normal\n"
                    "*OutputOrder Normal/Normal: \"\"\n*OutputOrder Reverse/Reverse: \"\"\n"
                    "*CloseUI: *OutputOrder\n",
                0644);
  dialog.reset();  // its plug-ins are unloaded before Open copies them again
  dialog = Open(folder_.path() / "order.ppd", {});
  EXPECT_TRUE(dialog->findChild<QCheckBox*>("reverseOrderCheck")->isHidden());
  EXPECT_FALSE(dialog->findChild<QComboBox*>("numberUpCombo")->isHidden());
  OpenOtherOptions(*dialog);
  EXPECT_TRUE(Option(*dialog, "OutputOrder")) << "the PPD's own option is on \"Other options\"";
}

// At 14 points, in English and in Japanese, the dialog fits a 1024x768 screen at 1.5 times
// scaling (683x512 points less a title bar), even on a PPD with a long path.
TEST_F(DialogWindow, FitsASmallScreenAtALargeFont) {
  const QFont font = QApplication::font();
  QFont large = font;
  large.setPointSize(14);
  QApplication::setFont(large);
  const std::string folder = folder_.path() / std::string(180, 'p');
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(VQ_DIALOG_FIXTURES "/dialog-test.ppd", folder + "/printer.ppd");
  ::setenv("VELMORA_PDFDRIVER_BUNDLES", VQ_SOURCE_DIR "/dialog/bundle", 1);
  for (const char* language : {"C", "ja_JP.UTF-8"}) {
    ::setenv("LC_ALL", language, 1);
    BundleTranslator translator;
    QApplication::installTranslator(&translator);
    auto dialog = Open(folder + "/printer.ppd", {});
    QApplication::removeTranslator(&translator);
    QApplication::processEvents();
    // The size it asks for, so that no field is squeezed below its text.
    const QSize size = dialog->sizeHint().expandedTo(dialog->size());
    EXPECT_LE(size.width(), 1024 * 2 / 3) << language;
    EXPECT_LE(size.height(), 768 * 2 / 3 - 32) << language;
    std::printf("%s at 14 pt: %dx%d\n", language, size.width(), size.height());
  }
  ::unsetenv("LC_ALL");
  ::unsetenv("VELMORA_PDFDRIVER_BUNDLES");
  QApplication::setFont(font);
}

// Preview and "Save job file" run the filter named by VELMORA_JOBFILTER; this one writes a
// job stream around the document it was given.
TEST_F(DialogWindow, PreviewOpensThePdfTheFilterMadeAndAJobFileIsSaved) {
  const std::string filter = folder_.path() / "filter";
  folder_.Write("filter",
                "#!/bin/sh\nprintf '\\033%%-12345X@PJL ENTER LANGUAGE=PDF\\n'\n"
                "printf '<PwgPrintJobTicket>\\n</PwgPrintJobTicket>\\n'\ncat \"$6\"\n"
                "printf '\\033%%-12345X@PJL EOJ\\n'\n",
                0755);
  const std::string pdf = "%PDF-1.4\n%%EOF\n";
  folder_.Write("doc.pdf", pdf, 0644);
  ::setenv(kJobFilterVariable, filter.c_str(), 1);
  auto dialog = Open();
  // Open() names no document; this one does.
  DialogSetup setup;
  setup.ppdFile = VQ_DIALOG_FIXTURES "/dialog-test.ppd";
  setup.documents = {folder_.path() / "doc.pdf"};
  setup.title = "doc.pdf";
  dialog = std::make_unique<PrintDialog>(setup, LoadPlugins(PluginFolders()).plugins,
                                         [this](const std::string& m) { log_.push_back(m); });
  std::vector<std::string> alerts;
  dialog->setAlertPresenter([&](QMessageBox::Icon, const QString& t, const QString& d) {
    alerts.push_back((t + " " + d).toStdString());
  });
  QString opened;
  dialog->setOpener([&](const QString& path) {
    opened = path;
    return true;
  });
  auto* preview = dialog->findChild<QPushButton*>();
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->text() == "Preview") preview = button;
  ASSERT_TRUE(preview->isEnabled());
  preview->click();
  ASSERT_TRUE(alerts.empty()) << alerts.front();
  ASSERT_FALSE(opened.isEmpty());
  QFile file(opened);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), pdf);
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  QDir(QFileInfo(opened).path()).removeRecursively();

  const QString saved = QString::fromStdString(folder_.path() / "job.prn");
  EXPECT_TRUE(dialog->saveJobFileTo(saved)) << (alerts.empty() ? "" : alerts.front());
  EXPECT_TRUE(QFile::exists(saved));
  // A filter that fails is shown with its reason.
  folder_.Write("filter", "#!/bin/sh\necho 'ERROR: no printer key' >&2\nexit 1\n", 0755);
  EXPECT_FALSE(dialog->saveJobFileTo(saved));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("no printer key"), std::string::npos) << alerts[0];
  ::unsetenv(kJobFilterVariable);
}

// The panels' remembered values ("...Reference" keys) outlive the dialog: kept in the user's
// preference file after a job file is saved, and in the next dialog's settings before the panels
// restore; never in the job's options.
TEST_F(DialogWindow, RememberedValuesReachTheNextDialog) {
  const std::string filter = folder_.path() / "filter";
  folder_.Write("filter", "#!/bin/sh\ncat \"$6\"\n", 0755);
  folder_.Write("doc.pdf", "%PDF-1.4\n%%EOF\n", 0644);
  ::setenv(kJobFilterVariable, filter.c_str(), 1);
  folder_.Add(VQ_TEST_PLUGIN, "a-test.so");
  const std::string remembered = folder_.path() / "preferences";
  const std::string key = "com.velmora.rk.jt.printsettings.pdf.ww.PrintTypePasswordReference";
  auto open = [&] {
    DialogSetup setup;
    setup.ppdFile = VQ_DIALOG_FIXTURES "/dialog-test.ppd";
    setup.documents = {folder_.path() / "doc.pdf"};
    setup.title = "doc.pdf";
    setup.rememberedValuesFile = remembered;
    return std::make_unique<PrintDialog>(setup, LoadPlugins(PluginFolders()).plugins,
                                         [this](const std::string& m) { log_.push_back(m); });
  };
  {
    auto first = open();
    EXPECT_FALSE(first->session()->host().printSettings()->GetValue(key));
    ASSERT_TRUE(first->saveJobFileTo(QString::fromStdString(folder_.path() / "job.prn")));
  }
  std::string error;
  auto stored = vq::prefs::PreferenceFile::ReadFile(remembered, error);
  ASSERT_TRUE(stored) << error;
  EXPECT_EQ(stored->at(key), "4711");
  EXPECT_EQ(stored->count("com.velmora.rk.jt.printsettings.pdf.ww.PrintTypeTicketKey"), 0u);

  auto second = open();
  EXPECT_EQ(second->session()->host().printSettings()->GetValue(key), "4711");
  for (const auto& [name, value] : second->session()->JobOptions())
    EXPECT_EQ(name.find("Reference"), std::string::npos) << name;
  ::unsetenv(kJobFilterVariable);
}

// The dialog's texts come from its bundle's string tables: Japanese for a Japanese user, and
// every text of the program and its Designer files has its Japanese line.
TEST_F(DialogWindow, SpeaksJapaneseFromItsStringTable) {
  const std::string table =
      VQ_SOURCE_DIR "/dialog/bundle/VelmoraPrint.bundle/ja.lproj/Localizable.strings";
  std::ifstream in(table);
  const auto japanese = bundle::ParseStringsTable(
      std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  std::vector<std::string> missing;
  // A text may be split into literals over several lines: tr("..." "...").
  const std::regex code(R"re(\btr\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re"),
      literal(R"re("((?:[^"\\]|\\.)*)")re"), ui(R"(<string>([^<]+)</string>)");
  for (const char* source : {"/dialog/src/print_dialog.cpp", "/dialog/ui/PrintDialog.ui",
                             "/dialog/ui/SavePresetDialog.ui"}) {
    std::ifstream file(std::string(VQ_SOURCE_DIR) + source);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const bool isUi = std::string_view(source).ends_with(".ui");
    for (std::sregex_iterator m(text.begin(), text.end(), isUi ? ui : code), end; m != end; ++m) {
      std::string key;
      if (isUi) {
        key = std::regex_replace((*m)[1].str(), std::regex("&amp;"), "&");
      } else {
        const std::string literals = (*m)[1];
        for (std::sregex_iterator l(literals.begin(), literals.end(), literal); l != end; ++l)
          key += std::regex_replace((*l)[1].str(), std::regex(R"(\\(.))"), "$1");
      }
      if (!japanese.count(key)) missing.push_back(key);
    }
  }
  EXPECT_TRUE(missing.empty()) << "no Japanese for \"" << missing.front() << "\"";

  ::setenv("VELMORA_PDFDRIVER_BUNDLES", VQ_SOURCE_DIR "/dialog/bundle", 1);
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  BundleTranslator translator;
  ASSERT_FALSE(translator.isEmpty()) << "the dialog's bundle is found";
  QApplication::installTranslator(&translator);
  auto dialog = Open();
  QApplication::removeTranslator(&translator);
  ::unsetenv("LC_ALL");
  ::unsetenv("VELMORA_PDFDRIVER_BUNDLES");
  EXPECT_EQ(TabTitles(*dialog), (QStringList{"一般", "Test Panel", "その他のオプション", "概要"}));
  EXPECT_EQ(dialog->printButton()->text(), "プリント(&P)");
  const auto* cancel =
      dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
  EXPECT_TRUE(cancel->text().startsWith("キャンセル")) << cancel->text().toStdString();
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
