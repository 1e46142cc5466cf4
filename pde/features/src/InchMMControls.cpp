#include "InchMMControls.h"

#include "pde/controls/BasePrintPanel.h"

VQ_PDE_BEGIN

namespace {

// The first list of the update slot: the rule list of a field or stepper.
ControlList UpdateList(const ConstrainInfo* constrain) {
  // Without a constraint record the list is empty, so loops over it do nothing and the lookups
  // below return null.
  return constrain ? ListAt(constrain->update, 0) : ControlList{};
}

// True when every listed control of `panel` accepts its value; the first refusal shows its message.
bool AllAccept(ControlList list, BasePrintPanel* panel) {
  if (!panel) return true;
  for (const ControlID* id : list) {
    BaseControl* control = panel->GetPanelControl(id);
    // Stops at the first refusal, so the user gets one message rather than one for each bad field.
    // IDs with no control on the panel are skipped.
    if (control && !control->InvalidateData()) return false;
  }
  return true;
}

}  // namespace

// ---- PFInchMMTextEditCtrl ---------------------------------------------------------------------

PFInchMMTextEditCtrl::~PFInchMMTextEditCtrl() {
  // The widget owns the formatter and outlives this control: it must not call back into it.
  if (auto* f = field()) f->setFormatter(nullptr);
}

void PFInchMMTextEditCtrl::CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                                         const ConstrainInfo* constrain, const AccessInfo* access,
                                         vq::prefs::Domain domain, const TextEditFilterData* filter,
                                         const char* titleKey, LengthUnit unit, ValueRange range) {
  TextEditCtrl::CreateControl(widget, iniData, constrain, access, domain, filter);
  titleKey_ = titleKey;
  unit_ = unit;
  range_ = range;
}

bool PFInchMMTextEditCtrl::InitializeCtrlFormat() {
  auto* f = field();
  if (f && textEditFilterDataPtr && textEditIniDataPtr) {
    // The formatter gets its own copy of range_, but its number check calls back through `this`
    // and so uses the field's current unit and range.
    auto formatter = std::make_unique<PFInchMMTextEditFormatter>(
        textEditFilterDataPtr, range_, textEditIniDataPtr->maximumWidth, this, &f->toolkit());
    // The text already in the field is remembered so that judging it again does not count as an
    // edit. This has to happen before the move, which leaves `formatter` null.
    formatter->Remember(f->text());
    f->setFormatter(std::move(formatter));
  }
  return true;
}

bool PFInchMMTextEditCtrl::IsNumberValid(std::string_view text) const {
  return unit_ == LengthUnit::Millimetre ? IsMillimetreTextValid(text, range_)
                                         : IsInchTextValid(text, range_);
}

int PFInchMMTextEditCtrl::StepperValueFor(std::string_view text) const {
  return unit_ == LengthUnit::Millimetre ? MillimetreStepperValue(text) : InchStepperValue(text);
}

std::string PFInchMMTextEditCtrl::TextForStepper(int value, std::size_t maxLength) const {
  return unit_ == LengthUnit::Millimetre ? MillimetreStepperText(value, maxLength)
                                         : InchStepperText(value, maxLength);
}

// The argument is in the other unit and the result in this field's unit, so a millimetre field
// converts from inches. Update() takes an empty result to mean there is nothing to show.
std::string PFInchMMTextEditCtrl::ConvertedFrom(std::string_view otherText) const {
  return unit_ == LengthUnit::Millimetre ? InchTextToMillimetreText(otherText, range_)
                                         : MillimetreTextToInchText(otherText, range_);
}

// Called by the formatter, with the text of a valid number or with an empty string when the edit
// is not one. The empty string still clears the UI value before the early return.
void PFInchMMTextEditCtrl::OnRawKeyUp(const std::string& text) {
  SetUIText(text);
  uiData = UIText();
  ctrlDataSize = GetStringLength(uiData.c_str());
  // An edit that is not a number yet leaves the stepper and the other unit where they were.
  if (text.empty()) return;
  // The stepper is itself in the update list, so it must hold the new number before
  // ProcessUpdateList() calls its Update().
  if (PFInchMMLittleArrowControl* stepper = GetLittleArrayForNumberEdit())
    stepper->FollowField(StepperValueFor(text));
  ProcessUpdateList();
}

void PFInchMMTextEditCtrl::ProcessUpdateList() {
  for (const ControlID* id : UpdateList(ctrlConstrainControlArray))
    if (BaseControl* control = FindControl(id)) control->Update();
}

int PFInchMMTextEditCtrl::Update() {
  // Only the hidden field follows. The visible one is the source of the change, and converting
  // back into it would replace what the user is typing. As this method never runs the update list
  // itself, the exchange ends here.
  if (!isHidden()) return 0;
  PFInchMMTextEditCtrl* other = GetTextEditForNumberEdit();
  if (!other) return 0;
  // The UI value, not the widget: while the formatter judges an edit the widget has the old text.
  const std::string from = other->UIText();
  const std::string text = ConvertedFrom(from);
  if (text.empty()) return 0;
  ShowText(text);
  // The hidden stepper follows too, so that its ticket and its next click start from this length.
  if (PFInchMMLittleArrowControl* stepper = GetLittleArrayForNumberEdit())
    stepper->FollowField(StepperValueFor(text));
  return 0;
}

bool PFInchMMTextEditCtrl::InvalidateData() {
  auto* f = field();
  // A field that is hidden, disabled or constrained cannot be corrected by the user, so it must
  // not block the panel and counts as valid.
  if (!f || f->isHidden() || !f->isEnabled() || ctrlConstrainCount > 0 || !textEditIniDataPtr)
    return true;
  if (!GetValueFromUI()) return true;
  // Both width limits are inclusive. The text must fit the width and also be a valid number for
  // the field's unit and range.
  const bool fits = ctrlDataSize >= textEditIniDataPtr->minimumWidth &&
                    ctrlDataSize <= textEditIniDataPtr->maximumWidth;
  if (fits && IsNumberValid(UIText())) return true;
  ShowErrMsg();
  return false;
}

PFInchMMLittleArrowControl* PFInchMMTextEditCtrl::GetLittleArrayForNumberEdit() const {
  ControlList list = UpdateList(ctrlConstrainControlArray);
  // The cast gives null when the first entry is some other kind of control, so callers need only
  // one null test.
  return list.empty() ? nullptr : dynamic_cast<PFInchMMLittleArrowControl*>(FindControl(list[0]));
}

PFInchMMTextEditCtrl* PFInchMMTextEditCtrl::GetTextEditForNumberEdit() const {
  ControlList list = UpdateList(ctrlConstrainControlArray);
  return list.size() < 2 ? nullptr : dynamic_cast<PFInchMMTextEditCtrl*>(FindControl(list[1]));
}

bool PFInchMMTextEditCtrl::isHidden() const {
  auto* f = field();
  // A missing widget counts as hidden, so Update() gets past its first test, and ShowText() then
  // returns without effect.
  return !f || f->isHidden();
}

std::string PFInchMMTextEditCtrl::FieldText() const {
  auto* f = field();
  return f ? f->text() : std::string();
}

void PFInchMMTextEditCtrl::ShowText(const std::string& text) {
  auto* f = field();
  if (!f) return;
  f->setText(text);
  // Remembering the text tells the formatter that it came from the program, so it is not reported
  // back through OnRawKeyUp() as a user edit.
  if (auto* formatter = dynamic_cast<PFInchMMTextEditFormatter*>(f->formatter()))
    formatter->Remember(text);
  SetUIText(text);
  uiData = UIText();
  ctrlDataSize = GetStringLength(uiData.c_str());
}

// Changes the stored value only; the widget and the UI value stay as they are. Without a ticket
// block there is nowhere to store the text.
void PFInchMMTextEditCtrl::CommitText(const std::string& text) {
  if (ctrlDataBlkPtr.empty()) return;
  SetControlText(text);
  ctrlDataSize = GetStringLength(ControlText().c_str());
}

// ---- PFInchMMTextEditFormatter ----------------------------------------------------------------

PFInchMMTextEditFormatter::PFInchMMTextEditFormatter(const TextEditFilterData* filter,
                                                     ValueRange range, int maxlength,
                                                     PFInchMMTextEditCtrl* brother,
                                                     vq::ui::Toolkit* toolkit)
    : TextEditFormatter(filter, maxlength, toolkit), range_(range), brother_(brother) {}

bool PFInchMMTextEditFormatter::IsNumberValid(std::string_view text) const {
  return brother_ ? brother_->IsNumberValid(text) : false;
}

bool PFInchMMTextEditFormatter::isPartialStringValid(const std::string& newText,
                                                     std::string& error) {
  // Characters and width as every field judges them: a letter never reaches the field.
  if (!TextEditFormatter::isPartialStringValid(newText, error)) return false;
  if (newText == lastAccepted_) return true;
  if (IsNumberValid(newText)) {
    lastAccepted_ = newText;
    // The field is handed at most five characters: an accepted "12.3456" arrives as "12.34".
    if (brother_) brother_->OnRawKeyUp(newText.substr(0, 5));
  } else if (brother_) {
    // Text that is not yet a number is still let through, otherwise the user could not type past
    // an intermediate state. InvalidateData() is where such a value is refused.
    brother_->OnRawKeyUp(std::string());
  }
  return true;
}

// ---- PFInchMMLittleArrowControl ---------------------------------------------------------------

void PFInchMMLittleArrowControl::CreateControl(vq::ui::Widget* widget,
                                               const StepperIniData* iniData,
                                               const ConstrainInfo* constrain,
                                               const AccessInfo* access, vq::prefs::Domain domain,
                                               const char* titleKey, ControlList validateArray) {
  LittleArrayControl(widget, iniData, constrain, access, domain, titleKey);
  validateArray_ = validateArray;
}

PFInchMMTextEditCtrl* PFInchMMLittleArrowControl::Field() const {
  ControlList list = UpdateList(ctrlConstrainControlArray);
  return list.empty() ? nullptr : dynamic_cast<PFInchMMTextEditCtrl*>(FindControl(list[0]));
}

std::string PFInchMMLittleArrowControl::TextFor(int value) const {
  PFInchMMTextEditCtrl* field = Field();
  if (!field) return {};
  // A negative length is raised to 0 before the cast; -1 would otherwise become a huge unsigned
  // limit.
  const auto length = static_cast<std::size_t>(std::max(field->GetEditMaxLength(), 0));
  return field->TextForStepper(value, length);
}

bool PFInchMMLittleArrowControl::InvalidateRelateControlData() {
  return AllAccept(validateArray_, ctrlParentPanelPtr);
}

void PFInchMMLittleArrowControl::RequestControlAction(vq::ui::Widget*) {
  auto* s = stepper();
  if (!s || !littleArrayIniDataPtr) return;
  // The widget has already moved when this runs, so a refusal must put it back to lastValue. No
  // beep is needed because the refusing control has shown its message.
  if (!InvalidateRelateControlData()) {
    s->setValue(lastValue);
    return;
  }
  const int value = s->value();
  const bool inside =
      value >= littleArrayIniDataPtr->minimum && value <= littleArrayIniDataPtr->maximum;
  // The limits are inclusive. With a maximum of 10 and lastValue 10, a click that gives 11 is
  // undone with a beep, and so is one where the widget stopped at 10 by itself.
  if (!inside || value == lastValue) {
    s->setValue(lastValue);
    s->toolkit().beep();
    return;
  }
  lastValue = value;
  SetUIInt(value);
  WriteToField(true);
}

// With `follow` set, the change is also passed on through the field's own list. That list names
// this stepper first, so callers that only load or refresh a value pass false to avoid being led
// back here.
void PFInchMMLittleArrowControl::WriteToField(bool follow) {
  auto* s = stepper();
  PFInchMMTextEditCtrl* field = Field();
  if (!s || !field) return;
  // The field is written first because the other unit's field converts from its UI text. The loop
  // then starts at 1, as entry 0 is this field.
  field->ShowText(TextFor(s->value()));
  ControlList list = UpdateList(ctrlConstrainControlArray);
  for (std::size_t i = 1; i < list.size(); ++i)
    if (BaseControl* control = FindControl(list[i])) control->Update();
  if (follow) field->ProcessUpdateList();
}

int PFInchMMLittleArrowControl::DoControlUpdateConstrain() {
  WriteToField(false);
  return 0;
}

bool PFInchMMLittleArrowControl::SetControlValueToUI() {
  LittleArray::SetControlValueToUI();
  if (auto* s = stepper()) {
    // Reads the value back from the widget rather than trusting the stored one, so lastValue
    // matches what is shown and the next click is compared with the right number.
    lastValue = s->value();
    SetUIInt(lastValue);
  }
  WriteToField(false);
  return true;
}

bool PFInchMMLittleArrowControl::SetDefaultValueToUI() {
  LittleArray::SetDefaultValueToUI();
  if (auto* s = stepper()) {
    s->setValue(lastValue);
    lastValue = s->value();
    SetUIInt(lastValue);
  }
  return true;
}

bool PFInchMMLittleArrowControl::GetValueToPreset() {
  // If the base class fails, the field's stored text is left untouched.
  if (!LittleArray::GetValueToPreset()) return false;
  if (auto* s = stepper()) lastValue = s->value();  // kept inside the range
  // Fields do not read their tickets back: the stored length reaches them from here.
  CommitToField();
  return true;
}

void PFInchMMLittleArrowControl::CommitToField() {
  // Uses the stored number, not the one on screen, so the field's ticket and the stepper's ticket
  // describe the same length.
  if (PFInchMMTextEditCtrl* field = Field()) field->CommitText(TextFor(ControlInt()));
}

// Moves the stepper without writing to the field, which would overwrite the text being typed.
// Updating lastValue matters too: after typing moves the stepper to 25, a click to 26 counts as a
// change and a refused click returns to 25, not to an older value.
void PFInchMMLittleArrowControl::FollowField(int value) {
  auto* s = stepper();
  if (!s) return;
  s->setValue(value);
  lastValue = s->value();
  SetUIInt(lastValue);
}

// ---- PFInchMMRadioButton ----------------------------------------------------------------------

void PFInchMMRadioButton::CreateControl(vq::ui::Widget* widget, const RadioIniData* iniData,
                                        const ConstrainInfo* constrain, const AccessInfo* access,
                                        vq::prefs::Domain domain, ControlList validateArray) {
  RadioButton::CreateControl(widget, iniData, constrain, access, domain);
  validateArray_ = validateArray;
}

bool PFInchMMRadioButton::IsOn() const { return button() && button()->state() != 0; }

bool PFInchMMRadioButton::ValidateConstraints() {
  return AllAccept(validateArray_, ctrlParentPanelPtr);
}

bool PFInchMMRadioButton::UIEventHandler() {
  auto* b = button();
  if (b && !ctrlUIDataBlkPtr.empty() && b->state() != UIInt() && !ValidateConstraints()) {
    // Refused: both radios go back to where they were.
    const int previous = UIInt() > 0 ? 1 : 0;
    b->setState(previous);
    if (RadioButton* other = GetAnotherRadioCtrlFromGroup())
      if (auto* otherButton = dynamic_cast<vq::ui::StateButton*>(other->GetControlPtr()))
        otherButton->setState(previous ? 0 : 1);
    return false;
  }
  return RadioButton::UIEventHandler();
}

// Returns 0 for inches, 1 for millimetres and -1 when both or neither are on. It goes by the
// stored states, not the widgets, and a null radio counts as off: a null `mm` with stored inches
// gives 0.
int UnitDisplayStyle(const PFInchMMRadioButton* mm, const PFInchMMRadioButton* inches) {
  const bool inchesOn = inches && inches->IsStoredOn();
  const bool mmOn = mm && mm->IsStoredOn();
  if (inchesOn && !mmOn) return 0;
  if (mmOn && !inchesOn) return 1;
  return -1;
}

VQ_PDE_END
