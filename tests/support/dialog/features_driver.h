// The Features panel of velmora-print driven as a user does: its pages, rows and setup windows.
// A setup window is one table row (what enables it, what opens it, what is typed, its OK button),
// so a new window is a few lines where the test lists its runs.
#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "dialog_driver.h"

namespace vqsupport::dialog {

inline constexpr const char* kFeaturesTab = "Production Features";

// Makes the Features tab current and `page` the page its pop-up shows; the tab's page or nullptr.
QWidget* ShowFeaturesPage(QWidget* dialog, const QString& page);
// Ticks the shown check box labelled `text` on `page` (left as it is when ticked already).
std::string Tick(QWidget* page, const QString& text);

struct SetupWindowRun {
  std::string name;
  QString page;                  // the Features page with the rows below
  std::vector<QString> picks{};  // items picked first, each in the shown pop-up that has it
  std::vector<QString> ticks{};  // check boxes ticked first, by label
  std::vector<int> tickTags{};   // check boxes ticked first, by tag
  int opener = 0;                // the tag of the setup button, or of the pop-up that opens it
  QString openerItem{};          // for a pop-up: its item that opens the window
  std::vector<Field> fields{};
  int ok = 0;
};

// Enables, opens and fills the window, then presses its OK; "" when it closed.
std::string RunSetupWindow(QWidget* dialog, const SetupWindowRun& run);

}  // namespace vqsupport::dialog
