/*
 * Operates the print type and job authentication parts of a print dialog through its widgets,
 * found by numeric tag. The functions that drive the dialog answer "" on success, or else a
 * message naming the first thing that went wrong, and they stop there. Steps that open a modal
 * window go through WithModal with two callbacks: one triggers the window, the other fills it in
 * and closes it.
 */
#include "account_driver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace vqsupport::dialog {

namespace {

// The masked twin of each input field that has one: only the shown twin is typed into.
const std::map<int, int> kMaskedTwin = {
    {kInputUserID, 4015}, {kInputBillingID, 4014}, {kInputAccountID, 4018}};

bool IsPassword(int tag) {
  return tag == kUserPassword || tag == kUserBillingPassword || tag == kInputPassword ||
         tag == kInputBillingPassword;
}

// `edit` is looked at only for a password tag, so other fields pass without a check.
std::string Masked(QLineEdit* edit, int tag) {
  return IsPassword(tag) && edit->echoMode() != QLineEdit::Password
             ? "password field " + std::to_string(tag) + " is not masked"
             : "";
}

}  // namespace

std::string ChoosePrintType(QWidget* dialog, const PrintTypeChoice& choice) {
  QWidget* tab = ShowTab(dialog, kPrintTypeTab);
  if (!tab) return "no Print Type tab";
  auto* list = ByTag<QComboBox>(tab, kPrintTypeListTag);
  if (!list) return "no print type list";
  // findText answers -1 when the list has no such entry, which is reported before anything is
  // activated.
  const int index = list->findText(choice.item);
  if (index < 0) return "no print type " + choice.item.toStdString();
  std::string verdict;
  if (!choice.window) {
    Activate(list, index);
  } else {
    verdict = WithModal([&] { Activate(list, index); },
                        [&](QWidget* window) -> std::string {
                          if (choice.documentList) {
                            auto* documents = ByTag<QComboBox>(window, choice.documentList);
                            if (!documents) return "no document-name list";
                            // Index 1 is the second entry of the document-name list.
                            Activate(documents, 1);
                          }
                          if (auto error = Type(window, choice.fields); !error.empty())
                            return error;
                          if (choice.start) {
                            auto* clock = ByTag<QTimeEdit>(window, kDelayClockTag);
                            if (!clock) return "no start-time clock";
                            clock->setTime(*choice.start);
                          }
                          return ClickToClose(window, PrintTypeOKTag(choice.window));
                        });
  }
  // Checked only when nothing has failed so far, so an earlier message is not overwritten. It
  // catches a list that does not show the chosen item once the window is closed.
  if (verdict.empty() && list->currentText() != choice.item)
    verdict = "the list shows " + list->currentText().toStdString();
  return verdict;
}

std::string SetJBAInfoList(QWidget* dialog, int item) {
  QWidget* tab = ShowTab(dialog, kJBATab);
  if (!tab) return "no Job Authentication tab";
  auto* list = ByTag<QComboBox>(tab, kJBAInfoListTag);
  if (!list || !list->isVisible()) return "no information list";
  // Items count from 1 and list entries from 0: item 1 activates index 0, while 0 or anything
  // above count() is refused.
  if (item < 1 || item > list->count()) return "no information item " + std::to_string(item);
  Activate(list, item - 1);
  return "";
}

std::string FillJBAUserWindow(QWidget* dialog, bool perJob, const std::vector<Field>& fields) {
  QWidget* tab = ShowTab(dialog, kJBATab);
  auto* detail = ByTag<QPushButton>(tab, kJBADetailTag);
  if (!detail || !detail->isEnabled()) return "no enabled detail button";
  return WithModal(
      [detail] { detail->click(); },
      [&](QWidget* window) -> std::string {
        auto* radio = ByTag<QRadioButton>(window, perJob ? kUserPerJobRadio : kUserCommonRadio);
        if (!radio || !radio->isEnabled()) return "no enabled per-job/common choice";
        // The per-job or common choice is made before any field is typed into.
        radio->click();
        for (const auto& f : fields) {
          if (f.tag == kUserID) {  // a typed user ID, not the login name
            auto* source = ByTag<QComboBox>(window, kUserIDSource);
            if (!source) return "no user ID source list";
            Activate(source, 1);
          }
          // Fields are typed one at a time so that each password field is checked for masking
          // right after its own input, and a failure names the exact tag.
          if (auto error = Type(window, {f}); !error.empty()) return error;
          if (auto error = Masked(ByTag<QLineEdit>(window, f.tag), f.tag); !error.empty())
            return error;
        }
        return ClickToClose(window, kUserOK);
      });
}

// Works on a window that is already open, so it needs no WithModal of its own. The fields are
// filled in even when `cancel` is set; only the closing button differs.
std::string AnswerJBAInputWindow(QWidget* window, const JBAInput& input) {
  if (input.byBillingID) {
    auto* radio = ByTag<QRadioButton>(window, kInputBillingRadio);
    // The radio button must be visible and enabled, as a user could not choose it otherwise.
    if (!radio || !radio->isVisible() || !radio->isEnabled()) return "no billing-ID choice";
    radio->click();
  }
  for (const auto& f : input.fields) {
    // A copy, so that the tag can be changed: when the kInputUserID edit is hidden, the same text
    // goes to its twin 4015. A visible field, or one without a twin, keeps its own tag.
    Field shown = f;
    auto* edit = ByTag<QLineEdit>(window, f.tag);
    if (auto twin = kMaskedTwin.find(f.tag);
        twin != kMaskedTwin.end() && edit && !edit->isVisible())
      shown.tag = twin->second;
    if (auto error = Type(window, {shown}); !error.empty()) return error;
    // A password field is masked whatever the format choice.
    if (auto error = Masked(ByTag<QLineEdit>(window, shown.tag), f.tag); !error.empty())
      return error;
  }
  return ClickToClose(window, input.cancel ? kInputCancel : kInputOK);
}

}  // namespace vqsupport::dialog
