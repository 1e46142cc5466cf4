/*
 * Reads, checks and commits the text fields of the setup windows, and adds them to the job summary
 * and, for the passcode, the ticket. While the user types, a formatter refuses characters and
 * widths that the field's record does not allow. The pre-check then ends editing, reads the screen
 * and judges the length or range, and the full check goes on to the content. The checks for
 * cancelling and printing look at stored values instead of the screen. User ID and document name
 * live in blocks of the panel, so loading reads from there and committing must write back there.
 */
#include "PrintTypeFields.h"

#include <algorithm>

#include "CompanionWindows.h"
#include "PrintTypeControls.h"
#include "PrintTypePDENT.h"
#include "PrintTypeText.h"
#include "PrintTypeWindows.h"
#include "pde/PPDQueries.h"
#include "pde/ResultCodes.h"
#include "pde/SettingsAndSession.h"
#include "pde/StringHelpers.h"
#include "pde/controls/TextFilters.h"
#include "secblobenc/secblobenc.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

// Empty text and text that fails conversion both give false, so an empty field is not refused here
// but left to the length rules.
bool AllSpaces(const std::string& utf8) {
  auto units = vq::text::Utf8ToUtf16(utf8);
  return units && !units->empty() && IsAllSpace(*units);
}

// The attribute can be missing or have no value, and both cases count as another model.
bool IsCorvid(ppd_file_t* ppd) {
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, kDeviceModelKey, nullptr);
  return attr && attr->value && std::string_view(attr->value) == kOPSDeviceModel;
}

}  // namespace

int SecurePasscodeMinimum(ppd_file_t* ppd, const char* passcodeKey) {
  // The label and the check read one number, so the digits the label asks for are the digits
  // the printer gets: the PPD's declared minimum (its option, and on "Corvid" printers the
  // limit attribute too), never below one digit nor above the twelve the field holds.
  int minimum = std::max(1, GetPWMiniIntValueFromPPD(ppd, passcodeKey));
  if (IsCorvid(ppd))
    minimum = std::max(minimum, GetCorvidPWMiniIntValueFromPPD(ppd, kOPSPasscodeKey));
  // The cap comes last so that it binds both sources. A declared 0 gives 1, a declared 4 gives 4,
  // and 15 gives 12.
  return std::min(minimum, kMaxPasscodeWidth);
}

// ---- Formatter ---------------------------------------------------------------------------------

PTTextEditFormatter::PTTextEditFormatter(const TextEditFilterData* filter, int maxWidth,
                                         bool latin1, vq::ui::Toolkit* toolkit)
    : filter_(filter), maxWidth_(maxWidth), latin1_(latin1), toolkit_(toolkit) {}

// Receives the whole text as it would be after the edit, not only the typed part. The filter and
// the width must both pass; width is counted by PrinterTextWidth and not in bytes, and a text
// exactly at the maximum is accepted. The toolkit may be null, in which case the refusal makes no
// sound.
bool PTTextEditFormatter::isPartialStringValid(const std::string& newText, std::string& error) {
  if (validateInput(newText, filter_) && PrinterTextWidth(newText, latin1_) <= maxWidth_)
    return true;
  error = TextEditFormatter::kRejectDescription;
  if (toolkit_) toolkit_->beep();
  return false;
}

// ---- PTTextEditCtrl ----------------------------------------------------------------------------

void PTTextEditCtrl::CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                                   const AccessInfo* access, const TextEditFilterData* filter,
                                   const char* summaryKey) {
  TextEditCtrl::CreateControl(widget, iniData, nullptr, access, vq::prefs::Domain::CurrentUser,
                              filter);
  summaryKey_ = summaryKey;
}

// Repeats only the format step, which for user ID and document name picks the records again and
// installs a new formatter.
bool PTTextEditCtrl::ReInitializeCtrl(const vq::bundle::Bundle*, ppd_file_t*) {
  return InitializeCtrlFormat();
}

PrintTypePDENT* PTTextEditCtrl::Panel() const { return PrintTypePanelOf(ctrlParentPanelPtr); }

// A field that was never created, is hidden or is disabled is not checked at all: the checks that
// ask this return true, so a field the user cannot reach does not block the window.
bool PTTextEditCtrl::ToValidate() {
  return ControlPtr && !ControlPtr->isHidden() && ControlPtr->isEnabled();
}

// Editing has to end before the value is read, so that text still being typed is part of what the
// checks see. Callers rely on UIText() and ctrlDataSize being current afterwards.
void PTTextEditCtrl::ReadScreen() {
  if (ctrlParentPanelPtr)
    if (vq::ui::Container* view = ctrlParentPanelPtr->GetPanelView()) view->endEditing();
  GetValueFromUI();
}

bool PTTextEditCtrl::PreInvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  // Without a record minimumWidth() is 0, so an empty text then passes.
  if (UIText().empty() && minimumWidth() > 0) {
    ShowErrMsg();
    return false;
  }
  return true;
}

bool PTTextEditCtrl::InvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  // A text of spaces would satisfy a minimum length of one, so it is refused separately before the
  // general validation.
  if (AllSpaces(UIText())) {
    ShowErrMsg();
    return false;
  }
  return Validate(true);
}

// The toolkit comes from the field itself, or from the panel when the field has no widget. With
// neither, no alert appears, but the calling check still returns false.
void PTTextEditCtrl::ShowErrMsg(const std::string& text) {
  vq::ui::Toolkit* toolkit =
      ControlPtr ? &ControlPtr->toolkit()
                 : (ctrlParentPanelPtr ? ctrlParentPanelPtr->GetToolkit() : nullptr);
  if (!toolkit) return;
  vq::ui::Alert alert;
  alert.informativeText = text;
  alert.buttons = {Localized("Alert OK Btn")};
  alert.style = vq::ui::AlertStyle::Warning;
  toolkit->runAlert(alert);
  if (auto* f = field()) f->focus();
}

void PTTextEditCtrl::ShowMessageKey(const char* key) { ShowErrMsg(Localized(key)); }

std::string PTTextEditCtrl::SummaryValue() { return ControlText(); }

int PTTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!summaryKey_ || !ToGetSummaryText()) return 0;
  const std::string key = Localized(summaryKey_);
  std::string value = SummaryValue();
  // Only the length of a password value reaches the summary. The mask must replace the value
  // before it is stored in the entries.
  if (ctrlDataAccessInfoPtr && ctrlDataAccessInfoPtr->ticketValueType == kPasswordStringType)
    value = PasscodeMask(value.empty() ? 0 : GetStringLength(value.c_str()));
  summary.entries[key] = value;
  summary.order.push_back(key);
  return 0;
}

// ---- User ID -----------------------------------------------------------------------------------

bool PTUITextEditCtrl::InitializeCtrlFormat() {
  // Without a panel the record is chosen for product 0 with the OPS mode off. The same flag
  // selects the record, sets how the formatter measures and is used again in GetStringLength, so
  // typing and later checks count widths alike.
  PrintTypePDENT* panel = Panel();
  const bool ops = panel && panel->getOPSPDFDriver();
  const PTTextRecord record =
      UserNameRecord(panel ? panel->getPDEType() : 0, ops, ApplicationUsesRomanEncoding());
  textEditIniDataPtr = record.iniData;
  textEditFilterDataPtr = record.filter;
  emptyMessage_ = record.emptyMessage;
  // The formatter copies the maximum width and the mode, so a change of record needs a new one. It
  // keeps the filter as a bare pointer, so the record's filter must outlive the field.
  if (auto* f = field())
    f->setFormatter(std::make_unique<PTTextEditFormatter>(
        record.filter, record.iniData->maximumWidth, ops, &f->toolkit()));
  return true;
}

int PTUITextEditCtrl::GetStringLength(const char* utf8) {
  PrintTypePDENT* panel = Panel();
  return utf8 ? PrinterTextWidth(utf8, panel && panel->getOPSPDFDriver()) : 0;
}

bool PTUITextEditCtrl::PreInvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  // An empty user ID is refused whatever minimum the record gives, with the message that the
  // record supplied in the format step.
  if (UIText().empty()) {
    ShowMessageKey(emptyMessage_);
    return false;
  }
  return true;
}

bool PTUITextEditCtrl::InvalidateData() { return PTTextEditCtrl::InvalidateData(); }

// Judges the panel's block, because the text on screen is being discarded. It returns false only
// when the block is empty and the record asks for at least one character.
bool PTUITextEditCtrl::PreInvalidateDataOnCancel() {
  PrintTypePDENT* panel = Panel();
  if (!panel) return true;
  return !(panel->getPrintTypeUserNameDataBlk().empty() && minimumWidth() > 0);
}

bool PTUITextEditCtrl::SetControlValueToUI() {
  PrintTypePDENT* panel = Panel();
  if (!panel || !HasDataBlocks()) return false;
  const std::string text = panel->getPrintTypeUserNameDataBlk();
  // Committed text, screen text, size and widget are set together, so that no later check compares
  // a new text with an old length.
  SetControlText(text);
  SetUIText(text);
  ctrlDataSize = GetStringLength(text.c_str());
  if (auto* f = field()) f->setText(ControlText());
  return true;
}

void PTUITextEditCtrl::SetValueFromUIToControl() {
  // The base class commits first, since the block is filled from ControlText(). Without the copy
  // the other setup windows would go on showing the previous user ID.
  TextEditCtrl::SetValueFromUIToControl();
  if (PrintTypePDENT* panel = Panel(); panel && HasDataBlocks())
    panel->getPrintTypeUserNameDataBlk() = ControlText();
}

std::string PTUITextEditCtrl::SummaryValue() {
  // The block is preferred to this field's own text because another window may have changed it
  // since this field was loaded.
  PrintTypePDENT* panel = Panel();
  return panel ? panel->getPrintTypeUserNameDataBlk() : ControlText();
}

// ---- Document name -----------------------------------------------------------------------------

bool PTDUTextEditCtrl::InitializeCtrlFormat() {
  PrintTypePDENT* panel = Panel();
  const bool ops = panel && panel->getOPSPDFDriver();
  // The mailbox flag only influences which record is chosen; measuring and the formatter work as
  // for the user ID.
  const PTTextRecord record = DocumentNameRecord(panel ? panel->getPDEType() : 0, ops,
                                                 ApplicationUsesRomanEncoding(), mailbox_);
  textEditIniDataPtr = record.iniData;
  textEditFilterDataPtr = record.filter;
  if (auto* f = field())
    f->setFormatter(std::make_unique<PTTextEditFormatter>(
        record.filter, record.iniData->maximumWidth, ops, &f->toolkit()));
  return true;
}

int PTDUTextEditCtrl::GetStringLength(const char* utf8) {
  PrintTypePDENT* panel = Panel();
  return utf8 ? PrinterTextWidth(utf8, panel && panel->getOPSPDFDriver()) : 0;
}

// Leaves out the spaces-only refusal of the base class, so such a name goes straight to Validate.
bool PTDUTextEditCtrl::InvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  return Validate(true);
}

bool PTDUTextEditCtrl::SetControlValueToUI() {
  PrintTypePDENT* panel = Panel();
  if (!panel || !HasDataBlocks()) return false;
  const std::string text = panel->getPrintTypeDocumentNameDataBlk();
  SetControlText(text);
  SetUIText(text);
  ctrlDataSize = GetStringLength(text.c_str());
  if (auto* f = field()) f->setText(ControlText());
  return true;
}

void PTDUTextEditCtrl::SetValueFromUIToControl() {
  // Commit first, then copy, for the same reason as the user ID: the block must receive the new
  // text.
  TextEditCtrl::SetValueFromUIToControl();
  if (PrintTypePDENT* panel = Panel(); panel && HasDataBlocks())
    panel->getPrintTypeDocumentNameDataBlk() = ControlText();
}

std::string PTDUTextEditCtrl::SummaryValue() {
  PrintTypePDENT* panel = Panel();
  return panel ? panel->getPrintTypeDocumentNameDataBlk() : ControlText();
}

// ---- Secure-print passcode ---------------------------------------------------------------------

bool PTPWTextEditCtrl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  TextEditCtrl::InitializeCtrl(bundle, ppd);
  // The minimum is read once here and then used by the message, the checks and the summary title.
  // Without a text record the PPD is not consulted and one digit is required.
  minimum_ = textEditIniDataPtr ? SecurePasscodeMinimum(ppd, passcodeKey_) : 1;
  if (auto* f = field()) f->setSecure(true);
  return true;
}

void PTPWTextEditCtrl::ShowErrMsg() {
  const std::string text = Localized("Message60");
  // If the localized message has no placeholder, it is shown unchanged.
  ShowErrMsg(ReplacePlaceholder(text, std::to_string(minimum_)).value_or(text));
}

bool PTPWTextEditCtrl::PreInvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  // ReadScreen has just refreshed this size. With a minimum of 4, widths 4 to 12 pass while 3 and
  // 13 are refused; an empty field has width 0 and fails, as the minimum is at least 1.
  const int width = ctrlDataSize;
  if (width > kMaxPasscodeWidth || width < minimum_) {
    ShowErrMsg();
    return false;
  }
  return true;
}

bool PTPWTextEditCtrl::InvalidateData() {
  if (!ToValidate()) return true;
  // Reads the screen and checks the length first, so the text fetched below is current and only
  // its characters remain to be judged.
  if (!PreInvalidateData()) return false;
  const std::string text = UIText();
  if (text.empty()) return true;
  if (!validateInput(text, textEditFilterDataPtr)) {
    ShowErrMsg();
    return false;
  }
  return true;
}

bool PTPWTextEditCtrl::PreInvalidateDataOnCancel() {
  // Counts bytes of the committed text, which equals the number of digits for a passcode made of
  // digits.
  const int length = static_cast<int>(ControlText().size());
  return length >= minimum_ && length <= kMaxPasscodeWidth;
}

PTPWTextEditCtrl::PrintCheck PTPWTextEditCtrl::CheckOnPrintCommand() {
  const std::string text = ControlText();
  const int width = GetStringLength(text.c_str());
  // Wrong characters and excess length are refused before the minimum is looked at, so the notice
  // window below is reached only by a passcode whose sole problem is being too short.
  if ((!text.empty() && !validateInput(text, textEditFilterDataPtr)) || width > kMaxPasscodeWidth) {
    ShowErrMsg();
    return PrintCheck::kRefused;
  }
  if (width >= minimum_) return PrintCheck::kPass;
  PrintTypePDENT* panel = Panel();
  if (panel && panel->IsPPDkeyPassCodeExist() && panel->getPassCodeAboutWndPtr()) {
    // The answer is read from the job status, so the window must have finished running before the
    // status is examined.
    panel->getPassCodeAboutWndPtr()->RunModel();
    return panel->getJobStatus() == kJobStatusPrint ? PrintCheck::kPass : PrintCheck::kRefused;
  }
  ShowErrMsg();
  return PrintCheck::kRefused;
}

int PTPWTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!summaryKey_) return 0;
  // The title names the digits as the label does ("[n] to 12" in the string table, so each
  // language words the range its own way).
  std::string key = Localized(summaryKey_);
  // The number goes in before the title is used, because the same string must serve as entry key
  // and in the order list. With a minimum of 4, "[n] to 12" becomes "4 to 12".
  if (auto replaced = ReplacePlaceholder(key, std::to_string(minimum_))) key = *replaced;
  const std::string text = ControlText();
  summary.entries[key] = PasscodeMask(text.empty() ? 0 : GetStringLength(text.c_str()));
  summary.order.push_back(key);
  return 0;
}

bool PTPWTextEditCtrl::SetValueToTicketWithEnc(vq::host::PrintSettings* settings, bool lock) {
  const char* key = TicketKey();
  if (!key) return false;
  const std::string text = ControlText();
  std::string value;
  // An empty passcode is not encrypted and is written as an empty value.
  if (!text.empty()) {
    const secblobenc::StorageSeeds* seeds =
        ctrlParentPanelPtr ? ctrlParentPanelPtr->GetStorageSeeds() : nullptr;
    auto cipher = seeds ? secblobenc::StorageEncryptText(text, *seeds) : std::nullopt;
    // Missing seeds and failed encryption both end here, before anything is written, so the
    // passcode never reaches the ticket unencrypted.
    if (!cipher) return false;
    value = EncodeTicketText(*cipher);
  }
  return SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, key, lock) == kNoErr;
}

// ---- Mailbox number ----------------------------------------------------------------------------

bool PTMBNTextEditCtrl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  TextEditCtrl::InitializeCtrl(bundle, ppd);
  // Without a PPD or a record the maximum keeps its initial 0, and InRange then accepts no number.
  if (ppd && textEditIniDataPtr) maximum_ = GetMBMaxNumberFromPPD(ppd, kMailBoxSettingsKey);
  return true;
}

bool PTMBNTextEditCtrl::InRange(std::string_view text) const {
  // The length limit also keeps the sum below from overflowing. Leading zeros count towards it:
  // with a maximum of 50, "050" passes as 50, "051" is too high and "0050" is too long. Empty text
  // and "000" give 0 and are refused.
  if (text.size() > static_cast<std::size_t>(kMaxMBNDigits)) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= maximum_;
}

void PTMBNTextEditCtrl::ShowErrMsg() {
  const std::string text = Localized("Warning22");
  ShowErrMsg(ReplacePlaceholder(text, std::to_string(maximum_) + " ").value_or(text));
}

bool PTMBNTextEditCtrl::PreInvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  if (!InRange(UIText())) {
    ShowErrMsg();
    return false;
  }
  return true;
}

// The range is judged in PreInvalidateData; this step covers spaces and the general validation.
bool PTMBNTextEditCtrl::InvalidateData() { return PTTextEditCtrl::InvalidateData(); }

bool PTMBNTextEditCtrl::PreInvalidateDataOnCancel() { return InRange(ControlText()); }

void PTMBNTextEditCtrl::SetValueFromUIToControl() {
  TextEditCtrl::SetValueFromUIToControl();
  const std::string text = ControlText();
  // Drops leading zeros from the committed number, so "007" is stored as "7". A text of zeros only
  // has no other digit to start from and stays as it is.
  const auto first = text.find_first_not_of('0');
  if (first != std::string::npos && first > 0) SetControlText(text.substr(first));
}

// ---- Mailbox passcode --------------------------------------------------------------------------

bool PTMBNTextEditCtrlExt::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  TextEditCtrl::InitializeCtrl(bundle, ppd);
  if (auto* f = field()) f->setSecure(true);
  return true;
}

bool PTMBNTextEditCtrlExt::PreInvalidateData() {
  if (!ToValidate()) return true;
  ReadScreen();
  // Only the upper limit is checked, so an empty mailbox passcode is accepted here, whatever
  // minimum the record gives.
  if (ctrlDataSize > kMaxMBNPasscodeWidth) {
    ShowErrMsg();
    return false;
  }
  return true;
}

VQ_PDE_END
