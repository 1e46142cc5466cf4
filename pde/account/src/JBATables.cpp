/*
 * Holds the constant data that drives the panel, its information windows and its input window:
 * product rows, the case table, menus, option keys, text limits, character filters and the lists
 * of controls to disable, hide or refresh. WndTags derives the control tags of both information
 * windows from a base number, and MakeRecords joins them with that window's option keys. The
 * control lists store addresses of tags, so the tags and the arrays of lists are kept in static
 * storage. Many tables are read by position, which makes the order of their rows part of their
 * meaning.
 */
#include "JBATables.h"

#include <cstring>

VQ_PDE_BEGIN

namespace {

// Each row stands at the index given by its pdeType, and the panel picks its nib by that index, so
// a new row goes at the end with the next number. The digits in a name are not the number:
// Default03 is 5, because Corvid00 and Printer00 hold 3 and 4.
constexpr JBAProductInfoRow kProducts[] = {
    {"Default00", 0, "VQPrintJBA_Default00"}, {"Default01", 1, "VQPrintJBA_Default01"},
    {"Default02", 2, "VQPrintJBA_Default02"}, {"Corvid00", 3, "VQPrintJBA_Corvid00"},
    {"Printer00", 4, "VQPrintJBA_Printer00"}, {"Default03", 5, "VQPrintJBA_Default03"},
    {"Default04", 6, "VQPrintJBA_Default04"},
};

// Case table: rows prompt value 0..3, columns information list value 1..3.
constexpr int kCaseTable[4][3] = {{5, 9, 1}, {6, 9, 2}, {7, 9, 3}, {8, 9, 4}};

}  // namespace

std::span<const JBAProductInfoRow> getJBAProductInfo() { return kProducts; }
int getJBAProductInfoCont() { return static_cast<int>(std::size(kProducts)); }
// Compares the whole name, case included. A null or unknown name gives 0, which is also the number
// of Default00, so a caller cannot tell the two apart from the result.
int JBAProductNumber(const char* product) {
  for (const auto& row : kProducts)
    if (product && std::strcmp(product, row.productName) == 0) return row.pdeType;
  return 0;
}

// The information list counts from 1, hence the minus one for the column, while the prompt value
// is used as the row unchanged. Prompt 2 with list value 1 reads row 2, column 0 and gives case 7;
// with list value 3 it gives case 3. List value 2 gives case 9 for any valid prompt. Values out of
// range, such as prompt -1 or list value 0 when there is no list, give case 1.
int JBACaseFor(int promptValue, int infoListValue) {
  if (promptValue < 0 || promptValue > 3 || infoListValue < 1 || infoListValue > 3) return 1;
  return kCaseTable[promptValue][infoListValue - 1];
}

// ---- Panel
// ----------------------------------------------------------------------------------------

#define VQ_JBA_KEY(name) VQ_JOB_OPTION_KEY(name)
namespace {
// User mode comes first here, whereas the account mode numbers the administrator 0 and the user 1,
// so a position in this menu is not an account mode.
const char* const kMngTypeMenu[] = {"Job Authentication Type User Mode",
                                    "Job Authentication Type Administration Mode"};
// The order has to match the columns of the case table: the first entry leads to cases 5 to 8,
// which leave out the billing fields, the second to case 9 and the third to cases 1 to 4.
const char* const kInfoListMenu[] = {"User ID Fixed Text", "Billing ID Fixed Text",
                                     "Switch Enabled Text"};
const char* const kCaseMenu[] = {"Case_1", "Case_2", "Case_3", "Case_4", "Case_5",
                                 "Case_6", "Case_7", "Case_8", "Case_9"};
const ControlID* const kUpdateCaseList[] = {&JBAInfoSetListTag};
// One row for each of the three menu entries, all naming the case list, because the case depends
// on whichever entry is chosen.
const ControlList kInfoListUpdates[] = {kUpdateCaseList, kUpdateCaseList, kUpdateCaseList};
}  // namespace

const PopupIniData jbaMngTypeLboxIniData{0, 2, -1, kMngTypeMenu};
const PopupIniData jbaMngSetInfoIDLboxIniData{0, 1, -1, kInfoListMenu};
const PopupIniData jbaMngSetInfoModeIDLboxIniData{0, 1, -1, kCaseMenu};
const AccessInfo jbaMngTypeLboxAccessInfo{kNumericType, kNumericType,
                                          VQ_JBA_KEY("JBAManageTypeListTicketKey"),
                                          VQ_JBA_KEY("JBAManageTypeListReference")};
const AccessInfo jbaMngSetInfoIDLboxAccessInfo{kNumericType, kNumericType,
                                               VQ_JBA_KEY("JBAInfoListTicketKey"),
                                               VQ_JBA_KEY("JBAInfoListReference")};
// The last slot is null where the two lists above have a reference key, so the case list has a
// ticket key but no key to be remembered under.
const AccessInfo jbaMngSetInfoModeIDLboxAccessInfo{kNumericType, kNumericType,
                                                   VQ_JBA_KEY("JBAInfoSetListTicketKey"), nullptr};
// The slots are, in order, the controls to disable, to hide and to refresh, and a fourth group.
// Only the third is filled: this list refreshes the case list and leaves hiding and disabling to
// others.
const ConstrainInfo jbaInfoListConstrainInfo{{}, {}, kInfoListUpdates, {}};

// ---- Information windows ----------------------------------------------------------------------

namespace {

// Gives one window its tags as Base plus the field's index, so one set of rules serves both
// windows. With bases 2000 and 3000 the two ranges stay apart as long as there are at most 1000
// fields.
template <int Base>
struct WndTags {
  static constexpr std::array<ControlID, kWndFieldCount> Make() {
    std::array<ControlID, kWndFieldCount> tags{};
    for (int i = 0; i < kWndFieldCount; ++i) tags[i] = Base + i;
    return tags;
  }
  static inline const std::array<ControlID, kWndFieldCount> tags = Make();
  // Forms the address of a tag without reading its value. The index must be below kWndFieldCount.
  static const ControlID* T(int n) { return &tags[static_cast<std::size_t>(n)]; }

  // Common-settings radio off: every common field and its label except the login name.
  static inline const ControlID* const commonOff[] = {
      T(kWndSpecifyNameLabel),     T(kWndUserIDList),     T(kWndUserIDLabel),    T(kWndUserID),
      T(kWndPasswordLabel),        T(kWndUserPassword),   T(kWndAccountIDLabel), T(kWndAccountID),
      T(kWndDomainLabel),          T(kWndDomain),         T(kWndStorageIDLabel), T(kWndStorageID),
      T(kWndStoragePasswordLabel), T(kWndStoragePassword)};
  // Refreshes the other radio button of the pair; jobUpdate does the same in the opposite
  // direction. The update arrays repeat the list for off and on, while the disable arrays have a
  // row for off alone.
  static inline const ControlID* const commonUpdate[] = {T(kWndJobInputRadio)};
  static inline const ControlID* const commonSelf[] = {T(kWndStoragePassword)};
  static inline const ControlList commonDisable[] = {commonOff};
  static inline const ControlList commonUpdates[] = {commonUpdate, commonUpdate};
  static inline const ControlList commonSelfs[] = {commonSelf, commonSelf};

  // These check boxes concern details asked for with each job, so they are disabled with the radio
  // button that selects that.
  static inline const ControlID* const jobOff[] = {T(kWndLastInput), T(kWndUserFormat),
                                                   T(kWndAccountFormat)};
  static inline const ControlID* const jobUpdate[] = {T(kWndCommonRadio)};
  static inline const ControlList jobDisable[] = {jobOff};
  static inline const ControlList jobUpdates[] = {jobUpdate, jobUpdate};
  static inline const ControlID* const jobValidate[] = {T(kWndUserID), T(kWndUserPassword),
                                                        T(kWndAccountID), T(kWndStorageID)};

  // The login name and the typed user ID take turns. The first menu entry hides the typed field
  // and shows the login name disabled; the second hides the login name and disables nothing.
  static inline const ControlID* const loginDisable[] = {T(kWndLogin)};
  static inline const ControlID* const loginHide[] = {T(kWndUserID)};
  static inline const ControlID* const inputHide[] = {T(kWndLogin)};
  static inline const ControlList listDisable[] = {loginDisable, {}};
  static inline const ControlList listHide[] = {loginHide, inputHide};
  static inline const ControlID* const listClear[] = {T(kWndUserPassword)};

  // Every field and button but OK, Cancel and Help.
  static inline const ControlID* const lock[] = {
      T(kWndRestore),       T(kWndCommonRadio),  T(kWndUserIDList), T(kWndUserID),
      T(kWndLogin),         T(kWndUserPassword), T(kWndStorageID),  T(kWndStoragePassword),
      T(kWndJobInputRadio), T(kWndAccountID),    T(kWndLastInput),  T(kWndUserFormat),
      T(kWndAccountFormat), T(kWndDomain)};

  // Per-case disables.
  static inline const ControlID* const case2[] = {T(kWndAccountID), T(kWndAccountIDLabel)};
  // Case 3 takes out the user's fields together with their labels, and leaves the account ID and
  // the billing fields.
  static inline const ControlID* const case3[] = {
      T(kWndUserIDList),   T(kWndSpecifyNameLabel), T(kWndUserID), T(kWndUserIDLabel), T(kWndLogin),
      T(kWndUserPassword), T(kWndPasswordLabel),    T(kWndDomain), T(kWndDomainLabel)};
  // The list of case 3 plus the account ID and its label, which leaves the billing fields. Case 9
  // uses it too.
  static inline const ControlID* const case4[] = {
      T(kWndUserIDList),  T(kWndSpecifyNameLabel), T(kWndUserID),        T(kWndUserIDLabel),
      T(kWndLogin),       T(kWndUserPassword),     T(kWndPasswordLabel), T(kWndDomain),
      T(kWndDomainLabel), T(kWndAccountID),        T(kWndAccountIDLabel)};
  // The opposite choice to case 4: the billing ID, its password and their labels go, and the
  // user's fields and the account ID stay.
  static inline const ControlID* const case5[] = {
      T(kWndStorageID), T(kWndStorageIDLabel), T(kWndStoragePassword), T(kWndStoragePasswordLabel)};
  // Combines the lists of cases 2 and 5, so the user's fields remain without an account ID.
  static inline const ControlID* const case6[] = {
      T(kWndAccountID),      T(kWndAccountIDLabel),  T(kWndStorageID),
      T(kWndStorageIDLabel), T(kWndStoragePassword), T(kWndStoragePasswordLabel)};
  // Combines the lists of cases 3 and 5, so of the entries covered by these lists only the account
  // ID remains.
  static inline const ControlID* const case7[] = {T(kWndUserIDList),
                                                  T(kWndSpecifyNameLabel),
                                                  T(kWndUserID),
                                                  T(kWndUserIDLabel),
                                                  T(kWndLogin),
                                                  T(kWndUserPassword),
                                                  T(kWndPasswordLabel),
                                                  T(kWndDomain),
                                                  T(kWndDomainLabel),
                                                  T(kWndStorageID),
                                                  T(kWndStorageIDLabel),
                                                  T(kWndStoragePassword),
                                                  T(kWndStoragePasswordLabel)};
  // The list of case 7 plus the account ID and its label. A field added to the windows needs a
  // place here as well, or it stays enabled in the case that asks for nothing.
  static inline const ControlID* const case8[] = {T(kWndUserIDList),
                                                  T(kWndSpecifyNameLabel),
                                                  T(kWndUserID),
                                                  T(kWndUserIDLabel),
                                                  T(kWndLogin),
                                                  T(kWndUserPassword),
                                                  T(kWndPasswordLabel),
                                                  T(kWndDomain),
                                                  T(kWndDomainLabel),
                                                  T(kWndAccountID),
                                                  T(kWndAccountIDLabel),
                                                  T(kWndStorageID),
                                                  T(kWndStorageIDLabel),
                                                  T(kWndStoragePassword),
                                                  T(kWndStoragePasswordLabel)};
  // Row n belongs to case n + 1: row 0 is case 1, which disables nothing, and row 8 is case 9,
  // which repeats the list of case 4. Here those two cases look alike; the input window tells them
  // apart by its radio buttons.
  static inline const ControlList cases[] = {{},    case2, case3, case4, case5,
                                             case6, case7, case8, case4};
};

using UserTags = WndTags<3000>;
using AdminTags = WndTags<2000>;

constexpr std::uint32_t kText = kPlainStringType;
constexpr std::uint32_t kPass = kPasswordStringType;
constexpr std::uint32_t kNum = kNumericType;

// The access records all have one type, so the compiler accepts two of them in the wrong order and
// a field would then use another field's key. Keep the order of the calls, the parameters and the
// initializer below in step.
template <class Tags>
JBAInfoWndRecords MakeRecords(bool admin, int base, AccessInfo commonRadio,
                              AccessInfo jobInputRadio, AccessInfo userIDList, AccessInfo userID,
                              AccessInfo login, AccessInfo userPassword, AccessInfo domain,
                              AccessInfo accountID, AccessInfo storageID,
                              AccessInfo storagePassword, AccessInfo lastInput,
                              AccessInfo userFormat, AccessInfo accountFormat) {
  return JBAInfoWndRecords{admin,
                           base,
                           std::span<const ControlID, kWndFieldCount>(Tags::tags),
                           commonRadio,
                           jobInputRadio,
                           userIDList,
                           userID,
                           login,
                           userPassword,
                           domain,
                           accountID,
                           storageID,
                           storagePassword,
                           lastInput,
                           userFormat,
                           accountFormat,
                           {Tags::commonDisable, {}, Tags::commonUpdates, Tags::commonSelfs},
                           {Tags::jobDisable, {}, Tags::jobUpdates, {}},
                           {Tags::listDisable, Tags::listHide, {}, {}},
                           Tags::jobValidate,
                           Tags::listClear,
                           Tags::lock,
                           Tags::cases};
}

}  // namespace

// Adjacent string literals are joined, so the name must be a literal: "JBAUserIDTextEdit" yields
// the keys for "JBAUserIDTextEditTicket" and "JBAUserIDTextEditReference". The same type is used
// for both slots.
#define VQ_JBA_ACCESS(type, name) \
  AccessInfo { type, type, VQ_JBA_KEY(name "Ticket"), VQ_JBA_KEY(name "Reference") }

// Built on the first call and kept for the life of the process, so the reference may be held. The
// base 3000 is given twice, in UserTags and as an argument, and the two must agree. The login name
// is written out without the macro because it has no reference key.
const JBAInfoWndRecords& JBAUserWndRecords() {
  static const JBAInfoWndRecords records = MakeRecords<UserTags>(
      false, 3000, VQ_JBA_ACCESS(kNum, "JBAUserSettingRadioBtn"),
      VQ_JBA_ACCESS(kNum, "JBAUserInputRadioBtn"), VQ_JBA_ACCESS(kNum, "JBAUserIDListCtrl"),
      VQ_JBA_ACCESS(kText, "JBAUserIDTextEdit"),
      AccessInfo{kText, kText, VQ_JBA_KEY("JBALoginTextEditTicket"), nullptr},
      VQ_JBA_ACCESS(kPass, "JBAUserPasswordTextEdit"),
      VQ_JBA_ACCESS(kText, "JBADomainNameTextEdit"), VQ_JBA_ACCESS(kText, "JBAAccountIDTextEdit"),
      VQ_JBA_ACCESS(kText, "JBAStorageIDTextEdit"),
      VQ_JBA_ACCESS(kPass, "JBAStoragePasswordTextEdit"),
      VQ_JBA_ACCESS(kNum, "JBALastInfoCheckbox"), VQ_JBA_ACCESS(kNum, "JBAUserIDFormatCheckbox"),
      VQ_JBA_ACCESS(kNum, "JBAAccountIDFormatCheckbox"));
  return records;
}

// The same fields under key names of their own, so the administrator's entries and the user's do
// not overwrite one another. The base 2000 must agree with AdminTags.
const JBAInfoWndRecords& JBAAdminWndRecords() {
  static const JBAInfoWndRecords records = MakeRecords<AdminTags>(
      true, 2000, VQ_JBA_ACCESS(kNum, "JBAAdminUserSettingRadioBtn"),
      VQ_JBA_ACCESS(kNum, "JBAAdminUserInputRadioBtn"),
      VQ_JBA_ACCESS(kNum, "JBAAdminUserIDListCtrl"), VQ_JBA_ACCESS(kText, "JBAAdminUserIDTextEdit"),
      AccessInfo{kText, kText, VQ_JBA_KEY("JBAAdminLoginTextEditTicket"), nullptr},
      VQ_JBA_ACCESS(kPass, "JBAAdminUserPasswordTextEdit"),
      VQ_JBA_ACCESS(kText, "JBAAdminDomainNameTextEdit"),
      VQ_JBA_ACCESS(kText, "JBAAdminAccountIDTextEdit"),
      VQ_JBA_ACCESS(kText, "JBAAdminStorageIDTextEdit"),
      VQ_JBA_ACCESS(kPass, "JBAAdminStoragePasswordTextEdit"),
      VQ_JBA_ACCESS(kNum, "JBAAdminLastInfoCheckbox"),
      VQ_JBA_ACCESS(kNum, "JBAAdminUserIDFormatCheckbox"),
      VQ_JBA_ACCESS(kNum, "JBAAdminAccountIDFormatCheckbox"));
  return records;
}

namespace {
// The order is tied to listDisable and listHide in WndTags, whose first rows are for the login
// name and second rows for the typed one.
const char* const kUserIDSourceMenu[] = {"JBA Login Name", "JBA Input Name"};
}  // namespace

const PopupIniData jbaWndUserIDLboxIniData{0, 1, -1, kUserIDSourceMenu};
const RadioIniData jbaWndJobInfoRdioIniData{0, 1, -1, "JBA Common User Info Type",
                                            "Detailed User Settings"};
const RadioIniData jbaWndJobInputRdioIniData{0, 0, -1, "JBA Job User Type",
                                             "Detailed User Settings"};
const CheckBoxIniData jbaWndLastInputCboxIniData{0, 1, -1, "JBA Last Info Setting"};
const CheckBoxIniData jbaWndUserFrmtCboxIniData{0, 1, -1, "JBA User ID Format"};
const CheckBoxIniData jbaWndAcntFrmtCboxIniData{0, 1, -1, "JBA Account ID Format"};

const TextIniData jbaWndUserIDEtxtIniData{{}, {}, 1, 63};
const TextIniData jbaWndUserIDEtxtIniDataDefault04{{}, {}, 1, 32};
const TextIniData jbaWndLoginEtxtIniData{{}, {}, 1, 63};
const TextIniData jbaWndUserIDPwEtxtIniData{{}, {}, 4, 12};
const TextIniData jbaWndUserIDPwEtxtIniDataDefault03{{}, {}, 1, 128};
const TextIniData jbaWndDomainNameEtxtIniData{{}, {}, 1, 64};
const TextIniData jbaWndAcntIDEtxtIniData{{}, {}, 0, 32};
const TextIniData jbaWndStrgIDEtxtIniData{{}, {}, 0, 24};
const TextIniData jbaWndStrgIDEtxtIniDataForDefault01{{}, {}, 0, 8};
const TextIniData jbaWndStrgIDPwEtxtIniData{{}, {}, 0, 12};
// These two differ from the information window's rows for the same field in the third value alone,
// 1 instead of 0. A change to the 24 or the 8 has to be made in both places.
const TextIniData jbaInputWndStrgIDEtxtIniData{{}, {}, 1, 24};
const TextIniData jbaInputWndStrgIDEtxtIniDataDefault01{{}, {}, 1, 8};

namespace {
// Packs the pairs into the front of a fixed array and counts them: {{32, 126}, {161, 223}} fills
// entries 0 and 1 and leaves count at 2. The array must have room for the longest list, the six
// pairs of the login name filter.
constexpr InputFilterData Ranges(std::initializer_list<std::array<std::int32_t, 2>> ranges) {
  InputFilterData data;
  for (const auto& range : ranges) data.ranges[static_cast<std::size_t>(data.count++)] = range;
  return data;
}
}  // namespace

const TextEditFilterData jbaWndUserIDEtxtFltrData{Ranges({{32, 255}}), Ranges({{32, 65535}}),
                                                  "Warning52"};
// In Unicode, 12352 to 12447 is Hiragana, 12448 to 12543 Katakana and 19968 to 40959 the unified
// CJK ideographs. The first set stays below 256 and has no counterpart for these.
const TextEditFilterData jbaWndLoginEtxtFltrData{
    Ranges({{32, 126}, {161, 223}}),
    Ranges({{32, 126}, {165, 165}, {12352, 12447}, {12448, 12543}, {19968, 40959}, {65281, 65437}}),
    "Warning32"};
const TextEditFilterData jbaWndUserIDPwEtxtFltrData{Ranges({{32, 126}, {161, 223}}),
                                                    Ranges({{32, 126}, {165, 165}}), "Warning33"};
// Narrower than the general password filter: both sets stop at 126, the end of printable ASCII,
// while the warning stays the same.
const TextEditFilterData jbaWndUserIDPwEtxtFltrDataDefault04{Ranges({{32, 126}}),
                                                             Ranges({{32, 126}}), "Warning33"};
// Accepts the same ranges as the general password filter; what differs is the warning shown.
const TextEditFilterData jbaWndUserIDPwEtxtFltrDataDefault03{
    Ranges({{32, 126}, {161, 223}}), Ranges({{32, 126}, {165, 165}}), "Warning36"};
const TextEditFilterData jbaWndDomainNameEtxtFltrData{Ranges({{32, 126}}), Ranges({{32, 126}}),
                                                      "Warning35"};
const TextEditFilterData jbaWndAcntIDEtxtFltrData{Ranges({{32, 126}, {161, 223}}),
                                                  Ranges({{32, 126}, {165, 165}}), "Warning34"};
const TextEditFilterData jbaWndStrgIDEtxtFltrDataUTF8{Ranges({{32, 255}}), Ranges({{32, 65535}}),
                                                      "Warning53"};
// 48 to 57 are the ASCII digits 0 to 9, so a letter or a space in the billing password is refused.
const TextEditFilterData jbaWndStrgIDPwEtxtFltrData{Ranges({{48, 57}}), Ranges({{48, 57}}),
                                                    "Billing Password Digits"};
// The ranges and the warning repeat those of the information window's domain name, so the two have
// to be changed together.
const TextEditFilterData jbaInputWndDomainName2EtxtFltrData{Ranges({{32, 126}}),
                                                            Ranges({{32, 126}}), "Warning35"};
const TextEditFilterData jbaInputWndAcntID2EtxtFltrData{
    Ranges({{32, 126}, {161, 223}}), Ranges({{32, 126}, {165, 165}}), "Warning34"};

// ---- Input window -----------------------------------------------------------------------------

const RadioIniData jbaInputWndAuthRdioIniData{0, 1, -1, "JBA Auth Radio", nullptr};
const RadioIniData jbaInputWndStrgRdioIniData{0, 0, -1, "JBA Strg Radio", nullptr};

const AccessInfo jbaInputAuthRadioAccessInfo{kNum, kNum,
                                             VQ_JBA_KEY("JBAInputAuthRadioBtnTicketKey"),
                                             VQ_JBA_KEY("JBAInputAuthRadioBtnReference")};
const AccessInfo jbaInputStrgRadioAccessInfo{kNum, kNum,
                                             VQ_JBA_KEY("JBAInputStrgRadioBtnTicketKey"),
                                             VQ_JBA_KEY("JBAInputStrgRadioBtnReference")};
const AccessInfo jbaInputUserIDAccessInfo = VQ_JBA_ACCESS(kText, "JBAInputUserIDTextEdit");
// The masked twin has the same two keys as the plain field and differs in type only. Since both
// write under one key, they must hold the same text by then, which is what the input window's
// SyncContents brings about. The domain name, account ID and billing ID are paired in the same
// way.
const AccessInfo jbaInputUserIDMaskedAccessInfo = VQ_JBA_ACCESS(kPass, "JBAInputUserIDTextEdit");
const AccessInfo jbaInputPasswordAccessInfo = VQ_JBA_ACCESS(kPass, "JBAInputUserPasswordTextEdit");
const AccessInfo jbaInputDomainAccessInfo = VQ_JBA_ACCESS(kText, "JBAInputDomainNameTextEdit");
const AccessInfo jbaInputDomainMaskedAccessInfo =
    VQ_JBA_ACCESS(kPass, "JBAInputDomainNameTextEdit");
const AccessInfo jbaInputAccountIDAccessInfo = VQ_JBA_ACCESS(kText, "JBAInputAccountIDTextEdit");
const AccessInfo jbaInputAccountIDMaskedAccessInfo =
    VQ_JBA_ACCESS(kPass, "JBAInputAccountIDTextEdit");
const AccessInfo jbaInputStorageIDAccessInfo = VQ_JBA_ACCESS(kText, "JBAInputStorageIDTextEdit");
const AccessInfo jbaInputStorageIDMaskedAccessInfo =
    VQ_JBA_ACCESS(kPass, "JBAInputStorageIDTextEdit");
const AccessInfo jbaInputStoragePasswordAccessInfo =
    VQ_JBA_ACCESS(kPass, "JBAInputStoragePasswordTextEdit");
#undef VQ_JBA_ACCESS
#undef VQ_JBA_KEY

namespace {
// Lists both twins of a field, since either may be the one on show when the radio button goes off.
// The billing list below does likewise.
const ControlID* const kAuthOffHide[] = {
    &JBAInputUserIDLabelTag, &JBAInputUserIDTag,         &JBAInputPasswordLabelTag,
    &JBAInputPasswordTag,    &JBAInputUserIDMaskedTag,   &JBAInputDomainLabelTag,
    &JBAInputDomainTag,      &JBAInputDomainMaskedTag,   &JBAInputAccountIDLabelTag,
    &JBAInputAccountIDTag,   &JBAInputAccountIDMaskedTag};
// Each radio button refreshes the other, so turning one on also brings the other's fields up to
// date.
const ControlID* const kAuthUpdate[] = {&JBAInputStrgRadioTag};
const ControlID* const kStrgOffHide[] = {
    &JBAInputStorageIDLabelTag, &JBAInputStorageIDTag, &JBAInputStorageIDMaskedTag,
    &JBAInputStoragePasswordLabelTag, &JBAInputStoragePasswordTag};
const ControlID* const kStrgUpdate[] = {&JBAInputAuthRadioTag};
const ControlList kAuthHide[] = {kAuthOffHide};
const ControlList kAuthUpdates[] = {kAuthUpdate, kAuthUpdate};
const ControlList kStrgHide[] = {kStrgOffHide};
const ControlList kStrgUpdates[] = {kStrgUpdate, kStrgUpdate};
// The lists are crossed: the user radio button names the billing ID fields and the billing one
// names the user's fields, so what gets checked is the kind being left, not the one being chosen.
const ControlID* const kAuthValidate[] = {&JBAInputStorageIDTag, &JBAInputStorageIDMaskedTag};
const ControlID* const kStrgValidate[] = {
    &JBAInputUserIDTag,       &JBAInputPasswordTag,  &JBAInputUserIDMaskedTag,   &JBAInputDomainTag,
    &JBAInputDomainMaskedTag, &JBAInputAccountIDTag, &JBAInputAccountIDMaskedTag};

// Hidden together in the cases that leave no choice between the two kinds.
const ControlID* const kRadios[] = {&JBAInputAuthRadioTag, &JBAInputStrgRadioTag};
const ControlID* const kAccountFields[] = {&JBAInputAccountIDLabelTag, &JBAInputAccountIDTag,
                                           &JBAInputAccountIDMaskedTag};
const ControlID* const kUserFields[] = {&JBAInputUserIDLabelTag,   &JBAInputUserIDTag,
                                        &JBAInputUserIDMaskedTag,  &JBAInputDomainLabelTag,
                                        &JBAInputDomainTag,        &JBAInputDomainMaskedTag,
                                        &JBAInputPasswordLabelTag, &JBAInputPasswordTag};
// The radio buttons plus the account ID fields, so case 6 shows the user's fields alone.
const ControlID* const kHide6[] = {&JBAInputAuthRadioTag, &JBAInputStrgRadioTag,
                                   &JBAInputAccountIDLabelTag, &JBAInputAccountIDTag,
                                   &JBAInputAccountIDMaskedTag};
// The radio buttons plus the user's fields, so case 7 keeps the account ID.
const ControlID* const kHide7[] = {&JBAInputAuthRadioTag,     &JBAInputStrgRadioTag,
                                   &JBAInputUserIDLabelTag,   &JBAInputUserIDTag,
                                   &JBAInputUserIDMaskedTag,  &JBAInputDomainLabelTag,
                                   &JBAInputDomainTag,        &JBAInputDomainMaskedTag,
                                   &JBAInputPasswordLabelTag, &JBAInputPasswordTag};
// Everything the other lists name, as case 8 has nothing to ask. A new input field has to be added
// here too.
const ControlID* const kHide8[] = {&JBAInputAuthRadioTag,
                                   &JBAInputStrgRadioTag,
                                   &JBAInputUserIDLabelTag,
                                   &JBAInputUserIDTag,
                                   &JBAInputUserIDMaskedTag,
                                   &JBAInputDomainLabelTag,
                                   &JBAInputDomainTag,
                                   &JBAInputDomainMaskedTag,
                                   &JBAInputPasswordLabelTag,
                                   &JBAInputPasswordTag,
                                   &JBAInputAccountIDLabelTag,
                                   &JBAInputAccountIDTag,
                                   &JBAInputAccountIDMaskedTag,
                                   &JBAInputStorageIDLabelTag,
                                   &JBAInputStorageIDTag,
                                   &JBAInputStorageIDMaskedTag,
                                   &JBAInputStoragePasswordLabelTag,
                                   &JBAInputStoragePasswordTag};
// Row n belongs to case n + 1, so case 7 reads row 6. The rows for cases 5 to 7 do not name the
// billing fields; those are hidden by the billing radio button's own rule while it is off.
const ControlList kCaseHide[] = {{},     kAccountFields, kUserFields, {},     kRadios,
                                 kHide6, kHide7,         kHide8,      kRadios};
// Case 4 alone has an entry: its radio buttons stay visible but cannot be changed, whereas case 9
// hides them.
const ControlList kCaseDisable[] = {{}, {}, {}, kRadios, {}, {}, {}, {}, {}};

// The text fields, twins included, that the window takes as its default list. Radio buttons and
// labels are not among them.
const ControlID* const kDefaults[] = {&JBAInputUserIDTag,          &JBAInputPasswordTag,
                                      &JBAInputStorageIDTag,       &JBAInputStoragePasswordTag,
                                      &JBAInputStorageIDMaskedTag, &JBAInputUserIDMaskedTag,
                                      &JBAInputDomainTag,          &JBAInputDomainMaskedTag,
                                      &JBAInputAccountIDTag,       &JBAInputAccountIDMaskedTag};

// With the box off the masked twins are hidden and with it on the plain ones, so one twin of each
// pair stays visible. The billing ID follows the user ID's box.
const ControlID* const kUserFormatOff[] = {&JBAInputUserIDMaskedTag, &JBAInputDomainMaskedTag,
                                           &JBAInputStorageIDMaskedTag};
const ControlID* const kUserFormatOn[] = {&JBAInputUserIDTag, &JBAInputDomainTag,
                                          &JBAInputStorageIDTag};
const ControlID* const kAccountFormatOff[] = {&JBAInputAccountIDMaskedTag};
const ControlID* const kAccountFormatOn[] = {&JBAInputAccountIDTag};
// Where the box reads "Hide the user ID" only, the domain name stays readable.
const ControlID* const kUserFormatOnNoDomain[] = {&JBAInputUserIDTag, &JBAInputDomainMaskedTag,
                                                  &JBAInputStorageIDTag};
const ControlList kUserFormatHide[] = {kUserFormatOff, kUserFormatOn};
// With the box on, this variant hides the masked domain field just as the off row does, so the
// domain stays plain in both states while the user ID and billing ID switch.
const ControlList kUserFormatNoDomainHide[] = {kUserFormatOff, kUserFormatOnNoDomain};
const ControlList kAccountFormatHide[] = {kAccountFormatOff, kAccountFormatOn};
}  // namespace

// The input window's radio buttons fill the hide slot and leave the disable slot empty, the
// reverse of those in the information windows, whose fields stay visible but disabled.
const ConstrainInfo jbaInputWndAuthRdioCnstrnInfo{{}, kAuthHide, kAuthUpdates, {}};
const ConstrainInfo jbaInputWndStrgRdioCnstrnInfo{{}, kStrgHide, kStrgUpdates, {}};
const ControlList jbaAuthRdioValidateArray = kAuthValidate;
const ControlList jbaStrgRdioValidateArray = kStrgValidate;
const ConstrainArray jbaInfoSettingLboxHideInputWndCnstrnArray = kCaseHide;
const ConstrainArray jbaInfoSettingLboxInputWndCnstrnArray = kCaseDisable;
const ControlList jbaInputWndDefaultArray = kDefaults;
// Row 0 is for the box off and row 1 for the box on, here and in the two arrays that follow.
const ConstrainArray jbaUserFrmtCBoxHideArray = kUserFormatHide;
const ConstrainArray jbaUserFrmtCBoxHideNoDomainArray = kUserFormatNoDomainHide;
const ConstrainArray jbaAcntFrmtCBoxHideArray = kAccountFormatHide;

VQ_PDE_END
