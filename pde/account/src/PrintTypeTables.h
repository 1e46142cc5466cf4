// The static descriptor records of the Print Type panel and its setup windows: widget tags,
// ticket and reference keys, menus, list and text records, rule lists, the product table and the
// storage restriction tables. Controls keep pointers into these tables, so they are globals.
#pragma once

#include <cstdint>
#include <span>

#include "pde/controls/Descriptors.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// ---- Print types -------------------------------------------------------------------------------

inline constexpr int kPrintTypeNone = 1;
inline constexpr int kPrintTypeSecure = 2;
inline constexpr int kPrintTypeSample = 3;
inline constexpr int kPrintTypeDelayed = 4;
inline constexpr int kPrintTypeMailBox = 5;

inline constexpr const char* kJobTypeNone = "Job Type None";
inline constexpr const char* kJobTypeSecure = "Job Type Secure";
inline constexpr const char* kJobTypeSample = "Job Type Sample";
inline constexpr const char* kJobTypeTime = "Job Type Time";
inline constexpr const char* kJobTypeMBN = "Job Type MBN";

// JobStatus of the panel: print, or refuse the print.
inline constexpr int kJobStatusPrint = 2001;
inline constexpr int kJobStatusDoNotPrint = 2002;

// ---- PPD keywords -----------------------------------------------------------------------------

inline constexpr const char* kDeviceModelKey = "VQDeviceModel";
inline constexpr const char* kOPSDeviceModel = "Corvid";
inline constexpr const char* kEnableAccountingKey = "VQXEnableAccounting";
inline constexpr const char* kEnablePrintTypeKey = "VQXEnablePrintType";
inline constexpr const char* kAccountingSettingsKey = "VQXAccountingSettings";
inline constexpr const char* kPrintTypeSettingsKey = "VQXPrintTypeSettings";
inline constexpr const char* kMailBoxSettingsKey = "VQXMailBoxSettings";
inline constexpr const char* kHardDiskKey = "VQHardDisk";
inline constexpr const char* kRAMDiskKey = "VQRAMDisk";
inline constexpr const char* kSecurePrintDefaultKey = "VQPTSecurePrintDefault";
inline constexpr const char* kOPSPasscodeKey = "VQPTPasswdLimit";
inline constexpr const char* kMinDigitPasscodeKey = "VQMinDigitPasscode";
inline constexpr const char* kCDFSettingKey = "VQXCDFSetting";
inline constexpr const char* kLocalizableFileIndexKey = "VQLocalizableFileIndex";
// The product prefix whose menu is the short one.
inline constexpr const char* kShortMenuProduct = "Default04";

// ---- Panel identity and resources -------------------------------------------------------------

inline constexpr const char* kPrintTypePanelKind = "com.velmora.rk.pdf15.nt.pde.PrintTypeKind";
inline constexpr const char* kAccountBundleIdentifier = "com.velmora.rk.pdf15.nt.pde.Account";
inline constexpr const char* kPrintTypeNibPrefix = "VQPrintType_";
inline constexpr const char* kPrintTypeHelpPrefix = "SelectJobType_";
inline constexpr const char* kJBANibPrefix = "VQPrintJBA_";
inline constexpr const char* kJBAHelpPrefix = "Account_";
inline constexpr const char* kHelpBookTitleKey = "Help Viewer Title for Job Accounting";

// ---- Product table ----------------------------------------------------------------------------

struct PTProductInfoRow {
  const char* productName;
  int pdeType;
  const char* nib;
};

inline constexpr int kPDETypeDefault02 = 2;
inline constexpr int kPDETypeDefault03 = 3;
inline constexpr int kPDETypeCorvid00 = 4;

std::span<const PTProductInfoRow> getPTProductInfoPtr();
int getPTProductInfoCont();
// The document-name type a product starts with: 2 (entered name) for "Default02" and
// "Corvid00", else 1.
constexpr std::int32_t DefaultDocumentListType(int pdeType) {
  return pdeType == kPDETypeDefault02 || pdeType == kPDETypeCorvid00 ? 2 : 1;
}

// ---- Ticket and reference keys ------------------------------------------------------------------

#define VQ_PT_KEY(name) VQ_JOB_OPTION_KEY(name)
inline constexpr const char* kPrintTypeTicketKey = VQ_PT_KEY("PrintTypeTicketKey");
inline constexpr const char* kPrintTypeReference = VQ_PT_KEY("PrintTypeReference");
inline constexpr const char* kProductTypeTicketKey = VQ_PT_KEY("PrintTypeProductTypeTicketKey");
inline constexpr const char* kDocumentNameTypeTicketKey = VQ_PT_KEY("DocumentNameTypeTicketKey");
inline constexpr const char* kDocumentNameTypeReference = VQ_PT_KEY("DocumentNameTypeReference");
inline constexpr const char* kDocumentNameTicketKey = VQ_PT_KEY("DocumentNameTicketKey");
inline constexpr const char* kDocumentNameReference = VQ_PT_KEY("DocumentNameReference");
inline constexpr const char* kUserNameTicketKey = VQ_PT_KEY("PrintTypeUserNameTicketKey");
inline constexpr const char* kUserNameReference = VQ_PT_KEY("PrintTypeUserNameReference");
inline constexpr const char* kPasswordTicketKey = VQ_PT_KEY("PrintTypePasswordTicketKey");
inline constexpr const char* kPasswordReference = VQ_PT_KEY("PrintTypePasswordReference");
inline constexpr const char* kMBNTicketKey = VQ_PT_KEY("PrintTypeMBNTicketKey");
inline constexpr const char* kMBNReference = VQ_PT_KEY("PrintTypeMBNReference");
inline constexpr const char* kMBNPasswordTicketKey = VQ_PT_KEY("PrintTypeMBNPasswordTicketKey");
inline constexpr const char* kMBNPasswordReference = VQ_PT_KEY("PrintTypeMBNPasswordReference");
inline constexpr const char* kDelayPrintTicketKey = VQ_PT_KEY("DelayPrintTicketKey");
inline constexpr const char* kDelayPrintReference = VQ_PT_KEY("DelayPrintReference");
#undef VQ_PT_KEY

// ---- Widget tags ------------------------------------------------------------------------------

// Panel.
inline const ControlID PrintTypePopupListTag = 101;
inline const ControlID PrintTypeListTitleTag = 102;
inline const ControlID SetupButtonTag = 103;
inline const ControlID PrintTypeDefaultTag = 104;
inline const ControlID PrintTypeHelpButtonTag = 109;
inline const ControlID VersionStringTag = 110;
// Sample window.
inline const ControlID SampleUserNameLabelTag = 2012, SampleUserNameTag = 1012;
inline const ControlID SampleDocListLabelTag = 2014, SampleDocNameLabelTag = 2015;
inline const ControlID SampleDocListTag = 1014, SampleDocNameTag = 1015;
// Secure window.
inline const ControlID SecureUserNameLabelTag = 2022, SecureUserNameTag = 1022;
inline const ControlID SecurePasscodeTag = 1026, SecurePasscodeLabelTag = 2026;
inline const ControlID SecureDocListLabelTag = 2024, SecureDocNameLabelTag = 2025;
inline const ControlID SecureDocListTag = 1024, SecureDocNameTag = 1025;
// Delayed window.
inline const ControlID DelayClockTag = 1031, DelayClockLabelTag = 2031;
inline const ControlID DelayDocListLabelTag = 2034, DelayDocNameLabelTag = 2035;
inline const ControlID DelayDocListTag = 1034, DelayDocNameTag = 1035;
// Mailbox window.
inline const ControlID MBNNumberLabelTag = 2041, MBNPasswordLabelTag = 2042;
inline const ControlID MBNNumberTag = 1041, MBNPasswordTag = 1042;
inline const ControlID MBNDocListLabelTag = 2044, MBNDocNameLabelTag = 2045;
inline const ControlID MBNDocListTag = 1044, MBNDocNameTag = 1045;
// Buttons of setup window n (1 sample, 2 secure, 3 delayed, 4 mailbox): 30n1 help, 30n2
// restore, 30n3 OK, 30n4 Cancel.
constexpr int SetupHelpTag(int n) { return 3001 + 10 * n; }
constexpr int SetupRestoreTag(int n) { return 3002 + 10 * n; }
constexpr int SetupOKTag(int n) { return 3003 + 10 * n; }
constexpr int SetupCancelTag(int n) { return 3004 + 10 * n; }
// Passcode notice window and error window.
inline const ControlID PrintTypeAboutWndIconTag = 200;
inline const ControlID PrintTypeAboutWndOKBtnTag = 201;
inline const ControlID PrintTypeAboutWndCancelBtnTag = 202;
inline const ControlID PrintTypeAboutWndMessageTag = 203;
inline const ControlID ErrMsgWndWarningTag = 401;
inline const ControlID ErrMsgWndOKButtonTag = 402;

// ---- Print type list ----------------------------------------------------------------------------

extern const std::span<const char* const> printTypeListIniMenu;
extern const std::span<const char* const> opspdfprintTypeListIniMenu;
extern const PopupIniData printTypeListIniData;
extern const PopupIniData opspdfprintTypeListIniData;
extern const AccessInfo printTypeListAccessInfo;
extern const AccessInfo opspdfprintTypeListAccessInfo;
extern const ConstrainInfo printTypeConstrainInfo;
extern const ControlList printTypeValidateArray;

// Storage restriction tables: the menu items left enabled while the PPD has the choice marked.
struct StorageConstrainInfo {
  const char* choice;
  std::span<const char* const> enabledItems;
};
extern const std::span<const StorageConstrainInfo> Storage_Device_ConstrainInfoArray;
extern const std::span<const StorageConstrainInfo> External_Memory_ConstrainInfoArray;

// ---- Setup window records ----------------------------------------------------------------------

extern const PopupIniData documentNameListIniData;
extern const PopupIniData mailBoxDocumentNameListIniData;
extern const AccessInfo documentNameListAccessInfo;
extern const AccessInfo documentNameAccessInfo;
extern const AccessInfo printTypeUserNameAccessInfo;
extern const AccessInfo printTypePasswordAccessInfo;
extern const AccessInfo printTypeMBNAccessInfo;
extern const AccessInfo printTypeMBNPasswordAccessInfo;
extern const AccessInfo delayprintAccessInfo;
extern const ConstrainInfo sampledocumentNameListConstrainInfo;
extern const ConstrainInfo securedocumentNameListConstrainInfo;
extern const ConstrainInfo delayeddocumentNameListConstrainInfo;
extern const ConstrainInfo mailboxdocumentNameListConstrainInfo;
extern const ControlList sampledocumentNameListValidateArray;
extern const ControlList securedocumentNameListValidateArray;
extern const ControlList delayeddocumentNameListValidateArray;
extern const ControlList mailboxdocumentNameListValidateArray;
// The Cancel buttons' default list: the panel's print type list.
extern const ControlList setupWndCancelBtnDefaultArrays;
// The notice window OK button's default list: the panel's print type list.
extern const ControlList aboutWndOkButtonDefaultArray;

extern const TextIniData printTypePasswordIniData;
extern const TextEditFilterData printTypePasswordFilterData;
extern const TextIniData printTypeMBNIniData;
extern const TextEditFilterData printTypeMBNFilterData;
extern const TextIniData printTypeMBNPasswordIniData;
extern const TextEditFilterData printTypeMBNPasswordFilterData;
inline constexpr int kMaxPasscodeWidth = 12;
inline constexpr int kMaxMBNPasscodeWidth = 20;
inline constexpr int kMaxMBNDigits = 3;

// The record, filter and empty-field message of the user ID or the document name for a product.
struct PTTextRecord {
  const TextIniData* iniData;
  const TextEditFilterData* filter;
  const char* emptyMessage;  // user ID only
};
// `romanApplication`: the dialog runs with a Western (single-byte) application text encoding,
// which narrows the filters to ASCII.
PTTextRecord UserNameRecord(int pdeType, bool opsDriver, bool romanApplication);
PTTextRecord DocumentNameRecord(int pdeType, bool opsDriver, bool romanApplication, bool mailbox);

VQ_PDE_END
