/*
 * Holds the constant data behind the print type list and its setup windows, plus two functions
 * that pick the text-field records for a product. The private arrays come first because the
 * exported definitions further down are built from them. Menus, disable lists and print type
 * numbers are linked by position, so an item moved in one has to move in the others.
 * UserNameRecord and DocumentNameRecord hand out pointers to records defined here, which last as
 * long as the program and are not the caller's to free.
 */
#include "PrintTypeTables.h"

#include <initializer_list>

VQ_PDE_BEGIN

namespace {

// Builds a filter from inclusive first-to-last pairs and leaves count at the number of pairs
// stored. Its uses here initialise constexpr objects, so a list longer than the ranges array stops
// the build instead of writing past the end.
constexpr InputFilterData Ranges(std::initializer_list<std::array<std::int32_t, 2>> list) {
  InputFilterData data;
  for (const auto& range : list) data.ranges[static_cast<std::size_t>(data.count++)] = range;
  return data;
}

constexpr std::uint32_t kPlain = kPlainStringType;
constexpr std::uint32_t kPassword = kPasswordStringType;

// pdeType equals the row's position and has to agree with the kPDEType constants that the record
// functions below compare with. Each nib name is kPrintTypeNibPrefix followed by the product name.
const PTProductInfoRow PTProductInfo[] = {
    {"Default00", 0, "VQPrintType_Default00"}, {"Default01", 1, "VQPrintType_Default01"},
    {"Default02", 2, "VQPrintType_Default02"}, {"Default03", 3, "VQPrintType_Default03"},
    {"Corvid00", 4, "VQPrintType_Corvid00"},
};

// The order follows the print type numbers: index 0 is kPrintTypeNone (1) and index 4 is
// kPrintTypeMailBox (5). The OPS menu takes the first three entries, so reordering these changes
// that menu too.
const char* const kFullMenu[] = {kJobTypeNone, kJobTypeSecure, kJobTypeSample, kJobTypeTime,
                                 kJobTypeMBN};
const char* const kNoneOnly[] = {kJobTypeNone};

// With "None" marked only normal print stays enabled; either kind of disk leaves all five items.
const StorageConstrainInfo kStorageDevice[] = {
    {"None", kNoneOnly}, {"HardDisk", kFullMenu}, {"RAMDisk", kFullMenu}};
const StorageConstrainInfo kExternalMemory[] = {{"True", kFullMenu}, {"False", kNoneOnly}};

// Choice 1 (normal print) disables the Setup button.
const ControlID* const kSetupButtonOnly[] = {&SetupButtonTag};
// One list per menu item, in menu order. The four empty lists disable nothing, so Setup stays
// available for the types that have a window.
const ControlList kPrintTypeDisable[] = {kSetupButtonOnly, {}, {}, {}, {}};
const ControlID* const kPrintTypeList[] = {&PrintTypePopupListTag};

const char* const kDocumentNameMenu[] = {"Document Name Type Auto",
                                         "Document Name Type Enter Name"};
const char* const kMailBoxDocumentNameMenu[] = {"MailBox Document Name Type Auto",
                                                "MailBox Document Name Type Enter Name"};

// The automatic document name (choice 1) disables the window's name field and its label.
const ControlID* const kSampleDocName[] = {&SampleDocNameTag, &SampleDocNameLabelTag};
const ControlID* const kSecureDocName[] = {&SecureDocNameTag, &SecureDocNameLabelTag};
const ControlID* const kDelayDocName[] = {&DelayDocNameTag, &DelayDocNameLabelTag};
const ControlID* const kMBNDocName[] = {&MBNDocNameTag, &MBNDocNameLabelTag};
// One list per document name choice: index 0 (automatic) names the field and its label, index 1
// (entered name) is empty, so both stay usable.
const ControlList kSampleDocDisable[] = {kSampleDocName, {}};
const ControlList kSecureDocDisable[] = {kSecureDocName, {}};
const ControlList kDelayDocDisable[] = {kDelayDocName, {}};
const ControlList kMBNDocDisable[] = {kMBNDocName, {}};
// The validate lists are built from these and name the text field alone, unlike the disable lists
// above, which include the label.
const ControlID* const kSampleDocField[] = {&SampleDocNameTag};
const ControlID* const kSecureDocField[] = {&SecureDocNameTag};
const ControlID* const kDelayDocField[] = {&DelayDocNameTag};
const ControlID* const kMBNDocField[] = {&MBNDocNameTag};

// User ID and document name: the Japanese application filters, the ASCII ones of a Western
// application, and the Latin-1 ones of OPS PDF driver mode.
constexpr InputFilterData kJapaneseBytes = Ranges({{32, 126}, {161, 223}});
constexpr InputFilterData kJapaneseChars =
    Ranges({{32, 126}, {165, 165}, {12352, 12447}, {12448, 12543}, {19968, 40959}, {65281, 65437}});
// These are Unicode code points, while kJapaneseBytes holds single-byte codes. The halfwidth
// katakana 65377 to 65439 match bytes 161 to 223, each 65216 higher, so the two kinds of filter
// cannot be exchanged.
constexpr InputFilterData kHalfwidthChars = Ranges({{32, 126}, {65377, 65439}});
constexpr InputFilterData kAsciiOnly = Ranges({{32, 126}});
constexpr InputFilterData kLatin1 = Ranges({{32, 126}, {160, 255}});
constexpr InputFilterData kDigits = Ranges({{48, 57}});

// The last number is the limit: 24 here, 8 in the two variants below.
const TextIniData printTypeUserNameIniData{"", "", 1, 24};
const TextIniData printTypeUserNameIniDataDefault02{"", "", 1, 8};
// Despite its name, this record is chosen for kPDETypeCorvid00 in OPS driver mode.
const TextIniData printTypeUserNameIniDataDefault04{"", "", 1, 8};
const TextEditFilterData kUserName{kJapaneseBytes, kJapaneseChars, "Message43"};
const TextEditFilterData kUserNameRoman{kAsciiOnly, kAsciiOnly, "Message43"};
const TextEditFilterData kUserName02{kJapaneseBytes, kHalfwidthChars, "Message43b"};
const TextEditFilterData kUserName02Roman{kAsciiOnly, kAsciiOnly, "Message43b"};
const TextEditFilterData kUserName04{kLatin1, kLatin1, "Message43c"};

const TextIniData documentNameIniData{"", "", 0, 64};
const TextIniData documentNameIniDataDefault02{"", "", 0, 12};
const TextIniData documentNameIniDataDefault03{"", "", 0, 64};
const TextIniData documentNameIniDataDefault04{"", "", 0, 32};
const TextEditFilterData kDocName{kJapaneseBytes, kJapaneseChars, "Message41"};
const TextEditFilterData kDocNameRoman{kAsciiOnly, kAsciiOnly, "Message41"};
// The M variants keep the ranges of their counterparts and differ in the message key, which ends
// in _m for the mailbox window.
const TextEditFilterData kDocNameM{kJapaneseBytes, kJapaneseChars, "Message41_m"};
const TextEditFilterData kDocNameMRoman{kAsciiOnly, kAsciiOnly, "Message41_m"};
const TextEditFilterData kDocName02{kJapaneseBytes, kHalfwidthChars, "Message41b"};
const TextEditFilterData kDocName02M{kJapaneseBytes, kHalfwidthChars, "Message41b_m"};
const TextEditFilterData kDocName03{kJapaneseBytes, kJapaneseChars, "Message41c"};
const TextEditFilterData kDocName03Roman{kAsciiOnly, kAsciiOnly, "Message41c"};
const TextEditFilterData kDocName03M{kJapaneseBytes, kJapaneseChars, "Message41c_m"};
const TextEditFilterData kDocName03MRoman{kAsciiOnly, kAsciiOnly, "Message41c_m"};
const TextEditFilterData kDocName04{kLatin1, kLatin1, "Message41b_o"};

}  // namespace

std::span<const PTProductInfoRow> getPTProductInfoPtr() { return PTProductInfo; }
int getPTProductInfoCont() { return static_cast<int>(std::size(PTProductInfo)); }

const std::span<const char* const> printTypeListIniMenu{kFullMenu};
const std::span<const char* const> opspdfprintTypeListIniMenu{kFullMenu, 3};
const PopupIniData printTypeListIniData{0, kPrintTypeNone, -1, kFullMenu};
// The length 3 ends the menu after the sample item, leaving out delayed and mailbox printing. It
// has to match opspdfprintTypeListIniMenu.
const PopupIniData opspdfprintTypeListIniData{0, kPrintTypeNone, -1, {kFullMenu, 3}};
const AccessInfo printTypeListAccessInfo{0, 0, kPrintTypeTicketKey, kPrintTypeReference};
// The keys are the same as for the full menu. A stored number means the same print type in both,
// because the short menu is the start of the full one.
const AccessInfo opspdfprintTypeListAccessInfo{0, 0, kPrintTypeTicketKey, kPrintTypeReference};
const ConstrainInfo printTypeConstrainInfo{kPrintTypeDisable, {}, {}, {}};
const ControlList printTypeValidateArray{kSetupButtonOnly};

const std::span<const StorageConstrainInfo> Storage_Device_ConstrainInfoArray{kStorageDevice};
const std::span<const StorageConstrainInfo> External_Memory_ConstrainInfoArray{kExternalMemory};

const PopupIniData documentNameListIniData{0, 1, -1, kDocumentNameMenu};
const PopupIniData mailBoxDocumentNameListIniData{0, 1, -1, kMailBoxDocumentNameMenu};
// The document name type and the name each have a single pair of keys for all the setup windows,
// which is how the windows share these values. The constraint and validate records further down
// are per window because the widget tags differ.
const AccessInfo documentNameListAccessInfo{0, 0, kDocumentNameTypeTicketKey,
                                            kDocumentNameTypeReference};
const AccessInfo documentNameAccessInfo{kPlain, kPlain, kDocumentNameTicketKey,
                                        kDocumentNameReference};
const AccessInfo printTypeUserNameAccessInfo{kPlain, kPlain, kUserNameTicketKey,
                                             kUserNameReference};
// Passcodes carry the password string type for both the ticket and the reference, unlike the plain
// user ID and mailbox number.
const AccessInfo printTypePasswordAccessInfo{kPassword, kPassword, kPasswordTicketKey,
                                             kPasswordReference};
const AccessInfo printTypeMBNAccessInfo{kPlain, kPlain, kMBNTicketKey, kMBNReference};
const AccessInfo printTypeMBNPasswordAccessInfo{kPassword, kPassword, kMBNPasswordTicketKey,
                                                kMBNPasswordReference};
const AccessInfo delayprintAccessInfo{kDateType, kDateType, kDelayPrintTicketKey,
                                      kDelayPrintReference};
const ConstrainInfo sampledocumentNameListConstrainInfo{kSampleDocDisable, {}, {}, {}};
const ConstrainInfo securedocumentNameListConstrainInfo{kSecureDocDisable, {}, {}, {}};
const ConstrainInfo delayeddocumentNameListConstrainInfo{kDelayDocDisable, {}, {}, {}};
const ConstrainInfo mailboxdocumentNameListConstrainInfo{kMBNDocDisable, {}, {}, {}};
const ControlList sampledocumentNameListValidateArray{kSampleDocField};
const ControlList securedocumentNameListValidateArray{kSecureDocField};
const ControlList delayeddocumentNameListValidateArray{kDelayDocField};
const ControlList mailboxdocumentNameListValidateArray{kMBNDocField};
const ControlList setupWndCancelBtnDefaultArrays{kPrintTypeList};
const ControlList aboutWndOkButtonDefaultArray{kPrintTypeList};

const TextIniData printTypePasswordIniData{"", "", 0, kMaxPasscodeWidth};
const TextEditFilterData printTypePasswordFilterData{kDigits, kDigits, "Message60"};
const TextIniData printTypeMBNIniData{"", "", 1, kMaxMBNDigits};
const TextEditFilterData printTypeMBNFilterData{kDigits, kDigits, "Warning22"};
const TextIniData printTypeMBNPasswordIniData{"", "", 0, kMaxMBNPasscodeWidth};
const TextEditFilterData printTypeMBNPasswordFilterData{kDigits, kDigits, "Message40"};

// The OPS case is tested first and ignores romanApplication. For example, Corvid00 with opsDriver
// set gets limit 8 and the Latin-1 filter, but without it falls through to the last line and gets
// limit 24. Default02 gets limit 8 whatever opsDriver says.
PTTextRecord UserNameRecord(int pdeType, bool opsDriver, bool romanApplication) {
  if (pdeType == kPDETypeCorvid00 && opsDriver)
    return {&printTypeUserNameIniDataDefault04, &kUserName04, "Message43c"};
  if (pdeType == kPDETypeDefault02)
    return {&printTypeUserNameIniDataDefault02, romanApplication ? &kUserName02Roman : &kUserName02,
            "Message42b"};
  return {&printTypeUserNameIniData, romanApplication ? &kUserNameRoman : &kUserName, "Message42"};
}

// Chooses by product first, then by window and application encoding. For example, Default03 with
// mailbox and romanApplication both true gets limit 64 and kDocName03MRoman, whose message is
// Message41c_m. emptyMessage is null on every path, so callers must not use it for a document
// name.
PTTextRecord DocumentNameRecord(int pdeType, bool opsDriver, bool romanApplication, bool mailbox) {
  if (pdeType == kPDETypeCorvid00 && opsDriver)
    return {&documentNameIniDataDefault04, &kDocName04, nullptr};
  if (pdeType == kPDETypeDefault02)
    return {&documentNameIniDataDefault02, mailbox ? &kDocName02M : &kDocName02, nullptr};
  if (pdeType == kPDETypeDefault03) {
    const TextEditFilterData* filter = mailbox
                                           ? (romanApplication ? &kDocName03MRoman : &kDocName03M)
                                           : (romanApplication ? &kDocName03Roman : &kDocName03);
    return {&documentNameIniDataDefault03, filter, nullptr};
  }
  // Reached by Default00, Default01 and by Corvid00 outside OPS driver mode.
  const TextEditFilterData* filter = mailbox ? (romanApplication ? &kDocNameMRoman : &kDocNameM)
                                             : (romanApplication ? &kDocNameRoman : &kDocName);
  return {&documentNameIniData, filter, nullptr};
}

VQ_PDE_END
