// velmora-ui-check: opens velmora-print with both plug-ins on each PPD given, at the font size
// given, and walks what a user can reach: every tab, every page of the Features panel, every
// choice of every plug-in list, every setup button, and every window and alert that opens on the
// way. In each of them it checks that no visible label, button, check box, radio button, pop-up
// or field is narrower than its text needs, that nothing lies outside its window, and that no
// window (the main dialog at its smallest, every setup window and alert) is larger than a
// 1024x768 screen at 1.5x scaling. Exits 1 and lists the
// faults when there is one. With --shots DIR it writes a PNG of each tab, page and window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <filesystem>
#include <iostream>
#include <set>

#include "vq/dialog/bundle_translator.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/print_dialog.h"

namespace {

// A 1024x768 screen at 1.5x scaling, in the pixels widgets are laid out in.
constexpr int kMaxWidth = 1024 * 2 / 3;
constexpr int kMaxHeight = 768 * 2 / 3;

QString Describe(const QWidget* widget) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) text = combo->currentText();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) text = edit->text();
  return QString("%1 \"%2\"").arg(widget->metaObject()->className(), text.left(40));
}

bool InsideScrolledContent(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(up)) return true;
  return false;
}

class Checker {
 public:
  Checker(QString shots, bool limitDialog) : shots_(std::move(shots)), limitDialog_(limitDialog) {}

  // Checks one window; `name` says where it was met.
  void check(QWidget* window, const QString& name) {
    settle();
    ++windows_;
    if (list_ && window->isModal()) std::cout << "window: " << name.toStdString() << '\n';
    if (!shots_.isEmpty()) {
      QString file = name.toLower().replace(QRegularExpression("[^a-z0-9]+"), "-");
      window->grab().save(QDir(shots_).filePath(
          QString("%1-%2.png").arg(++shotCount_, 3, 10, QChar('0')).arg(file)));
    }
    const bool isDialog = qobject_cast<vq::dialog::PrintDialog*>(window) != nullptr;
    const QSize size =
        isDialog ? window->minimumSizeHint().expandedTo(window->minimumSize()) : window->size();
    if ((!isDialog || limitDialog_) && (size.width() > kMaxWidth || size.height() > kMaxHeight))
      fault(name, QString("the window is %1x%2, more than %3x%4 (1024x768 at 1.5x)")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(kMaxWidth)
                      .arg(kMaxHeight));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(window) || widget->objectName().startsWith("qt_")) continue;
      if (widget->window() != window) continue;
      checkWidget(widget, window, name);
    }
  }

  // Lets the layouts and the window system catch up.
  void settle() const {
    QElapsedTimer timer;
    timer.start();
    do QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (timer.elapsed() < (shots_.isEmpty() ? 0 : 60));
  }

  int faults() const { return static_cast<int>(faults_.size()); }
  void setList(bool on) { list_ = on; }
  int windows() const { return windows_; }
  void report() const {
    for (const auto& f : faults_) std::cout << f.toStdString() << '\n';
  }

 private:
  void checkWidget(QWidget* widget, QWidget* window, const QString& name) {
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const bool scrolled = InsideScrolledContent(widget, window);
    if (!scrolled && !window->rect().adjusted(-1, -1, 1, 1).contains(inWindow))
      fault(name, Describe(widget) + " lies outside its window");
    // A plug-in control greyed on its own (not with its whole window or group) says why.
    if (widget->property("vqTag").isValid() && widget->testAttribute(Qt::WA_Disabled) &&
        widget->toolTip().isEmpty() && !qobject_cast<QLabel*>(widget))
      fault(name, Describe(widget) + " is disabled without a tooltip saying why");
    else if (widget->property("vqTag").isValid() && !widget->toolTip().isEmpty())
      showToolTip(widget);
    int needed = -1;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text().isEmpty() || !label->pixmap().isNull()) return;
      if (label->wordWrap()) {
        if (label->height() + 1 < label->heightForWidth(label->width()))
          fault(name, Describe(widget) + " is cut at the bottom");
        return;
      }
      needed = label->sizeHint().width();
    } else if (qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
               qobject_cast<QRadioButton*>(widget)) {
      needed = widget->sizeHint().width();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // Every item must fit, not only the current one.
      needed = combo->sizeHint().width();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (edit->echoMode() != QLineEdit::Normal || edit->text().isEmpty()) return;
      needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 8;
    }
    if (needed > 0 && widget->width() + 1 < needed)
      fault(name, QString("%1 is %2 px wide, its text needs %3")
                      .arg(Describe(widget))
                      .arg(widget->width())
                      .arg(needed));
  }

  // Lists a tooltip met (--list) and, with --shots, renders each distinct one once, as the
  // user sees it on hovering.
  void showToolTip(QWidget* widget) {
    const QString tip = widget->toolTip();
    if (list_) std::cout << "tooltip: " << (Describe(widget) + ": " + tip).toStdString() << '\n';
    if (shots_.isEmpty() || !tips_.insert(tip.toStdString()).second) return;
    QToolTip::showText(widget->mapToGlobal(widget->rect().center()), tip, widget);
    settle();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->inherits("QTipLabel") && top->isVisible())
        top->grab().save(
            QDir(shots_).filePath(QString("tooltip-%1.png").arg(tips_.size(), 3, 10, QChar('0'))));
    QToolTip::hideText();
  }

  void fault(const QString& where, const QString& what) {
    const QString line = where + ": " + what;
    if (seen_.insert(line.toStdString()).second) faults_.push_back(line);
  }

  QString shots_;
  bool limitDialog_;
  bool list_ = false;
  int shotCount_ = 0;
  std::set<std::string> tips_;
  int windows_ = 0;
  std::vector<QString> faults_;
  std::set<std::string> seen_;
};

// Closes every window that opens while `act` runs, after checking it: alerts and setup windows,
// nested ones first.
class ModalWatcher {
 public:
  ModalWatcher(Checker& checker, QString where) : checker_(checker), where_(std::move(where)) {
    timer_.setInterval(30);
    QObject::connect(&timer_, &QTimer::timeout, [this] { visit(); });
    timer_.start();
  }

 private:
  void visit() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || busy_ || ++opened_ > 200) return;
    busy_ = true;
    const QString title = modal->windowTitle().isEmpty() ? "untitled" : modal->windowTitle();
    checker_.check(modal, where_ + " > " + title);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    busy_ = false;
  }

  Checker& checker_;
  QString where_;
  QTimer timer_;
  int opened_ = 0;
  bool busy_ = false;
};

bool IsPluginWidget(const QWidget* widget) { return widget->property("vqTag").isValid(); }

std::vector<QComboBox*> ShownLists(QWidget* page) {
  std::vector<QComboBox*> out;
  for (QComboBox* combo : page->findChildren<QComboBox*>())
    if (IsPluginWidget(combo) && combo->isVisible() && combo->isEnabled()) out.push_back(combo);
  return out;
}

void Choose(Checker& checker, QWidget* dialog, QComboBox* combo, int index, const QString& where) {
  ModalWatcher watcher(checker, where);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  checker.check(dialog, where);
}

// Every setup button shown, with the windows it opens; the switches of the page are turned on
// first, as setup buttons wait for them, and back off after.
void PressButtons(Checker& checker, QWidget* page, const QString& where) {
  std::vector<QCheckBox*> turnedOn;
  for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
    if (!IsPluginWidget(box) || !box->isVisible() || !box->isEnabled() || box->isChecked())
      continue;
    ModalWatcher watcher(checker, where + " / " + box->text());
    box->click();
    checker.settle();
    turnedOn.push_back(box);
  }
  for (QPushButton* button : page->findChildren<QPushButton*>()) {
    if (!IsPluginWidget(button) || !button->isVisible() || !button->isEnabled()) continue;
    ModalWatcher watcher(checker, where + " / " + button->text());
    button->click();
    checker.settle();
  }
  for (QCheckBox* box : turnedOn) {
    if (!box->isVisible() || !box->isEnabled() || !box->isChecked()) continue;
    ModalWatcher watcher(checker, where + " / " + box->text());
    box->click();
    checker.settle();
  }
}

// Every choice of every list of a plug-in tab, each with the windows it opens checked. A list
// that shows other lists when it changes (the Features page list) is walked page by page, with
// the lists and setup buttons of each page.
void WalkPluginTab(Checker& checker, QWidget* dialog, QWidget* page, const QString& where) {
  for (QComboBox* combo : ShownLists(page)) {
    if (!combo->isVisible() || !combo->isEnabled()) continue;
    const int original = combo->currentIndex();
    const auto before = ShownLists(page);
    for (int i = 0; i < combo->count() && combo->isVisible() && combo->isEnabled(); ++i) {
      const QString here = where + " / " + combo->itemText(i);
      Choose(checker, dialog, combo, i, here);
      const auto shown = ShownLists(page);
      if (shown == before) continue;
      for (QComboBox* inner : shown) {
        if (inner == combo) continue;
        const int kept = inner->currentIndex();
        for (int j = 0; j < inner->count() && inner->isVisible() && inner->isEnabled(); ++j)
          Choose(checker, dialog, inner, j, here + " / " + inner->itemText(j));
        if (kept >= 0 && inner->isVisible() && inner->isEnabled())
          Choose(checker, dialog, inner, kept, here);
      }
      PressButtons(checker, page, here);
    }
    if (original >= 0 && combo->isVisible() && combo->isEnabled())
      Choose(checker, dialog, combo, original, where);
  }
  PressButtons(checker, page, where);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments();
  args.removeFirst();
  auto usage = [] {
    std::cerr << "usage: velmora-ui-check [--points N] [--shots DIR] [--list] [--no-limit-dialog] "
                 "--pde FILE... PPD...\n"
                 "Opens velmora-print on each PPD with the plug-ins and checks every tab, page "
                 "and window for cut text and oversized windows.\n";
  };
  int points = 14;
  QString shots;
  bool limitDialog = true;  // --no-limit-dialog: leave the main dialog's size unchecked
  bool list = false;
  QStringList plugins, ppds;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--help") {
      usage();
      return 0;
    } else if (a == "--points" && i + 1 < args.size()) {
      points = args[++i].toInt();
    } else if (a == "--shots" && i + 1 < args.size()) {
      shots = args[++i];
    } else if (a == "--pde" && i + 1 < args.size()) {
      plugins << args[++i];
    } else if (a == "--list") {
      list = true;
    } else if (a == "--limit-dialog") {
      limitDialog = true;  // the default; still accepted
    } else if (a == "--no-limit-dialog") {
      limitDialog = false;
    } else if (a.startsWith("--")) {
      usage();
      return 2;
    } else {
      ppds << a;
    }
  }
  if (ppds.isEmpty() || points <= 0) {
    usage();
    return 2;
  }
  QFont font = QApplication::font();
  font.setPointSize(points);
  QApplication::setFont(font);
  if (!shots.isEmpty()) QDir().mkpath(shots);

  // The plug-ins from a folder of their own, as the dialog finds them installed.
  QTemporaryDir folder;
  for (const QString& plugin : plugins)
    QFile::copy(plugin, QDir(folder.path()).filePath(QFileInfo(plugin).fileName()));
  vq::dialog::BundleTranslator translator;
  QApplication::installTranslator(&translator);

  Checker checker(shots, limitDialog);
  checker.setList(list);
  for (const QString& ppd : ppds) {
    auto scan = vq::dialog::LoadPlugins({folder.path().toStdString()});
    for (const auto& m : scan.messages) std::cerr << "velmora-ui-check: " << m << '\n';
    vq::dialog::DialogSetup setup;
    setup.ppdFile = ppd.toStdString();
    setup.title = "document.pdf";
    vq::dialog::PrintDialog dialog(std::move(setup), std::move(scan.plugins),
                                   [](const std::string& m) { std::cerr << m << '\n'; });
    dialog.show();
    const QString name = QFileInfo(ppd).baseName();
    for (int i = 0; i < dialog.tabs()->count(); ++i) {
      dialog.tabs()->setCurrentIndex(i);
      const QString where = name + " / " + dialog.tabs()->tabText(i).remove('&');
      checker.check(&dialog, where);
      QWidget* page = dialog.tabs()->widget(i);
      bool plugin = false;
      for (QWidget* w : page->findChildren<QWidget*>()) plugin = plugin || IsPluginWidget(w);
      if (plugin) WalkPluginTab(checker, &dialog, page, where);
    }
  }
  checker.report();
  std::cout << "velmora-ui-check: " << checker.windows() << " views checked at " << points
            << " pt, " << checker.faults() << " faults\n";
  return checker.faults() ? 1 : 0;
}
