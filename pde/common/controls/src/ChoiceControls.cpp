/*
 * Ties pop-up lists, check boxes and radio buttons to 32-bit integer values that are saved and
 * loaded as decimal text. A choice travels from the widget to the UI value, then to the control
 * value, and from there to ticket or preference text; loading runs the other way. The UI value
 * also serves as the memory of the previous choice: the constraint steps compare it with the
 * widget to find what changed, so it must be overwritten only after they have run. Radio buttons
 * share a group that remembers the index of the current one.
 */
#include "pde/controls/ChoiceControls.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "pde/controls/BasePrintPanel.h"

VQ_PDE_BEGIN

namespace {

// The integer value of a text; 0 when it is not a number.
std::int32_t ParseValue(const char* text) {
  if (!text) return 0;
  // from_chars does not skip leading blanks, so they are removed first. It stops at the first
  // character that is not a digit: " 12pt" gives 12, while "+5", an empty text or a number beyond
  // 32 bits gives 0.
  std::string_view view(text);
  while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
  std::int32_t value = 0;
  auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

bool WriteInt(ValueBuffer buffer, std::int32_t value) {
  // Clearing the whole buffer first leaves no bytes of an earlier, longer number behind the new
  // text: writing 7 over "120" leaves "7" followed by zeros. snprintf is bounded by the buffer
  // size.
  std::fill(buffer.begin(), buffer.end(), '\0');
  std::snprintf(buffer.data(), buffer.size(), "%d", value);
  return true;
}

// The list item title: the localized key, or the key itself when it has no translation.
std::string ItemTitle(const vq::bundle::Bundle* bundle, const std::string& table, const char* key) {
  std::string title = LocalizedString(bundle, table, key);
  return title == vq::bundle::kNoTranslation ? std::string(key) : title;
}

}  // namespace

// ---- IntValueControl ----------------------------------------------------------------------------

bool IntValueControl::GetValueToPreset() {
  // Reads the ticket entry into the control value only; the widget is left alone, and a subclass
  // that wants it updated must do so itself. False means that nothing was stored. An entry that
  // exists but is not a number counts as found and stores 0.
  vq::host::PrintSettings* settings = PanelSettings();
  const char* key = TicketKey();
  if (!settings || !key || ctrlDataBlkPtr.empty()) return false;
  auto value = settings->GetValue(key);
  if (!value) return false;
  SetControlInt(ParseValue(value->c_str()));
  return true;
}

bool IntValueControl::ConvertToTicketData(ValueBuffer buffer) {
  return WriteInt(buffer, ControlInt());
}
bool IntValueControl::ConvertToPreferenceString(ValueBuffer buffer) {
  return WriteInt(buffer, ControlInt());
}
// Reports success for any text, so a null or unreadable preference becomes 0 and does not keep the
// former value.
bool IntValueControl::ConvertFromPreferenceString(const char* text) {
  SetControlInt(ParseValue(text));
  return true;
}
std::uint8_t* IntValueControl::GetValueFromControl() { return GetControlBlkPtr(); }

// The block getters and their size getters test the same condition, so a null block goes with size
// 0. The pointers lead into this object and are valid only as long as it lives.
const void* IntValueControl::GetDefaultDataBlk() { return HasIniData() ? &iniDefault_ : nullptr; }
int IntValueControl::GetDefaultDataSize() { return HasIniData() ? sizeof iniDefault_ : 0; }
const void* IntValueControl::GetIniDataBlk() { return HasIniData() ? &iniUIValue_ : nullptr; }
int IntValueControl::GetIniDataSize() { return HasIniData() ? sizeof iniUIValue_ : 0; }

// ---- PopupControl --------------------------------------------------------------------------

void PopupControl::CreateControl(vq::ui::Widget* widget, const PopupIniData* iniData,
                                 const ConstrainInfo* constrain, const AccessInfo* access,
                                 vq::prefs::Domain domain) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::PopUp>(widget));
  // Only the pointer is kept, and InitializeMenu reads the item keys through it again on each
  // rebuild, so the descriptor must outlive the control. The two numbers below are copied.
  listctrlIniDataPtr = iniData;
  if (iniData) {
    iniDefault_ = iniData->defaultValue;
    iniUIValue_ = iniData->initialUIValue;
  }
  BindDescriptors(constrain, access, domain);
  if (auto* list = popup()) list->setAutoenablesItems(false);
}

bool PopupControl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  if (!InitializeMenu(bundle, ppd)) return false;
  // Blocks that already exist are kept, so initializing a second time does not discard the values
  // held in them.
  if (!HasDataBlocks()) AllocateDataBlocks(sizeof(std::int32_t));
  ctrlDataSize = sizeof(std::int32_t);
  return true;
}

// Rebuilds the titles from the given bundle without touching the data blocks or running the base
// initialization.
bool PopupControl::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  return InitializeMenu(bundle, ppd);
}

bool PopupControl::InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t*) {
  // A pop-up without a descriptor keeps whatever items it has, and this counts as success. A
  // missing list or menu is a failure and makes InitializeCtrl fail.
  if (!listctrlIniDataPtr) return true;
  auto* list = popup();
  if (!list || !list->hasMenu()) return false;
  list->removeAllItems();
  // Null keys are skipped and leave no gap, so later items move up. With keys "A", null, "B", the
  // item B gets index 1 and therefore the value 2.
  for (const char* key : listctrlIniDataPtr->itemKeys)
    if (key) list->addItem(ItemTitle(bundle, LocalizeTableName, key), key);
  return true;
}

std::uint8_t* PopupControl::GetValueFromUI() {
  auto* list = popup();
  if (!list || ctrlUIDataBlkPtr.empty()) return nullptr;
  // Stored values are one-based while the widget counts from zero: the third item, index 2, is
  // stored as 3. No selection, index -1, becomes 0.
  SetUIInt(list->selectedIndex() + 1);
  return ctrlUIDataBlkPtr.data();
}

void PopupControl::SetValueFromUIToControl() {
  if (ControlPtr && HasDataBlocks()) SetControlInt(UIInt());
}

bool PopupControl::SetControlValueToUI() {
  // Reverses the shift made in GetValueFromUI: 3 selects index 2, and 0 asks for index -1, which
  // stands for no selection.
  if (auto* list = popup(); list && HasDataBlocks()) list->selectIndex(ControlInt() - 1);
  return true;
}

bool PopupControl::SetExternalValueToUI(const void* bytes, int) {
  auto* list = popup();
  if (!list || !bytes) return true;
  std::int32_t value = 0;
  // The bytes are copied because the caller's pointer need not be aligned for an integer. The size
  // argument is ignored, so at least four readable bytes are required.
  std::memcpy(&value, bytes, sizeof value);
  // Unlike SetControlValueToUI, this turns a value of 0 into the first item instead of an empty
  // selection.
  list->selectIndex(std::max(value - 1, 0));
  return true;
}

int PopupControl::GetCurrentControlArrayNumber() {
  auto* list = popup();
  return list ? list->selectedIndex() : -1;
}

int PopupControl::DoControlUpdateConstrain() {
  auto* list = popup();
  if (!list || !ctrlConstrainControlArray || ctrlUIDataBlkPtr.empty()) return 0;
  int selected = list->selectedIndex();
  // An empty selection is treated as the first item here. With index -1 and a UI value of 1 there
  // is no change; with a UI value of 3 the base update runs.
  int shown = selected >= 0 ? selected + 1 : 1;
  if (UIInt() != shown) return BaseControl::DoControlUpdateConstrain();
  return 0;
}

int PopupControl::DoControlHideConstrain() {
  auto* list = popup();
  if (!list || !ctrlConstrainControlArray || ctrlUIDataBlkPtr.empty()) return 0;
  int newIndex = list->selectedIndex();
  int oldValue = UIInt();
  // Compares in zero-based terms. If the UI value is 3 and the widget shows index 0, hide list 0
  // is applied and list 2 is shown again.
  if (oldValue - 1 == newIndex) return 0;
  HideControlConstraints(ListAt(ctrlConstrainControlArray->hide, newIndex));
  // An old value of 0 means nothing was selected before, so there is no earlier list to undo.
  if (oldValue > 0) ShowControlConstraints(ListAt(ctrlConstrainControlArray->hide, oldValue - 1));
  return 0;
}

int PopupControl::DoControlConstrain() {
  auto* list = popup();
  if (!list || ctrlUIDataBlkPtr.empty()) return 0;
  int newIndex = list->selectedIndex();
  int oldValue = UIInt();
  if (oldValue - 1 == newIndex) return 0;
  if (ctrlConstrainControlArray && oldValue > 0)
    EnableControlConstraints(ListAt(ctrlConstrainControlArray->disable, oldValue - 1));
  // This step records the new choice, after which the hide and update steps would see no
  // difference. It must therefore come after them. The value is recorded even when the control has
  // no constraint lists.
  SetUIInt(newIndex + 1);
  // Disabling for the new choice comes after enabling for the old one, so the new choice has the
  // last word on a control named in both lists.
  if (ctrlConstrainControlArray)
    DisableControlConstraints(ListAt(ctrlConstrainControlArray->disable, newIndex));
  return 0;
}

void PopupControl::RequestPopupList(vq::ui::Widget*) {
  // The handler must run while the UI value still holds the previous choice; refreshing it first
  // would hide the change from the constraint steps.
  UIEventHandler();
  GetValueFromUI();
}

std::string PopupControl::DisablingReason() { return ChoiceReason({}); }

std::string PopupControl::ChoiceReason(const std::string& title) {
  auto* list = popup();
  const int selected = list ? list->selectedIndex() : -1;
  if (selected < 0) return {};
  const std::string choice = list->itemTitle(selected);
  if (choice.empty()) return {};
  return ReasonText("Disabled Reason Choice", ReasonSubject(title, choice));
}

int PopupControl::DoBaseControlUpdateConstrain() { return BaseControl::DoControlUpdateConstrain(); }

bool PopupControl::isChoiceConflicted(std::string_view key, const char* option, const char* choice,
                                      ppd_file_t* ppd) {
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  // Without a panel, a constraint table or a PPD there is nothing to check against, and the choice
  // counts as free of conflict.
  if (!table || !ppd) return false;
  return IsChoiceConflictedWithKey(table, key, option, choice, ppd);
}

// ---- CheckBox ------------------------------------------------------------------------------

void CheckBox::CreateControl(vq::ui::Widget* widget, const CheckBoxIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::CheckBox>(widget));
  checkboxctrlIniDataPtr = iniData;
  hasIniData_ = iniData != nullptr;
  if (iniData) {
    iniDefault_ = iniData->defaultValue;
    iniUIValue_ = iniData->initialUIValue;
  }
  BindDescriptors(constrain, access, domain);
}

bool CheckBox::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  if (!InitializeTitle(bundle)) return false;
  if (!HasDataBlocks()) AllocateDataBlocks(sizeof(std::int32_t));
  ctrlDataSize = sizeof(std::int32_t);
  return true;
}

bool CheckBox::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t*) {
  return InitializeTitle(bundle);
}

bool CheckBox::InitializeTitle(const vq::bundle::Bundle* bundle) {
  // A title key is mandatory here, unlike the pop-up's descriptor: without one, InitializeCtrl
  // fails before the data blocks are allocated. A missing button is tolerated.
  if (!checkboxctrlIniDataPtr || !checkboxctrlIniDataPtr->titleKey) return false;
  if (auto* b = button())
    b->setTitle(ItemTitle(bundle, LocalizeTableName, checkboxctrlIniDataPtr->titleKey));
  return true;
}

int CheckBox::WidgetState() const {
  auto* b = button();
  return b ? b->state() : 0;
}

std::uint8_t* CheckBox::GetValueFromUI() {
  if (!button() || ctrlUIDataBlkPtr.empty()) return nullptr;
  SetUIInt(WidgetState());
  return ctrlUIDataBlkPtr.data();
}

void CheckBox::SetValueFromUIToControl() {
  if (ControlPtr && HasDataBlocks()) SetControlInt(UIInt());
}

bool CheckBox::SetControlValueToUI() {
  if (auto* b = button(); b && HasDataBlocks()) b->setState(ControlInt());
  return true;
}

bool CheckBox::SetExternalValueToUI(const void* bytes, int) {
  auto* b = button();
  // A disabled button keeps its state, and the call still returns true, so the result does not
  // tell whether the value was applied.
  if (!b || !bytes || !b->isEnabled()) return true;
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  b->setState(value);
  return true;
}

int CheckBox::GetCurrentControlArrayNumber() { return WidgetState(); }

int CheckBox::DoControlUpdateConstrain() {
  if (!button() || !ctrlConstrainControlArray || ctrlUIDataBlkPtr.empty()) return 0;
  if (WidgetState() == UIInt()) return 0;
  // Both states share the one update list at index 0, whereas the hide and disable lists are
  // chosen by state.
  for (const ControlID* id : ListAt(ctrlConstrainControlArray->update, 0))
    if (BaseControl* c = FindControl(id)) c->Update();
  return 0;
}

int CheckBox::DoControlHideConstrain() {
  if (!button() || !ctrlConstrainControlArray || ctrlUIDataBlkPtr.empty()) return 0;
  int now = WidgetState(), old = UIInt();
  if (now == old) return 0;
  // The state itself is the list index, with no shift by one. Going from 0 to 1 hides list 1 and
  // shows list 0.
  HideControlConstraints(ListAt(ctrlConstrainControlArray->hide, now));
  if (old >= 0) ShowControlConstraints(ListAt(ctrlConstrainControlArray->hide, old));
  return 0;
}

// Unlike the pop-up's version, this does not store the new state. The UI value changes later,
// through GetValueFromUI.
int CheckBox::DoControlConstrain() {
  if (!button() || !ctrlConstrainControlArray || ctrlUIDataBlkPtr.empty()) return 0;
  int now = WidgetState(), old = UIInt();
  if (now == old) return 0;
  DisableControlConstraints(ListAt(ctrlConstrainControlArray->disable, now));
  if (old >= 0) EnableControlConstraints(ListAt(ctrlConstrainControlArray->disable, old));
  return 0;
}

std::string CheckBox::DisablingReason() {
  auto* b = button();
  if (!b) return {};
  const std::string title = ReasonSubject(b->title(), {});
  if (title.empty()) return {};
  // State 1 names the button as the choice responsible. Any other state gets the "off" wording,
  // which differs between radio buttons and switches.
  if (WidgetState() == 1) return ReasonText("Disabled Reason Choice", title);
  const bool radio = b->kind() == vq::ui::Kind::Radio;
  return ReasonText(radio ? "Disabled Reason Radio Off" : "Disabled Reason Switch Off", title);
}

bool CheckBox::SimulationUIEventHandler() {
  BaseControl::UIEventHandler();
  GetValueFromUI();
  return true;
}

// ---- RadioButton, RadioGroup ---------------------------------------------------------------

void RadioButton::CreateControl(vq::ui::Widget* widget, const RadioIniData* iniData,
                                const ConstrainInfo* constrain, const AccessInfo* access,
                                vq::prefs::Domain domain) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::Radio>(widget));
  radiobuttonIniDataPtr = iniData;
  hasIniData_ = iniData != nullptr;
  if (iniData) {
    iniDefault_ = iniData->defaultValue;
    iniUIValue_ = iniData->initialUIValue;
  }
  BindDescriptors(constrain, access, domain);
}

bool RadioButton::InitializeTitle(const vq::bundle::Bundle* bundle) {
  if (!radiobuttonIniDataPtr || !radiobuttonIniDataPtr->titleKey) return false;
  if (auto* b = button())
    b->setTitle(ItemTitle(bundle, LocalizeTableName, radiobuttonIniDataPtr->titleKey));
  return true;
}

bool RadioButton::UIEventHandler() {
  // The group index is moved first, so code run by the base handler already finds this button
  // current.
  SetGrpcurRadio();
  BaseControl::UIEventHandler();
  // A click can also switch off another button of the group, so the UI values of the whole group
  // are refreshed, not just this one's.
  if (RadioGrpPtr) RadioGrpPtr->GetValueFromUI();
  return true;
}

bool RadioButton::SimulationUIEventHandler() {
  // A group with no current button yet takes the first one as current before the handler runs.
  if (RadioGrpPtr && RadioGrpPtr->GetcurRadio() < 0) RadioGrpPtr->SetcurRadio(0);
  BaseControl::UIEventHandler();
  GetValueFromUI();
  return true;
}

bool RadioButton::SetControlValueToUI() {
  if (auto* b = button(); b && HasDataBlocks()) {
    b->setState(ControlInt());
    // Only a positive value moves the group index. Writing 0 to one button must not take the
    // current place from the one that is on.
    if (ControlInt() > 0) SetGrpcurRadio();
  }
  return true;
}

bool RadioButton::SetExternalValueToUI(const void* bytes, int) {
  auto* b = button();
  if (!b || !bytes) return true;
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  b->setState(value);
  if (value > 0) SetGrpcurRadio();
  return true;
}

bool RadioButton::GetValueToPreset() {
  if (!CheckBox::GetValueToPreset()) return false;
  // The inherited step fills only the control value; this passes it on to the widget and, if it is
  // positive, to the group.
  SetControlValueToUI();
  return true;
}

int RadioButton::Update() {
  // The group's current button is left untouched; only the others are cleared. A button without a
  // group goes on to be cleared as well.
  if (RadioGrpPtr && RadioGrpPtr->GetcurRadio() == GetRadioIndex()) return 0;
  auto* b = button();
  if (!b) return 0;
  // Clearing reports the change even for a button that was already clear, so that the panel
  // always settles the group's dependants.
  b->setState(0);
  SimulationUIEventHandler();
  return 0;
}

// Changes the control value and possibly the group index, but not the widget, which follows at the
// next SetControlValueToUI.
bool RadioButton::setExternalValueToData(const void* bytes, int, int) {
  if (!bytes || ctrlDataBlkPtr.empty()) return true;
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  SetControlInt(value);
  if (value > 0) SetGrpcurRadio();
  return true;
}

void RadioButton::SetGrpcurRadio() {
  if (!RadioGrpPtr) return;
  int index = GetRadioIndex();
  if (index >= 0) RadioGrpPtr->SetcurRadio(index);
}

// Buttons are matched by widget tag, not by address, so tags must be unique within a group; with
// duplicates the first match wins. The result is -1 without a group or widget.
int RadioButton::GetRadioIndex() {
  if (!RadioGrpPtr || !ControlPtr) return -1;
  const auto& buttons = RadioGrpPtr->buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->GetControlPtr() && buttons[i]->GetControlPtr()->tag() == ControlPtr->tag())
      return static_cast<int>(i);
  return -1;
}

// Returns the first button with a different tag. In a group of two that is the opposite button; in
// a larger one it is simply the earliest other.
RadioButton* RadioButton::GetAnotherRadioCtrlFromGroup() {
  if (!RadioGrpPtr || !ControlPtr) return nullptr;
  for (RadioButton* other : RadioGrpPtr->buttons())
    if (other->GetControlPtr() && other->GetControlPtr()->tag() != ControlPtr->tag()) return other;
  return nullptr;
}

int RadioGroup::RunTimeAddNewControl(RadioButton* button) {
  if (!button) return _control_num_item;
  button->SetRadioGroup(this);
  // The toolkit keeps the group too: one radio on at a time, one Tab stop for the group.
  if (!fCtrlGroupArray.empty()) {
    auto* first = dynamic_cast<vq::ui::Radio*>(fCtrlGroupArray.front()->GetControlPtr());
    auto* radio = dynamic_cast<vq::ui::Radio*>(button->GetControlPtr());
    if (first && radio) radio->joinGroupOf(*first);
  }
  // Added only after joining, so that front() above is an earlier button and never this one. The
  // group stores plain pointers and calls through them later, so the buttons must stay alive while
  // it is in use.
  fCtrlGroupArray.push_back(button);
  // Returns the count from before this addition, while a null button returns the count unchanged.
  return _control_num_item++;
}

void RadioGroup::SetcurRadio(int index) {
  // Indexes out of range are ignored, so passing -1 does not clear the current button.
  if (index >= 0 && index < static_cast<int>(fCtrlGroupArray.size())) curRadio = index;
}

std::uint8_t* RadioGroup::GetValueFromUI() {
  for (RadioButton* button : fCtrlGroupArray) button->GetValueFromUI();
  // Each button holds its own UI value and the group has no block to hand out, so null here does
  // not signal a failure.
  return nullptr;
}

VQ_PDE_END
