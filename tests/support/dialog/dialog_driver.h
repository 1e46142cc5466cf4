// Drives velmora-print's window as a user does, from inside its process: the tabs, the Print
// button, pop-ups, fields and buttons found by their layout tags, and the modal windows a click
// opens. Works on any QWidget, so the same steps serve a test that builds the dialog itself and a
// driver loaded into the installed program. Each step answers "" or what went wrong.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace vqsupport::dialog {

// The widget of a panel's or setup window's layout with the tag `tag`.
template <class T>
T* ByTag(QWidget* root, int tag) {
  if (!root) return nullptr;
  for (auto* widget : root->findChildren<T*>())
    if (widget->property("vqTag").toInt() == tag) return widget;
  return nullptr;
}

// A field of a layout and the text typed into it.
struct Field {
  int tag;
  QString text;
};

// The shown print dialog among the application's windows, or nullptr.
QWidget* FindPrintDialog();
QTabWidget* Tabs(QWidget* dialog);
// Makes the tab titled `title` current, as a click on it does; its page, or nullptr.
QWidget* ShowTab(QWidget* dialog, const QString& title);
QPushButton* PrintButton(QWidget* dialog);
QPushButton* CancelButton(QWidget* dialog);

// Picks `index` of a pop-up as the user does (current item and the activated signal).
void Activate(QComboBox* combo, int index);
// Picks the item `text` in the first shown pop-up under `root` that has it.
bool Pick(QWidget* root, const QString& text);
// Picks the item whose data is `data` in the pop-up named `objectName`.
std::string PickData(QWidget* root, const char* objectName, const QString& data);

// Runs `open` (a click that opens a modal window) while `fill` handles the window; answers fill's
// verdict, or why it did not run. A window left open by `fill` is rejected, so the test goes on.
std::string WithModal(const std::function<void()>& open,
                      const std::function<std::string(QWidget* window)>& fill);
// Types the fields into `window` key by key, over what they held; each must be shown and enabled
// and show the typed text afterwards.
std::string Type(QWidget* window, const std::vector<Field>& fields);
// Clicks a button of `window` by tag and answers "" when the window closed with it.
std::string ClickToClose(QWidget* window, int tag);

// Texts of message boxes that came up and were closed since the last call (see WatchAlerts).
std::vector<std::string> TakeAlerts();
// Closes every message box that opens from now on, keeping its text for TakeAlerts: a driver
// that runs a whole program must not hang on an alert nobody answers.
void WatchAlerts();

}  // namespace vqsupport::dialog
