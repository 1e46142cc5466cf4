/*
 * Builds the window that edits one tab margin in millimetres or in inches, and reports the margin
 * to the print summary. Constant tables describe a field, a stepper and a radio for each unit and
 * link them by control ID; the constructor hands them to the unit-pair base class, which makes the
 * controls. For the summary each field goes through its window to the features panel, and the
 * window's display style decides which of the two fields writes the entry.
 */
#include "PFTabMarginWnd.h"

#include "PFList.h"

VQ_PDE_BEGIN

const ControlID TabMarginInchStaticCtrlID = 201;
const ControlID TabMarginInchSideStaticCtrlID = 202;
const ControlID TabMarginMMStaticCtrlID = 203;
const ControlID TabMarginMMSideStaticCtrlID = 204;
const ControlID TabMarginInchTextCtrlID = 211;
const ControlID TabMarginInchArrowCtrlID = 212;
const ControlID TabMarginMMTextCtrlID = 213;
const ControlID TabMarginMMArrowCtrlID = 214;
const ControlID TabMarginMMRadioCtrlID = 215;
const ControlID TabMarginInchesRadioCtrlID = 216;

namespace {

// Ranges count the smallest step of each unit: tenths of a millimetre, hundredths of an inch. 150
// is 15.0 mm, and 15.0 / 25.4 = 0.5906, which gives 59 as the last whole hundredth that does not
// exceed it.
constexpr ValueRange kTabMarginMMRange{0, 150};
constexpr ValueRange kTabMarginInchRange{0, 59};

// 12.7 mm and 0.50 inch are the same length (0.50 * 25.4 = 12.7). Change one and the other has to
// follow, along with the 127 and 50 in the stepper rows.
const TextIniData TabMarginMMIniData{"0.0", "12.7", 1, 4};
const TextIniData TabMarginInchIniData{"0.00", "0.50", 1, 4};
const TextEditFilterData TabMarginMMFilterData{
    {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, "Message22b"};
const TextEditFilterData TabMarginInchFilterData{
    {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, "Message22b2"};
// The stepper works in counts where the field holds text, so "12.7" appears here as 127. The
// bounds 0 and 150 repeat kTabMarginMMRange and have to change with it, as 0 and 59 below do with
// kTabMarginInchRange.
const StepperIniData TabMarginLittleArrowMMIniData{0, 127, -1, 0, 150, 1};
const StepperIniData TabMarginLittleArrowInchIniData{0, 50, -1, 0, 59, 1};
const RadioIniData tabMargininchesRdioIniData{0, 0, -1, "Tab Margin Inches Radio Button Title",
                                              "Tab Margin Summary for Inches Radio Button Title"};
const RadioIniData tabMarginMMRdioIniData{0, 1, -1, "Tab Margin MM Radio Button Title",
                                          "Tab Margin Summary for MM Radio Button Title"};

// Fields are kept as plain strings, steppers and radios as numbers, each control under its own
// ticket key. The margin is therefore held four times, as text and as count in both units, and a
// change to one alone would leave them disagreeing.
const AccessInfo TabMarginMMTextAccessInfo{kPlainStringType, kPlainStringType,
                                           kTabMarginMMTextTicket, nullptr};
const AccessInfo TabMarginInchTextAccessInfo{kPlainStringType, kPlainStringType,
                                             kTabMarginInchesTextTicket, nullptr};
const AccessInfo TabMarginMMArrowAccessInfo{kNumericType, kNumericType, kTabMarginMMShiftTicket,
                                            nullptr};
const AccessInfo TabMarginInchArrowAccessInfo{kNumericType, kNumericType,
                                              kTabMarginInchesShiftTicket, nullptr};
const AccessInfo TabMarginInchesRadioAccessInfo{kNumericType, kNumericType,
                                                kTabMarginInchesRadioTicket, nullptr};
const AccessInfo TabMarginMMRadioAccessInfo{kNumericType, kNumericType, kTabMarginMMRadioTicket,
                                            nullptr};

// Update lists: a field names its stepper, then the other unit's field; a stepper its field.
const ControlID* const kMMTextUpdate[] = {&TabMarginMMArrowCtrlID, &TabMarginInchTextCtrlID};
const ControlID* const kInchTextUpdate[] = {&TabMarginInchArrowCtrlID, &TabMarginMMTextCtrlID};
// A stepper does not name the other unit. The way from the millimetre stepper to the inch field
// leads through the millimetre field, whose own list names it.
const ControlID* const kMMArrowUpdate[] = {&TabMarginMMTextCtrlID};
const ControlID* const kInchArrowUpdate[] = {&TabMarginInchTextCtrlID};
const ControlList kMMTextUpdateArray[] = {kMMTextUpdate};
const ControlList kInchTextUpdateArray[] = {kInchTextUpdate};
const ControlList kMMArrowUpdateArray[] = {kMMArrowUpdate};
const ControlList kInchArrowUpdateArray[] = {kInchArrowUpdate};
// The third member of a ConstrainInfo takes the update lists and the second the hide lists; the
// fields and steppers hide nothing, so theirs stays empty.
const ConstrainInfo TabMarginMMTextCnstrnInfo{{}, {}, kMMTextUpdateArray, {}};
const ConstrainInfo TabMarginInchTextCnstrnInfo{{}, {}, kInchTextUpdateArray, {}};
const ConstrainInfo TabMarginMMArrowCnstrnInfo{{}, {}, kMMArrowUpdateArray, {}};
const ConstrainInfo TabMarginInchArrowCnstrnInfo{{}, {}, kInchArrowUpdateArray, {}};

// Radios: while off, each hides its unit's pair and labels; each updates the other radio.
const ControlID* const kInchesRadioHideOff[] = {&TabMarginInchTextCtrlID, &TabMarginInchArrowCtrlID,
                                                &TabMarginInchStaticCtrlID,
                                                &TabMarginInchSideStaticCtrlID};
const ControlID* const kMMRadioHideOff[] = {&TabMarginMMTextCtrlID, &TabMarginMMArrowCtrlID,
                                            &TabMarginMMStaticCtrlID, &TabMarginMMSideStaticCtrlID};
// Since each radio names the other, switching to millimetres also brings the inches radio up to
// date, and its off state then hides the inch controls. Neither radio is in a hide list, so the
// way back stays visible.
const ControlID* const kInchesRadioUpdate[] = {&TabMarginMMRadioCtrlID};
const ControlID* const kMMRadioUpdate[] = {&TabMarginInchesRadioCtrlID};
// The position in the array is the radio's state: entry 0 applies while it is off, and the empty
// entry 1 hides nothing while it is on.
const ControlList kInchesRadioHide[] = {kInchesRadioHideOff, {}};
const ControlList kMMRadioHide[] = {kMMRadioHideOff, {}};
const ControlList kInchesRadioUpdateArray[] = {kInchesRadioUpdate};
const ControlList kMMRadioUpdateArray[] = {kMMRadioUpdate};
const ConstrainInfo TabMarginInchesRadioCnstrnInfo{
    {}, kInchesRadioHide, kInchesRadioUpdateArray, {}};
const ConstrainInfo TabMarginMMRadioCnstrnInfo{{}, kMMRadioHide, kMMRadioUpdateArray, {}};

// What a stepper or radio checks before it acts.
const ControlID* const kValidateMMText[] = {&TabMarginMMTextCtrlID};
const ControlID* const kValidateInchText[] = {&TabMarginInchTextCtrlID};

// The record is filled by position: field, filter, range, stepper, radio, then the list to
// validate. It points at the tables above instead of holding them, so those must live as long as
// the record.
const UnitRecords kTabMarginMMUnit{{&TabMarginMMTextCtrlID, &TabMarginMMIniData,
                                    &TabMarginMMTextCnstrnInfo, &TabMarginMMTextAccessInfo},
                                   &TabMarginMMFilterData,
                                   kTabMarginMMRange,
                                   {&TabMarginMMArrowCtrlID, &TabMarginLittleArrowMMIniData,
                                    &TabMarginMMArrowCnstrnInfo, &TabMarginMMArrowAccessInfo},
                                   {&TabMarginMMRadioCtrlID, &tabMarginMMRdioIniData,
                                    &TabMarginMMRadioCnstrnInfo, &TabMarginMMRadioAccessInfo},
                                   kValidateMMText};
const UnitRecords kTabMarginInchUnit{
    {&TabMarginInchTextCtrlID, &TabMarginInchIniData, &TabMarginInchTextCnstrnInfo,
     &TabMarginInchTextAccessInfo},
    &TabMarginInchFilterData,
    kTabMarginInchRange,
    {&TabMarginInchArrowCtrlID, &TabMarginLittleArrowInchIniData, &TabMarginInchArrowCnstrnInfo,
     &TabMarginInchArrowAccessInfo},
    {&TabMarginInchesRadioCtrlID, &tabMargininchesRdioIniData, &TabMarginInchesRadioCnstrnInfo,
     &TabMarginInchesRadioAccessInfo},
    kValidateInchText};

constexpr const char* kTabMarginMMStaticKey = "Tab Margin MM Static Text";
constexpr const char* kTabMarginInchStaticKey = "Tab Margin Inch Static Text";
constexpr const char* kTabMarginMMSideKey = "Tab Margin MM Side Static Text";
constexpr const char* kTabMarginInchSideKey = "Tab Margin Inch Side Static Text";
constexpr const char* kTabMarginSummaryKey = "Tab Margin Text";
constexpr const char* kTabMarginHelpPage = "TabMarginShift.htm";

// The window style a field contributes under: 1 for millimetres, 0 for inches.
int TabSummary(BaseControl& field, const std::string& title, int fieldStyle,
               const std::string& stored, const std::string& unitLabel,
               vq::host::SummaryInfo& summary) {
  // The panel is reached in two steps, field to window and window to its parent. If either cast
  // fails, or the panel's tab margin shift is off, nothing is added to the summary.
  auto* window = dynamic_cast<PFTabMarginWnd*>(field.parentPanel());
  auto* state = dynamic_cast<FeaturesPanelState*>(window ? window->GetParentWnd() : nullptr);
  if (!window || !state || !state->IsTabMarginShift()) return 0;
  // AddUnits gets one summary key for both fields, so without this test the second field would
  // overwrite the entry of the first. With style 1 the millimetre field passes and the inch field
  // stops here.
  if (window->getTabMarginShiftValueDisplayStyle() != fieldStyle) return 0;
  // The title must be looked up before the assignment below creates its entry. A repeated call
  // then replaces the value without listing the title twice.
  if (!summary.entries.count(title)) summary.order.push_back(title);
  summary.entries[title] = stored + " " + unitLabel;
  return 0;
}

}  // namespace

// The 1 passed here must agree with what DisplayStyle() returns for millimetres. The side label
// doubles as the unit, so a field holding "12.7" reports "12.7", a space and that label.
int PFTabMMTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!titleKey()) return 0;
  return TabSummary(*this, Localized(titleKey()), 1, ControlText(), Localized(kTabMarginMMSideKey),
                    summary);
}

int PFTabInchesTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!titleKey()) return 0;
  return TabSummary(*this, Localized(titleKey()), 0, ControlText(),
                    Localized(kTabMarginInchSideKey), summary);
}

PFTabMarginWnd::PFTabMarginWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey)
    : PFUnitPairWnd(std::move(layout), titleKey) {
  // The radios' hide lists name these four labels, so each is added under the same ID that the
  // lists use.
  AddLabel(TabMarginMMStaticCtrlID, kTabMarginMMStaticKey);
  AddLabel(TabMarginInchStaticCtrlID, kTabMarginInchStaticKey);
  AddLabel(TabMarginMMSideStaticCtrlID, kTabMarginMMSideKey);
  AddLabel(TabMarginInchSideStaticCtrlID, kTabMarginInchSideKey);

  // Millimetres come before inches in the field types, the stepper types, the records and the
  // members alike. PFTabMMTextEditCtrl reports under style 1 with the millimetre label, so it has
  // to be paired with the millimetre record.
  AddUnits<PFTabMMTextEditCtrl, PFTabInchesTextEditCtrl, PFTabMMLittleArrowControl,
           PFTabInchesLittleArrowControl>(kTabMarginSummaryKey, kTabMarginMMUnit,
                                          kTabMarginInchUnit, mmField_, inchField_);

  AddWindowButtons(kTabOKTag, kTabCancelTag, kTabDefaultTag, kTabHelpTag, kTabMarginHelpPage);
}

int PFTabMarginWnd::getTabMarginShiftValueDisplayStyle() const { return DisplayStyle(); }

VQ_PDE_END
