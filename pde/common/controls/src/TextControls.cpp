/*
 * Implements text fields, static labels, steppers and text fields tied to a PPD option's custom
 * value. The editable controls move a value through two byte blocks: GetValueFromUI copies the
 * widget into the UI block, SetValueFromUIToControl commits it to the control block, and tickets,
 * preferences and SetControlValueToUI read the control block. In text fields ctrlDataSize also
 * carries the width of the current text, which validation and committing rely on, so reading the
 * widget has to come first. PPD fields additionally offer the committed text to the host and
 * remember what it accepted.
 */
#include "pde/controls/TextControls.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "pde/NumberHelpers.h"
#include "pde/PPDQueries.h"
#include "pde/StringHelpers.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/PDEChoice.h"
#include "pde/controls/TextFilters.h"

VQ_PDE_BEGIN

namespace {

// Stops at the first zero byte or at the end of the block, so a completely filled block without a
// terminator is still read within its bounds.
std::string BlockText(const std::vector<std::uint8_t>& block) {
  if (block.empty()) return {};
  const char* p = reinterpret_cast<const char*>(block.data());
  return std::string(p, strnlen(p, block.size()));
}

// Without an allocated block the text is dropped silently, so the blocks must exist before a value
// is set.
void StoreText(std::vector<std::uint8_t>& block, std::string_view text) {
  if (block.empty()) return;
  CopyUtf8(text, std::span(block.data(), block.size()));
}

// Reads a leading decimal number and ignores what follows, so "12pt" gives 12. Null, a leading
// space or plus sign, text without a number and a value beyond 32 bits all give 0.
std::int32_t ParseValue(const char* text) {
  if (!text) return 0;
  std::string_view view(text);
  std::int32_t value = 0;
  auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

}  // namespace

// ---- TextEditCtrl ----------------------------------------------------------------------------

void TextEditCtrl::CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                                 const ConstrainInfo* constrain, const AccessInfo* access,
                                 vq::prefs::Domain domain, const TextEditFilterData* filter) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::TextField>(widget));
  textEditIniDataPtr = iniData;
  textEditFilterDataPtr = filter;
  BindDescriptors(constrain, access, domain);
  // The length is bounded by the array's size, so a default text that fills it without a
  // terminator is not read past its end.
  defaultText_ = iniData ? std::string(iniData->defaultText,
                                       strnlen(iniData->defaultText, sizeof iniData->defaultText))
                         : std::string();
}

bool TextEditCtrl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  if (!HasDataBlocks()) {
    AllocateDataBlocks(kTextBlockSize);
    // For now this is the block's capacity. Reading the field, showing the control's value or
    // converting a preference replaces it with the width of the actual text.
    ctrlDataSize = static_cast<int>(kTextBlockSize);
  }
  InitializeCtrlFormat();
  return true;
}

bool TextEditCtrl::ReInitializeCtrl(const vq::bundle::Bundle*, ppd_file_t*) {
  return InitializeCtrlFormat();
}

bool TextEditCtrl::InitializeCtrlFormat() {
  auto* f = field();
  // A formatter needs both the filter and the maximum width from the ini data; without either, the
  // field keeps accepting text as before and the call still returns true. Each call makes a new
  // formatter, so initialising again is possible.
  if (f && textEditFilterDataPtr && textEditIniDataPtr) {
    f->setFormatter(std::make_unique<TextEditFormatter>(
        textEditFilterDataPtr, textEditIniDataPtr->maximumWidth, &f->toolkit()));
  }
  return true;
}

std::string TextEditCtrl::ControlText() const { return BlockText(ctrlDataBlkPtr); }
std::string TextEditCtrl::UIText() const { return BlockText(ctrlUIDataBlkPtr); }
void TextEditCtrl::SetControlText(std::string_view text) { StoreText(ctrlDataBlkPtr, text); }
void TextEditCtrl::SetUIText(std::string_view text) { StoreText(ctrlUIDataBlkPtr, text); }

// Copies the field into the UI block and records its width. A null result means the widget, a
// block or the access descriptor is missing, and nothing has been changed.
std::uint8_t* TextEditCtrl::GetValueFromUI() {
  auto* f = field();
  if (!f || ctrlDataBlkPtr.empty() || ctrlUIDataBlkPtr.empty() || !ctrlDataAccessInfoPtr)
    return nullptr;
  std::string text = f->text();
  int width = GetStringLength(text.c_str());
  SetUIText(width == 0 ? std::string_view() : std::string_view(text));
  // Read back from the block instead of taken from the field, so uiData matches what was actually
  // stored.
  uiData = UIText();
  ctrlDataSize = width;
  return ctrlUIDataBlkPtr.data();
}

// Depends on the size left by GetValueFromUI: 0 clears the control block, anything else copies the
// UI block. Without a fresh read, an old size would decide.
void TextEditCtrl::SetValueFromUIToControl() {
  if (!HasDataBlocks()) return;
  SetControlText(ctrlDataSize != 0 ? UIText() : std::string());
}

bool TextEditCtrl::SetControlValueToUI() {
  if (ctrlDataBlkPtr.empty() || !ctrlDataAccessInfoPtr) return false;
  std::string text = ControlText();
  ctrlDataSize = TextWidth(text);
  if (auto* f = field()) f->setText(text);
  return true;
}

// Changes only the widget, not the data blocks. The text ends at the first zero byte or after size
// bytes, whichever comes first, and a negative size is treated as 0, which shows an empty field.
bool TextEditCtrl::SetExternalValueToUI(const void* bytes, int size) {
  auto* f = field();
  if (!f || !ctrlDataAccessInfoPtr || !bytes) return true;
  const char* text = static_cast<const char*>(bytes);
  f->setText(std::string(text, strnlen(text, static_cast<std::size_t>(std::max(size, 0)))));
  return true;
}

bool TextEditCtrl::SetControlValueToDefault() {
  if (ctrlDataBlkPtr.empty()) return true;
  SetControlText(defaultText_);
  ctrlDataSize = static_cast<int>(ControlText().size());
  return true;
}

bool TextEditCtrl::ConvertToTicketData(ValueBuffer buffer) {
  CopyUtf8(ControlText(), buffer);
  return true;
}

bool TextEditCtrl::ConvertToPreferenceString(ValueBuffer buffer) {
  std::string text = ControlText();
  CopyUtf8(text, buffer);
  ctrlDataSize = TextWidth(text);
  return true;
}

bool TextEditCtrl::ConvertFromPreferenceString(const char* text) {
  if (ctrlDataBlkPtr.empty()) return false;
  // Null is taken as empty text, so a missing preference clears the block. The width is then
  // measured on the text read back, so it describes what was stored and not what was passed in.
  std::string value = text ? text : "";
  SetControlText(value);
  ctrlDataSize = TextWidth(ControlText());
  return true;
}

std::uint8_t* TextEditCtrl::GetValueFromControl() { return GetControlBlkPtr(); }

int TextEditCtrl::GetStringLength(const char* utf8) { return utf8 ? TextWidth(utf8) : 0; }

bool TextEditCtrl::PreInvalidateData() { return true; }

// Works on the width in ctrlDataSize and the text in the UI block, so GetValueFromUI must have run
// since the last edit. Empty text passes whatever the minimum is. With limits of 2 and 8, widths 2
// and 8 pass while 1 and 9 fail, and the filter is asked only when the width fits.
bool TextEditCtrl::Validate(bool report) {
  if (!textEditIniDataPtr) return true;
  int width = ctrlDataSize;
  if (width == 0) return true;
  bool valid =
      width >= textEditIniDataPtr->minimumWidth && width <= textEditIniDataPtr->maximumWidth;
  if (valid && textEditFilterDataPtr) valid = validateInput(UIText(), textEditFilterDataPtr);
  if (!valid && report) ShowErrMsg();
  return valid;
}

// Despite the name, true means the text is acceptable. This variant shows the alert on failure;
// the next one only returns the result.
bool TextEditCtrl::InvalidateData() { return Validate(true); }
bool TextEditCtrl::InvalidateDataAndReturnError() { return Validate(false); }

void TextEditCtrl::ShowErrMsg() {
  if (!textEditFilterDataPtr || !textEditFilterDataPtr->messageKey || !ctrlParentPanelPtr) return;
  const vq::bundle::Bundle* bundle = ctrlParentPanelPtr->GetPDEBundleRef();
  // The widget's own toolkit is preferred, and the panel's serves a control that has no widget.
  vq::ui::Toolkit* toolkit = ControlPtr ? &ControlPtr->toolkit() : ctrlParentPanelPtr->GetToolkit();
  if (!bundle || !toolkit) return;
  vq::ui::Alert alert;
  alert.informativeText =
      LocalizedString(bundle, LocalizeTableName, textEditFilterDataPtr->messageKey);
  alert.buttons = {LocalizedString(bundle, LocalizeTableName, "Alert OK Btn")};
  alert.style = vq::ui::AlertStyle::Warning;
  toolkit->runAlert(alert);
  if (auto* f = field()) f->focus();
}

// Empties the field, the UI block and the width together, so a following Validate sees empty text
// and passes. The control block keeps its old text until SetValueFromUIToControl runs.
void TextEditCtrl::CorrectCtrlUI() {
  if (auto* f = field()) f->setText("");
  SetUIText({});
  ctrlDataSize = 0;
}

int TextEditCtrl::OnRawKeyUp(int) { return 0; }
const char* TextEditCtrl::GetCorrectedData() { return nullptr; }
const std::string& TextEditCtrl::GetUIData() { return uiData; }
// The pointer leads into defaultText_ and is valid only until that string changes, which
// FillRowsAndDefault does for PPD fields.
const void* TextEditCtrl::GetDefaultDataBlk() {
  return textEditIniDataPtr ? defaultText_.c_str() : nullptr;
}
int TextEditCtrl::GetDefaultDataSize() {
  return textEditIniDataPtr ? static_cast<int>(defaultText_.size()) : 0;
}

// ---- StaticTextEditControl -------------------------------------------------------------------

void StaticTextEditControl::CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                                          const ConstrainInfo* constrain, const AccessInfo* access,
                                          vq::prefs::Domain domain,
                                          const TextEditFilterData* filter,
                                          const char* summaryTextKey) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::Label>(widget));
  textEditIniDataPtr = iniData;
  textEditFilterDataPtr = filter;
  BindDescriptors(constrain, access, domain);
  // The key is kept as a pointer and read again at every initialisation, so the string must
  // outlive the control.
  summarytextRef = summaryTextKey;
}

bool StaticTextEditControl::InitializeTitle(const vq::bundle::Bundle* bundle) {
  if (!summarytextRef) return false;
  if (auto* l = label()) l->setText(LocalizedString(bundle, LocalizeTableName, summarytextRef));
  return true;
}

bool StaticTextEditControl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  return InitializeTitle(bundle);
}

bool StaticTextEditControl::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t*) {
  return InitializeTitle(bundle);
}

// Takes the colour from the label's current enabled state. It therefore has to follow the base
// call in Enable, Disable and ResetStatus; called before it, the colour would show the previous
// state.
void StaticTextEditControl::UpdateColor() {
  if (auto* l = label())
    l->setTextColor(l->isEnabled() ? vq::ui::TextColor::Normal : vq::ui::TextColor::Disabled);
}

void StaticTextEditControl::Enable() {
  BaseControl::Enable();
  UpdateColor();
}

void StaticTextEditControl::Disable() {
  BaseControl::Disable();
  UpdateColor();
}

void StaticTextEditControl::ResetStatus() {
  BaseControl::ResetStatus();
  UpdateColor();
}

// Show and hide requests made through these two methods leave the label as it is.
void StaticTextEditControl::PPDCtrlShow() {}
void StaticTextEditControl::PPDCtrlHide() {}

bool StaticTextEditControl::SetExternalValueToUI(const void* bytes, int size) {
  auto* l = label();
  if (!l || !bytes) return true;
  const char* text = static_cast<const char*>(bytes);
  l->setText(std::string(text, strnlen(text, static_cast<std::size_t>(std::max(size, 0)))));
  return true;
}

// ---- LittleArray -----------------------------------------------------------------------------

void LittleArray::LittleArrayControl(vq::ui::Widget* widget, const StepperIniData* iniData,
                                     const ConstrainInfo* constrain, const AccessInfo* access,
                                     vq::prefs::Domain domain, const char* titleKey) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::Stepper>(widget));
  littleArrayIniDataPtr = iniData;
  BindDescriptors(constrain, access, domain);
  titleTextRef = titleKey;
  ctrlDataSize = sizeof(std::int32_t);
  lastValue = iniData ? iniData->defaultValue : 0;
}

bool LittleArray::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  if (littleArrayIniDataPtr)
    SetRange(littleArrayIniDataPtr->minimum, littleArrayIniDataPtr->maximum);
  // ReInitializeCtrl comes through here too; the test keeps the existing blocks, and with them the
  // current value.
  if (!HasDataBlocks()) AllocateDataBlocks(sizeof(std::int32_t));
  ctrlDataSize = sizeof(std::int32_t);
  return true;
}

bool LittleArray::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  return InitializeCtrl(bundle, ppd);
}

void LittleArray::SetRange(int minimum, int maximum) {
  if (auto* s = stepper()) s->setRange(minimum, maximum);
}

std::uint8_t* LittleArray::GetValueFromUI() {
  auto* s = stepper();
  if (!s || ctrlUIDataBlkPtr.empty()) return nullptr;
  SetUIInt(s->value());
  return ctrlUIDataBlkPtr.data();
}

bool LittleArray::SetControlValueToUI() {
  if (auto* s = stepper(); s && HasDataBlocks()) s->setValue(ControlInt());
  return true;
}

bool LittleArray::SetExternalValueToUI(const void* bytes, int) {
  auto* s = stepper();
  if (!s || !bytes) return true;
  std::int32_t value = 0;
  // The size argument is ignored, so the caller must supply at least four readable bytes. Copying
  // them lets the source have any alignment.
  std::memcpy(&value, bytes, sizeof value);
  s->setValue(value);
  return true;
}

void LittleArray::SetValueFromUIToControl() {
  if (HasDataBlocks()) SetControlInt(UIInt());
}

// Takes the ticket's value into the block, the stepper and lastValue together. A missing key
// returns false and changes none of them, while text that holds no number is loaded as 0. The
// range is not applied here but in SetValueToTicket.
bool LittleArray::GetValueToPreset() {
  vq::host::PrintSettings* settings = PanelSettings();
  const char* key = TicketKey();
  if (!settings || !key || ctrlDataBlkPtr.empty()) return false;
  auto value = settings->GetValue(key);
  if (!value) return false;
  std::int32_t v = ParseValue(value->c_str());
  SetControlInt(v);
  if (auto* s = stepper()) s->setValue(v);
  lastValue = v;
  return true;
}

bool LittleArray::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  // Without ini data there is no range to check against, so the value is withheld as well. Both
  // limits are inclusive: with 1 to 10, a 10 is passed on and an 11 returns false.
  if (!littleArrayIniDataPtr || ctrlDataBlkPtr.empty()) return false;
  std::int32_t v = ControlInt();
  // A value outside the range never reaches the printer.
  if (v < littleArrayIniDataPtr->minimum || v > littleArrayIniDataPtr->maximum) return false;
  return BaseControl::SetValueToTicket(settings, lock);
}

bool LittleArray::ConvertToTicketData(ValueBuffer buffer) {
  // Clearing the whole buffer first leaves no remains of a longer earlier value behind the number;
  // snprintf then keeps the text and its terminator within the buffer.
  std::fill(buffer.begin(), buffer.end(), '\0');
  std::snprintf(buffer.data(), buffer.size(), "%d", ControlInt());
  return true;
}

bool LittleArray::ConvertToPreferenceString(ValueBuffer buffer) {
  return ConvertToTicketData(buffer);
}

bool LittleArray::ConvertFromPreferenceString(const char* text) {
  // Null or unreadable text is stored as 0, and the range is not checked until the value goes to a
  // ticket.
  SetControlInt(ParseValue(text));
  return true;
}

std::uint8_t* LittleArray::GetValueFromControl() { return GetControlBlkPtr(); }
bool LittleArray::ToGetSummaryText() { return true; }

int LittleArray::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!titleTextRef || ctrlDataBlkPtr.empty() || !ToGetSummaryText()) return 0;
  std::int32_t v = ControlInt();
  char text[32] = {};
  // The summary goes through ConvertIntToFloatStr, whereas tickets and preferences receive the
  // plain integer, so a change to one format does not carry over to the other.
  ConvertIntToFloatStr(&v, text, sizeof text);
  if (!summary.entries.count(titleTextRef)) summary.order.push_back(titleTextRef);
  summary.entries[titleTextRef] = text;
  return 0;
}

// Resets lastValue only; the stepper and the data blocks are filled by other methods.
bool LittleArray::SetDefaultValueToUI() {
  if (littleArrayIniDataPtr) lastValue = littleArrayIniDataPtr->defaultValue;
  return true;
}

// Hands out the address of the value inside the ini data, not a copy. The size method that follows
// returns 0 exactly when this one returns null.
const void* LittleArray::GetDefaultDataBlk() {
  return littleArrayIniDataPtr ? &littleArrayIniDataPtr->defaultValue : nullptr;
}
int LittleArray::GetDefaultDataSize() { return littleArrayIniDataPtr ? sizeof(std::int32_t) : 0; }
const void* LittleArray::GetIniDataBlk() {
  return littleArrayIniDataPtr ? &littleArrayIniDataPtr->initialUIValue : nullptr;
}
int LittleArray::GetIniDataSize() { return littleArrayIniDataPtr ? sizeof(std::int32_t) : 0; }

// ---- KPPDTEXTEDITCTRL ------------------------------------------------------------------------

void KPPDTEXTEDITCTRL::CreateControl(vq::ui::Widget* widget, const char* ppdKey,
                                     const TextIniData* iniData, const ConstrainInfo* constrain,
                                     const AccessInfo* access, vq::prefs::Domain domain,
                                     const TextEditFilterData* filter) {
  TextEditCtrl::CreateControl(widget, iniData, constrain, access, domain, filter);
  kPPDMainKey = ppdKey ? ppdKey : "";
  ctrlPPDInfoArrayRef.clear();
  // Forgets the accepted text, so GetValueToPreset returns false until the host has accepted a new
  // value.
  ppdTextCtrlValueStr.reset();
}

// Checks before it clears, so a failed call keeps the earlier rows and default, unlike the
// pop-up's RefillRows.
bool KPPDTEXTEDITCTRL::FillRowsAndDefault(ppd_file_t* ppd) {
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  if (!ppd || !table || kPPDMainKey.empty()) return false;
  ctrlPPDInfoArrayRef.clear();
  InitializeValueFromPPD(ppd, table, &ctrlPPDInfoArrayRef, kPPDMainKey.c_str());
  std::optional<std::string> defaultChoice;
  GetUIDefaultFromPPD(ppd, kPPDMainKey.c_str(), defaultChoice);
  // A default from the PPD replaces the one from the ini data; without it the earlier text stays.
  // The assignment reads up to the first zero byte, so CopyUtf8 has to leave the buffer
  // terminated.
  if (defaultChoice) {
    std::array<char, 255> buffer{};
    CopyUtf8(*defaultChoice, buffer);
    defaultText_ = buffer.data();
  }
  return true;
}

bool KPPDTEXTEDITCTRL::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // Goes straight to BaseControl and bypasses TextEditCtrl's version, so this method installs no
  // formatter. The derived control calls InitializeCtrlFormat itself.
  BaseControl::InitializeCtrl(bundle, ppd);
  FillRowsAndDefault(ppd);
  if (!HasDataBlocks()) {
    AllocateDataBlocks(kTextBlockSize);
    ctrlDataSize = static_cast<int>(kTextBlockSize);
  }
  m_ptPPDOptions = ppd ? ppdFindOption(ppd, kPPDMainKey.c_str()) : nullptr;
  m_paPPDChoices = ArrayFromPPDOption(m_ptPPDOptions);
  return true;
}

// Does the same work as the TextEditCtrl version but does not require an access descriptor, so it
// also serves a field created without one.
std::uint8_t* KPPDTEXTEDITCTRL::GetValueFromUI() {
  auto* f = field();
  if (!f || !HasDataBlocks()) return nullptr;
  std::string text = f->text();
  int width = GetStringLength(text.c_str());
  SetUIText(width == 0 ? std::string_view() : std::string_view(text));
  uiData = UIText();
  ctrlDataSize = width;
  return ctrlUIDataBlkPtr.data();
}

bool KPPDTEXTEDITCTRL::SetControlValueToUI() {
  if (ctrlDataBlkPtr.empty()) return false;
  std::string text = ControlText();
  ctrlDataSize = TextWidth(text);
  if (auto* f = field()) f->setText(text);
  return true;
}

bool KPPDTEXTEDITCTRL::SetExternalValueToUI(const void* bytes, int size) {
  auto* f = field();
  if (!f || !bytes) return true;
  const char* text = static_cast<const char*>(bytes);
  f->setText(std::string(text, strnlen(text, static_cast<std::size_t>(std::max(size, 0)))));
  return true;
}

// More than a test: the last operand copies the field into the UI block and refreshes
// ctrlDataSize. A constrained or hidden field fails earlier and is not read.
bool KPPDTEXTEDITCTRL::ToValidate() {
  return ctrlConstrainCount == 0 && ctrlHideCount == 0 && GetValueFromUI() != nullptr;
}

bool KPPDTEXTEDITCTRL::InvalidateData() {
  // ToValidate has to run before the width is used, because it brings ctrlDataSize up to date. A
  // field that is not to be validated counts as acceptable.
  if (!textEditIniDataPtr || !ToValidate()) return true;
  int width = ctrlDataSize;
  // Empty text fails here, although TextEditCtrl::Validate accepts it: a PPD field that is in use
  // needs a value.
  if (width == 0) return false;
  if (width < textEditIniDataPtr->minimumWidth || width > textEditIniDataPtr->maximumWidth)
    return false;
  if (textEditFilterDataPtr && !validateInput(UIText(), textEditFilterDataPtr)) return false;
  return true;
}

bool KPPDTEXTEDITCTRL::SetValueToPreference() {
  // A hidden field skips the write and reports success, so the preference saved earlier is left
  // alone.
  if (ctrlHideCount > 0) return true;
  return BaseControl::SetValueToPreference();
}

// Commits first, because RestorePPD reads the control block. Its result is dropped: after a
// refusal the block holds the new text while ppdTextCtrlValueStr still holds the last accepted
// one.
void KPPDTEXTEDITCTRL::SetValueFromUIToControl() {
  TextEditCtrl::SetValueFromUIToControl();
  RestorePPD(ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr);
}

bool KPPDTEXTEDITCTRL::RestorePPD(ppd_file_t* ppd) {
  std::string text = ControlText();
  // An empty text is not offered to the host, so the previous marking stays and the call counts as
  // a success.
  if (text.empty()) return true;
  return PPDMarkOptionByIndex(ppd, text);
}

// Sends the text as a custom choice: 12 becomes "Custom.12". Without a PPD or rows it returns true
// but records nothing; without a callback it returns false.
bool KPPDTEXTEDITCTRL::PPDMarkOptionByIndex(ppd_file_t* ppd, const std::string& text) {
  if (!ppd || ctrlPPDInfoArrayRef.empty()) return true;
  vq::host::PDECallback* callback =
      ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPDECallbackObj() : nullptr;
  if (!callback || !callback->willChangePPDOptionKeyValue(kPPDMainKey, "Custom." + text))
    return false;
  // Recorded only after the host agreed, so GetValueToPreset cannot bring back a refused text.
  ppdTextCtrlValueStr = text;
  return true;
}

bool KPPDTEXTEDITCTRL::GetValueToPreset() {
  // The size must stay below the block size to leave room for a terminator. A longer text is
  // refused, not cut, and the block keeps its old content.
  if (!ppdTextCtrlValueStr || ppdTextCtrlValueStr->size() >= kTextBlockSize ||
      ctrlDataBlkPtr.empty())
    return false;
  SetControlText(*ppdTextCtrlValueStr);
  return true;
}

// ---- KPPDTEXTEDITCONTROLEXT ------------------------------------------------------------------

void KPPDTEXTEDITCONTROLEXT::CreateControl(vq::ui::Toolkit& toolkit, const char* ppdKey,
                                           const TextIniData* iniData,
                                           const ConstrainInfo* constrain, const AccessInfo* access,
                                           vq::prefs::Domain domain,
                                           const TextEditFilterData* filter, int ctrlTotalLength,
                                           int titleCtrlLength, const ControlID* titleCtrl,
                                           int index, int inGroup, vq::ui::GroupBox* parentGroup,
                                           const PPDCtrlPositionData* positionInfo, int ctrlTag) {
  // The base class gets a null widget because the field does not exist yet; ControlPtr is set at
  // the end, once the position data is known.
  KPPDTEXTEDITCTRL::CreateControl(nullptr, ppdKey, iniData, constrain, access, domain, filter);
  ppdKeyCStr = ppdKey ? std::string(ppdKey).substr(0, 254) : std::string();
  controlTag = ctrlTag;
  indexInPanel = index;
  ctrlInWhichGroup = inGroup;
  titleTextPtr = titleCtrl;
  parentGroupBox = parentGroup;
  ppdCtrlPositionDataPtr = positionInfo;
  // The size a field is made at; in its box's grid the toolkit sizes it from the column.
  const int x = titleCtrlLength + (positionInfo ? positionInfo->xOffset : 0);
  // GetControlPosition reads the position data and the index in the panel, so both have to be
  // stored before this line. With a total length of 300 and a title length of 120, the field is
  // 180 wide and starts at 120 plus the offset.
  TextFieldCtrlBounds = {x, GetControlPosition(), ctrlTotalLength - titleCtrlLength, kFieldHeight};
  ownedField_ = toolkit.createTextField(TextFieldCtrlBounds, controlTag);
  // A plain pointer beside the owning one: it still refers to the field after InitializeCtrl has
  // moved ownership to the group box.
  ControlPtr = ownedField_.get();
}

KPPDTEXTEDITCONTROLEXT::~KPPDTEXTEDITCONTROLEXT() {
  // A field that never joined its group box dies with this control, before the base class
  // would reach it.
  if (ownedField_) {
    ownedField_->setAction(nullptr);
    ControlPtr = nullptr;
  }
}

int KPPDTEXTEDITCONTROLEXT::GetControlPosition() {
  if (!ppdCtrlPositionDataPtr) return 0;
  return RowBottomOffset(*ppdCtrlPositionDataPtr, indexInPanel);
}

bool KPPDTEXTEDITCONTROLEXT::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  FillRowsAndDefault(ppd);
  if (auto* f = field()) f->setText(defaultText_);
  // Ownership passes to the group box. The move leaves ownedField_ null, so a second
  // initialisation does not add the field again and the destructor leaves it to the box. Without a
  // box the control stays the owner.
  if (ownedField_ && parentGroupBox)
    parentGroupBox->addChild(std::move(ownedField_), RowCell(indexInPanel, RowColumn::Field));
  if (!HasDataBlocks()) {
    AllocateDataBlocks(kTextBlockSize);
    ctrlDataSize = static_cast<int>(kTextBlockSize);
  }
  m_ptPPDOptions = ppd ? ppdFindOption(ppd, kPPDMainKey.c_str()) : nullptr;
  m_paPPDChoices = ArrayFromPPDOption(m_ptPPDOptions);
  // Needed here because this override does not go through TextEditCtrl::InitializeCtrl, which
  // would otherwise install the formatter.
  InitializeCtrlFormat();
  return true;
}

// Refills the rows and sets the field's enabled state from them. Without a panel, a table or a
// PPD, the earlier rows and state remain.
int KPPDTEXTEDITCONTROLEXT::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  if (!ppd || !table) return 0;
  ctrlPPDInfoArrayRef.clear();
  InitializeValueFromPPD(ppd, table, &ctrlPPDInfoArrayRef, kPPDMainKey.c_str());
  if (!ControlPtr) return 0;
  // Later rows override earlier ones: false followed by true leaves the field disabled. A row with
  // neither value changes nothing.
  for (const ConflictRow& row : ctrlPPDInfoArrayRef) {
    if (row[3] == kConflictFalse) ControlPtr->setEnabled(true);
    if (row[3] == kConflictTrue) ControlPtr->setEnabled(false);
  }
  // The last row decides, so its marked constraint is the one to name.
  static const char conflictSource = 0;
  const ConflictRow* last = ctrlPPDInfoArrayRef.empty() ? nullptr : &ctrlPPDInfoArrayRef.back();
  const ppd_choice_t* cause =
      last && (*last)[3] == kConflictTrue
          ? MarkedConflictingChoice(ppd, table, (*last)[0].c_str(), (*last)[1].c_str())
          : nullptr;
  // The address of conflictSource, not its value, identifies the reason, so adding and dropping
  // must pass the same one. The reason is dropped when the last row has no conflict or no marked
  // cause is found.
  if (cause)
    AddDisabledReason(&conflictSource, ChoiceConflictReason(ppd, cause));
  else
    DropDisabledReason(&conflictSource);
  return 0;
}

bool KPPDTEXTEDITCONTROLEXT::SetControlValueToDefault() {
  if (ctrlDataBlkPtr.empty()) return true;
  SetControlText(defaultText_);
  ctrlDataSize = GetDefaultDataSize();
  return true;
}

// Counts, reasons and widget state are reset together. A count left above zero would make
// ToValidate skip a field that the user can edit again.
void KPPDTEXTEDITCONTROLEXT::ResetStatus() {
  ctrlConstrainCount = 0;
  ctrlHideCount = 0;
  ForgetDisabledReasons();
  if (ControlPtr) ControlPtr->setEnabled(true);
}

VQ_PDE_END
