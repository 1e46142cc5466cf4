/*
 * Carries out one table row as a run of a setup window: show its page, set the rows that enable
 * it, open it, type into it and press its OK. RunSetupWindow keeps that order and returns at the
 * first error it finds. The part inside the window runs as a handler under WithModal, whose
 * verdict becomes the result of the whole run.
 */
#include "features_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace vqsupport::dialog {

QWidget* ShowFeaturesPage(QWidget* dialog, const QString& page) {
  QWidget* tab = ShowTab(dialog, kFeaturesTab);
  if (!tab) return nullptr;
  // The page pop-up is the one that lists the page titles.
  for (auto* combo : tab->findChildren<QComboBox*>()) {
    const int index = combo->findText(page);
    if (index < 0) continue;
    Activate(combo, index);
    return tab;
  }
  return nullptr;
}

std::string Tick(QWidget* page, const QString& text) {
  for (auto* box : page->findChildren<QCheckBox*>()) {
    // Hidden boxes with the same label are skipped, but the first shown one decides the result,
    // even when it is disabled.
    if (box->text() != text || !box->isVisible()) continue;
    if (!box->isEnabled()) return "\"" + text.toStdString() + "\" is disabled";
    if (!box->isChecked()) box->click();
    // The state is read again because a handler run by the click may have cleared the box.
    return box->isChecked() ? "" : "\"" + text.toStdString() + "\" did not stay ticked";
  }
  return "no shown check box \"" + text.toStdString() + "\"";
}

std::string RunSetupWindow(QWidget* dialog, const SetupWindowRun& run) {
  QWidget* tab = ShowFeaturesPage(dialog, run.page);
  if (!tab) {
    // The titles come from a pop-up that holds Advanced Features; without one, the message ends
    // with no titles.
    std::string pages;
    if (QWidget* features = ShowTab(dialog, kFeaturesTab))
      for (auto* combo : features->findChildren<QComboBox*>())
        if (combo->findText("Advanced Features") >= 0)
          for (int i = 0; i < combo->count(); ++i)
            pages += " \"" + combo->itemText(i).toStdString() + "\"";
    return "no Features page \"" + run.page.toStdString() + "\"; it has" + pages;
  }
  for (const auto& item : run.picks)
    if (!Pick(tab, item)) return "no shown pop-up with \"" + item.toStdString() + "\"";
  for (const auto& text : run.ticks)
    if (auto error = Tick(tab, text); !error.empty()) return error;
  for (int tag : run.tickTags) {
    auto* box = ByTag<QCheckBox>(tab, tag);
    if (!box || !box->isEnabled()) return "no enabled check box " + std::to_string(tag);
    if (!box->isChecked()) box->click();
  }
  std::function<void()> open;
  if (run.openerItem.isEmpty()) {
    // Looked up after the picks and ticks, since those may be what shows or enables the button.
    auto* button = ByTag<QPushButton>(tab, run.opener);
    if (!button || !button->isVisible() || !button->isEnabled())
      return "setup button " + std::to_string(run.opener) + " is missing, hidden or disabled";
    open = [button] { button->click(); };
  } else {
    auto* list = ByTag<QComboBox>(tab, run.opener);
    const int index = list ? list->findText(run.openerItem) : -1;
    if (index < 0) return "no pop-up " + std::to_string(run.opener) + " with the opening item";
    open = [list, index] { Activate(list, index); };
  }
  return WithModal(open, [&](QWidget* window) {
    // After a typing error OK is not pressed; WithModal closes the window and passes the error on.
    if (auto error = Type(window, run.fields); !error.empty()) return error;
    return ClickToClose(window, run.ok);
  });
}

}  // namespace vqsupport::dialog
