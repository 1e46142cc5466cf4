// velmora-ui-check: opens velmora-print with both plug-ins on each PPD given, at the font size
// given, and walks what a user can reach: every tab, every page of the Features panel, every
// choice of every plug-in list, every setup button, and every window and alert that opens on the
// way. In each of them it checks that no visible label, button, check box, radio button, pop-up
// or field is narrower than its text needs, that nothing lies outside its window, that every
// setup window and alert stands over the window it was opened from, and that no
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
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include "vq/dialog/bundle_translator.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/print_dialog.h"
#include "vq/host/host_services.h"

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
    if (qobject_cast<QMessageBox*>(window)) ++alerts_;
    if (list_ && window->isModal()) std::cout << "window: " << name.toStdString() << '\n';
    if (!shots_.isEmpty()) {
      // Letters of every script, so that Japanese windows get names of their own.
      QString file = name.toLower().replace(QRegularExpression("[^\\p{L}\\p{N}]+"), "-");
      // A file name holds 255 bytes (three for each Japanese letter): keep the window's end.
      while (file.toUtf8().size() > 200) file.remove(0, 1);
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
    if (!isDialog && window->isModal()) checkOwner(window, name);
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
  int alerts() const { return alerts_; }
  void report() const {
    for (const auto& f : faults_) std::cout << f.toStdString() << '\n';
  }

 private:
  // A setup window or alert stands over the window it was opened from, not somewhere else on
  // the screen: its centre lies within that window.
  void checkOwner(QWidget* window, const QString& name) {
    const QWindow* handle = window->windowHandle();
    const QWindow* owner = handle ? handle->transientParent() : nullptr;
    if (!owner && window->parentWidget()) owner = window->parentWidget()->window()->windowHandle();
    if (!owner) {
      fault(name, "the window belongs to no window");
      return;
    }
    if (!owner->frameGeometry().contains(window->frameGeometry().center()))
      fault(name, "the window stands off the window it was opened from");
  }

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
  int alerts_ = 0;
  std::vector<QString> faults_;
  std::set<std::string> seen_;
};

// A window manager gives the activation back to the window under a closed one; the offscreen
// platform does not, and windows opened next would find no window to stand over.
void ReactivateOpener() {
  QWidget* back = QApplication::activeModalWidget();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (!back && top->isVisible() && qobject_cast<vq::dialog::PrintDialog*>(top)) back = top;
  if (back) QApplication::setActiveWindow(back);
}

// What the walk does with a setup or input window once it is checked, before it is cancelled;
// answers true when it closed the window itself.
using WindowAct = std::function<bool(QDialog&)>;

// Closes every window that opens while it lives, after checking it: alerts and setup windows,
// nested ones first. In a setup or input window it first enters values out of range in its
// fields and presses Return, so that the window's own alerts are checked too.
class ModalWatcher {
 public:
  ModalWatcher(Checker& checker, QString where, WindowAct act = {},
               std::shared_ptr<std::vector<QWidget*>> open = {})
      : checker_(checker),
        where_(std::move(where)),
        act_(std::move(act)),
        open_(open ? std::move(open) : std::make_shared<std::vector<QWidget*>>()) {
    timer_.setInterval(30);
    QObject::connect(&timer_, &QTimer::timeout, [this] { visit(); });
    timer_.start();
  }

 private:
  void visit() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || std::ranges::find(*open_, modal) != open_->end() || ++opened_ > 200) return;
    open_->push_back(modal);
    QPointer<QWidget> guard(modal);
    const QString title = modal->windowTitle().isEmpty() ? "untitled" : modal->windowTitle();
    const QString where = where_ + " > " + title;
    checker_.check(modal, where);
    // A timer does not fire again while its own slot runs: windows opened from this one (its
    // alerts) need a watcher of their own.
    ModalWatcher nested(checker_, where, {}, open_);
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog && !qobject_cast<QMessageBox*>(dialog)) {
      if (!(act_ && act_(*dialog)) && guard && dialog->isVisible()) ProvokeAlerts(*dialog);
    }
    if (guard && dialog && dialog->isVisible()) dialog->reject();
    open_->pop_back();
    ReactivateOpener();
  }

  // Types values no field takes (far too long, nothing, too large, zero) into each field and
  // presses Return; the alert that answers is checked by the nested visit. A value the field
  // refused as it was typed is not confirmed, so that the window's own valid value is not sent
  // with OK. Stops at a window that took a value.
  void ProvokeAlerts(QDialog& dialog) {
    QPointer<QDialog> guard(&dialog);
    std::vector<QPointer<QLineEdit>> fields;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
      if (edit->window() == &dialog && edit->isVisible() && edit->isEnabled() &&
          !edit->isReadOnly())
        fields.emplace_back(edit);
    const QString values[] = {QString(80, 'W'), "", "99999", "0"};
    for (const QPointer<QLineEdit>& edit : fields) {
      for (const QString& value : values) {
        if (!guard || !dialog.isVisible() || !edit || !edit->isVisible() || !edit->isEnabled())
          return;
        const int alertsBefore = checker_.alerts();
        edit->setFocus();
        edit->selectAll();
        if (value.isEmpty())
          QTest::keyClick(edit, Qt::Key_Backspace);
        else
          QTest::keyClicks(edit, value);
        if (edit->text() != value) continue;
        QTest::keyClick(edit, Qt::Key_Return);
        checker_.settle();
        if (checker_.alerts() > alertsBefore) break;
      }
    }
  }

  Checker& checker_;
  QString where_;
  WindowAct act_;
  QTimer timer_;
  int opened_ = 0;
  // The windows being visited, outermost first, shared with the nested watchers.
  std::shared_ptr<std::vector<QWidget*>> open_;
};

bool IsPluginWidget(const QWidget* widget) { return widget->property("vqTag").isValid(); }

std::vector<QComboBox*> ShownLists(QWidget* page) {
  std::vector<QComboBox*> out;
  for (QComboBox* combo : page->findChildren<QComboBox*>())
    if (IsPluginWidget(combo) && combo->isVisible() && combo->isEnabled()) out.push_back(combo);
  return out;
}

std::vector<QPushButton*> ShownButtons(QWidget* page) {
  std::vector<QPushButton*> out;
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (IsPluginWidget(button) && button->isVisible() && button->isEnabled()) out.push_back(button);
  return out;
}

// The check boxes and setup buttons a user can press now.
std::set<QWidget*> Switches(QWidget* page) {
  std::set<QWidget*> out;
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
    if (IsPluginWidget(button) && button->isVisible() && button->isEnabled() &&
        (qobject_cast<QCheckBox*>(button) || qobject_cast<QPushButton*>(button)))
      out.insert(button);
  return out;
}

void Choose(Checker& checker, QWidget* dialog, QComboBox* combo, int index, const QString& where) {
  ModalWatcher watcher(checker, where);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  checker.check(dialog, where);
}

using Filter = std::function<bool(QWidget*)>;

// Every setup button shown (that `only` lets through), with the windows it opens; the switches
// of the page are turned on first, as setup buttons wait for them, and back off after.
void PressButtons(Checker& checker, QWidget* page, const QString& where, const Filter& only = {}) {
  std::vector<QCheckBox*> turnedOn;
  for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
    if (!IsPluginWidget(box) || !box->isVisible() || !box->isEnabled() || box->isChecked() ||
        (only && !only(box)))
      continue;
    ModalWatcher watcher(checker, where + " / " + box->text());
    box->click();
    checker.settle();
    turnedOn.push_back(box);
  }
  for (QPushButton* button : ShownButtons(page)) {
    if (only && !only(button)) continue;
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

// Every choice of a list of a Features page. The switches some choices enable (booklet on, a
// trimming kind) open windows that depend on the choice: they are pressed after each choice
// that enables them.
void WalkList(Checker& checker, QWidget* dialog, QWidget* page, QComboBox* list,
              const QString& where) {
  const int kept = list->currentIndex();
  std::vector<std::set<QWidget*>> enabled;
  for (int j = 0; j < list->count() && list->isVisible() && list->isEnabled(); ++j) {
    Choose(checker, dialog, list, j, where + " / " + list->itemText(j));
    enabled.push_back(Switches(page));
  }
  std::set<QWidget*> always = enabled.empty() ? std::set<QWidget*>{} : enabled.front();
  for (const auto& set : enabled)
    std::erase_if(always, [&set](QWidget* w) { return !set.contains(w); });
  const Filter dependent = [&always](QWidget* w) { return !always.contains(w); };
  for (int j = 0; j < static_cast<int>(enabled.size()); ++j) {
    if (std::ranges::none_of(enabled[j], dependent) || !list->isVisible() || !list->isEnabled())
      continue;
    const QString here = where + " / " + list->itemText(j);
    Choose(checker, dialog, list, j, here);
    PressButtons(checker, page, here, dependent);
  }
  if (kept >= 0 && list->isVisible() && list->isEnabled())
    Choose(checker, dialog, list, kept, where);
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
      for (QComboBox* inner : shown)
        if (inner != combo) WalkList(checker, dialog, page, inner, here);
      PressButtons(checker, page, here);
    }
    if (original >= 0 && combo->isVisible() && combo->isEnabled())
      Choose(checker, dialog, combo, original, where);
  }
  PressButtons(checker, page, where);
}

// The tag of the authentication window's "enter the details for each job" radio (the account
// tests call it kUserPerJobRadio).
constexpr int kPerJobEntryTag = 3017;

// The print-time input window opens only when a print finds "enter the details for each job"
// chosen: choose it in each authentication settings window a setup button opens, then ask the
// panels as Print does (the input window and its alerts are checked, then cancelled).
void PromptAtPrint(Checker& checker, vq::dialog::PrintDialog& dialog, const QString& where) {
  if (!dialog.session()) return;
  bool chosen = false;
  auto choosePerJob = [&chosen](QDialog& window) {
    QRadioButton* perJob = nullptr;
    QPushButton* ok = nullptr;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      const int tag = w->property("vqTag").toInt();
      if (tag == kPerJobEntryTag) perJob = qobject_cast<QRadioButton*>(w);
      if (auto* button = qobject_cast<QPushButton*>(w); button && button->isDefault()) ok = button;
    }
    if (!perJob || !perJob->isEnabled() || !ok) return false;
    perJob->click();
    ok->click();
    chosen = chosen || !window.isVisible();
    return true;
  };
  for (int i = 0; i < dialog.tabs()->count() && !chosen; ++i) {
    QWidget* page = dialog.tabs()->widget(i);
    dialog.tabs()->setCurrentIndex(i);
    for (QPushButton* button : ShownButtons(page)) {
      ModalWatcher watcher(checker, where + " / " + button->text(), choosePerJob);
      button->click();
      checker.settle();
      if (chosen) break;
    }
  }
  if (!chosen) return;
  ModalWatcher watcher(checker, where + " / Print");
  dialog.session()->host().CheckAndSave();
  checker.settle();
}

}  // namespace

int main(int argc, char** argv) {
  // Help buttons are pressed on the way: no browser is started for them.
  if (qEnvironmentVariableIsEmpty(vq::host::kHelpOpenerEnv))
    qputenv(vq::host::kHelpOpenerEnv, "true");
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
    ReactivateOpener();  // the user works in the dialog: the windows it opens go over it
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
    PromptAtPrint(checker, dialog, name);
  }
  checker.report();
  std::cout << "velmora-ui-check: " << checker.windows() << " views checked at " << points
            << " pt, " << checker.faults() << " faults\n";
  return checker.faults() ? 1 : 0;
}
