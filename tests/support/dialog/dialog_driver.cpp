/*
 * Finds the widgets of a running Qt dialog and works them through signals and key events,
 * reporting failure as a null pointer, false or a non-empty text. A modal window can block the
 * click that opens it, so WithModal queues its handler before that click; Type and ClickToClose
 * are steps such a handler can run. Message boxes take another path: a repeating timer closes them
 * and stores their text in one process-wide list, which TakeAlerts empties.
 */
#include "dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace vqsupport::dialog {

namespace {

std::vector<std::string>& Alerts() {
  static std::vector<std::string> alerts;
  return alerts;
}

QPushButton* ButtonOfRole(QWidget* dialog, QDialogButtonBox::ButtonRole role) {
  auto* box = dialog ? dialog->findChild<QDialogButtonBox*>("buttonBox") : nullptr;
  if (!box) return nullptr;
  for (auto* button : box->buttons())
    if (box->buttonRole(button) == role) return qobject_cast<QPushButton*>(button);
  return nullptr;
}

}  // namespace

QWidget* FindPrintDialog() {
  for (auto* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "PrintDialog" && widget->isVisible()) return widget;
  return nullptr;
}

QTabWidget* Tabs(QWidget* dialog) {
  return dialog ? dialog->findChild<QTabWidget*>("tabs") : nullptr;
}

QWidget* ShowTab(QWidget* dialog, const QString& title) {
  QTabWidget* tabs = Tabs(dialog);
  if (!tabs) return nullptr;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == title) {
      tabs->setCurrentIndex(i);
      return tabs->widget(i);
    }
  return nullptr;
}

QPushButton* PrintButton(QWidget* dialog) {
  return ButtonOfRole(dialog, QDialogButtonBox::AcceptRole);
}

QPushButton* CancelButton(QWidget* dialog) {
  return ButtonOfRole(dialog, QDialogButtonBox::RejectRole);
}

// Qt emits activated by itself only for a user's choice, so a slot connected to it would miss a
// bare index change. The signal also goes out when the index was current already.
void Activate(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

bool Pick(QWidget* root, const QString& text) {
  if (!root) return false;
  for (auto* combo : root->findChildren<QComboBox*>()) {
    const int index = combo->findText(text);
    // A pop-up on a hidden page may hold the same text, so it is passed over and the search goes
    // on.
    if (index < 0 || !combo->isVisible()) continue;
    Activate(combo, index);
    return true;
  }
  return false;
}

std::string PickData(QWidget* root, const char* objectName, const QString& data) {
  auto* combo = root ? root->findChild<QComboBox*>(objectName) : nullptr;
  if (!combo) return std::string("no pop-up ") + objectName;
  const int index = combo->findData(data);
  if (index < 0) return std::string(objectName) + " has no " + data.toStdString();
  Activate(combo, index);
  return "";
}

std::string WithModal(const std::function<void()>& open,
                      const std::function<std::string(QWidget* window)>& fill) {
  std::string verdict = "no window opened";
  // The timer fires once an event loop runs, normally the modal window's own loop inside open(). A
  // window shown without such a loop is met by the processEvents call below instead.
  QTimer::singleShot(0, [&] {
    QPointer<QWidget> window = QApplication::activeModalWidget();
    if (!window) return;
    verdict = fill(window);
    // The window may be deleted by fill, which turns the QPointer null. An error from fill is kept
    // over the stayed-open text, and the window is closed either way so that open() can return.
    if (window && window->isVisible()) {
      if (verdict.empty()) verdict = "the window stayed open";
      if (auto* dialog = qobject_cast<QDialog*>(window.data()))
        dialog->reject();
      else
        window->close();
    }
  });
  open();
  QCoreApplication::processEvents();  // the timer, had no window opened
  return verdict;
}

std::string Type(QWidget* window, const std::vector<Field>& fields) {
  for (const auto& f : fields) {
    auto* edit = ByTag<QLineEdit>(window, f.tag);
    if (!edit) return "no field " + std::to_string(f.tag);
    if (!edit->isVisible() || !edit->isEnabled())
      return "field " + std::to_string(f.tag) + " is hidden or disabled";
    // Keys, as the user types: the windows follow edits, not a text set by the program.
    edit->setFocus();
    edit->selectAll();
    // The keys replace the selected text. Reading it back catches characters the field dropped:
    // with a maximum length of 4, typing 12345 shows 1234 and gives an error.
    QTest::keyClicks(edit, f.text);
    if (edit->text() != f.text)
      return "field " + std::to_string(f.tag) + " shows \"" + edit->text().toStdString() +
             "\" after typing \"" + f.text.toStdString() + "\"";
  }
  return "";
}

std::string ClickToClose(QWidget* window, int tag) {
  auto* button = ByTag<QPushButton>(window, tag);
  if (!button) return "no button " + std::to_string(tag);
  button->click();
  return window->isVisible() ? "the window refused button " + std::to_string(tag) : "";
}

std::vector<std::string> TakeAlerts() {
  std::vector<std::string> alerts;
  alerts.swap(Alerts());
  return alerts;
}

void WatchAlerts() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, qApp, [] {
    // Other modal windows are left alone here, so a setup window that WithModal handles is not
    // closed by this timer.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    Alerts().push_back((box->text() + " " + box->informativeText()).toStdString());
    box->done(QMessageBox::Cancel);
  });
  timer->start(50);
}

}  // namespace vqsupport::dialog
