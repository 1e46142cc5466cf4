/*
 * Builds three small setup windows from constant records, one record per window, through the
 * shared PFCountWnd constructor. A window pairs a digits field with a stepper; the two hold the
 * same number, as text and as a numeric, and refer to each other by control ID through their
 * update lists. The derived windows differ in the record and in the class of field they pass in.
 * At summary time a field reaches the Features panel through its window's parent and adds a line
 * only while the panel option it belongs to is in force.
 */
#include "PFNumInSequenceWnd.h"

#include "PFList.h"

VQ_PDE_BEGIN

const ControlID NumInSequenceStaticCtrlID = 611;
// The records below store the addresses of these IDs, and the constructor dereferences them to
// find the controls in the layout. A number changed here has to be changed in the layout too.
const ControlID NumInSequenceTextCtrlID = 612;
const ControlID NumInSequenceArrowCtrlID = 613;
const ControlID OffsetStackingPagesStaticCtrlID = 601;
const ControlID OffsetStackingPagesTextCtrlID = 602;
const ControlID OffsetStackingPagesArrowCtrlID = 603;
const ControlID OffsetStackingUnitsStaticCtrlID = 701;
const ControlID OffsetStackingUnitsTextCtrlID = 702;
const ControlID OffsetStackingUnitsArrowCtrlID = 703;

namespace {

using vq::prefs::Domain;

// The offset-stacking choices the offset windows belong to (1-based).
constexpr int kOffsetPerPagesChoice = 4;
// Compared with getOffsetStackingValue(), which gives 0 without the list, so neither offset field
// reports anything on a device lacking it.
constexpr int kOffsetPerCopiesChoice = 5;

constexpr const char* kNumInSequenceHelpPage = "NumberInSequence.htm";
constexpr const char* kOffsetStackingHelpPage = "PageOffset.htm";

// The starting text repeats the starting number in the matching stepper record below (3, 2 and 2),
// so both controls open on the same value. The last figure equals the digit count of the window's
// upper bound: 254 has three digits, 65000 five, 9999 four. Raising a bound past a power of ten
// means changing it here as well.
const TextIniData NumInSequenceIniData{"3", "3", 1, 3};
const TextIniData OffsetStackingPagesIniData{"2", "2", 1, 5};
const TextIniData OffsetStackingUnitsIniData{"2", "2", 1, 4};
// 0x30 to 0x39 are the characters 0 to 9, so a sign, a decimal point or a blank falls outside the
// filter. Digits alone do not make a value valid: 0 and 999 consist of digits but lie outside 1 to
// 254, which is why the record also carries a ValueRange.
const TextEditFilterData NumInSequenceFilterData{
    {1, {{{0x30, 0x39}}}}, {1, {{{0x30, 0x39}}}}, "Message22k"};
const TextEditFilterData OffsetStackingPagesFilterData{
    {1, {{{0x30, 0x39}}}}, {1, {{{0x30, 0x39}}}}, "Message22l"};
const TextEditFilterData OffsetStackingUnitsFilterData{
    {1, {{{0x30, 0x39}}}}, {1, {{{0x30, 0x39}}}}, "Message22m"};
// The bounds here (1 to 254, 2 to 65000, 2 to 9999) are repeated as the ValueRange in the window
// records. Change both together, or the arrows and the typed text would accept different numbers.
const StepperIniData NumInSequenceArrowIniData{0, 3, -1, 1, 254, 1};
const StepperIniData OffsetStackingPagesArrowIniData{0, 2, -1, 2, 65000, 1};
const StepperIniData OffsetStackingUnitsArrowIniData{0, 2, -1, 2, 9999, 1};

// Field and stepper have separate ticket keys for one setting: a plain string for the text and a
// numeric for the arrow.
const AccessInfo NumInSequenceTextAccessInfo{kPlainStringType, kPlainStringType,
                                             kNumInSequenceTextTicket, nullptr};
const AccessInfo NumInSequenceArrowAccessInfo{kNumericType, kNumericType, kNumInSequenceArrowTicket,
                                              nullptr};
const AccessInfo OffsetStackingPagesTextAccessInfo{kPlainStringType, kPlainStringType,
                                                   kOffsetStackingPagesTextTicket, nullptr};
const AccessInfo OffsetStackingPagesArrowAccessInfo{kNumericType, kNumericType,
                                                    kOffsetStackingPagesArrowTicket, nullptr};
const AccessInfo OffsetStackingUnitsTextAccessInfo{kPlainStringType, kPlainStringType,
                                                   kOffsetStackingUnitsTextTicket, nullptr};
const AccessInfo OffsetStackingUnitsArrowAccessInfo{kNumericType, kNumericType,
                                                    kOffsetStackingUnitsArrowTicket, nullptr};

// A field's update list names its stepper; a stepper's names (and first validates) its field.
const ControlID* const kNumInSeqTextUpdate[] = {&NumInSequenceArrowCtrlID};
const ControlID* const kNumInSeqArrowUpdate[] = {&NumInSequenceTextCtrlID};
const ControlID* const kPagesTextUpdate[] = {&OffsetStackingPagesArrowCtrlID};
const ControlID* const kPagesArrowUpdate[] = {&OffsetStackingPagesTextCtrlID};
const ControlID* const kUnitsTextUpdate[] = {&OffsetStackingUnitsArrowCtrlID};
const ControlID* const kUnitsArrowUpdate[] = {&OffsetStackingUnitsTextCtrlID};
// ConstrainInfo takes lists of lists, so the single ID is wrapped twice: the ID's address in a
// list, then that list in an array.
const ControlList kNumInSeqTextUpdateArray[] = {kNumInSeqTextUpdate};
const ControlList kNumInSeqArrowUpdateArray[] = {kNumInSeqArrowUpdate};
const ControlList kPagesTextUpdateArray[] = {kPagesTextUpdate};
const ControlList kPagesArrowUpdateArray[] = {kPagesArrowUpdate};
const ControlList kUnitsTextUpdateArray[] = {kUnitsTextUpdate};
const ControlList kUnitsArrowUpdateArray[] = {kUnitsArrowUpdate};
// Just the third member, the update lists, is filled; the empty ones give these controls no other
// rules.
const ConstrainInfo NumInSeqTextCnstrnInfo{{}, {}, kNumInSeqTextUpdateArray, {}};
const ConstrainInfo NumInSeqArrowCnstrnInfo{{}, {}, kNumInSeqArrowUpdateArray, {}};
const ConstrainInfo PagesTextCnstrnInfo{{}, {}, kPagesTextUpdateArray, {}};
const ConstrainInfo PagesArrowCnstrnInfo{{}, {}, kPagesArrowUpdateArray, {}};
const ConstrainInfo UnitsTextCnstrnInfo{{}, {}, kUnitsTextUpdateArray, {}};
const ConstrainInfo UnitsArrowCnstrnInfo{{}, {}, kUnitsArrowUpdateArray, {}};

// Filled by position, and several neighbours share a type: swapping the field and stepper IDs
// would still compile but look up the wrong controls. The stepper's update list appears twice,
// inside its ConstrainInfo and again as the list to validate.
const CountWindowData kNumInSequenceData{
    &NumInSequenceStaticCtrlID,    "Number In Sequence Static Text",
    &NumInSequenceIniData,         &NumInSequenceFilterData,
    &NumInSeqTextCnstrnInfo,       &NumInSequenceTextAccessInfo,
    "Number In Sequence Text",     ValueRange{1, 254},
    &NumInSequenceArrowIniData,    &NumInSeqArrowCnstrnInfo,
    &NumInSequenceArrowAccessInfo, kNumInSeqArrowUpdate,
    &NumInSequenceTextCtrlID,      &NumInSequenceArrowCtrlID,
    kNumInSeqButtonTags,           kNumInSequenceHelpPage};
// The lower bound is 2 here and in the copies window, so 1 is out of range, unlike in the
// number-in-sequence window.
const CountWindowData kOffsetStackingPagesData{&OffsetStackingPagesStaticCtrlID,
                                               "Offset Stacking Pages Static Text",
                                               &OffsetStackingPagesIniData,
                                               &OffsetStackingPagesFilterData,
                                               &PagesTextCnstrnInfo,
                                               &OffsetStackingPagesTextAccessInfo,
                                               "Offset Stacking Pages Text",
                                               ValueRange{2, 65000},
                                               &OffsetStackingPagesArrowIniData,
                                               &PagesArrowCnstrnInfo,
                                               &OffsetStackingPagesArrowAccessInfo,
                                               kPagesArrowUpdate,
                                               &OffsetStackingPagesTextCtrlID,
                                               &OffsetStackingPagesArrowCtrlID,
                                               kOffsetPagesButtonTags,
                                               kOffsetStackingHelpPage};
const CountWindowData kOffsetStackingUnitsData{&OffsetStackingUnitsStaticCtrlID,
                                               "Offset Stacking Copies Static Text",
                                               &OffsetStackingUnitsIniData,
                                               &OffsetStackingUnitsFilterData,
                                               &UnitsTextCnstrnInfo,
                                               &OffsetStackingUnitsTextAccessInfo,
                                               "Offset Stacking Copies Text",
                                               ValueRange{2, 9999},
                                               &OffsetStackingUnitsArrowIniData,
                                               &UnitsArrowCnstrnInfo,
                                               &OffsetStackingUnitsArrowAccessInfo,
                                               kUnitsArrowUpdate,
                                               &OffsetStackingUnitsTextCtrlID,
                                               &OffsetStackingUnitsArrowCtrlID,
                                               kOffsetUnitsButtonTags,
                                               kOffsetStackingHelpPage};

}  // namespace

// The result is 0 on every path; the line itself is delivered through `summary`.
int PFNumInSeqTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!titleKey() || isHidden()) return 0;
  // The field's direct parent is the setup window, and the option switches live one level up, on
  // the panel. If either cast fails, the pointer stays null and the field is left out of the
  // summary.
  auto* window = dynamic_cast<PopupWinInPanel*>(parentPanel());
  auto* state = dynamic_cast<FeaturesPanelState*>(window ? window->GetParentWnd() : nullptr);
  if (!state || !SummaryHolds(*state)) return 0;
  const std::string title = Localized(titleKey());
  // The title enters `order` once, while the value is overwritten each time, so a repeated call
  // refreshes the line instead of duplicating it.
  if (!summary.entries.count(title)) summary.order.push_back(title);
  // The value OK applied, not what was left typed in a cancelled window.
  summary.entries[title] = ControlText();
  return 0;
}

bool PFNumInSeqTextEditCtrl::SummaryHolds(FeaturesPanelState& state) const {
  return state.IsNumberInSequence();
}

// With choice 4 selected the pages field reports and the copies field, which needs 5, stays
// silent; at most one of the two appears.
bool PFOffsetStackingPagesTextEditCtrl::SummaryHolds(FeaturesPanelState& state) const {
  return state.getOffsetStackingValue() == kOffsetPerPagesChoice;
}

bool PFOffsetStackingUnitsTextEditCtrl::SummaryHolds(FeaturesPanelState& state) const {
  return state.getOffsetStackingValue() == kOffsetPerCopiesChoice;
}

// The base class takes the layout first, so controls are looked up with Find and `layout` must not
// be used in the body. The field comes in ready made because a virtual call from this constructor
// would not reach the derived window.
PFCountWnd::PFCountWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                       const CountWindowData& data, std::unique_ptr<PFNumInSeqTextEditCtrl> field)
    : PFSetupWnd(std::move(layout), titleKey) {
  auto label = std::make_unique<StaticTextEditControl>();
  label->CreateControl(Find(*data.labelID), nullptr, nullptr, nullptr, Domain::CurrentUser, nullptr,
                       data.labelKey);
  Add(std::move(label));

  // Without a field the window still gets its label, stepper and buttons, and field_ is not
  // assigned here.
  if (field) {
    field->CreateControl(Find(*data.fieldID), data.fieldIniData, data.fieldConstrain,
                         data.fieldAccess, Domain::CurrentUser, data.filter, data.summaryKey,
                         LengthUnit::Millimetre, data.range);
    // Ownership passes to the window and `field` is null afterwards; later code has to go through
    // field_.
    field_ = Add(std::move(field));
  }
  auto stepper = std::make_unique<PFNumInSeqLittleArrowControl>();
  stepper->CreateControl(Find(*data.stepperID), data.stepperIniData, data.stepperConstrain,
                         data.stepperAccess, Domain::CurrentUser, nullptr, data.stepperValidate);
  Add(std::move(stepper));

  AddWindowButtons(data.buttons.ok, data.buttons.cancel, data.buttons.defaults, data.buttons.help,
                   data.helpPage);
}

PFNumInSequenceWnd::PFNumInSequenceWnd(std::unique_ptr<vq::ui::Container> layout,
                                       const char* titleKey)
    : PFCountWnd(std::move(layout), titleKey, kNumInSequenceData,
                 std::make_unique<PFNumInSeqTextEditCtrl>()) {}

// The record and the field class must belong together: the record sets range and tickets, the
// class decides when the summary shows the value.
PFOffsetStackingPagesWnd::PFOffsetStackingPagesWnd(std::unique_ptr<vq::ui::Container> layout,
                                                   const char* titleKey)
    : PFCountWnd(std::move(layout), titleKey, kOffsetStackingPagesData,
                 std::make_unique<PFOffsetStackingPagesTextEditCtrl>()) {}

PFOffsetStackingUnitsWnd::PFOffsetStackingUnitsWnd(std::unique_ptr<vq::ui::Container> layout,
                                                   const char* titleKey)
    : PFCountWnd(std::move(layout), titleKey, kOffsetStackingUnitsData,
                 std::make_unique<PFOffsetStackingUnitsTextEditCtrl>()) {}

VQ_PDE_END
