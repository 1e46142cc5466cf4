/*
 * Decides what the JBA panel and its information windows show, accept, remember, write to the
 * ticket and list in the summary. The customized prompt value and the information list together
 * give a case number; that case locks panel controls, disables window fields and, with the list
 * value, decides which fields go out blank or as "UnknownUser". Controls find each other through
 * the panel that JBAPanelOf returns, so handlers test it for null before use. Popup indexes start
 * at 0 while the values kept in the controls start at 1, hence the many +1 and -1 steps.
 * Administrator values pass through SharedStoreControl, which files them per printer for any user.
 */
#include "JBAControls.h"

#include <syslog.h>

#include "JBAInfoWindow.h"
#include "JBAPDENT.h"
#include "PrintTypeTables.h"
#include "PrintTypeText.h"
#include "pde/HelpBook.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/ResultCodes.h"
#include "pde/SettingsAndSession.h"
#include "pde/SystemAndUser.h"
#include "pde/controls/TextFilters.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

using vq::prefs::Domain;
constexpr const char* kUnknownUser = "UnknownUser";
constexpr const char* kStoreLog = "##JBA debug##  SetValueToPreference encode fail: %d ";

// Counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts as 2. Text
// that cannot be converted gives -1, which passes any "at most" test.
int Utf16Length(const std::string& text) {
  auto units = vq::text::Utf8ToUtf16(text);
  return units ? static_cast<int>(units->size()) : -1;
}

}  // namespace

// ---- Shared store -------------------------------------------------------------------------------

template <class Base>
bool SharedStoreControl<Base>::Store() {
  // A control without a preference key has nothing to remember, which counts as success; missing
  // data blocks, panel, store or text count as failure.
  const char* prefKey = this->PreferenceKey();
  if (!prefKey) return true;
  if (!this->HasDataBlocks()) return false;
  // Not written for a non-administrator, who has not been able to change it either.
  if (!IsUserAdmin()) return true;
  BasePrintPanel* panel = this->ctrlParentPanelPtr;
  vq::prefs::LegacyPreferences* store = panel ? panel->GetLegacyPreferences() : nullptr;
  std::string value, key;
  if (!store || !this->PreferenceText(value, kStoreLog)) return false;
  // The key combines the preference name with the current printer, so the same field can hold a
  // different value for each printer. Load must build it the same way to find the value again.
  if (!CreateKeyWithCurrentPrinter(prefKey, panel->GetCurrentPrinterString().c_str(), &key))
    return false;
  store->SetValue(key, value, Domain::AnyUser);
  // SetValue alone is not taken as stored; the result of Synchronize decides. On failure the key
  // is set to no value, so that a later read through this store does not return a text that was
  // refused.
  if (!store->Synchronize(Domain::AnyUser)) {
    syslog(LOG_ERR, "JBA: shared settings not stored: %s", store->lastError().c_str());
    store->SetValue(key, std::nullopt, Domain::AnyUser);
    return false;
  }
  return true;
}

// Reads without an administrator check, because ordinary users must receive the values an
// administrator stored. A key with no stored value returns false, just like a text that
// ApplyPreferenceText refuses.
template <class Base>
bool SharedStoreControl<Base>::Load() {
  const char* prefKey = this->PreferenceKey();
  if (!prefKey) return true;
  if (!this->HasDataBlocks()) return false;
  BasePrintPanel* panel = this->ctrlParentPanelPtr;
  vq::prefs::LegacyPreferences* store = panel ? panel->GetLegacyPreferences() : nullptr;
  std::string key;
  if (!store ||
      !CreateKeyWithCurrentPrinter(prefKey, panel->GetCurrentPrinterString().c_str(), &key))
    return false;
  auto stored = store->CopyValue(key, Domain::AnyUser);
  return stored && this->ApplyPreferenceText(*stored, nullptr);
}

// ---- Manage-type list ---------------------------------------------------------------------------

void JBAListCtrl::LockForNonAdministrator() {
  const bool admin = IsUserAdmin();
  // The one who may choose is told what the choice does.
  if (ControlPtr && admin && ControlPtr->toolTip().empty())
    ControlPtr->setToolTip(ReasonText("JBA Account Mode Help", {}));
  // Both event handlers come through here on each event, and Disable calls are counted. The flag
  // keeps it to one Disable and one reason, however often the list is used.
  if (!admin && !locked_) {
    Disable();
    AddDisabledReason(this, ReasonText("Disabled Reason Administrator", {}));
    locked_ = true;
  }
}

bool JBAListCtrl::UIEventHandler() {
  vq::ui::PopUp* list = popup();
  if (!list) return true;
  // Index 1 is value 2, so with UIInt() at 2 a click on the second item changes nothing and the
  // base handler is skipped. On a real change the panel gets the new mode first, so code run by
  // the base handler already sees it.
  if (list->selectedIndex() + 1 != UIInt()) {
    if (JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr))
      panel->setAccountMode(list->selectedIndex());
    PopupControl::UIEventHandler();
  }
  LockForNonAdministrator();
  return true;
}

// Unlike UIEventHandler, this passes the mode to the panel even when the selection equals the
// stored value, so the panel's mode follows the list without a user's click.
bool JBAListCtrl::SimulationUIEventHandler() {
  if (vq::ui::PopUp* list = popup())
    if (JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr))
      panel->setAccountMode(list->selectedIndex());
  PopupControl::SimulationUIEventHandler();
  LockForNonAdministrator();
  return true;
}

// Applies when the administrator mode is chosen and the user is not an administrator. No flag
// records an earlier run, so each call disables the listed fields once more.
void JBAListCtrl::InitializeConstraints() {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (!panel || panel->getAccountMode() != kAccountModeAdmin || IsUserAdmin()) return;
  JBAInfoWindow* window = panel->getjbaInfoAdminWnd();
  if (!window) return;
  const std::string reason = ReasonText("Disabled Reason Administrator Settings", {});
  for (const ControlID* id : window->records().lockList)
    if (BaseControl* control = window->GetPanelControl(id)) {
      control->Disable();
      control->AddDisabledReason(this, reason);
    }
}

int JBAListCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  const int mode = panel ? panel->getAccountMode() : -1;
  // The mode is used directly as an index into the item keys, so anything but 0 or 1 must stop
  // here. The summary then simply gets no line.
  if (mode < 0 || mode > 1) return 0;
  const std::string key = Localized("JBA Account Mode");
  // A summary line takes two steps: the text goes into entries under its localized title, and the
  // title goes into order to fix its position. The other summary methods here do the same.
  summary.entries[key] = Localized(jbaMngTypeLboxIniData.itemKeys[static_cast<std::size_t>(mode)]);
  summary.order.push_back(key);
  return 0;
}

// ---- Information list and case list -------------------------------------------------------------

int JBAInfoListCtrl::ShownValue() const {
  // The screen wins over the stored value: index 2 gives 3. With no popup or no selection, the
  // stored value is returned instead.
  vq::ui::PopUp* list = popup();
  return list && list->selectedIndex() >= 0 ? list->selectedIndex() + 1 : ControlInt();
}

// Hides the list together with its title, since a title left alone would label nothing.
int JBAInfoListCtrl::DoSelfUpdate() {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (!panel || !panel->checkIsCustomizeUserPromptExist()) {
    PPDCtrlHide();
    if (BaseControl* title = FindControl(&JBAInfoListTitleTag)) title->PPDCtrlHide();
  }
  return 0;
}

// Without the customized prompt the ticket gets "0", which cannot be mistaken for a choice because
// the list values start at 1.
bool JBAInfoListCtrl::ConvertToTicketData(ValueBuffer buffer) {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (panel && panel->checkIsCustomizeUserPromptExist())
    return PopupControl::ConvertToTicketData(buffer);
  CopyUtf8("0", buffer);
  return true;
}

int JBAInfoListCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  const int value = ControlInt();
  // Values 1 to 3 map to item keys 0 to 2; any other value is dropped before it can be used as an
  // index.
  if (!panel || !panel->checkIsCustomizeUserPromptExist() || value < 1 || value > 3) return 0;
  const std::string key = Localized("JBA Account Info Setting");
  summary.entries[key] =
      Localized(jbaMngSetInfoIDLboxIniData.itemKeys[static_cast<std::size_t>(value - 1)]);
  summary.order.push_back(key);
  return 0;
}

// Prefers the popup's selection to the stored value, so Update must keep both in step for the
// ticket and the field rules to agree.
int JBAInfoSetListCtrl::CurrentCase() const {
  vq::ui::PopUp* list = popup();
  return list && list->selectedIndex() >= 0 ? list->selectedIndex() + 1 : ControlInt();
}

int JBAInfoSetListCtrl::Update() {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (!panel || !panel->checkIsCustomizeUserPromptExist()) return 0;
  JBAInfoListCtrl* info = panel->getjbaInfoListCtrlPtr();
  // When the information list does not exist, value 1 stands in for it in the case calculation.
  const int infoValue = info ? info->ShownValue() : 1;
  const int caseNumber = JBACaseFor(panel->getCustomizeUserPromptValue(), infoValue);
  BaseControl* list = panel->getjbaMngTypeLboxCtrl();
  BaseControl* button = panel->getjbaInfoWndPushCtrlPtr();
  // Case 8 has nothing to enter: neither the mode nor the details can be chosen. The counted
  // rules are released again when the case changes.
  if (caseNumber == 8 && !lockedCase8_) {
    const std::string reason = ReasonText("Disabled Reason Nothing To Enter", {});
    for (BaseControl* control : {list, button})
      if (control) {
        control->Disable();
        control->AddDisabledReason(this, reason);
      }
    // Remembers that this control holds a lock, so repeated updates within case 8 do not add
    // further Disable calls that one later Enable could not undo.
    lockedCase8_ = true;
  } else if (caseNumber != 8 && lockedCase8_) {
    // Gives back exactly the one Disable made on entering case 8. A lock held for another reason,
    // such as the administrator lock on the mode list, has its own count and stays.
    for (BaseControl* control : {list, button})
      if (control) {
        control->Enable();
        control->DropDisabledReason(this);
      }
    lockedCase8_ = false;
  }
  // The case is written to three places: case 8 selects index 7, while the screen value and the
  // control value both become 8. CurrentCase reads the first and falls back on the last.
  if (vq::ui::PopUp* popupList = popup()) popupList->selectIndex(caseNumber - 1);
  SetUIInt(caseNumber);
  SetControlInt(caseNumber);
  return 0;
}

bool JBAInfoSetListCtrl::ConvertToTicketData(ValueBuffer buffer) {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  const std::string text =
      panel && panel->checkIsCustomizeUserPromptExist() ? std::to_string(CurrentCase()) : "0";
  CopyUtf8(text, buffer);
  return true;
}

void JBAInfoSetListCtrl::InitializeConstraints(BasePrintPanel* window,
                                               const JBAInfoWndRecords& records) {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (!panel || !panel->checkIsCustomizeUserPromptExist() || !window) return;
  const std::string reason = ReasonText("Disabled Reason Nothing To Enter", {});
  // Case n uses entry n - 1 of the table, so case 1 reads entry 0. Ids for which the window has no
  // control are skipped.
  for (const ControlID* id : ListAt(records.caseDisable, CurrentCase() - 1))
    if (BaseControl* control = window->GetPanelControl(id)) {
      control->Disable();
      control->AddDisabledReason(this, reason);
    }
}

// Answers from the same table that InitializeConstraints applies, without looking at the control's
// enabled state. The summary can therefore leave out a field even before its window has been set
// up.
bool JBAInfoSetListCtrl::CaseDisables(BasePrintPanel* window, const JBAInfoWndRecords& records,
                                      const BaseControl* control) const {
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (!panel || !panel->checkIsCustomizeUserPromptExist() || !window || !control) return false;
  for (const ControlID* id : ListAt(records.caseDisable, CurrentCase() - 1))
    if (window->GetPanelControl(id) == control) return true;
  return false;
}

// ---- Buttons ------------------------------------------------------------------------------------

bool JBADetailSettingBut::UIEventHandler() {
  // The window to open is chosen by the panel, not by the button. The event counts as handled even
  // when there is no window.
  JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr);
  if (!panel) return true;
  if (JBAInfoWindow* window = panel->CurrentInfoWindow()) window->ActivateWindow();
  return true;
}

void JBAWndHelpButton::CreateControl(vq::ui::Widget* widget, const char* pageName) {
  BaseButton::CreateControl(widget, nullptr);
  // Keeps the pointer, not a copy, so the page name must outlive the button, as a string literal
  // does.
  pageName_ = pageName;
}

bool JBAWndHelpButton::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseButton::InitializeCtrl(bundle, ppd);
  // Cleared first, so that initialising again with a PPD that names no page leaves no old page
  // behind. UIEventHandler returns false while the page is empty.
  page_.clear();
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, kAccountingSettingsKey, nullptr);
  if (!attr || !attr->value || !pageName_) return true;
  const std::string part1 = GetAppResourceName(attr->value, 1);
  // The part comes from the PPD and becomes part of a file name, so a name that fails this check
  // leaves the button without a page.
  if (!IsSafeResourceName(part1)) return true;
  std::string prefix;
  const std::string name = pageName_;
  if (name == "Account.htm")
    prefix = "Account_";
  else if (name == "DetailedUS.htm")
    prefix = "DetailedUS_";
  else if (name == "EnterUD.htm")
    prefix = "EnterUD_";
  // With "Account.htm" and a first part of "abc" the page is "Account_abc.htm". A page name not
  // listed above gets no prefix and gives "abc.htm".
  page_ = prefix + part1 + ".htm";
  return true;
}

bool JBAWndHelpButton::UIEventHandler() {
  if (page_.empty() || !ctrlParentPanelPtr) return false;
  // The panel is told before the page is opened, so the mark is set even when opening the page
  // fails.
  if (JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr)) panel->setHelpHandled();
  return GotoHelpPage(ctrlParentPanelPtr->GetPDEBundleRef(), page_, "",
                      "Help Viewer Title for Job Accounting") == kNoErr;
}

void JBAStaticText::CreateControl(vq::ui::Widget* widget, const char* titleKey) {
  StaticTextEditControl::CreateControl(widget, nullptr, nullptr, nullptr, Domain::CurrentUser,
                                       nullptr, titleKey);
}

// ---- Text fields --------------------------------------------------------------------------------

void JBAWndTextEditCtrl::CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                                       const AccessInfo* access, Domain domain,
                                       const TextEditFilterData* filter, Options options) {
  // The options are stored after the base call, which therefore still runs with the earlier ones.
  // InitializeCtrlFormat reads the password option, so this must have been called before it.
  TextEditCtrl::CreateControl(widget, iniData, nullptr, access, domain, filter);
  options_ = options;
}

bool JBAWndTextEditCtrl::InitializeCtrlFormat() {
  TextEditCtrl::InitializeCtrlFormat();
  // Secrets are never shown: whatever the layout says, a password field is masked.
  if (options_.password)
    if (auto* f = field()) f->setSecure(true);
  return true;
}

JBAPDENT* JBAWndTextEditCtrl::Panel() const { return JBAPanelOf(ctrlParentPanelPtr); }

bool JBAWndTextEditCtrl::Validates() const {
  return ControlPtr && !ControlPtr->isHidden() && ControlPtr->isEnabled();
}

// Returns true when the text is acceptable, despite the name. A hidden or disabled field passes
// unchecked, because the user could not correct it there.
bool JBAWndTextEditCtrl::InvalidateData() {
  if (!Validates()) return true;
  const std::string text = UIText();
  const bool spacesOnly = !text.empty() && text.find_first_not_of(' ') == std::string::npos;
  // An empty text fails only for a required field. A text of nothing but spaces fails where spaces
  // are not allowed, but is not treated as empty.
  bool valid = !(options_.required && text.empty()) && !(spacesOnly && !options_.spacesAllowed);
  // A minimum of -1 switches this check off, and an empty optional field passes whatever the
  // minimum. The length compared is ctrlDataSize, not the length of the text read above.
  if (valid && minimum_ >= 0 && !text.empty()) valid = ctrlDataSize >= minimum_;
  if (!valid) {
    ShowErrMsg();
    return false;
  }
  return TextEditCtrl::InvalidateData();
}

// With information value 1 the storage-side fields are blanked, with 2 the user-side ones. With 3
// neither is, unless the case is 8, which blanks the user side whatever the list says.
bool JBAWndTextEditCtrl::BlankRuleHolds() const {
  JBAPDENT* panel = Panel();
  if (options_.blank == JBABlank::kNever || !panel || !panel->PromptRulesApply()) return false;
  const int info = panel->InfoListValue();
  if (options_.blank == JBABlank::kStorageSide) return info == 1;
  return info == 2 || panel->getInfoSetMode() == 8;
}

// Fields marked unknownUser report false here, because SetValueToTicket writes the substitute name
// for them rather than an empty text.
bool JBAWndTextEditCtrl::IsOutputNullToTicket() {
  return !options_.unknownUser && BlankRuleHolds();
}

bool JBAWndTextEditCtrl::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  if (options_.unknownUser && BlankRuleHolds())
    return SetValueToSettingsWithTicketKeyAndLock(kUnknownUser, settings, TicketKey(), lock) == 0;
  return TextEditCtrl::SetValueToTicket(settings, lock);
}

bool JBAWndTextEditCtrl::SetValueToTicketWithEnc(vq::host::PrintSettings* settings, bool lock) {
  // A blanked password writes the empty string, never an encryption of the real one.
  if (IsOutputNullToTicket())
    return SetValueToSettingsWithTicketKeyAndLock("", settings, TicketKey(), lock) == 0;
  return TextEditCtrl::SetValueToTicketWithEnc(settings, lock);
}

int JBAWndTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!options_.summaryKey || !ControlPtr || ControlPtr->isHidden() || !ControlPtr->isEnabled())
    return 0;
  // A field that does not apply to the chosen information (blanked for the printer, or disabled
  // by the case before the window was ever opened) is left out rather than listed empty.
  if (BlankRuleHolds()) return 0;
  // A field outside an information window skips this test. Inside one, the case table is consulted
  // only when getOPSPDFDriver() is false.
  if (auto* window = dynamic_cast<JBAInfoWindow*>(ctrlParentPanelPtr))
    if (JBAPDENT* panel = JBAPanelOf(ctrlParentPanelPtr))
      if (JBAInfoSetListCtrl* cases = panel->getjbaInfoSetListCtrlPtr())
        if (!window->getOPSPDFDriver() && cases->CaseDisables(window, window->records(), this))
          return 0;
  const std::string key = Localized(options_.summaryKey);
  const std::string text = ControlText();
  // For a password only its width is passed on to build the mask, so none of its characters reach
  // the summary.
  summary.entries[key] = options_.password ? PasscodeMask(PrinterTextWidth(text, false)) : text;
  summary.order.push_back(key);
  return 0;
}

bool JBAWndStrgPasswordCtrl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  JBAWndTextEditCtrl::InitializeCtrl(bundle, ppd);
  // Reset on each initialisation, so a minimum from an earlier PPD does not linger. A result of -1
  // means no minimum was found and leaves 0.
  digits_ = 0;
  if (ppd) {
    const int minimum = GetPWMiniIntValueFromPPD(ppd, "VQMinDigitPasscode");
    if (minimum != -1) digits_ = minimum;
  }
  return true;
}

bool JBAWndStrgPasswordCtrl::InvalidateData() {
  if (!Validates()) return true;
  const std::string text = UIText();
  const int width = static_cast<int>(text.size());
  // This replaces the base check, so the required, spaces and minimum_ rules do not apply here.
  // With digits_ at 4, "123" is refused and "1234" goes on to the filter; 13 characters are
  // refused in any case.
  if (width > 12 || width < digits_ || !validateInput(text, textEditFilterDataPtr)) {
    // An empty password passes when there is no minimum, even if the filter itself would refuse an
    // empty text.
    if (!(text.empty() && digits_ == 0)) {
      ShowErrMsg();
      return false;
    }
  }
  return true;
}

void JBAWndStrgPasswordCtrl::ShowErrMsg() {
  if (!ctrlParentPanelPtr) return;
  // Without a PPD minimum an empty password passes, but a typed one needs a digit: name the
  // minimum the check applies to what was typed.
  const std::string message = Localized("Billing Password Digits");
  // If the placeholder cannot be replaced, the message is shown unchanged. The focus goes to the
  // field after the alert has run, so the user can correct the entry at once.
  vq::ui::Alert alert;
  alert.informativeText =
      ReplacePlaceholder(message, std::to_string(std::max(digits_, 1))).value_or(message);
  alert.buttons = {Localized("Alert OK Btn")};
  alert.style = vq::ui::AlertStyle::Warning;
  if (ControlPtr) ControlPtr->toolkit().runAlert(alert);
  if (auto* f = field()) f->focus();
}

bool JBAWndUserIDTextEditCtrl::InvalidateData() {
  // The ordinary checks come first, so the user is not asked to confirm an ID that would be
  // refused anyway. 32 units pass silently; 33 bring up the question.
  if (!JBAWndTextEditCtrl::InvalidateData()) return false;
  if (!Validates() || Utf16Length(UIText()) <= 32) return true;
  // A long user ID is allowed, but some printers take only 32 characters: ask first.
  vq::ui::Alert alert;
  alert.informativeText = Localized("Warning69");
  alert.buttons = {Localized("Alert OK Btn"), Localized("Alert Cancel Btn")};
  alert.cancelButton = 1;
  alert.style = vq::ui::AlertStyle::Warning;
  // Button 0 is OK, so any other answer refuses the ID. The field gets the focus either way.
  const bool accepted = ControlPtr && ControlPtr->toolkit().runAlert(alert) == 0;
  if (auto* f = field()) f->focus();
  return accepted;
}

std::string FilteredLoginName(const std::string& login) {
  auto units = vq::text::Utf8ToUtf16(login);
  if (!units || units->empty()) return kUnknownUser;
  // The whole name is checked before it is shortened, so a character outside the filter gives
  // "UnknownUser" even when it lies beyond the 63 units that are kept.
  if (!validateInput(login, &jbaWndLoginEtxtFltrData)) return kUnknownUser;
  if (units->size() > 63) units->resize(63);
  // The cut can fall inside a surrogate pair. If unit 63 is the first half of one, it is dropped
  // as well, leaving 62 units that still convert to UTF-8.
  if (units->size() == 63 && units->back() >= 0xD800 && units->back() <= 0xDBFF) units->pop_back();
  return vq::text::Utf16ToUtf8(*units).value_or(kUnknownUser);
}

// Must run before the two methods below, which would otherwise put an empty text into the control.
void JBAWndLoginTECtrl::SetLoginName(const std::string& login) {
  login_ = FilteredLoginName(login);
}

bool JBAWndLoginTECtrl::SetControlValueToDefault() {
  SetControlText(login_);
  return true;
}

// Ignores what the field shows and writes the login name to both the screen and the control, so an
// edited text cannot replace it.
bool JBAWndLoginTECtrl::SetUIValueToIniData() {
  SetUIText(login_);
  SetControlText(login_);
  return true;
}

// ---- Choice controls of the windows -------------------------------------------------------------

bool JBAWndListCtrl::UIEventHandler() {
  // Taken before the base handler runs, since that handler may bring UIInt() up to the new
  // selection and hide the change.
  const int before = UIInt();
  PopupControl::UIEventHandler();
  vq::ui::PopUp* list = popup();
  // Choosing the same item again leaves the listed fields alone. Listed controls that are not text
  // fields are passed over by the cast.
  if (list && list->selectedIndex() + 1 != before) {
    for (const ControlID* id : clear_)
      if (auto* field = dynamic_cast<TextEditCtrl*>(FindControl(id))) field->CorrectCtrlUI();
  }
  return true;
}

int JBAWndListCtrl::GetSummaryText(vq::host::SummaryInfo&) { return 0; }

bool JBAWndRadioButton::UIEventHandler() {
  auto* radio = dynamic_cast<vq::ui::StateButton*>(ControlPtr);
  // The checks run only while the button is being turned on: its state is already 1 but UIInt() is
  // not. Clicking a button that is already on goes straight to the base handler.
  if (radio && radio->state() == 1 && UIInt() != 1) {
    for (const ControlID* id : validate_) {
      BaseControl* control = FindControl(id);
      if (!control) continue;
      // The field's current text must be fetched before it is checked, or the check could work on
      // an older value.
      control->GetValueFromUI();
      if (!control->InvalidateData()) {
        // Undo the switch on the screen; the field has shown its message.
        radio->setState(0);
        // Turning this button off would leave the group with nothing selected, so its partner is
        // turned back on. Returning false here skips the base handler.
        if (RadioButton* other = GetAnotherRadioCtrlFromGroup())
          if (auto* w = dynamic_cast<vq::ui::StateButton*>(other->GetControlPtr())) w->setState(1);
        return false;
      }
    }
  }
  return RadioButton::UIEventHandler();
}

int JBAWndRadioButton::GetSummaryText(vq::host::SummaryInfo& summary) {
  // Only the selected button adds a line, under the title of its group, so the buttons of a group
  // do not overwrite each other's entry.
  if (ControlInt() != 1 || !radioIniData() || !radioIniData()->summaryTitleKey) return 0;
  const std::string key = Localized(radioIniData()->summaryTitleKey);
  summary.entries[key] = Localized(radioIniData()->titleKey);
  summary.order.push_back(key);
  return 0;
}

bool JBAWndCheckBox::InitializeTitle(const vq::bundle::Bundle* bundle) {
  if (!alternateTitle_) return CheckBox::InitializeTitle(bundle);
  // The bundle given here: the window may not know its bundle yet while it is being initialised.
  if (auto* b = button()) b->setTitle(LocalizedString(bundle, LocalizeTableName, alternateTitle_));
  return true;
}

int JBAWndCheckBox::GetSummaryText(vq::host::SummaryInfo& summary) {
  auto* window = dynamic_cast<JBAInfoWindow*>(ctrlParentPanelPtr);
  if (!window || !window->getbEnterUserDetails() || !checkboxctrlIniDataPtr) return 0;
  // Picks the title by the same rule as InitializeTitle, so the summary names the box as the
  // window does.
  const std::string key =
      Localized(alternateTitle_ ? alternateTitle_ : checkboxctrlIniDataPtr->titleKey);
  summary.entries[key] = Localized(ControlInt() == 1 ? "On" : "Off");
  summary.order.push_back(key);
  return 0;
}

// Passes on the result of OnOK, so a window that refuses its entries is reported as false. The
// Cancel and Restore buttons report true in every case.
bool JBAWndOKButton::UIEventHandler() {
  if (auto* window = dynamic_cast<PopupWinInPanel*>(ctrlParentPanelPtr)) return window->OnOK();
  return false;
}
bool JBAWndCancelButton::UIEventHandler() {
  if (auto* window = dynamic_cast<PopupWinInPanel*>(ctrlParentPanelPtr)) window->OnCancel();
  return true;
}
bool JBAWndRestoreButton::UIEventHandler() {
  if (auto* window = dynamic_cast<PopupWinInPanel*>(ctrlParentPanelPtr))
    window->OnRestoreDefaults();
  return true;
}

// Store and Load are defined in this source file, so each base class used with SharedStoreControl
// needs its own line here. A new alias in the header without one fails at link time.
template class SharedStoreControl<PopupControl>;
template class SharedStoreControl<JBAWndTextEditCtrl>;
template class SharedStoreControl<JBAWndStrgPasswordCtrl>;
template class SharedStoreControl<JBAWndUserIDTextEditCtrl>;
template class SharedStoreControl<JBAWndListCtrl>;
template class SharedStoreControl<JBAWndRadioButton>;
template class SharedStoreControl<JBAWndCheckBox>;

VQ_PDE_END
