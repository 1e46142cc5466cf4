/*
 * Builds the two trimmer windows from static tables and keeps their ranges in step with the sheet.
 * Each table row ties one part (height, width or adjustment) to its widget IDs, defaults, storage
 * keys and update rules; AddPart turns a row into labels, fields and steppers for both units and
 * remembers the fields and steppers in the part's slot. The controls read the sheet held in paper_
 * through ScaleOf, so opening, load, store and summary each call RefreshPaper before the base
 * class goes to work. Cancel copies taken after the values are shown let OnCancel put back what
 * stepper clicks have committed.
 */
#include "PFTrimmerWnd.h"

#include <syslog.h>

#include "PFList.h"
#include "pde/controls/ChoiceControls.h"

VQ_PDE_BEGIN

// The rules of one part's unit pair: a field names its stepper, then the other unit's field; a
// stepper names its field, which is also the one it validates before it moves.
struct TrimmerPairRules {
  // Stores the addresses of members of `ids`, not copies of them, so the ID set has to outlive the
  // rules; never pass a temporary.
  TrimmerPairRules(const TrimmerPartIDs& ids)
      : mmFieldUpdate{&ids.mmStepper, &ids.inchField},
        inchFieldUpdate{&ids.inchStepper, &ids.mmField},
        mmStepperUpdate{&ids.mmField},
        inchStepperUpdate{&ids.inchField} {}
  // The lists and records below are built from this object's own arrays. A member-by-member copy
  // would carry over lists built from the source's arrays, so copying is ruled out and users hold
  // a pointer or reference instead.
  TrimmerPairRules(const TrimmerPairRules&) = delete;
  TrimmerPairRules& operator=(const TrimmerPairRules&) = delete;

  // The two field lists name each other's field: the millimetre field leads to the inch field and
  // the inch field back to the millimetre one, so the rules form a ring between the units.
  const ControlID* const mmFieldUpdate[2];
  const ControlID* const inchFieldUpdate[2];
  // A stepper names only its own field; the other unit appears in that field's list, not here.
  const ControlID* const mmStepperUpdate[1];
  const ControlID* const inchStepperUpdate[1];
  // Members are initialised in the order they are declared: ID arrays, then the lists over them,
  // then the records over the lists. Keep the three groups in this order when adding a rule.
  const ControlList mmFieldLists[1]{mmFieldUpdate};
  const ControlList inchFieldLists[1]{inchFieldUpdate};
  const ControlList mmStepperLists[1]{mmStepperUpdate};
  const ControlList inchStepperLists[1]{inchStepperUpdate};
  const ConstrainInfo mmField{{}, {}, mmFieldLists, {}};
  const ConstrainInfo inchField{{}, {}, inchFieldLists, {}};
  const ConstrainInfo mmStepper{{}, {}, mmStepperLists, {}};
  const ConstrainInfo inchStepper{{}, {}, inchStepperLists, {}};
};

namespace {

using vq::prefs::Domain;

constexpr std::size_t kMM = 0;
constexpr std::size_t kInch = 1;
// Gives the position of a unit in every two-element array of a PartSlot. Those arrays are filled
// millimetres first, as in the staticIni and stepperIni lists in AddPart, so the two constants and
// those lists have to change together.
std::size_t Index(LengthUnit unit) { return unit == LengthUnit::Millimetre ? kMM : kInch; }

constexpr const char* kTrimmerHelpPage = "Trimmer.htm";
constexpr const char* kThreeEdgeHelpPage = "ThreeEdgeTrimmer.htm";
constexpr const char* kMMSideKey = "Trimmer MM Side Static Text";
constexpr const char* kInchSideKey = "Trimmer Inches Side Static Text";
constexpr const char* kRangeMessageKey = "Message51";

// The list choices the windows belong to (1-based).
constexpr int kForeEdgeChoice = 2;
constexpr int kThreeEdgeChoice = 3;

// Field records. Default texts are cuts (the adjustment: the shift) in steps.
const TextIniData TrimmerMMIniData{"0.0", "80", 1, 5};
// Cuts are whole steps of the field's own unit, so a part needs a separate default for each unit:
// 80 for millimetres goes with 31 for inches here, 180 with 70 for the height. Changing one of a
// pair means changing the other.
const TextIniData TrimmerInchIniData{"0.00", "31", 1, 4};
const TextIniData TrimmerHeightMMIniData{"0.0", "180", 1, 5};
const TextIniData TrimmerHeightInchIniData{"0.00", "70", 1, 5};
const TextIniData TrimmerWidthMMIniData{"0.0", "80", 1, 5};
const TextIniData TrimmerWidthInchIniData{"0.00", "31", 1, 4};
const TextIniData TrimmerAdjustMMIniData{"0.0", "0", 1, 5};
const TextIniData TrimmerAdjustInchIniData{"0.00", "0", 1, 5};
// The leading number is the count of character ranges that follow, 2 here, and has to grow with
// the list. The adjustment has its own record with 3 ranges because it is the one signed part.
const TextEditFilterData TrimmerFilterData{
    {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, kRangeMessageKey};
const TextEditFilterData TrimmerAdjustFilterData{{3, {{{0x2D, 0x2D}, {0x2E, 0x2E}, {0x30, 0x39}}}},
                                                 {3, {{{0x2D, 0x2D}, {0x2E, 0x2E}, {0x30, 0x39}}}},
                                                 kRangeMessageKey};

// Stepper records; their ranges are replaced by the sheet's each time.
const StepperIniData TrimmerLittleArrowMMIniData{0, 80, -1, 0, 9999, 1};
// The second number repeats the default cut of the matching field record: 80 and 31 here, 180 and
// 70 for the height, 0 and 0 for the adjustment. Keep them equal, or a field and its arrows start
// from different cuts.
const StepperIniData TrimmerLittleArrowInchIniData{0, 31, -1, 0, 99, 1};
const StepperIniData TrimmerHeightLittleArrowMMIniData{0, 180, -1, 0, 9999, 1};
const StepperIniData TrimmerHeightLittleArrowInchIniData{0, 70, -1, 0, 99, 1};
const StepperIniData TrimmerAdjustLittleArrowMMIniData{0, 0, -1, 0, 9999, 1};
const StepperIniData TrimmerAdjustLittleArrowInchIniData{0, 0, -1, 0, 99, 1};

// Both windows use these two radio records, so a changed title or default shows in both. The
// second number is what makes millimetres the default unit: 0 here, 1 in the millimetres record.
const RadioIniData trimmerinchesRdioIniData{0, 0, -1, "Trimmer Inches Radio Button Title",
                                            "Trimmer Summary for Inches Radio Button Title"};
const RadioIniData trimmerMMRdioIniData{0, 1, -1, "Trimmer MM Radio Button Title",
                                        "Trimmer Summary for MM Radio Button Title"};

// A field stores its number as text while steppers and radios store a number, so each part has
// four value keys: text and shift, for each of the two units.
constexpr AccessInfo Text(const char* key) { return {kPlainStringType, kPlainStringType, key}; }
constexpr AccessInfo Number(const char* key) { return {kNumericType, kNumericType, key}; }

const AccessInfo TrimmerMMTextAccessInfo = Text(kTrimmerMMTextTicket);
const AccessInfo TrimmerInchTextAccessInfo = Text(kTrimmerInchesTextTicket);
const AccessInfo TrimmerMMShiftAccessInfo = Number(kTrimmerMMShiftTicket);
const AccessInfo TrimmerInchShiftAccessInfo = Number(kTrimmerInchesShiftTicket);
const AccessInfo TrimmerInchesRadioAccessInfo = Number(kTrimmerInchesRadioTicket);
const AccessInfo TrimmerMMRadioAccessInfo = Number(kTrimmerMMRadioTicket);
const AccessInfo HeightMMTextAccessInfo = Text(kTrimmerHeightMMTextTicket);
const AccessInfo HeightInchTextAccessInfo = Text(kTrimmerHeightInchesTextTicket);
const AccessInfo HeightMMShiftAccessInfo = Number(kTrimmerHeightMMShiftTicket);
const AccessInfo HeightInchShiftAccessInfo = Number(kTrimmerHeightInchesShiftTicket);
const AccessInfo WidthMMTextAccessInfo = Text(kTrimmerWidthMMTextTicket);
const AccessInfo WidthInchTextAccessInfo = Text(kTrimmerWidthInchesTextTicket);
const AccessInfo WidthMMShiftAccessInfo = Number(kTrimmerWidthMMShiftTicket);
const AccessInfo WidthInchShiftAccessInfo = Number(kTrimmerWidthInchesShiftTicket);
const AccessInfo AdjustMMTextAccessInfo = Text(kTrimmerAdjustMMTextTicket);
const AccessInfo AdjustInchTextAccessInfo = Text(kTrimmerAdjustInchesTextTicket);
const AccessInfo AdjustMMShiftAccessInfo = Number(kTrimmerAdjustMMShiftTicket);
const AccessInfo AdjustInchShiftAccessInfo = Number(kTrimmerAdjustInchesShiftTicket);
// The three-edge window shares the radio records with the trimmer window but has its own keys, so
// the unit chosen in one window is stored apart from the unit chosen in the other.
const AccessInfo TopLowerInchesRadioAccessInfo = Number(kTrimmerTopLowerInchesRadioTicket);
const AccessInfo TopLowerMMRadioAccessInfo = Number(kTrimmerTopLowerMMRadioTicket);

const TrimmerPairRules kTrimmerRules(kTrimmerIDs);
const TrimmerPairRules kHeightRules(kTrimmerHeightIDs);
const TrimmerPairRules kWidthRules(kTrimmerWidthIDs);
const TrimmerPairRules kAdjustRules(kTrimmerAdjustIDs);

// The trimmer window's single cut is handled as a width. This does not clash with kWidthPart,
// because each window object fills its own slots and adds only one of the two. Its last entry is a
// cutting-size key, where the three-edge parts give the key of a finished size.
const TrimmerPartData kTrimmerPart{TrimmerPart::Width,
                                   &kTrimmerIDs,
                                   "Trimmer MM Static Text",
                                   "Trimmer Inch Static Text",
                                   &TrimmerMMIniData,
                                   &TrimmerInchIniData,
                                   &TrimmerFilterData,
                                   &kTrimmerRules,
                                   &TrimmerMMTextAccessInfo,
                                   &TrimmerInchTextAccessInfo,
                                   &TrimmerMMShiftAccessInfo,
                                   &TrimmerInchShiftAccessInfo,
                                   &TrimmerLittleArrowMMIniData,
                                   &TrimmerLittleArrowInchIniData,
                                   "Trimmer Text",
                                   kTrimmerMMCuttingSizeTicket};
const TrimmerPartData kHeightPart{TrimmerPart::Height,
                                  &kTrimmerHeightIDs,
                                  "Trimmer Height MM Static Text",
                                  "Trimmer Height Inch Static Text",
                                  &TrimmerHeightMMIniData,
                                  &TrimmerHeightInchIniData,
                                  &TrimmerFilterData,
                                  &kHeightRules,
                                  &HeightMMTextAccessInfo,
                                  &HeightInchTextAccessInfo,
                                  &HeightMMShiftAccessInfo,
                                  &HeightInchShiftAccessInfo,
                                  &TrimmerHeightLittleArrowMMIniData,
                                  &TrimmerHeightLittleArrowInchIniData,
                                  "Trimmer Height Edit Text",
                                  kTrimmerHeightMMSizeTicket};
// Reuses the trimmer window's stepper records. That works because AddPart copies them into the
// window's slot and the sheet's range is written to the copy, so one window's range cannot reach
// the other.
const TrimmerPartData kWidthPart{TrimmerPart::Width,
                                 &kTrimmerWidthIDs,
                                 "Trimmer Width MM Static Text",
                                 "Trimmer Width Inch Static Text",
                                 &TrimmerWidthMMIniData,
                                 &TrimmerWidthInchIniData,
                                 &TrimmerFilterData,
                                 &kWidthRules,
                                 &WidthMMTextAccessInfo,
                                 &WidthInchTextAccessInfo,
                                 &WidthMMShiftAccessInfo,
                                 &WidthInchShiftAccessInfo,
                                 &TrimmerLittleArrowMMIniData,
                                 &TrimmerLittleArrowInchIniData,
                                 "Trimmer Width Edit Text",
                                 kTrimmerWidthMMSizeTicket};
const TrimmerPartData kAdjustPart{TrimmerPart::Adjust,
                                  &kTrimmerAdjustIDs,
                                  "Trimmer Adjust MM Static Text",
                                  "Trimmer Adjust Inch Static Text",
                                  &TrimmerAdjustMMIniData,
                                  &TrimmerAdjustInchIniData,
                                  &TrimmerAdjustFilterData,
                                  &kAdjustRules,
                                  &AdjustMMTextAccessInfo,
                                  &AdjustInchTextAccessInfo,
                                  &AdjustMMShiftAccessInfo,
                                  &AdjustInchShiftAccessInfo,
                                  &TrimmerAdjustLittleArrowMMIniData,
                                  &TrimmerAdjustLittleArrowInchIniData,
                                  "Trimmer Adjust Edit Text",
                                  kTrimmerAdjustMMSizeTicket};

// Trimmer window radios: while off each hides its unit's widgets; each updates the other radio;
// before switching each validates the field about to be hidden.
const ControlID* const kTrimmerInchesHideOff[] = {&kTrimmerIDs.inchField, &kTrimmerIDs.inchStepper,
                                                  &kTrimmerIDs.inchLabel, &kTrimmerIDs.inchSide};
const ControlID* const kTrimmerMMHideOff[] = {&kTrimmerIDs.mmField, &kTrimmerIDs.mmStepper,
                                              &kTrimmerIDs.mmLabel, &kTrimmerIDs.mmSide};
const ControlID* const kTrimmerInchesUpdate[] = {&kTrimmerMMRadioID};
const ControlID* const kTrimmerMMUpdate[] = {&kTrimmerInchesRadioID};
// The first list applies while the radio is off, the second while it is on. The second is empty
// because a radio that is on hides nothing; the other radio, then off, hides the other unit's
// widgets.
const ControlList kTrimmerInchesHide[] = {kTrimmerInchesHideOff, {}};
const ControlList kTrimmerMMHide[] = {kTrimmerMMHideOff, {}};
const ControlList kTrimmerInchesUpdateArray[] = {kTrimmerInchesUpdate};
const ControlList kTrimmerMMUpdateArray[] = {kTrimmerMMUpdate};
const ConstrainInfo TrimmerInchesRadioCnstrnInfo{
    {}, kTrimmerInchesHide, kTrimmerInchesUpdateArray, {}};
const ConstrainInfo TrimmerMMRadioCnstrnInfo{{}, kTrimmerMMHide, kTrimmerMMUpdateArray, {}};
// These lists are named for the unit of the field they check, not for the radio that uses them.
// The constructor hands each one to the radio of the opposite unit.
const ControlID* const kTrimmerValidateMM[] = {&kTrimmerIDs.mmField};
const ControlID* const kTrimmerValidateInch[] = {&kTrimmerIDs.inchField};

// Three-edge radios, the same over the three parts.
const ControlID* const kTopLowerInchesHideOff[] = {
    &kTrimmerHeightIDs.inchField,   &kTrimmerHeightIDs.inchStepper, &kTrimmerHeightIDs.inchLabel,
    &kTrimmerHeightIDs.inchSide,    &kTrimmerWidthIDs.inchField,    &kTrimmerWidthIDs.inchStepper,
    &kTrimmerWidthIDs.inchLabel,    &kTrimmerWidthIDs.inchSide,     &kTrimmerAdjustIDs.inchField,
    &kTrimmerAdjustIDs.inchStepper, &kTrimmerAdjustIDs.inchLabel,   &kTrimmerAdjustIDs.inchSide};
// Twelve entries: field, stepper, range label and side label for each of three parts. A widget
// added to a part has to be entered here or in the inches list too, or it stays visible in both
// units.
const ControlID* const kTopLowerMMHideOff[] = {
    &kTrimmerHeightIDs.mmField,   &kTrimmerHeightIDs.mmStepper, &kTrimmerHeightIDs.mmLabel,
    &kTrimmerHeightIDs.mmSide,    &kTrimmerWidthIDs.mmField,    &kTrimmerWidthIDs.mmStepper,
    &kTrimmerWidthIDs.mmLabel,    &kTrimmerWidthIDs.mmSide,     &kTrimmerAdjustIDs.mmField,
    &kTrimmerAdjustIDs.mmStepper, &kTrimmerAdjustIDs.mmLabel,   &kTrimmerAdjustIDs.mmSide};
const ControlID* const kTopLowerInchesUpdate[] = {&kTrimmerTopLowerMMRadioID};
const ControlID* const kTopLowerMMUpdate[] = {&kTrimmerTopLowerInchesRadioID};
const ControlList kTopLowerInchesHide[] = {kTopLowerInchesHideOff, {}};
const ControlList kTopLowerMMHide[] = {kTopLowerMMHideOff, {}};
const ControlList kTopLowerInchesUpdateArray[] = {kTopLowerInchesUpdate};
const ControlList kTopLowerMMUpdateArray[] = {kTopLowerMMUpdate};
const ConstrainInfo TopLowerInchesRadioCnstrnInfo{
    {}, kTopLowerInchesHide, kTopLowerInchesUpdateArray, {}};
const ConstrainInfo TopLowerMMRadioCnstrnInfo{{}, kTopLowerMMHide, kTopLowerMMUpdateArray, {}};
// The adjustment first: a height is checked against the adjustment the window shows.
const ControlID* const kTopLowerValidateMM[] = {
    &kTrimmerAdjustIDs.mmField, &kTrimmerHeightIDs.mmField, &kTrimmerWidthIDs.mmField};
const ControlID* const kTopLowerValidateInch[] = {
    &kTrimmerAdjustIDs.inchField, &kTrimmerHeightIDs.inchField, &kTrimmerWidthIDs.inchField};

}  // namespace

// ---- Shared -------------------------------------------------------------------------------------

PFTrimmerBaseWnd::PFTrimmerBaseWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey)
    : PFSetupWnd(std::move(layout), titleKey) {}

// Null when there is no parent pane or when the parent does not offer the panel state. Callers
// have to test for it and choose their own answer for that case.
FeaturesPanelState* PFTrimmerBaseWnd::PanelState() const {
  return dynamic_cast<FeaturesPanelState*>(pParentPane);
}

void PFTrimmerBaseWnd::AddLabel(ControlID tag, const char* key) {
  auto label = std::make_unique<StaticTextEditControl>();
  label->CreateControl(Find(tag), nullptr, nullptr, nullptr, Domain::CurrentUser, nullptr, key);
  Add(std::move(label));
}

// Creates all controls of one part for both units and records its fields and steppers in the
// part's slot. The slot is chosen by data.part alone, so a window can add each part only once; a
// second call would overwrite the first one's pointers. `data` and the records it points to must
// outlive the window, since the slot keeps pointers to them.
void PFTrimmerBaseWnd::AddPart(const TrimmerPartData& data) {
  const TrimmerPartIDs& ids = *data.ids;
  PartSlot& slot = Slot(data.part);
  slot.present = true;
  // The pointers keep the unchanged records at hand, and the copies are what the steppers are
  // created with. RefreshPaper starts again from the former each time it writes a sheet's range
  // into the latter.
  slot.staticIni = {data.mmStepper, data.inchStepper};
  slot.stepperIni = {*data.mmStepper, *data.inchStepper};

  auto range = [&](LengthUnit unit, ControlID tag, const char* key) {
    auto label = std::make_unique<PFTrimmerRangeLabel>(data.part, unit);
    label->CreateControl(Find(tag), nullptr, nullptr, nullptr, Domain::CurrentUser, nullptr, key);
    Add(std::move(label));
  };
  range(LengthUnit::Millimetre, ids.mmLabel, data.mmLabelKey);
  range(LengthUnit::Inch, ids.inchLabel, data.inchLabelKey);
  AddLabel(ids.mmSide, kMMSideKey);
  AddLabel(ids.inchSide, kInchSideKey);

  auto field = [&](LengthUnit unit, ControlID tag, const TextIniData* ini,
                   const ConstrainInfo* rules, const AccessInfo* access) {
    auto control = std::make_unique<PFTrimmerTextEditCtrl>(data.part);
    // At this point the range still comes from the static record, because no sheet has been looked
    // up yet; RefreshPaper replaces it before the window is shown.
    const StepperIniData& stepper = slot.stepperIni[Index(unit)];
    control->CreateControl(Find(tag), ini, rules, access, Domain::CurrentUser, data.filter,
                           data.summaryKey, unit, ValueRange{stepper.minimum, stepper.maximum});
    // Add takes over ownership and hands back a plain pointer. The slot only refers to the control
    // and must not delete it.
    slot.field[Index(unit)] = Add(std::move(control));
  };
  field(LengthUnit::Millimetre, ids.mmField, data.mmText, &data.rules->mmField, data.mmFieldAccess);
  field(LengthUnit::Inch, ids.inchField, data.inchText, &data.rules->inchField,
        data.inchFieldAccess);

  auto stepper = [&](LengthUnit unit, ControlID tag, const ConstrainInfo* rules,
                     const AccessInfo* access, ControlList validate) {
    auto control = std::make_unique<PFTrimmerLittleArrowControl>(data.part, unit);
    // The stepper gets the address of the window's own copy of the record, not the static one, so
    // ranges can differ from window to window. The slot therefore has to stay where it is while
    // the control lives.
    control->CreateControl(Find(tag), &slot.stepperIni[Index(unit)], rules, access,
                           Domain::CurrentUser, nullptr, validate);
    // Only one stepper per part gets the printer's key, so the size the printer trims to has a
    // single writer even when the window shows inches.
    if (unit == LengthUnit::Millimetre) control->SetSizeTicketKey(data.sizeTicketKey);
    slot.stepper[Index(unit)] = Add(std::move(control));
  };
  stepper(LengthUnit::Millimetre, ids.mmStepper, &data.rules->mmStepper, data.mmStepperAccess,
          data.rules->mmStepperUpdate);
  stepper(LengthUnit::Inch, ids.inchStepper, &data.rules->inchStepper, data.inchStepperAccess,
          data.rules->inchStepperUpdate);
}

// Each validate list belongs to the radio it is passed for and names the fields that radio is
// about to hide. For the millimetres radio that means the inch fields.
void PFTrimmerBaseWnd::AddRadios(const ControlID& mmTag, const ControlID& inchesTag,
                                 const RadioIniData* mmIni, const RadioIniData* inchesIni,
                                 const ConstrainInfo* mmRules, const ConstrainInfo* inchesRules,
                                 const AccessInfo* mmAccess, const AccessInfo* inchesAccess,
                                 ControlList mmValidate, ControlList inchesValidate) {
  // Millimetres first: it is the default unit, and the load pass shows it before the inches
  // radio hides its own widgets.
  auto mm = std::make_unique<PFInchMMRadioButton>();
  mm->CreateControl(Find(mmTag), mmIni, mmRules, mmAccess, Domain::CurrentUser, mmValidate);
  mmRadio_ = Add(std::move(mm));
  auto inches = std::make_unique<PFInchMMRadioButton>();
  inches->CreateControl(Find(inchesTag), inchesIni, inchesRules, inchesAccess, Domain::CurrentUser,
                        inchesValidate);
  inchesRadio_ = Add(std::move(inches));
  // Grouping needs both radios, so it comes after the second one has been added.
  GroupUnitRadios(mmRadio_, inchesRadio_);
}

void PFTrimmerBaseWnd::AddButtons(const TrimmerButtonTags& tags, const char* helpPage) {
  AddWindowButtons(tags.ok, tags.cancel, tags.defaults, tags.help, helpPage);
}

// Computed anew from paper_ on each call, so a control always sees the sheet of the latest
// RefreshPaper and has no scale of its own to keep current.
std::optional<TrimmerScale> PFTrimmerBaseWnd::ScaleOf(TrimmerPart part) const {
  if (!paper_) return std::nullopt;
  return TrimmerScaleFor(part, *paper_);
}

int PFTrimmerBaseWnd::getTrimmerShiftValueDisplayStyle() const {
  return UnitDisplayStyle(mmRadio_, inchesRadio_);
}

// Reads the stored state, not what the radio shows at the moment, so a unit clicked but not yet
// committed does not count. A window without a millimetres radio counts as millimetres.
bool PFTrimmerBaseWnd::MillimetresChosen() const { return !mmRadio_ || mmRadio_->IsStoredOn(); }

PFTrimmerTextEditCtrl* PFTrimmerBaseWnd::FieldOf(TrimmerPart part, LengthUnit unit) const {
  return Slot(part).field[Index(unit)];
}

// Null for a part the window has not added: the trimmer window has only a width, so asking it for
// a height or adjustment gives no control. FieldOf behaves the same way.
PFTrimmerLittleArrowControl* PFTrimmerBaseWnd::StepperOf(TrimmerPart part, LengthUnit unit) const {
  return Slot(part).stepper[Index(unit)];
}

// Looks up the sheet and spreads its ranges over the records, fields and steppers of each part
// present. Returns false when the size cannot be found.
bool PFTrimmerBaseWnd::RefreshPaper() {
  // A window the panel could not hand its context to (no printer identifier: a dialog on a PPD
  // file) still finds the paper through the panel.
  BasePrintPanel* parent = pParentPane;
  // The PPD, the settings and the host callback each fall back to the panel on their own, so a
  // window that has only some of them still uses those.
  ppd_file_t* ppd = GetCurrentPPD();
  if (!ppd && parent) ppd = parent->GetCurrentPPD();
  vq::host::PrintSettings* settings = GetCurrentPMPrintSettings();
  if (!settings && parent) settings = parent->GetCurrentPMPrintSettings();
  vq::host::PDECallback* host = GetCurrentPDECallbackObj();
  if (!host && parent) host = parent->GetCurrentPDECallbackObj();
  // Assigned before the test, so a failed lookup also clears the previous sheet and ScaleOf then
  // answers nullopt. The ranges already set in the controls are left as they were.
  paper_ = TrimmerPaperSize(ppd, settings, host);
  if (!paper_) return false;
  for (TrimmerPart part : {TrimmerPart::Height, TrimmerPart::Width, TrimmerPart::Adjust}) {
    PartSlot& slot = Slot(part);
    // A part that was never added has no static records, and the copy below would read through
    // pointers that AddPart did not set.
    if (!slot.present) continue;
    const TrimmerScale scale = TrimmerScaleFor(part, *paper_);
    for (LengthUnit unit : {LengthUnit::Millimetre, LengthUnit::Inch}) {
      const std::size_t i = Index(unit);
      const ValueRange range = scale.Range(unit);
      // Copying the whole record first restores its other settings; then only the two ends are
      // replaced. The controls are told the range separately because they were created with an
      // earlier one.
      slot.stepperIni[i] = *slot.staticIni[i];
      slot.stepperIni[i].minimum = range.minimum;
      slot.stepperIni[i].maximum = range.maximum;
      if (slot.field[i]) slot.field[i]->SetRange(range);
      if (slot.stepper[i]) slot.stepper[i]->SetRange(range.minimum, range.maximum);
    }
  }
  return true;
}

// Opens the window only when the sheet is known. It returns Aborted when there is no window at all
// and Cancel when the paper size is missing; in both cases the base class never starts the dialog.
vq::ui::ModalResult PFTrimmerBaseWnd::ActivateWindow() {
  if (!window()) return vq::ui::ModalResult::Aborted;
  if (!RefreshPaper()) {
    // Without the sheet no range can be computed: say so rather than refuse every value.
    syslog(LOG_INFO, "PrintFeaturesPDE : the trimmer window needs a paper size");
    // Without a toolkit no alert can be shown, and the log line above is the only trace of why the
    // window did not open.
    if (vq::ui::Toolkit* toolkit = GetToolkit()) {
      vq::ui::Alert alert;
      alert.informativeText = LocalizedString(GetPDEBundleRef(), {}, kTrimmerPaperUnknownKey);
      alert.buttons = {LocalizedString(GetPDEBundleRef(), {}, "Alert OK Btn")};
      alert.style = vq::ui::AlertStyle::Warning;
      toolkit->runAlert(alert);
    }
    return vq::ui::ModalResult::Cancel;
  }
  return PFSetupWnd::ActivateWindow();
}

// The order matters: ranges first, since the controls turn cuts into finished sizes with the
// sheet's scale, then the status reset, then the base class shows the values, and last the cancel
// copies are taken.
void PFTrimmerBaseWnd::SetCurrentValueToUI() {
  RefreshPaper();
  ResetCurrentControlStatus();
  PFSetupWnd::SetCurrentValueToUI();
  // Taken before the user can click an arrow. A copy made later would already hold a clicked
  // value, and Cancel would restore that instead of the value the window opened with.
  for (PartSlot& slot : parts_) {
    for (auto* field : slot.field)
      if (field) field->setCancelRestoreValue();
    for (auto* stepper : slot.stepper)
      if (stepper) stepper->setCancelRestoreValue();
  }
}

// The sheet may have changed since the last call, and the controls need its scale while they load.
// A failed lookup does not stop the load; the controls then get no scale from ScaleOf.
bool PFTrimmerBaseWnd::GetValueFromPreset() {
  RefreshPaper();
  return PFSetupWnd::GetValueFromPreset();
}

// The stored cut stays the same from sheet to sheet, but the finished size written for the printer
// depends on the sheet, so the scale is renewed before any control writes.
bool PFTrimmerBaseWnd::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  RefreshPaper();
  return PFSetupWnd::SetValueToTicket(settings, lock);
}

int PFTrimmerBaseWnd::GetSummaryText(vq::host::SummaryInfo& summary) {
  RefreshPaper();
  return PFSetupWnd::GetSummaryText(summary);
}

// The fields are set once more after the base class has gone through all controls, so their own
// defaults are what ends up on show, whatever that pass left in them.
void PFTrimmerBaseWnd::SetDefaultValueToUI() {
  PFSetupWnd::SetDefaultValueToUI();
  for (TrimmerPart part : {TrimmerPart::Height, TrimmerPart::Width, TrimmerPart::Adjust})
    for (auto* field : Slot(part).field)
      if (field) field->SetDefaultValueToUI();
}

void PFTrimmerBaseWnd::OnCancel() {
  PFSetupWnd::OnCancel();
  // Stepper clicks already moved committed values; every one goes back, each to its own copy.
  for (PartSlot& slot : parts_) {
    for (auto* field : slot.field)
      if (field) field->restoreCtrlValue();
    // Restoring does nothing for a stepper whose copy is empty, which is so before the window was
    // first shown and also when the value copied was itself empty. Such a stepper keeps its
    // committed value.
    for (auto* stepper : slot.stepper)
      if (stepper) stepper->restoreCtrlValue();
  }
}

// ---- Trimmer window -----------------------------------------------------------------------------

PFTrimmerWnd::PFTrimmerWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey)
    : PFTrimmerBaseWnd(std::move(layout), titleKey) {
  AddPart(kTrimmerPart);
  // The validate lists are crossed on purpose: turning millimetres on hides the inch field, so the
  // inch field has to be valid first, and the other way round.
  AddRadios(kTrimmerMMRadioID, kTrimmerInchesRadioID, &trimmerMMRdioIniData,
            &trimmerinchesRdioIniData, &TrimmerMMRadioCnstrnInfo, &TrimmerInchesRadioCnstrnInfo,
            &TrimmerMMRadioAccessInfo, &TrimmerInchesRadioAccessInfo, kTrimmerValidateInch,
            kTrimmerValidateMM);
  AddButtons(kTrimmerButtonTags, kTrimmerHelpPage);
}

// The trimming counts as chosen either through the panel's own trimmer state or through choice 2
// in its list. Without a panel nothing is reported.
bool PFTrimmerWnd::SummaryHolds() const {
  FeaturesPanelState* state = PanelState();
  return state && (state->IsTrimmer() || state->getTrimmerListValue() == kForeEdgeChoice);
}

// ---- Three-edge window --------------------------------------------------------------------------

PFTrimmerTopLowerWnd::PFTrimmerTopLowerWnd(std::unique_ptr<vq::ui::Container> layout,
                                           const char* titleKey)
    : PFTrimmerBaseWnd(std::move(layout), titleKey) {
  AddLabel(kTrimmerTopLowerTitleID, "Trimmer TopLower Title Text");
  // The adjustment goes in before the height, the same order as in the validate lists, since a
  // height is checked against the adjustment.
  AddPart(kAdjustPart);
  AddPart(kHeightPart);
  AddRadios(kTrimmerTopLowerMMRadioID, kTrimmerTopLowerInchesRadioID, &trimmerMMRdioIniData,
            &trimmerinchesRdioIniData, &TopLowerMMRadioCnstrnInfo, &TopLowerInchesRadioCnstrnInfo,
            &TopLowerMMRadioAccessInfo, &TopLowerInchesRadioAccessInfo, kTopLowerValidateInch,
            kTopLowerValidateMM);
  AddPart(kWidthPart);
  AddButtons(kTrimmerTopLowerButtonTags, kThreeEdgeHelpPage);
}

// Without a panel there is no list to contradict the window, so it writes its sizes. With one,
// only choice 3 lets them through; at choice 2 this window writes no sizes and the trimmer window
// reports to the summary instead.
bool PFTrimmerTopLowerWnd::WritesSizes() const {
  FeaturesPanelState* state = PanelState();
  return !state || state->getTrimmerListValue() == kThreeEdgeChoice;
}

// Tests the same list choice as WritesSizes but answers the other way without a panel: the sizes
// are written, yet the summary stays silent. Keep the two methods apart for that reason.
bool PFTrimmerTopLowerWnd::SummaryHolds() const {
  FeaturesPanelState* state = PanelState();
  return state && state->getTrimmerListValue() == kThreeEdgeChoice;
}

VQ_PDE_END
