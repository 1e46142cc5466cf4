// The AccountPlugin panels of velmora-print driven as a user does: the Print Type list with its
// setup windows, and the JBA panel with its user window and the input window a print opens.
#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog_driver.h"

namespace vqsupport::dialog {

inline constexpr const char* kPrintTypeTab = "Print Type";
inline constexpr const char* kJBATab = "Job Authentication";

// Tags of the Print Type panel and its setup windows.
inline constexpr int kPrintTypeListTag = 101;
inline constexpr int kSampleUserTag = 1012, kSampleDocListTag = 1014, kSampleDocNameTag = 1015;
inline constexpr int kSecureUserTag = 1022, kSecurePasscodeTag = 1026;
inline constexpr int kDelayClockTag = 1031;
inline constexpr int kMailboxNumberTag = 1041, kMailboxPasscodeTag = 1042;
constexpr int PrintTypeOKTag(int window) { return 3003 + 10 * window; }
constexpr int PrintTypeCancelTag(int window) { return 3004 + 10 * window; }

// Tags of the JBA panel, its user window (3000 + field number) and its input window.
inline constexpr int kJBADetailTag = 1002, kJBAInfoListTag = 1007;
inline constexpr int kUserOK = 3001, kUserCancel = 3002, kUserCommonRadio = 3005;
inline constexpr int kUserIDSource = 3006, kUserID = 3007, kUserPassword = 3009;
inline constexpr int kUserBillingID = 3013, kUserBillingPassword = 3014;
inline constexpr int kUserPerJobRadio = 3017, kUserAccountID = 3018;
inline constexpr int kInputOK = 4001, kInputCancel = 4002, kInputBillingRadio = 4009;
inline constexpr int kInputUserID = 4006, kInputPassword = 4008, kInputBillingID = 4011;
inline constexpr int kInputBillingPassword = 4013, kInputAccountID = 4017;

struct PrintTypeChoice {
  QString item;          // the list item the user picks
  int window = 0;        // the setup window it opens (0: none)
  int documentList = 0;  // document-name type list set to "Enter a name" first, or 0
  std::vector<Field> fields;
  std::optional<QTime> start;  // the delayed print's start time
};

// Picks the print type on the Print Type tab and fills its setup window.
std::string ChoosePrintType(QWidget* dialog, const PrintTypeChoice& choice);

// Sets the JBA panel's information list to its item `item` (1-based).
std::string SetJBAInfoList(QWidget* dialog, int item);
// Opens the user window with the detail button: the per-job or common radio, the typed fields
// (a user ID field switches its source to "typed"), OK. Password fields must be masked.
std::string FillJBAUserWindow(QWidget* dialog, bool perJob, const std::vector<Field>& fields);

struct JBAInput {
  bool byBillingID = false;
  std::vector<Field> fields;
  bool cancel = false;  // answered with Cancel
};
// Answers the input window that is up now; to be run through WithModal around the Print click.
std::string AnswerJBAInputWindow(QWidget* window, const JBAInput& input);

}  // namespace vqsupport::dialog
