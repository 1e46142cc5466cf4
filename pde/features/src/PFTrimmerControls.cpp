/*
 * Converts between the amount cut off a set, which the trimmer controls commit and write, and the
 * finished size they show. For heights and widths either one is the part's base length minus the
 * other; the adjustment is the same number in both roles. Base lengths and ranges come from the
 * window through TrimmerWindowState, so without a known sheet sizes are left blank, left alone or
 * not written. A millimetre stepper drives its part: a click or a loaded ticket value passes
 * through UpdatePresetCuttingSize to the partner controls. Those commits happen while the window
 * is open, which is why fields and steppers keep a CancelCopy.
 */
#include "PFTrimmerControls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "pde/SettingsAndSession.h"
#include "pde/StringHelpers.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/TextFilters.h"

VQ_PDE_BEGIN

namespace {

constexpr const char* kEdgeCutMessageKey = "Message67";
constexpr const char* kShortSideMessageKey = "Message66";
constexpr const char* kAlertOKKey = "Alert OK Btn";
// The unit words serve both the range messages and the summary line.
constexpr const char* kMMSideKey = "Trimmer MM Side Static Text";
constexpr const char* kInchSideKey = "Trimmer Inches Side Static Text";

// 2.54 as the stored inch cuts were always computed.
constexpr double kCMPerInch = static_cast<double>(2.54f);

// The integer a stored or default text stands for; nullopt for no number.
std::optional<int> IntegerOf(std::string_view text) {
  // Signed numbers are accepted for any part here, and a fraction is rounded to the nearest
  // integer.
  auto value = ParseTrimmerNumber(text, true);
  if (!value) return std::nullopt;
  return static_cast<int>(std::lrint(*value));
}

// A ticket value written by a stepper: an integer and nothing else.
std::optional<int> StrictInteger(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "20" and "-5" pass, while "20 ", "+20", an empty text and a
  // number too large for int give nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Millimetre steps to inch steps, rounded to nearest: a cut of 20 gives 7.87, so 8.
int CutToInches(int cutMM) { return static_cast<int>(std::lrint(cutMM / kCMPerInch)); }

}  // namespace

// ---- Fields -------------------------------------------------------------------------------------

TrimmerWindowState* PFTrimmerTextEditCtrl::State() const {
  // Null when there is no panel or the panel is not a trimmer window, so callers test the result
  // before use.
  return dynamic_cast<TrimmerWindowState*>(ctrlParentPanelPtr);
}

std::optional<TrimmerScale> PFTrimmerTextEditCtrl::Scale() const {
  TrimmerWindowState* state = State();
  // nullopt stands both for a missing window and for an unknown sheet; callers treat the two
  // alike.
  return state ? state->ScaleOf(part_) : std::nullopt;
}

bool PFTrimmerTextEditCtrl::IsNumberValid(std::string_view text) const {
  if (textEditFilterDataPtr && !validateInput(text, textEditFilterDataPtr)) return false;
  auto value = ParseTrimmerNumber(text, Signed());
  // The range is checked in whole steps of this field's unit, the form the stepper works in, not
  // on the typed decimal number.
  return value && range().Contains(TrimmerStepsOf(*value, unit()));
}

int PFTrimmerTextEditCtrl::StepperValueFor(std::string_view text) const {
  auto value = ParseTrimmerNumber(text, Signed());
  // Text that is no number gives 0 here, the same as a real zero. ShownSteps keeps the two apart.
  return value ? TrimmerStepsOf(*value, unit()) : 0;
}

std::string PFTrimmerTextEditCtrl::TextForStepper(int value, std::size_t maxLength) const {
  std::string text = TrimmerText(value, unit());
  // Too long a text is cut off at the end, not rounded to a shorter number.
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

std::string PFTrimmerTextEditCtrl::ConvertedFrom(std::string_view otherText) const {
  auto* other = dynamic_cast<PFTrimmerTextEditCtrl*>(GetTextEditForNumberEdit());
  auto scale = Scale();
  // An empty result means no conversion was possible: the partner is not a trimmer field or the
  // sheet is unknown.
  if (!other || !scale) return {};
  TrimmerConversion conversion{range(), other->range(), std::nullopt};
  if (unit() == LengthUnit::Millimetre) {
    // The inch default converts to the millimetre default exactly, not to a length near it.
    auto otherDefault = IntegerOf(other->defaultText_);
    auto ownDefault = IntegerOf(defaultText_);
    // The pair holds finished sizes, not cuts. With bases of 1169 inch and 2970 millimetre steps
    // and default cuts of 8 and 20 it is 1161 and 2950, whereas 1161 times 2.54 would round to
    // 2949. The adjustment has no base to subtract from, so it gets no such pair.
    if (!Signed() && otherDefault && ownDefault)
      conversion.defaults = {{scale->baseInch - *otherDefault, scale->baseMM - *ownDefault}};
    return TrimmerMMFromInchText(otherText, conversion);
  }
  return TrimmerInchFromMMText(otherText, conversion);
}

std::optional<int> PFTrimmerTextEditCtrl::CommittedSteps() const {
  // Reads the committed text, so it needs no sheet and ignores typing that is not yet committed.
  return IntegerOf(ControlText());
}

std::optional<int> PFTrimmerTextEditCtrl::ShownSteps() const {
  auto value = ParseTrimmerNumber(FieldText(), Signed());
  if (!value) return std::nullopt;
  return TrimmerStepsOf(*value, unit());
}

int PFTrimmerTextEditCtrl::DefaultTextValue() const { return IntegerOf(defaultText_).value_or(0); }

std::optional<int> PFTrimmerTextEditCtrl::DefaultSteps() const {
  auto scale = Scale();
  TrimmerWindowState* state = State();
  if (!scale || !state) return std::nullopt;
  // Both units start from the millimetre default, so that they say the same length.
  const PFTrimmerTextEditCtrl* mm =
      unit() == LengthUnit::Millimetre ? this : state->FieldOf(part_, LengthUnit::Millimetre);
  if (!mm) return std::nullopt;
  const int d = mm->DefaultTextValue();
  // A millimetre base of 2970 and a default cut of 20 give 2950; the inch field then shows 2950 /
  // 2.54, rounded to 1161. Its own default text plays no part here.
  const int finishedMM = Signed() ? d : scale->baseMM - d;
  if (unit() == LengthUnit::Millimetre) return finishedMM;
  return static_cast<int>(std::lrint(finishedMM / kCMPerInch));
}

bool PFTrimmerTextEditCtrl::SetControlValueToUI() {
  if (ctrlDataBlkPtr.empty() || !ctrlDataAccessInfoPtr) return false;
  auto scale = Scale();
  auto committed = CommittedSteps();
  if (!scale || !committed) {
    // A cut without its base, or no cut at all, gives no finished size, so the field is blanked.
    ShowText({});
    return true;
  }
  const int shown = Signed() ? *committed : scale->Base(unit()) - *committed;
  // A negative maximum length is raised to 0 before the cast; as an unsigned size it would become
  // huge and lift the limit.
  ShowText(TextForStepper(shown, static_cast<std::size_t>(std::max(GetEditMaxLength(), 0))));
  return true;
}

void PFTrimmerTextEditCtrl::SetValueFromUIToControl() {
  if (!HasDataBlocks()) return;
  // An emptied field clears the committed text. This comes before the parse, where an empty text
  // would count as unreadable and leave the old cut in place.
  if (ctrlDataSize == 0) {
    SetControlText({});
    return;
  }
  auto value = ParseTrimmerNumber(UIText(), Signed());
  auto scale = Scale();
  if (!value || !scale) return;  // the committed value stays
  const int u = TrimmerStepsOf(*value, unit());
  // The reverse of SetControlValueToUI: with a base of 2970, a shown 2950 is committed as "20".
  SetControlText(std::to_string(Signed() ? u : scale->Base(unit()) - u));
}

bool PFTrimmerTextEditCtrl::SetDefaultValueToUI() {
  if (auto steps = DefaultSteps())
    ShowText(TextForStepper(*steps, static_cast<std::size_t>(std::max(GetEditMaxLength(), 0))));
  // Without default steps the field keeps its text, and the result is still true.
  return true;
}

void PFTrimmerTextEditCtrl::SetCuttingSize(int cut) {
  if (ctrlDataBlkPtr.empty()) return;
  SetControlText(std::to_string(cut));
  // The size must follow the new text: SetValueFromUIToControl takes a size of 0 as an emptied
  // field and would wipe the cut just set.
  ctrlDataSize = GetStringLength(ControlText().c_str());
}

void PFTrimmerTextEditCtrl::restoreCtrlValue() {
  // Without a copy taken earlier, both the value and its size stay as they are.
  if (cancel_.Restore(ctrlDataBlkPtr)) ctrlDataSize = GetStringLength(ControlText().c_str());
}

// The unit pair's own check: its message is this field's range message (ShowErrMsg).
bool PFTrimmerTextEditCtrl::InvalidateRange() { return PFInchMMTextEditCtrl::InvalidateData(); }

bool PFTrimmerTextEditCtrl::InvalidateData() {
  // True means acceptable. A hidden, disabled or constrained field passes unchecked.
  auto* f = field();
  if (!f || f->isHidden() || !f->isEnabled() || ctrlConstrainCount > 0 || !textEditIniDataPtr)
    return true;
  // The range comes first, so an out-of-range number gets one message and the three-edge checks
  // see only numbers within the range.
  if (!InvalidateRange()) return false;
  TrimmerWindowState* state = State();
  auto scale = Scale();
  auto height = state ? state->ScaleOf(TrimmerPart::Height) : std::nullopt;
  if (!state || !state->ThreeEdge() || !scale || !height) return true;
  // The height's cuts depend on the adjustment the window shows now, in the same unit.
  int adjust = 0;
  // For the width the adjustment stays 0; for the height, an adjustment field that shows no number
  // also counts as 0.
  if (part_ == TrimmerPart::Height)
    if (PFTrimmerTextEditCtrl* a = state->FieldOf(TrimmerPart::Adjust, unit()))
      adjust = a->ShownSteps().value_or(0);
  switch (CheckThreeEdge(part_, unit(), StepperValueFor(UIText()), adjust, *scale, *height)) {
    case TrimmerCheck::kEdgeCut: {
      // The heights that work with this adjustment; the whole range when none does (then the
      // adjustment is what must change).
      const ValueRange r =
          ThreeEdgeHeightsFor(unit(), adjust, *height).value_or(height->Range(unit()));
      ShowMessage(FillPlaceholders(Localized(kEdgeCutMessageKey), RangeArguments(r)));
      return false;
    }
    case TrimmerCheck::kShortSide:
      ShowMessage(FillPlaceholders(Localized(kShortSideMessageKey), {}));
      return false;
    case TrimmerCheck::kOK:
    // InvalidateRange has already dealt with the range, so this outcome raises no second message.
    case TrimmerCheck::kOutOfRange:
      break;
  }
  return true;
}

void PFTrimmerTextEditCtrl::ShowErrMsg() { ShowRangeMessage(); }

void PFTrimmerTextEditCtrl::ShowRangeMessage() {
  // A field whose filter has no message key refuses silently.
  if (!textEditFilterDataPtr || !textEditFilterDataPtr->messageKey) return;
  ShowMessage(
      FillPlaceholders(Localized(textEditFilterDataPtr->messageKey), RangeArguments(range())));
}

std::vector<std::string> PFTrimmerTextEditCtrl::RangeArguments(ValueRange r) const {
  return {TrimmerRangeBound(r.minimum, unit()), TrimmerRangeBound(r.maximum, unit()),
          Localized(unit() == LengthUnit::Millimetre ? kMMSideKey : kInchSideKey)};
}

void PFTrimmerTextEditCtrl::ShowMessage(const std::string& text) {
  // The field's own widget supplies the toolkit, with the panel as the fallback; with neither, no
  // message appears.
  vq::ui::Toolkit* toolkit = ControlPtr           ? &ControlPtr->toolkit()
                             : ctrlParentPanelPtr ? ctrlParentPanelPtr->GetToolkit()
                                                  : nullptr;
  if (!toolkit) return;
  vq::ui::Alert alert;
  alert.informativeText = text;
  alert.buttons = {Localized(kAlertOKKey)};
  alert.style = vq::ui::AlertStyle::Warning;
  toolkit->runAlert(alert);
  // Focus is set after the alert, so that the refused field is the one ready for a correction.
  if (auto* f = field()) f->focus();
}

int PFTrimmerTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  TrimmerWindowState* state = State();
  if (!titleKey() || !state || !state->SummaryHolds()) return 0;
  // Both units share the title: only the chosen unit's field names the length.
  const int style = state->getTrimmerShiftValueDisplayStyle();
  // The same codes as getTrimmerShiftValueDisplayStyle, so the two can be compared directly.
  const int fieldStyle = unit() == LengthUnit::Millimetre ? 1 : 0;
  // With style -1 no unit is chosen, and the field that is not hidden reports, without a unit
  // word.
  if (style == -1 ? isHidden() : style != fieldStyle) return 0;
  auto scale = Scale();
  auto committed = CommittedSteps();
  std::string value;
  if (scale && committed)
    value = TrimmerText(Signed() ? *committed : scale->Base(unit()) - *committed, unit());
  value += " ";
  if (style == 0) value += Localized(kInchSideKey);
  if (style == 1) value += Localized(kMMSideKey);
  const std::string title = Localized(titleKey());
  // The title joins the order only the first time; a second report under it replaces the value and
  // adds no second line.
  if (!summary.entries.count(title)) summary.order.push_back(title);
  summary.entries[title] = value;
  return 0;
}

// ---- Steppers -----------------------------------------------------------------------------------

TrimmerWindowState* PFTrimmerLittleArrowControl::State() const {
  return dynamic_cast<TrimmerWindowState*>(ctrlParentPanelPtr);
}

std::optional<TrimmerScale> PFTrimmerLittleArrowControl::Scale() const {
  TrimmerWindowState* state = State();
  return state ? state->ScaleOf(part_) : std::nullopt;
}

int PFTrimmerLittleArrowControl::Finished(int cut, const TrimmerScale& scale) const {
  // Subtracting from the base undoes itself: with 2970, a cut of 20 gives 2950 and 2950 gives 20
  // again.
  return part_ == TrimmerPart::Adjust ? cut : scale.Base(unit_) - cut;
}

namespace {

// Held within the stepper's range, as its widget would hold it.
int Held(int value, const StepperIniData* ini) {
  // std::clamp needs its lower bound not above the upper one. If the maximum is below the minimum,
  // both bounds become the minimum; without a record the value passes unchanged.
  return ini ? std::clamp(value, ini->minimum, std::max(ini->minimum, ini->maximum)) : value;
}

}  // namespace

bool PFTrimmerLittleArrowControl::SetControlValueToUI() {
  auto* s = stepper();
  auto scale = Scale();
  if (!s || !HasDataBlocks() || !scale) return true;
  s->setValue(Held(Finished(ControlInt(), *scale), littleArrayIniDataPtr));
  // Read back from the widget, so that lastValue is what it really holds; RequestControlAction
  // compares against it to detect a change.
  lastValue = s->value();
  SetUIInt(lastValue);
  WriteToField(false);
  return true;
}

void PFTrimmerLittleArrowControl::SetValueFromUIToControl() {
  auto scale = Scale();
  // Without the base a shown size cannot be turned into a cut, so the committed value stays.
  if (!HasDataBlocks() || !scale) return;
  const int shown = UIInt();
  SetControlInt(part_ == TrimmerPart::Adjust ? shown : scale->Base(unit_) - shown);
}

bool PFTrimmerLittleArrowControl::SetDefaultValueToUI() {
  auto* s = stepper();
  auto scale = Scale();
  TrimmerWindowState* state = State();
  if (!s || !scale || !state || !littleArrayIniDataPtr) return true;
  std::optional<int> shown;
  if (unit_ == LengthUnit::Millimetre) {
    // The record's default is a cut, like the committed value, and is turned into a finished size
    // before it is shown.
    const int d = littleArrayIniDataPtr->defaultValue;
    shown = part_ == TrimmerPart::Adjust ? d : scale->baseMM - d;
  } else if (PFTrimmerTextEditCtrl* field = state->FieldOf(part_, LengthUnit::Inch)) {
    shown = field->DefaultSteps();  // the same inch length as its field
  }
  if (!shown) return true;
  s->setValue(Held(*shown, littleArrayIniDataPtr));
  lastValue = s->value();
  SetUIInt(lastValue);
  return true;
}

void PFTrimmerLittleArrowControl::RequestControlAction(vq::ui::Widget* sender) {
  const int before = lastValue;
  PFInchMMLittleArrowControl::RequestControlAction(sender);
  // A click that leaves the value unchanged, or one on an inch stepper, passes nothing on to the
  // part's other controls.
  if (unit_ != LengthUnit::Millimetre || lastValue == before) return;
  auto scale = Scale();
  if (!scale) return;
  UpdatePresetCuttingSize(part_ == TrimmerPart::Adjust ? lastValue : scale->baseMM - lastValue);
}

bool PFTrimmerLittleArrowControl::InvalidateRelateControlData() {
  TrimmerWindowState* state = State();
  PFTrimmerTextEditCtrl* field = state ? state->FieldOf(part_, unit_) : nullptr;
  // True lets the step go ahead, as it also does when there is no field to check.
  return !field || field->InvalidateRange();
}

void PFTrimmerLittleArrowControl::UpdatePresetCuttingSize(int cut) {
  TrimmerWindowState* state = State();
  if (!state) return;
  if (PFTrimmerTextEditCtrl* mm = state->FieldOf(part_, LengthUnit::Millimetre))
    mm->SetCuttingSize(cut);
  // The adjustment keeps each unit's value of its own.
  if (part_ == TrimmerPart::Adjust) return;
  // The inch cut is converted from the cut itself, not from the finished size, and both inch
  // controls get the same integer.
  const int inches = CutToInches(cut);
  if (PFTrimmerLittleArrowControl* stepper = state->StepperOf(part_, LengthUnit::Inch))
    stepper->SetCuttingSize(inches);
  if (PFTrimmerTextEditCtrl* field = state->FieldOf(part_, LengthUnit::Inch))
    field->SetCuttingSize(inches);
}

bool PFTrimmerLittleArrowControl::GetValueToPreset() {
  if (unit_ != LengthUnit::Millimetre) {
    // The inch field keeps the same cut, not a length as the other windows' fields do.
    if (!LittleArray::GetValueToPreset()) return false;
    if (auto* s = stepper()) lastValue = s->value();
    if (TrimmerWindowState* state = State())
      if (PFTrimmerTextEditCtrl* field = state->FieldOf(part_, unit_))
        field->SetCuttingSize(ControlInt());
    return true;
  }
  vq::host::PrintSettings* settings = PanelSettings();
  const char* key = TicketKey();
  if (!settings || !key || ctrlDataBlkPtr.empty()) return false;
  auto stored = settings->GetValue(key);
  // A missing value and one that is not a plain integer are treated alike, and nothing has been
  // changed by then.
  auto cut = stored ? StrictInteger(*stored) : std::nullopt;
  if (!cut) return false;  // the default applies
  SetControlInt(*cut);
  if (auto* s = stepper()) {
    if (auto scale = Scale(); scale && part_ != TrimmerPart::Adjust)
      s->setValue(Held(scale->baseMM - *cut, littleArrayIniDataPtr));
    lastValue = s->value();
  }
  UpdatePresetCuttingSize(*cut);
  return true;
}

int PFTrimmerLittleArrowControl::ValueToWrite() const {
  // Example: a millimetre default cut of 50 has 20 as its inch default, and 20 times 2.54 would
  // come back as 51. With inches in use and the inch cut still 20, the result is 50.
  int value = ControlInt();
  TrimmerWindowState* state = State();
  // Working in inches with the inch default untouched writes the millimetre default itself, not
  // a length converted back from inches.
  if (state && littleArrayIniDataPtr && !state->MillimetresChosen())
    if (PFTrimmerTextEditCtrl* inch = state->FieldOf(part_, LengthUnit::Inch))
      if (inch->CommittedSteps() == inch->DefaultTextValue())
        value = littleArrayIniDataPtr->defaultValue;
  return value;
}

bool PFTrimmerLittleArrowControl::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  if (!settings || !littleArrayIniDataPtr || ctrlDataBlkPtr.empty()) return false;
  auto scale = Scale();
  if (unit_ == LengthUnit::Inch) {
    // The range holds finished sizes: the cut is compared as the finished size it leaves.
    if (!scale) return false;
    const int finished = Finished(ControlInt(), *scale);
    // Outside the range nothing is written, and the caller gets false.
    if (finished < littleArrayIniDataPtr->minimum || finished > littleArrayIniDataPtr->maximum)
      return false;
    return BaseControl::SetValueToTicket(settings, lock);
  }
  const int value = ValueToWrite();
  const char* key = TicketKey();
  // The remembered cut is written before the size is judged, so it is kept even when the size is
  // refused below.
  bool ok = key && SetCStringToTicket(settings, std::to_string(value).c_str(), key, lock);
  TrimmerWindowState* state = State();
  // With no size key, or in a window that does not write sizes now, the cut is the whole job and
  // an existing size entry is not touched.
  if (!sizeTicketKey_ || (state && !state->WritesSizes())) return ok;
  // Only a size the paper allows reaches the printer; a stale one is not left behind either.
  const int finished = scale ? Finished(value, *scale) : 0;
  if (!scale || !scale->mm.Contains(finished)) {
    settings->Remove(sizeTicketKey_);
    return false;
  }
  // The size is written first and ok tested after it, so that a failed write of the cut does not
  // skip the size.
  return SetCStringToTicket(settings, std::to_string(finished).c_str(), sizeTicketKey_, lock) && ok;
}

// ---- Labels -------------------------------------------------------------------------------------

bool PFTrimmerRangeLabel::InitializeTitle(const vq::bundle::Bundle* bundle) {
  auto* l = label();
  if (!summarytextRef || !l) return false;
  auto* state = dynamic_cast<TrimmerWindowState*>(ctrlParentPanelPtr);
  auto scale = state ? state->ScaleOf(part_) : std::nullopt;
  // The label's text names the unit; the window gives the two ends.
  std::vector<std::string> range(2);
  if (scale)
    range = {TrimmerRangeBound(scale->Range(unit_).minimum, unit_),
             TrimmerRangeBound(scale->Range(unit_).maximum, unit_)};
  // While the sheet is unknown both ends are empty strings, so the label still gets its text,
  // without numbers.
  l->setText(FillPlaceholders(LocalizedString(bundle, LocalizeTableName, summarytextRef), range));
  return true;
}

VQ_PDE_END
