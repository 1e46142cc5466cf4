/*
 * Holds the table of job option keys and the functions that look keys up in it, derive lists from
 * it and convert ticket text. Each row is built by one of four makers, which fix the flags that
 * belong together, so the table itself states only what differs. Find, UnlistedKeys and
 * SecretJobKeys all read this one constant table, and a new key becomes known to them by adding
 * its row. EncodeTicketText and DecodeTicketText stand apart from the table and must stay matched
 * to each other, since one has to undo what the other writes.
 */
#include "vq/joboptions.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vq::joboptions {
namespace {

using enum ValueForm;

// Short names for the writer bits keep a row on one line. They combine with |, so A | P is 2 | 8 =
// 10, and 0 marks a key that none of the listed writers sets.
constexpr std::uint8_t F = kFeaturesPanel;
constexpr std::uint8_t A = kAccountPanel;
constexpr std::uint8_t D = kDialog;
constexpr std::uint8_t P = kPrinterApp;

// Row makers: a value the job carries (to the stream or not), its remembered twin, a secret.
constexpr KeyInfo Job(std::string_view name, ValueForm form, std::uint8_t writers,
                      bool toStream = false) {
  // The last field is the secret flag: a row made here is never secret, so a password belongs in
  // Secret or Remembered instead. Unless the row says otherwise, the value stays out of the
  // printer's stream.
  return {name, form, writers, toStream, false};
}
constexpr KeyInfo Stream(std::string_view name, ValueForm form, std::uint8_t writers) {
  return {name, form, writers, true, false};
}
// The form is fixed to kPassword, but `toStream` has no default, so each secret has to say whether
// it goes to the printer: PrintTypePasswordTicketKey does, PrintTypeMBNPasswordTicketKey does not.
constexpr KeyInfo Secret(std::string_view name, std::uint8_t writers, bool toStream) {
  return {name, kPassword, writers, toStream, true};
}
constexpr KeyInfo Remembered(std::string_view name, ValueForm form, std::uint8_t writers) {
  // Secrecy follows from the form, so a remembered password is marked secret without the row
  // saying so. KeyInfo::remembered() looks at the name and not at this maker, so a name given here
  // must end in "Reference"; otherwise SecretJobKeys would count a remembered password among the
  // job's secrets.
  return {name, form, writers, false, form == kPassword};
}

// The array takes its length from the rows, and the names are string literals, so the views in it
// stay valid for the whole run. Row order is visible outside through Keys and SecretJobKeys. Names
// must be unique, because Find stops at the first match and a second row of the same name would
// never be reached.
constexpr auto kKeys = std::to_array<KeyInfo>({
    // Print Type panel.
    Stream("PrintTypeTicketKey", kNumber, A | P),
    Remembered("PrintTypeReference", kNumber, A),
    Stream("PrintTypeProductTypeTicketKey", kNumber, A | P),
    Stream("PrintTypeUserNameTicketKey", kText, A | P),
    Remembered("PrintTypeUserNameReference", kText, A),
    Secret("PrintTypePasswordTicketKey", A | P, true),
    Remembered("PrintTypePasswordReference", kPassword, A),
    Stream("DocumentNameTypeTicketKey", kNumber, A | P),
    Remembered("DocumentNameTypeReference", kNumber, A),
    Stream("DocumentNameTicketKey", kText, A),
    Remembered("DocumentNameReference", kText, A),
    Job("PrintTypeMBNTicketKey", kNumber, A),
    Remembered("PrintTypeMBNReference", kNumber, A),
    Secret("PrintTypeMBNPasswordTicketKey", A, false),
    Remembered("PrintTypeMBNPasswordReference", kPassword, A),
    Stream("DelayPrintTicketKey", kText, A | P),
    Remembered("DelayPrintReference", kText, A),

    // Job authentication and accounting: the panel's lists and the client's names.
    Stream("JBAMacHostNameStringTicket", kText, A),
    Job("JBAHostNameStringTicket", kText, A),
    Job("JBAIPAddressStringTicket", kText, A),
    Stream("JBAManageTypeListTicketKey", kNumber, A | P),
    Remembered("JBAManageTypeListReference", kNumber, A),
    Job("JBAInfoListTicketKey", kNumber, A),
    Remembered("JBAInfoListReference", kNumber, A),
    Job("JBAInfoSetListTicketKey", kNumber, A),
    // The user's settings window.
    Job("JBAUserSettingRadioBtnTicket", kNumber, A),
    Remembered("JBAUserSettingRadioBtnReference", kNumber, A),
    Stream("JBAUserInputRadioBtnTicket", kNumber, A),
    Remembered("JBAUserInputRadioBtnReference", kNumber, A),
    Stream("JBAUserIDListCtrlTicket", kNumber, A | P),
    Remembered("JBAUserIDListCtrlReference", kNumber, A),
    Stream("JBAUserIDTextEditTicket", kText, A | P),
    Remembered("JBAUserIDTextEditReference", kText, A),
    Stream("JBALoginTextEditTicket", kText, A),
    Secret("JBAUserPasswordTextEditTicket", A | P, true),
    Remembered("JBAUserPasswordTextEditReference", kPassword, A),
    Stream("JBADomainNameTextEditTicket", kText, A),
    Remembered("JBADomainNameTextEditReference", kText, A),
    Stream("JBAAccountIDTextEditTicket", kText, A | P),
    Remembered("JBAAccountIDTextEditReference", kText, A),
    Stream("JBAStorageIDTextEditTicket", kText, A),
    Remembered("JBAStorageIDTextEditReference", kText, A),
    Secret("JBAStoragePasswordTextEditTicket", A, true),
    Remembered("JBAStoragePasswordTextEditReference", kPassword, A),
    Job("JBALastInfoCheckboxTicket", kNumber, A),
    Remembered("JBALastInfoCheckboxReference", kNumber, A),
    Job("JBAUserIDFormatCheckboxTicket", kNumber, A),
    Remembered("JBAUserIDFormatCheckboxReference", kNumber, A),
    Job("JBAAccountIDFormatCheckboxTicket", kNumber, A),
    Remembered("JBAAccountIDFormatCheckboxReference", kNumber, A),
    // The window that asks at print time.
    Job("JBAInputAuthRadioBtnTicketKey", kNumber, A),
    Remembered("JBAInputAuthRadioBtnReference", kNumber, A),
    Stream("JBAInputStrgRadioBtnTicketKey", kNumber, A),
    Remembered("JBAInputStrgRadioBtnReference", kNumber, A),
    Stream("JBAInputUserIDTextEditTicket", kText, A),
    Remembered("JBAInputUserIDTextEditReference", kText, A),
    Secret("JBAInputUserPasswordTextEditTicket", A, true),
    Remembered("JBAInputUserPasswordTextEditReference", kPassword, A),
    Stream("JBAInputDomainNameTextEditTicket", kText, A),
    Remembered("JBAInputDomainNameTextEditReference", kText, A),
    Stream("JBAInputAccountIDTextEditTicket", kText, A),
    Remembered("JBAInputAccountIDTextEditReference", kText, A),
    Stream("JBAInputStorageIDTextEditTicket", kText, A),
    Remembered("JBAInputStorageIDTextEditReference", kText, A),
    Secret("JBAInputStoragePasswordTextEditTicket", A, true),
    Remembered("JBAInputStoragePasswordTextEditReference", kPassword, A),

    // The administrator's settings window.
    Job("JBAAdminUserSettingRadioBtnTicket", kNumber, A),
    Remembered("JBAAdminUserSettingRadioBtnReference", kNumber, A),
    Job("JBAAdminUserInputRadioBtnTicket", kNumber, A),
    Remembered("JBAAdminUserInputRadioBtnReference", kNumber, A),
    Job("JBAAdminUserIDListCtrlTicket", kNumber, A),
    Remembered("JBAAdminUserIDListCtrlReference", kNumber, A),
    Stream("JBAAdminUserIDTextEditTicket", kText, A),
    Remembered("JBAAdminUserIDTextEditReference", kText, A),
    Job("JBAAdminLoginTextEditTicket", kText, A),
    Secret("JBAAdminUserPasswordTextEditTicket", A, true),
    Remembered("JBAAdminUserPasswordTextEditReference", kPassword, A),
    Stream("JBAAdminDomainNameTextEditTicket", kText, A),
    Remembered("JBAAdminDomainNameTextEditReference", kText, A),
    Stream("JBAAdminAccountIDTextEditTicket", kText, A),
    Remembered("JBAAdminAccountIDTextEditReference", kText, A),
    Stream("JBAAdminStorageIDTextEditTicket", kText, A),
    Remembered("JBAAdminStorageIDTextEditReference", kText, A),
    Secret("JBAAdminStoragePasswordTextEditTicket", A, true),
    Remembered("JBAAdminStoragePasswordTextEditReference", kPassword, A),
    Job("JBAAdminLastInfoCheckboxTicket", kNumber, A),
    Remembered("JBAAdminLastInfoCheckboxReference", kNumber, A),
    Job("JBAAdminUserIDFormatCheckboxTicket", kNumber, A),
    Remembered("JBAAdminUserIDFormatCheckboxReference", kNumber, A),
    Job("JBAAdminAccountIDFormatCheckboxTicket", kNumber, A),
    Remembered("JBAAdminAccountIDFormatCheckboxReference", kNumber, A),

    // Print Features panel. Separator pages, tab margin, counts, trimmer sizes and the output bin
    // stay in the job's options: the stream has no place for them.
    Job("CoilPunchFaceTicket", kBoolean, F),
    Job("featuresMediaTypeTabTicket", kBoolean, F),
    Job("SeparatorPageListTicket", kNumber, F),
    Job("SeparatorPageTicket", kText, F),
    Stream("BookletMarginSwitchTicket", kNumber, F),
    Job("TabMarginSwitchTicket", kNumber, F),
    Job("NumInSequenceSwitchTicket", kNumber, F),
    Job("OffsetStackingListTicket", kNumber, F),
    Job("TrimmerSelectTicket", kNumber, F),
    Job("TrimmerSwitchTicket", kNumber, F),
    Job("EjectOptionsListTicket", kNumber, F),
    // The booklet margin window.
    Job("AutoFitSwitchTicket", kNumber, F),
    Job("BookletMarginMMTextEditTicket", kText, F),
    Job("BookletMarginInchesTextEditTicket", kText, F),
    Stream("BookletMarginMMShiftTicket", kNumber, F),
    Job("BookletMarginInchesShiftTicket", kNumber, F),
    Job("BookletMarginInchesRadioTicket", kNumber, F),
    Job("BookletMarginMMRadioTicket", kNumber, F),
    // The tab margin window.
    Job("TabMarginMMTextEditTicket", kText, F),
    Job("TabMarginInchesTextEditTicket", kText, F),
    Job("TabMarginMMShiftTicket", kNumber, F),
    Job("TabMarginInchesShiftTicket", kNumber, F),
    Job("TabMarginInchesRadioTicket", kNumber, F),
    Job("TabMarginMMRadioTicket", kNumber, F),
    // The numbering and offset stacking window.
    Job("NumInSequenceTextEditTicket", kText, F),
    Job("NumInSequenceLArrowTicket", kNumber, F),
    Job("OffsetStackingPagesTextEditTicket", kText, F),
    Job("OffsetStackingPagesLArrowTicket", kNumber, F),
    Job("OffsetStackingUnitsTextEditTicket", kText, F),
    Job("OffsetStackingUnitsLArrowTicket", kNumber, F),
    // The trimmer and three-edge windows.
    Job("TrimmerMMTextEditTicket", kText, F),
    Job("TrimmerInchesTextEditTicket", kText, F),
    Job("TrimmerMMShiftTicket", kNumber, F),
    Job("TrimmerInchesShiftTicket", kNumber, F),
    Job("TrimmerInchesRadioTicket", kNumber, F),
    Job("TrimmerMMRadioTicket", kNumber, F),
    Job("TrimmerMMCuttingSizeTicket", kNumber, F),
    Job("TrimmerHeightMMSizeTicket", kNumber, F),
    Job("TrimmerWidthMMSizeTicket", kNumber, F),
    Job("TrimmerAdjustMMSizeTicket", kNumber, F),
    Job("TrimmerHeightMMTextEditTicket", kText, F),
    Job("TrimmerHeightInchesTextEditTicket", kText, F),
    Job("TrimmerHeightMMShiftTicket", kNumber, F),
    Job("TrimmerHeightInchesShiftTicket", kNumber, F),
    Job("TrimmerWidthMMTextEditTicket", kText, F),
    Job("TrimmerWidthInchesTextEditTicket", kText, F),
    Job("TrimmerWidthMMShiftTicket", kNumber, F),
    Job("TrimmerWidthInchesShiftTicket", kNumber, F),
    Job("TrimmerAdjustMMTextEditTicket", kText, F),
    Job("TrimmerAdjustInchesTextEditTicket", kText, F),
    Job("TrimmerAdjustMMShiftTicket", kNumber, F),
    Job("TrimmerAdjustInchesShiftTicket", kNumber, F),
    Job("TrimmerTopLowerInchesRadioTicket", kNumber, F),
    Job("TrimmerTopLowerMMRadioTicket", kNumber, F),
    // The paper the dialog prints on, for the Features panel's constraints.
    Job("pageSizeArrayTicket", kList, D),
    Job("mediaTypeArrayTicket", kList, D),
    Job("mediaColorArrayTicket", kList, D),
    // Read by the Features panel only.
    Job("SpecialPageRecordCountTicket", kNumber, 0),
    Job("WMARKNameTicket", kText, 0),
    Job("whetherInterposerTicket", kText, 0),
});

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const KeyInfo> Keys() { return kKeys; }

const KeyInfo* Find(std::string_view key) {
  // Rows hold names without the prefix, so it is cut off first; the full key and the bare
  // "PrintTypeTicketKey" then reach the same row. It is removed once only, and the comparison is
  // exact, including upper and lower case.
  if (key.starts_with(kTicketKeyPrefix))
    key.remove_prefix(std::string_view(kTicketKeyPrefix).size());
  const auto it =
      std::find_if(kKeys.begin(), kKeys.end(), [key](const KeyInfo& k) { return k.name == key; });
  // The pointer leads into the static table, so callers may keep it and must not free it.
  return it == kKeys.end() ? nullptr : &*it;
}

// The prefix is added without a check, so a name that already carries it would get it twice. The
// name becomes a std::string first because the prefix is a plain C string, and the two could not
// be joined with + otherwise.
std::string FullKey(std::string_view name) { return kTicketKeyPrefix + std::string(name); }

// Keys without the prefix belong to others and are passed over even though Find would not know
// them either. The result keeps the order of the input, and a key given twice is reported twice.
std::vector<std::string> UnlistedKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> unlisted;
  for (const std::string& key : keys)
    if (key.starts_with(kTicketKeyPrefix) && !Find(key)) unlisted.push_back(key);
  return unlisted;
}

// Filters on the secret flag, not on `toStream`: PrintTypeMBNPasswordTicketKey is in the list
// although it stays out of the stream, because the job carries it all the same. Deriving the list
// from the table means that a new Secret row is covered without a change here.
std::vector<std::string> SecretJobKeys() {
  std::vector<std::string> keys;
  for (const KeyInfo& k : kKeys)
    if (k.secret && !k.remembered()) keys.push_back(FullKey(k.name));
  return keys;
}

std::string EncodeTicketText(std::string_view text) {
  // A leading '/' forces encoding although the option string could hold it, because
  // DecodeTicketText takes it as the mark of encoded text: a plain "/81" would come back as "Q".
  // Encoded, it is "/47/56/49" and comes back unchanged.
  const bool encode = (!text.empty() && text.front() == '/') ||
                      text.find_first_of("',\\") != std::string_view::npos;
  if (!encode) return std::string(text);
  std::string out;
  // A byte takes at most four characters, as in "/255", so the string never has to grow in the
  // loop.
  out.reserve(text.size() * 4);
  // The byte has to be unsigned: where char is signed, a byte above 127 would otherwise come out
  // as a negative number or a huge one. The UTF-8 letter "é" becomes "/195/169".
  for (const unsigned char byte : text) {
    out += '/';
    out += std::to_string(static_cast<unsigned>(byte));
  }
  return out;
}

// Walks from slash to slash and turns each group into one byte. For "/81/49" the first group lies
// between positions 0 and 3 and gives 'Q'; the second has no slash after it, gives '1' and ends
// the loop.
std::string DecodeTicketText(std::string_view value) {
  // Text that was stored unencoded passes through here, which is why EncodeTicketText must never
  // leave a leading '/' in plain text.
  if (value.size() < 2 || value[0] != '/') return std::string(value);
  std::string out;
  std::size_t pos = 0;
  while (pos < value.size() && value[pos] == '/') {
    const std::size_t next = value.find('/', pos + 1);
    const std::string group(value.substr(
        pos + 1, next == std::string_view::npos ? std::string_view::npos : next - pos - 1));
    // Values of 256 and more, however large, give 0; negative ones their low eight bits.
    const long number = std::strtol(group.c_str(), nullptr, 10);
    // The range is tested before narrowing; otherwise 321 would wrap to 65 and appear as 'A'. A
    // number too large for long is clamped by strtol to its maximum and so also gives 0, while -1
    // gives 255.
    const unsigned char byte = number < 256 ? static_cast<unsigned char>(number & 0xFF) : 0;
    // What was decoded so far is kept: "/81//49" gives "Q", because the empty group between the
    // two slashes reads as 0.
    if (byte == 0) break;  // an empty or non-numeric group ends the text
    out += static_cast<char>(byte);
    if (next == std::string_view::npos) break;
    // The slash that closed this group opens the next one, so the loop condition holds again.
    pos = next;
  }
  return out;
}

}  // namespace vq::joboptions
