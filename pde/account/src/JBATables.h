// The static descriptor records of the JBA panel and its windows: product table, widget tags,
// ticket and reference keys, menus, list, text and filter records, the case table and the rule
// lists. Controls keep pointers into these tables, so they are globals.
#pragma once

#include <array>
#include <span>

#include "pde/controls/Descriptors.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// ---- Panel identity and products ----------------------------------------------------------------

inline constexpr const char* kJBAPanelKind = "com.velmora.rk.pdf15.nt.pde.AccountKind";
inline constexpr const char* kJBAPanelTitleKey = "Job Authentication Title";
inline constexpr const char* kSelectIDKey = "VQSelectID";
// A VQXAccountingSettings product prefix without the information list's title.
inline constexpr const char* kNoInfoTitleProduct = "Default05";

struct JBAProductInfoRow {
  const char* productName;
  int pdeType;
  const char* nib;
};
inline constexpr int kJBATypeDefault01 = 1;
inline constexpr int kJBATypeCorvid00 = 3;
inline constexpr int kJBATypeDefault03 = 5;
inline constexpr int kJBATypeDefault04 = 6;

std::span<const JBAProductInfoRow> getJBAProductInfo();
int getJBAProductInfoCont();
// The row number of `product`; 0 when it is not in the table.
int JBAProductNumber(const char* product);

// ---- Account mode, customized prompt, cases -----------------------------------------------------

inline constexpr int kAccountModeAdmin = 0;  // values of the administrator window
inline constexpr int kAccountModeUser = 1;   // values of the current user's window

// The VQSelectID choices in prompt-value order.
inline constexpr std::array<const char*, 4> jbaSettingStr = {"UserID_AccountID", "UserID",
                                                             "AccountID", "None"};
// The case (1..9) of a prompt value (0..3) and an information list value (1..3); 1 otherwise.
int JBACaseFor(int promptValue, int infoListValue);

// ---- Ticket and reference keys ------------------------------------------------------------------

#define VQ_JBA_KEY(name) VQ_JOB_OPTION_KEY(name)
inline constexpr const char* kJBAMacHostNameTicketKey = VQ_JBA_KEY("JBAMacHostNameStringTicket");
inline constexpr const char* kJBAHostNameTicketKey = VQ_JBA_KEY("JBAHostNameStringTicket");
inline constexpr const char* kJBAIPAddressTicketKey = VQ_JBA_KEY("JBAIPAddressStringTicket");
#undef VQ_JBA_KEY

// ---- Panel tags and records ---------------------------------------------------------------------

inline const ControlID JBAMngTypeListTag = 1001, JBADetailButtonTag = 1002;
inline const ControlID JBAHelpButtonTag = 1003, JBAMngTypeTitleTag = 1004;
inline const ControlID JBAVersionTag = 1005, JBAInfoListTitleTag = 1006;
inline const ControlID JBAInfoListTag = 1007, JBAInfoSetListTag = 1008;

extern const PopupIniData jbaMngTypeLboxIniData;
extern const PopupIniData jbaMngSetInfoIDLboxIniData;
extern const PopupIniData jbaMngSetInfoModeIDLboxIniData;
extern const AccessInfo jbaMngTypeLboxAccessInfo;
extern const AccessInfo jbaMngSetInfoIDLboxAccessInfo;
extern const AccessInfo jbaMngSetInfoModeIDLboxAccessInfo;
extern const ConstrainInfo jbaInfoListConstrainInfo;  // every choice updates the case list

// ---- Information windows ------------------------------------------------------------------------

// Field numbers of an information window: its tag is the window's base plus the number.
enum JBAWndField : int {
  kWndOK = 1,
  kWndCancel,
  kWndRestore,
  kWndHelp,
  kWndCommonRadio,
  kWndUserIDList,
  kWndUserID,
  kWndLogin,
  kWndUserPassword,
  kWndSpecifyNameLabel,
  kWndUserIDLabel,
  kWndPasswordLabel,
  kWndStorageID,
  kWndStoragePassword,
  kWndStorageIDLabel,
  kWndStoragePasswordLabel,
  kWndJobInputRadio,
  kWndAccountID,
  kWndAccountIDLabel,
  kWndLastInput,
  kWndUserFormat,
  kWndAccountFormat,
  kWndDomainLabel,
  kWndDomain,
  kWndFieldCount = 25
};

// Everything that differs between the administrator window and the user window.
struct JBAInfoWndRecords {
  bool admin;
  int tagBase;                                      // 2000 or 3000
  std::span<const ControlID, kWndFieldCount> tags;  // tags[n] = tagBase + n
  AccessInfo commonRadio, jobInputRadio, userIDList, userID, login, userPassword, domain, accountID,
      storageID, storagePassword, lastInput, userFormat, accountFormat;
  ConstrainInfo commonRadioRules, jobInputRadioRules, userIDListRules;
  ControlList jobInputValidate;  // fields checked before the per-job entry is chosen
  ControlList userIDListClear;   // fields emptied when the user ID source changes
  ControlList lockList;          // what a non-administrator cannot change in account mode 0
  ConstrainArray caseDisable;    // index case - 1
};
const JBAInfoWndRecords& JBAUserWndRecords();
const JBAInfoWndRecords& JBAAdminWndRecords();

extern const PopupIniData jbaWndUserIDLboxIniData;
extern const RadioIniData jbaWndJobInfoRdioIniData;
extern const RadioIniData jbaWndJobInputRdioIniData;
extern const CheckBoxIniData jbaWndLastInputCboxIniData;
extern const CheckBoxIniData jbaWndUserFrmtCboxIniData;
extern const CheckBoxIniData jbaWndAcntFrmtCboxIniData;

extern const TextIniData jbaWndUserIDEtxtIniData, jbaWndUserIDEtxtIniDataDefault04,
    jbaWndLoginEtxtIniData, jbaWndUserIDPwEtxtIniData, jbaWndUserIDPwEtxtIniDataDefault03,
    jbaWndDomainNameEtxtIniData, jbaWndAcntIDEtxtIniData, jbaWndStrgIDEtxtIniData,
    jbaWndStrgIDEtxtIniDataForDefault01, jbaWndStrgIDPwEtxtIniData, jbaInputWndStrgIDEtxtIniData,
    jbaInputWndStrgIDEtxtIniDataDefault01;
extern const TextEditFilterData jbaWndUserIDEtxtFltrData, jbaWndLoginEtxtFltrData,
    jbaWndUserIDPwEtxtFltrData, jbaWndUserIDPwEtxtFltrDataDefault04,
    jbaWndUserIDPwEtxtFltrDataDefault03, jbaWndDomainNameEtxtFltrData, jbaWndAcntIDEtxtFltrData,
    jbaWndStrgIDEtxtFltrDataUTF8, jbaWndStrgIDPwEtxtFltrData, jbaInputWndDomainName2EtxtFltrData,
    jbaInputWndAcntID2EtxtFltrData;

// ---- Input window -------------------------------------------------------------------------------

inline const ControlID JBAInputOKTag = 4001, JBAInputCancelTag = 4002, JBAInputHelpTag = 4003;
inline const ControlID JBAInputAuthRadioTag = 4004, JBAInputUserIDLabelTag = 4005;
inline const ControlID JBAInputUserIDTag = 4006, JBAInputPasswordLabelTag = 4007;
inline const ControlID JBAInputPasswordTag = 4008, JBAInputStrgRadioTag = 4009;
inline const ControlID JBAInputStorageIDLabelTag = 4010, JBAInputStorageIDTag = 4011;
inline const ControlID JBAInputStoragePasswordLabelTag = 4012;
inline const ControlID JBAInputStoragePasswordTag = 4013, JBAInputStorageIDMaskedTag = 4014;
inline const ControlID JBAInputUserIDMaskedTag = 4015, JBAInputAccountIDLabelTag = 4016;
inline const ControlID JBAInputAccountIDTag = 4017, JBAInputAccountIDMaskedTag = 4018;
inline const ControlID JBAInputCaseListTag = 4019, JBAInputDomainLabelTag = 4020;
inline const ControlID JBAInputDomainTag = 4021, JBAInputDomainMaskedTag = 4022;

extern const RadioIniData jbaInputWndAuthRdioIniData;
extern const RadioIniData jbaInputWndStrgRdioIniData;
extern const AccessInfo jbaInputAuthRadioAccessInfo, jbaInputStrgRadioAccessInfo,
    jbaInputUserIDAccessInfo, jbaInputUserIDMaskedAccessInfo, jbaInputPasswordAccessInfo,
    jbaInputDomainAccessInfo, jbaInputDomainMaskedAccessInfo, jbaInputAccountIDAccessInfo,
    jbaInputAccountIDMaskedAccessInfo, jbaInputStorageIDAccessInfo,
    jbaInputStorageIDMaskedAccessInfo, jbaInputStoragePasswordAccessInfo;
extern const ConstrainInfo jbaInputWndAuthRdioCnstrnInfo, jbaInputWndStrgRdioCnstrnInfo;
extern const ControlList jbaAuthRdioValidateArray, jbaStrgRdioValidateArray;
// Per case (index case - 1): what the input window hides and disables.
extern const ConstrainArray jbaInfoSettingLboxHideInputWndCnstrnArray;
extern const ConstrainArray jbaInfoSettingLboxInputWndCnstrnArray;
// The fields reset and stored together: SetControlDataToDefault, SetDefaultValueToPreference.
extern const ControlList jbaInputWndDefaultArray;
// The input-window fields a format check box hides while off (index 0) and on (index 1).
extern const ConstrainArray jbaUserFrmtCBoxHideArray;
// The same where the box does not name the domain: the plain domain field stays.
extern const ConstrainArray jbaUserFrmtCBoxHideNoDomainArray;
extern const ConstrainArray jbaAcntFrmtCBoxHideArray;

VQ_PDE_END
