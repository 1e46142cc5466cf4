#include "JBAInputWindow.h"

#include "JBAInfoWindow.h"
#include "PrintTypeTables.h"
#include "PrintTypeText.h"

VQ_PDE_BEGIN

namespace {

using vq::prefs::Domain;

}  // namespace

// ---- Fields
// ---------------------------------------------------------------------------------------

template <class Base>
bool JBAInputField<Base>::Wanted() const {
  JBALink* panel = JBALinkOf(this->ctrlParentPanelPtr);
  JBAInfoWindow* info = panel ? panel->InfoWindow() : nullptr;
  // With the customized prompt the information window stores the emptied entries itself, so the
  // last entries are kept whatever the check box says.
  return !info || info->getbDisplayPrevious() || panel->PromptExists();
}

// Refuses an empty text in a required field that currently validates, showing the field's error
// message. Any other state, an optional or non-validating field included, goes on to the base
// check.
template <class Base>
bool JBAInputField<Base>::PreInvalidateData() {
  if (!required_ || !this->Validates() || !this->UIText().empty()) return Base::PreInvalidateData();
  this->ShowErrMsg();
  return false;
}

// An entry that is not wanted is skipped and reported as success, so a caller that stops at the
// first false goes on to the next control. The skip writes nothing, so it does not erase a value
// stored earlier.
template <class Base>
bool JBAInputField<Base>::SetValueToPreference() {
  return !Wanted() || Base::SetValueToPreference();
}

template <class Base>
bool JBAInputField<Base>::SetValueToPreferenceWithPrinterSettings() {
  return !Wanted() || Base::SetValueToPreferenceWithPrinterSettings();
}

// The member bodies live in this file and the header has only their declarations. A further base
// class used from another source file needs its own line here, or the program will not link.
template class JBAInputField<JBAWndTextEditCtrl>;
template class JBAInputField<JBAWndUserIDTextEditCtrl>;
template class JBAInputField<JBAWndStrgPasswordCtrl>;

// ---- Authentication-kind radio buttons ----------------------------------------------------------

int JBAWndRadioButtonExt::ForcedState() const {
  JBALink* panel = JBALinkOf(ctrlParentPanelPtr);
  if (!panel || !panel->PromptExists() || !panel->CaseList()) return -1;
  const int caseNumber = panel->InfoSetMode();
  if (caseNumber == 4 || caseNumber == 9) return kind_ == 2 ? 1 : 0;
  if (caseNumber >= 5 && caseNumber <= 8) return kind_ == 1 ? 1 : 0;
  return -1;
}

bool JBAWndRadioButtonExt::SetControlValueToUI() {
  const int forced = ForcedState();
  if (forced < 0) return JBAWndRadioButton::SetControlValueToUI();
  // The forced state goes straight to the widget and bypasses the base class's display of the
  // value. Of the two buttons, just the one forced on makes itself the group's current radio
  // button. Without a widget the call still succeeds.
  if (auto* b = button()) {
    b->setState(forced);
    if (forced == 1) SetGrpcurRadio();
  }
  return true;
}

bool JBAWndRadioButtonExt::UIEventHandler() {
  if (!JBAWndRadioButton::UIEventHandler()) return false;
  auto* window = dynamic_cast<JBAInputWindow*>(ctrlParentPanelPtr);
  auto* b = button();
  // The button that is not on has opened no section, so it leaves the keyboard order alone. That
  // is still a success, as is a parent that is not the input window.
  if (!window || !b || b->state() != 1) return true;
  // The keyboard goes on from the radio button to the first field of the section it opened.
  JBAInfoWindow* info = window->InfoWindow();
  const bool masked = info && info->getbHideUserID();
  const bool domainFirst =
      window->pdeType() == kJBATypeDefault03 || window->pdeType() == kJBATypeDefault04;
  // The target has to be the twin that is showing, since the other is hidden. For example, kind 1
  // with the domain first and the domain name hidden goes to JBAInputDomainMaskedTag, while kind 2
  // depends on the user ID setting alone.
  const ControlID* next = nullptr;
  if (kind_ == 2)
    next = masked ? &JBAInputStorageIDMaskedTag : &JBAInputStorageIDTag;
  else if (domainFirst)
    next = info && info->getbHideDomainName() ? &JBAInputDomainMaskedTag : &JBAInputDomainTag;
  else
    next = masked ? &JBAInputUserIDMaskedTag : &JBAInputUserIDTag;
  if (BaseControl* field = window->Field(*next)) b->setNextKeyView(field->GetControlPtr());
  return true;
}

// ---- Buttons ------------------------------------------------------------------------------------

bool JBAInputWndOKButton::UIEventHandler() {
  // The false that OnOK returns when a field is refused is passed on. The window has not been
  // deactivated at that point, so the user can correct the entry.
  if (auto* window = dynamic_cast<JBAInputWindow*>(ctrlParentPanelPtr)) return window->OnOK();
  return false;
}

bool JBAInputWndCancelButton::UIEventHandler() {
  if (auto* window = dynamic_cast<JBAInputWindow*>(ctrlParentPanelPtr)) window->OnCancel();
  return true;
}

// ---- The window ---------------------------------------------------------------------------------

vq::ui::Widget* JBAInputWindow::Find(const ControlID& tag) const {
  return window() ? window()->findByTag(tag) : nullptr;
}

// Hands ownership to the window's registry and returns a plain pointer for later use. The result
// is null when the layout has no widget for the control, which is then destroyed here, so callers
// that keep the pointer must test it.
template <class T>
T* JBAInputWindow::Add(std::unique_ptr<T> control) {
  if (!control->GetControlPtr()) return nullptr;  // the registry would drop it
  T* raw = control.get();
  RunTimeAddNewControl(std::move(control));
  return raw;
}

void JBAInputWindow::AddLabel(const ControlID& tag, const char* titleKey) {
  auto label = std::make_unique<JBAStaticText>();
  label->CreateControl(Find(tag), titleKey);
  Add(std::move(label));
}

JBAInputWindow::JBAInputWindow(JBALink& link, std::unique_ptr<vq::ui::Container> layout,
                               const char* titleKey, std::vector<vq::ui::Widget*>& encryptList,
                               ControlList defaults, bool opsDriver, int pdeType)
    : PopupWinInPanel(std::move(layout), titleKey),
      link_(link),
      ops_(opsDriver),
      pdeType_(pdeType),
      defaults_(defaults) {
  using Options = JBAWndTextEditCtrl::Options;
  const Domain domain = Domain::CurrentUser;
  const bool longPassword = pdeType == kJBATypeDefault03 || pdeType == kJBATypeDefault04;

  auto ok = std::make_unique<JBAInputWndOKButton>();
  ok->CreateControl(Find(JBAInputOKTag), "JBA Input OK Btn");
  Add(std::move(ok));
  auto cancel = std::make_unique<JBAInputWndCancelButton>();
  cancel->CreateControl(Find(JBAInputCancelTag), "JBA Input CANCEL Btn");
  Add(std::move(cancel));
  auto help = std::make_unique<JBAWndHelpButton>();
  help->CreateControl(Find(JBAInputHelpTag), "EnterUD.htm");
  Add(std::move(help));

  if (!opsDriver) {
    RadioGroup& group = AddRadioGroup();
    auto addRadio = [&](const ControlID& tag, const RadioIniData& ini, const ConstrainInfo& rules,
                        const AccessInfo& access, ControlList validate, int kind) {
      auto radio = std::make_unique<JBAWndRadioButtonExt>();
      radio->CreateControl(Find(tag), &ini, &rules, &access, domain);
      radio->SetValidateList(validate);
      radio->SetKind(kind);
      JBAWndRadioButtonExt* added = Add(std::move(radio));
      if (added) {
        group.RunTimeAddNewControl(added);
        added->SetRadioGroup(&group);
      }
      return added;
    };
    authRadio_ =
        addRadio(JBAInputAuthRadioTag, jbaInputWndAuthRdioIniData, jbaInputWndAuthRdioCnstrnInfo,
                 jbaInputAuthRadioAccessInfo, jbaAuthRdioValidateArray, 1);
    strgRadio_ =
        addRadio(JBAInputStrgRadioTag, jbaInputWndStrgRdioIniData, jbaInputWndStrgRdioCnstrnInfo,
                 jbaInputStrgRadioAccessInfo, jbaStrgRdioValidateArray, 2);
  }

  // Every user ID field has the same record and filter, whatever the product and mode.
  const Options userIDOptions{false, false, JBABlank::kNever, false, false, nullptr};
  auto addUserID = [&](const ControlID& tag, const AccessInfo& access, bool masked) {
    auto field = std::make_unique<JBAInputWndTextEditCtrlExt>();
    Options options = userIDOptions;
    options.password = masked;
    field->CreateControl(Find(tag), &jbaWndUserIDEtxtIniData, &access, domain,
                         &jbaWndUserIDEtxtFltrData, options);
    field->SetRequired(true);
    Add(std::move(field));
  };
  AddLabel(JBAInputUserIDLabelTag, "User ID text");
  addUserID(JBAInputUserIDTag, jbaInputUserIDAccessInfo, false);
  AddLabel(JBAInputPasswordLabelTag, "User ID Password text");
  auto password = std::make_unique<JBAInputWndTextEditCtrl>();
  password->CreateControl(
      Find(JBAInputPasswordTag),
      longPassword ? &jbaWndUserIDPwEtxtIniDataDefault03 : &jbaWndUserIDPwEtxtIniData,
      &jbaInputPasswordAccessInfo, domain,
      longPassword ? &jbaWndUserIDPwEtxtFltrDataDefault03
      : opsDriver  ? &jbaWndUserIDPwEtxtFltrDataDefault04
                   : &jbaWndUserIDPwEtxtFltrData,
      Options{true, false, JBABlank::kNever, false, true, nullptr});
  JBAWndTextEditCtrl* passwordField = Add(std::move(password));
  if (!opsDriver) addUserID(JBAInputUserIDMaskedTag, jbaInputUserIDMaskedAccessInfo, true);

  auto addText = [&](const ControlID& tag, const TextIniData& ini, const AccessInfo& access,
                     const TextEditFilterData& filter, bool masked) {
    auto field = std::make_unique<JBAInputWndTextEditCtrl>();
    field->CreateControl(Find(tag), &ini, &access, domain, &filter,
                         Options{true, false, JBABlank::kNever, false, masked, nullptr});
    Add(std::move(field));
  };
  AddLabel(JBAInputDomainLabelTag, "Domain Name text");
  addText(JBAInputDomainTag, jbaWndDomainNameEtxtIniData, jbaInputDomainAccessInfo,
          jbaWndDomainNameEtxtFltrData, false);
  addText(JBAInputDomainMaskedTag, jbaWndDomainNameEtxtIniData, jbaInputDomainMaskedAccessInfo,
          jbaInputWndDomainName2EtxtFltrData, true);

  JBAWndTextEditCtrl* storagePasswordField = nullptr;
  if (!opsDriver) {
    AddLabel(JBAInputAccountIDLabelTag, "Account ID text");
    addText(JBAInputAccountIDTag, jbaWndAcntIDEtxtIniData, jbaInputAccountIDAccessInfo,
            jbaWndAcntIDEtxtFltrData, false);
    addText(JBAInputAccountIDMaskedTag, jbaWndAcntIDEtxtIniData, jbaInputAccountIDMaskedAccessInfo,
            jbaInputWndAcntID2EtxtFltrData, true);

    AddLabel(JBAInputStorageIDLabelTag, "Billing ID text");
    const TextIniData& billingRecord = pdeType == kJBATypeDefault01
                                           ? jbaInputWndStrgIDEtxtIniDataDefault01
                                           : jbaInputWndStrgIDEtxtIniData;
    auto addBillingID = [&](const ControlID& tag, const AccessInfo& access, bool masked) {
      auto field = std::make_unique<JBAInputWndTextEditCtrl>();
      field->CreateControl(Find(tag), &billingRecord, &access, domain,
                           &jbaWndStrgIDEtxtFltrDataUTF8,
                           Options{false, false, JBABlank::kNever, false, masked, nullptr});
      field->SetRequired(true);
      Add(std::move(field));
    };
    addBillingID(JBAInputStorageIDTag, jbaInputStorageIDAccessInfo, false);
    addBillingID(JBAInputStorageIDMaskedTag, jbaInputStorageIDMaskedAccessInfo, true);
    AddLabel(JBAInputStoragePasswordLabelTag, "Billing ID Password text");
    auto storagePassword = std::make_unique<JBAInputWndStrgTextEditCtrlPwd>();
    storagePassword->CreateControl(Find(JBAInputStoragePasswordTag), &jbaWndStrgIDPwEtxtIniData,
                                   &jbaInputStoragePasswordAccessInfo, domain,
                                   &jbaWndStrgIDPwEtxtFltrData,
                                   Options{false, false, JBABlank::kNever, false, true, nullptr});
    storagePasswordField = Add(std::move(storagePassword));
  }

  if (storagePasswordField) encryptList.push_back(storagePasswordField->GetControlPtr());
  if (passwordField) encryptList.push_back(passwordField->GetControlPtr());
}

bool JBAInputWindow::UserFormatOn() const {
  JBAInfoWindow* info = InfoWindow();
  return !ops_ && info && info->getbHideUserID();
}

vq::ui::ModalResult JBAInputWindow::ActivateWindow() {
  // This exit does not touch the job status. The panel has already set it to refuse the print
  // before calling Present, so a window that cannot open does not let the job through.
  if (!window()) return vq::ui::ModalResult::Aborted;
  Prepare();
  vq::ui::ModalResult result = window()->runModal();
  // Escape and the close box refuse the print as Cancel does.
  if (result == vq::ui::ModalResult::Closed || result == vq::ui::ModalResult::Aborted) {
    OnCancel();
    result = vq::ui::ModalResult::Cancel;
  }
  return result;
}

void JBAInputWindow::Prepare() {
  if (activated_) ReInitializeUserPane();
  activated_ = true;
  // The panel's own display pass already ran the radio buttons' rules here: start from no rule
  // and no previous value, so that they apply once and afresh.
  SetUIDataToIniData();
  ResetCurrentControlStatus();
  InitializePaneCtrlData();
  SetCurrentValueToUI();
  InitializePaneConstraints();
}

// Reads the displayed values back as OnOK does, but runs no validation and leaves the job status
// to the caller, which sets it to print itself.
void JBAInputWindow::SimulateWindow() {
  Prepare();
  SycValueFromUI();
  SetValueFromUIToControl();
}

void JBAInputWindow::InitializePaneCtrlData() {
  // In OPS PDF driver mode the fields keep their current data.
  if (ops_) return;
  JBAInfoWindow* info = InfoWindow();
  if (!info) return;
  if (!info->getbDisplayPrevious()) {
    // Never what was typed in a cancelled attempt: the fields start empty.
    SetControlDataToDefault();
    return;
  }
  for (auto& control : fCtrlGroupArray) {
    if (!control->accessInfo() || !control->accessInfo()->preferenceKey) continue;
    if (!control->GetValueFromPreferenceWithPrinterSettings()) control->SetControlValueToDefault();
  }
}

void JBAInputWindow::ApplyCase(int caseNumber) {
  const auto index = static_cast<std::size_t>(caseNumber - 1);
  std::string reason =
      LocalizedString(GetPDEBundleRef(), "Localizable", "Disabled Reason Nothing To Enter");
  if (reason == vq::bundle::kNoTranslation) reason.clear();  // no tooltip rather than the marker
  for (const ControlID* id : jbaInfoSettingLboxInputWndCnstrnArray[index])
    if (BaseControl* control = GetPanelControl(id)) {
      control->Disable();
      control->AddDisabledReason(this, reason);
    }
  for (const ControlID* id : jbaInfoSettingLboxHideInputWndCnstrnArray[index])
    if (BaseControl* control = GetPanelControl(id)) control->Hide();
}

void JBAInputWindow::SetKeyOrder(bool caseNine) {
  JBAInfoWindow* info = InfoWindow();
  const bool userMasked = info && info->getbHideUserID();
  const bool accountMasked = info && info->getbHideAccountID();
  const bool domainFirst = pdeType_ == kJBATypeDefault03 || pdeType_ == kJBATypeDefault04;
  // A link is made only when both controls exist, so a field left out of the layout keeps the
  // keyboard order it had.
  auto link = [&](const ControlID& from, const ControlID& to) {
    BaseControl* a = GetPanelControl(&from);
    BaseControl* b = GetPanelControl(&to);
    if (a && b && a->GetControlPtr()) a->GetControlPtr()->setNextKeyView(b->GetControlPtr());
  };
  // The billing radio button leads to the first field of the section in use: the billing ID in
  // case 9, otherwise the domain name or the user ID depending on the product. With
  // kJBATypeDefault01 and a masked user ID, that is JBAInputUserIDMaskedTag.
  if (caseNine)
    link(JBAInputStrgRadioTag, userMasked ? JBAInputStorageIDMaskedTag : JBAInputStorageIDTag);
  else if (domainFirst)
    link(JBAInputStrgRadioTag,
         info && info->getbHideDomainName() ? JBAInputDomainMaskedTag : JBAInputDomainTag);
  else
    link(JBAInputStrgRadioTag, userMasked ? JBAInputUserIDMaskedTag : JBAInputUserIDTag);
  link(JBAInputPasswordTag, accountMasked ? JBAInputAccountIDMaskedTag : JBAInputAccountIDTag);
}

void JBAInputWindow::InitializePaneConstraints() {
  if (ops_) {
    // Nothing would copy what is typed into the masked domain field into the plain one, or the
    // other way round, so only the plain one is shown and its text written (see SyncContents).
    if (BaseControl* masked = GetPanelControl(&JBAInputDomainMaskedTag)) masked->Hide();
    return;
  }
  if (JBAInfoWindow* info = InfoWindow()) {
    // One field of each twin pair shows, as the information window's format check boxes say.
    const ConstrainArray& userFormat = info->getbHideUserID() && !info->getbHideDomainName()
                                           ? jbaUserFrmtCBoxHideNoDomainArray
                                           : jbaUserFrmtCBoxHideArray;
    for (const ControlID* id : userFormat[info->getbHideUserID() ? 1 : 0])
      if (BaseControl* control = GetPanelControl(id)) control->Hide();
    for (const ControlID* id : jbaAcntFrmtCBoxHideArray[info->getbHideAccountID() ? 1 : 0])
      if (BaseControl* control = GetPanelControl(id)) control->Hide();
  }
  int caseNumber = 0;
  if (link_.PromptExists() && link_.CaseList()) {
    caseNumber = link_.InfoSetMode();
    if (caseNumber >= 1 && caseNumber <= 9) ApplyCase(caseNumber);
  }
  SetKeyOrder(caseNumber == 9);
}

void JBAInputWindow::SyncContents() {
  auto text = [this](const ControlID& tag) -> vq::ui::TextField* {
    BaseControl* control = GetPanelControl(&tag);
    return control ? dynamic_cast<vq::ui::TextField*>(control->GetControlPtr()) : nullptr;
  };
  auto copy = [](vq::ui::TextField* from, vq::ui::TextField* to) {
    if (from && to) to->setText(from->text());
  };
  if (ops_) {
    copy(text(JBAInputDomainTag), text(JBAInputDomainMaskedTag));
    return;
  }
  JBAInfoWindow* info = InfoWindow();
  const bool userMasked = info && info->getbHideUserID();
  const bool accountMasked = info && info->getbHideAccountID();
  const ControlID* pairs[][2] = {{&JBAInputUserIDTag, &JBAInputUserIDMaskedTag},
                                 {&JBAInputDomainTag, &JBAInputDomainMaskedTag},
                                 {&JBAInputStorageIDTag, &JBAInputStorageIDMaskedTag}};
  bool allSix = true;
  for (const auto& pair : pairs) allSix = allSix && text(*pair[0]) && text(*pair[1]);
  if (!allSix) return;
  const bool domainMasked = info && info->getbHideDomainName();
  for (const auto& pair : pairs) {
    // The twin that was shown holds what was typed.
    const bool masked = pair[0] == &JBAInputDomainTag ? domainMasked : userMasked;
    if (masked)
      copy(text(*pair[1]), text(*pair[0]));
    else
      copy(text(*pair[0]), text(*pair[1]));
  }
  if (accountMasked)
    copy(text(JBAInputAccountIDMaskedTag), text(JBAInputAccountIDTag));
  else
    copy(text(JBAInputAccountIDTag), text(JBAInputAccountIDMaskedTag));
}

bool JBAInputWindow::OnOK() {
  SyncContents();
  SycValueFromUI();
  for (auto& control : fCtrlGroupArray)
    if (!control->PreInvalidateData() || !control->InvalidateData()) return false;
  link_.SetJobStatus(kJobStatusPrint);
  SetValueFromUIToControl();
  DeactivateWindow(vq::ui::ModalResult::OK);
  return true;
}

void JBAInputWindow::OnCancel() {
  link_.SetJobStatus(kJobStatusDoNotPrint);
  PopupWinInPanel::OnCancel();
}

// Covers only the controls listed in defaults_. Those that do not exist are skipped, and the first
// one that fails ends the pass, leaving the rest unchanged.
bool JBAInputWindow::SetControlDataToDefault() {
  for (const ControlID* id : defaults_)
    if (BaseControl* control = GetPanelControl(id))
      if (!control->SetControlValueToDefault()) return false;
  return true;
}

bool JBAInputWindow::SetDefaultValueToPreference() {
  for (const ControlID* id : defaults_)
    if (BaseControl* control = GetPanelControl(id))
      if (!control->SetValueToPreferenceWithPrinterSettings()) return false;
  return true;
}

VQ_PDE_END
