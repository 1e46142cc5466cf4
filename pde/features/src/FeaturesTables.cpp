/*
 * Holds the constant tables of the panel: lists of PPD keywords, control IDs, initial values for
 * controls, and the records that link a control's value to the controls it disables. The private
 * arrays come first and the public constants are then built on them, in layers: an ID, an array of
 * pointers to IDs, a table indexed by value, and last a ConstrainInfo. The only logic is
 * ListHasKeyword, a plain search through one keyword list.
 */
#include "FeaturesTables.h"

#include <algorithm>

VQ_PDE_BEGIN

namespace {

constexpr const char* kCoverSep[] = {"VQIntCoverSheet", "VQIntBackCoverSheet", "VQIntSheet",
                                     "VQIntSheetMediaType"};
constexpr const char* kLayout[] = {"VQSignature", "VQSigDrawOutline", "VQSigSize", "VQSigVol"};

// Shares no entry with kMailboxRestore below, so a keyword is in one mailbox list or the other.
// "Jog" and "VQJog" are two separate keywords, and both are needed here.
constexpr const char* kMailbox[] = {"VQMixSizePrint",      "VQMSILeadingEdge",
                                    "VQSubPaperSelection", "Jog",
                                    "VQSlipSheetPrint",    "VQSlipSheetMediaType",
                                    "VQIntTabbedPaper",    "Smoothing",
                                    "VQMediaColor",        "VQJog",
                                    "VQSubPaperLayout",    "VQEjectOptions"};
// Takes in every entry of kCoverSep and kLayout, spelled out again. A keyword added to or renamed
// in one of those does not reach this list by itself.
constexpr const char* kMailboxRestore[] = {"MediaType",        "OutputBin",
                                           "VQSignature",      "VQSigSize",
                                           "VQSigVol",         "VQSigDrawOutline",
                                           "VQTabMarginShift", "VQTabMarginShiftEx",
                                           "VQStaple",         "VQPunch",
                                           "VQNumPunchHoles",  "VQSlipSheet",
                                           "VQIntCoverSheet",  "VQIntBackCoverSheet",
                                           "VQIntSheet",       "VQIntSheetMediaType",
                                           "VQTwoRepeatPrint", "VQUncollateSeparator",
                                           "VQOutputMode",     "VQLineWeightAdjustment"};
// Overlaps both mailbox lists: the four signature keywords, "VQSlipSheet" and "VQTwoRepeatPrint"
// are also in kMailboxRestore, while "VQSlipSheetMediaType", "VQSlipSheetPrint" and "VQJog" are
// also in kMailbox.
constexpr const char* kSpecialPageRestore[] = {"VQSignature",      "VQSigSize",
                                               "VQSigVol",         "VQSigDrawOutline",
                                               "VQSlipSheet",      "VQSlipSheetMediaType",
                                               "VQSlipSheetPrint", "VQSaveBlankSheet",
                                               "VQTwoRepeatPrint", "VQJog"};
constexpr const char* kWatermarkRestore[] = {"VQLineWeightAdjustment"};
constexpr const char* kMediaType[] = {"MediaType", "VQIntSheetMediaType", "VQSlipSheetMediaType"};
constexpr const char* kAdvanced[] = {"VQTabMarginShiftEx", "VQTabNumberInSequence", "VQJog",
                                     "VQTrimming"};

// The array sizes are deduced, so this catches a lost comma: two neighbouring literals would join
// into one string and kMailbox would count 11 instead of 12. Adding or removing an entry means
// changing the number here too.
static_assert(std::size(kMailbox) == 12 && std::size(kMailboxRestore) == 20 &&
              std::size(kSpecialPageRestore) == 10);

}  // namespace

const KeywordList KZNCoverSepGroupKeyArray = kCoverSep;
const KeywordList KZNLayoutGroupKeyArray = kLayout;
const KeywordList kZNMailboxConstrainArray = kMailbox;
const KeywordList kZNMailboxConstrainAndRestoreDefaultArray = kMailboxRestore;
const KeywordList kZNSpecialPageConstrainAndRestoreDefaultArray = kSpecialPageRestore;
const KeywordList kZNWatermarkConstrainAndRestoreDefaultArray = kWatermarkRestore;
const KeywordList ppdKeyArrayMediaType = kMediaType;
const KeywordList kAdvancedFeatureKeys = kAdvanced;

// Whole-string, case-sensitive match: "VQJog" is found in kAdvancedFeatureKeys, but "Jog" is not.
// Null entries are skipped first, because comparing a string_view with a null pointer is
// undefined. An empty list gives false.
bool ListHasKeyword(KeywordList list, std::string_view keyword) {
  return std::any_of(list.begin(), list.end(),
                     [keyword](const char* k) { return k && keyword == k; });
}

const InterposerConstrainInfo Tray8InterposerConstrainInfo{"VQNumPunchHoles", "CoilPunch"};

// The IDs must stay distinct, since a control is told apart by its number; 110 is not used in this
// run. The tables below store the addresses of these constants, not their values.
const ControlID TabMarginSetupBtnCtrlID = 101;
const ControlID SeparatorSetupBtnCtrlID = 102;
const ControlID IntCoverListCtrlID = 103;
const ControlID IntBackCoverListCtrlID = 104;
const ControlID IntSheetListCtrlID = 105;
const ControlID BookletMarginCheckBoxCtrlID = 106;
const ControlID BookletMarginSetupBtnCtrlID = 107;
const ControlID OffsetStackingSetupBtnCtrlID = 108;
const ControlID OffsetStackingListCtrlID = 109;
const ControlID NumInSequenceSetupBtnCtrlID = 111;
const ControlID TrimmerSetupBtnCtrlID = 112;
const ControlID TrimmerListCtrlID = 113;

const PPDCtrlPositionData pfCtrlPositionData{titleHoffset, kControlDistance, kControlTopOffset,
                                             kMaxControlInPanel};

const PopupIniData PFListIniData{0, 1, -1, {}};
const CheckBoxIniData TabMarginCheckboxIniData{0, 0, -1, nullptr};
const CheckBoxIniData TrimmerCheckboxIniData{0, 0, -1, nullptr};
const CheckBoxIniData NumInSequenceCheckboxIniData{0, 0, -1, nullptr};
// Unlike the three check box records above, which pass null, this one carries a text in its last
// field.
const CheckBoxIniData BookletMarginCheckboxIniData{0, 0, -1, "Booklet Margin Title"};

namespace {

// Each array is the set of controls that one value acts on, so a set can grow without any change
// to the tables that refer to it.
const ControlID* const kSeparatorButton[] = {&SeparatorSetupBtnCtrlID};
const ControlID* const kTabMarginButton[] = {&TabMarginSetupBtnCtrlID};
const ControlID* const kNumInSeqButton[] = {&NumInSequenceSetupBtnCtrlID};
const ControlID* const kOffsetButton[] = {&OffsetStackingSetupBtnCtrlID};
const ControlID* const kTrimmerButton[] = {&TrimmerSetupBtnCtrlID};
const ControlID* const kBookletBoth[] = {&BookletMarginCheckBoxCtrlID,
                                         &BookletMarginSetupBtnCtrlID};
const ControlID* const kBookletButton[] = {&BookletMarginSetupBtnCtrlID};

// Value index -> controls disabled while it is selected.
const ControlList kFirstDisablesSeparator[] = {kSeparatorButton};
// Position 0 leads to kTabMarginButton and so to ID 101; value 1 has no entry. The order of
// entries is therefore tied to the order of the control's values.
const ControlList kOffDisablesTabMargin[] = {kTabMarginButton};
const ControlList kOffDisablesNumInSeq[] = {kNumInSeqButton};
// The same set stands three times because the position is the value: 0, 1 and 2 each lead to ID
// 108, and 3 is the first value without an entry.
const ControlList kFirstThreeDisableOffset[] = {kOffsetButton, kOffsetButton, kOffsetButton};
const ControlList kFirstDisablesTrimmer[] = {kTrimmerButton};
// Value 0 here reaches both the check box (106) and the button (107), while value 0 in the next
// table reaches only the button, so the check box does not list itself.
const ControlList kFirstDisablesBooklet[] = {kBookletBoth};
const ControlList kOffDisablesBookletButton[] = {kBookletButton};

// These are the cover, back cover and sheet lists, IDs 103 to 105.
const ControlID* const kBring[] = {&IntCoverListCtrlID, &IntBackCoverListCtrlID,
                                   &IntSheetListCtrlID};

}  // namespace

// Only the first member is filled in these records; the other three are left empty.
const ConstrainInfo SeparatorListCtrlCnstrnInfo{kFirstDisablesSeparator, {}, {}, {}};
const ConstrainInfo TabMarginShiftListCnstrnInfo{kOffDisablesTabMargin, {}, {}, {}};
const ConstrainInfo NumInSequenceCnstrnInfo{kOffDisablesNumInSeq, {}, {}, {}};
const ConstrainInfo OffsetStackingListCtrlCnstrnInfo{kFirstThreeDisableOffset, {}, {}, {}};
const ConstrainInfo TrimmerListCtrlCnstrnInfo{kFirstDisablesTrimmer, {}, {}, {}};
// Shares its table with TrimmerListCtrlCnstrnInfo, so an edit to kFirstDisablesTrimmer changes
// both the list and the switch.
const ConstrainInfo TrimmerCnstrnInfo{kFirstDisablesTrimmer, {}, {}, {}};
const ConstrainInfo BookletSelectionListCnstrnInfo{kFirstDisablesBooklet, {}, {}, {}};
const ConstrainInfo BookletMarginShiftListCnstrnInfo{kOffDisablesBookletButton, {}, {}, {}};

// The span only borrows kBring, which has static storage and so lives as long as the program.
const std::span<const ControlID* const> coverTypeListBringConsArray = kBring;

// The access records differ only in their ticket key: both type members are numeric and the last
// one is null. Two controls given the same key would share one stored value.
const AccessInfo SeparatorListAccessInfo{kNumericType, kNumericType, kSeparatorPageListTicket,
                                         nullptr};
const AccessInfo BookletMarginSwitchAccessInfo{kNumericType, kNumericType,
                                               kBookletMarginSwitchTicket, nullptr};
const AccessInfo TabMarginSwitchAccessInfo{kNumericType, kNumericType, kTabMarginSwitchTicket,
                                           nullptr};
const AccessInfo NumInSequenceSwitchAccessInfo{kNumericType, kNumericType,
                                               kNumInSequenceSwitchTicket, nullptr};
const AccessInfo OffsetStackingListAccessInfo{kNumericType, kNumericType, kOffsetStackingListTicket,
                                              nullptr};
// The trimmer has two keys, one for the selection and one for the switch, so the two values are
// kept apart.
const AccessInfo TrimmerSelectAccessInfo{kNumericType, kNumericType, kTrimmerSelectTicket, nullptr};
const AccessInfo TrimmerSwitchAccessInfo{kNumericType, kNumericType, kTrimmerSwitchTicket, nullptr};
const AccessInfo EjectOptionsListAccessInfo{kNumericType, kNumericType, kEjectOptionsListTicket,
                                            nullptr};

VQ_PDE_END
