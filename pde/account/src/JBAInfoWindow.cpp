#include "JBAInfoWindow.h"

#include <cstring>

#include "JBAPDENT.h"

VQ_PDE_BEGIN

namespace {
using vq::prefs::Domain;
}  // namespace

// Widget tags are the window's base plus a number common to both windows: with a base of 200,
// number 3 finds tag 203. The result is null when there is no window or no such widget.
vq::ui::Widget* JBAInfoWindow::Find(int number) const {
  return window() ? window()->findByTag(records_.tagBase + number) : nullptr;
}

// The lookup changes nothing here, but GetPanelControl is not const, hence the cast. The number is
// used directly as an index and must lie within records_.tags.
BaseControl* JBAInfoWindow::Field(int number) const {
  return const_cast<JBAInfoWindow*>(this)->GetPanelControl(
      &records_.tags[static_cast<std::size_t>(number)]);
}

// Hands the control over to the window and returns a plain pointer that the window keeps valid.
// The result is null when the layout has no widget for it, so callers must test it before use.
template <class T>
T* JBAInfoWindow::Add(std::unique_ptr<T> control) {
  if (!control->GetControlPtr()) return nullptr;  // the registry would drop it
  T* raw = control.get();
  RunTimeAddNewControl(std::move(control));
  return raw;
}

// The administrator window's controls keep their values in the shared store.
template <class Shared, class Plain>
std::unique_ptr<Plain> JBAInfoWindow::Make() const {
  // Either version comes back as a pointer to the plain class, so the constructor needs only one
  // path. This requires the shared class to derive from the plain one and the destructor to be
  // virtual.
  if (records_.admin) return std::make_unique<Shared>();
  return std::make_unique<Plain>();
}

void JBAInfoWindow::AddLabel(int number, const char* titleKey) {
  auto label = std::make_unique<JBAStaticText>();
  label->CreateControl(Find(number), titleKey);
  Add(std::move(label));
}

JBAInfoWindow::JBAInfoWindow(std::unique_ptr<vq::ui::Container> layout,
                             const JBAInfoWndRecords& records, const char* titleKey,
                             std::vector<vq::ui::Widget*>& encryptList, bool opsDriver, int pdeType,
                             const std::string& loginName)
    : PopupWinInPanel(std::move(layout), titleKey), records_(records), ops_(opsDriver) {
  // The administrator's values are for any user, the others for the current user only. The same
  // domain goes to each field, list, radio button and check box below.
  const Domain domain = records.admin ? Domain::AnyUser : Domain::CurrentUser;
  // These two types take their own password record and filter, and also keep the standard title of
  // the user format check box further down.
  const bool longPassword = pdeType == kJBATypeDefault03 || pdeType == kJBATypeDefault04;
  RadioGroup& group = AddRadioGroup();
  auto addButtons = [&] {
    auto ok = std::make_unique<JBAWndOKButton>();
    ok->CreateControl(Find(kWndOK), "JBA Info OK Btn");
    Add(std::move(ok));
    auto cancel = std::make_unique<JBAWndCancelButton>();
    cancel->CreateControl(Find(kWndCancel), "JBA Info CANCEL Btn");
    Add(std::move(cancel));
    auto restore = std::make_unique<JBAWndRestoreButton>();
    restore->CreateControl(Find(kWndRestore), "JBA Info RESTORE Btn");
    Add(std::move(restore));
    auto help = std::make_unique<JBAWndHelpButton>();
    help->CreateControl(Find(kWndHelp), "DetailedUS.htm");
    Add(std::move(help));
  };
  // The user window registers its buttons before the fields and the administrator window after
  // them, so the order of the controls differs between the two.
  if (!records.admin) addButtons();

  auto common = Make<JBAAdminRadioButton, JBAWndRadioButton>();
  common->CreateControl(Find(kWndCommonRadio), &jbaWndJobInfoRdioIniData, &records.commonRadioRules,
                        &records.commonRadio, domain);
  // A radio button joins the group only if its widget exists. The link is made both ways: the
  // group lists the button, and the button knows its group to find the other one.
  if ((commonRadio_ = Add(std::move(common)))) {
    group.RunTimeAddNewControl(commonRadio_);
    commonRadio_->SetRadioGroup(&group);
  }
  AddLabel(kWndSpecifyNameLabel, "JBA Specify Name text");
  auto list = Make<JBAAdminListCtrl, JBAWndListCtrl>();
  list->CreateControl(Find(kWndUserIDList), &jbaWndUserIDLboxIniData, &records.userIDListRules,
                      &records.userIDList, domain);
  // Has to be set before Add, which takes the control over and leaves this pointer empty.
  list->SetClearList(records.userIDListClear);
  userIDList_ = Add(std::move(list));
  AddLabel(kWndUserIDLabel, "User ID text");

  using Options = JBAWndTextEditCtrl::Options;
  auto userID = Make<JBAAdminUserIDTextEditCtrl, JBAWndUserIDTextEditCtrl>();
  // Options are given by position: spaces allowed, required, blank rule, unknownUser, password,
  // summary key. This field therefore refuses empty or spaces-only text, and writes "UnknownUser"
  // when the user side is blanked.
  userID->CreateControl(Find(kWndUserID),
                        opsDriver && pdeType == kJBATypeCorvid00 ? &jbaWndUserIDEtxtIniDataDefault04
                                                                 : &jbaWndUserIDEtxtIniData,
                        &records.userID, domain, &jbaWndUserIDEtxtFltrData,
                        Options{false, true, JBABlank::kUserSide, true, false, "User ID"});
  Add(std::move(userID));
  // Uses the plain class in the administrator window too: the name belongs to whoever runs the
  // dialog and must not be remembered for others. It shares the "User ID" summary key with the
  // typed ID, and whichever of the two is hidden or disabled stays out of the summary.
  auto login = std::make_unique<JBAWndLoginTECtrl>();
  login->CreateControl(Find(kWndLogin), &jbaWndLoginEtxtIniData, &records.login, domain,
                       &jbaWndLoginEtxtFltrData,
                       Options{false, false, JBABlank::kUserSide, true, false, "User ID"});
  login->SetLoginName(loginName);
  Add(std::move(login));
  AddLabel(kWndPasswordLabel, "User ID Password text");
  auto password = Make<JBAAdminTextEditCtrl, JBAWndTextEditCtrl>();
  // The long password types are tested first, so they keep their own filter even with the OPS
  // driver.
  password->CreateControl(
      Find(kWndUserPassword),
      longPassword ? &jbaWndUserIDPwEtxtIniDataDefault03 : &jbaWndUserIDPwEtxtIniData,
      &records.userPassword, domain,
      longPassword ? &jbaWndUserIDPwEtxtFltrDataDefault03
      : opsDriver  ? &jbaWndUserIDPwEtxtFltrDataDefault04
                   : &jbaWndUserIDPwEtxtFltrData,
      Options{true, false, JBABlank::kUserSide, false, true, "User ID Password"});
  JBAWndTextEditCtrl* passwordField = Add(std::move(password));

  JBAWndTextEditCtrl* storagePasswordField = nullptr;
  // With the OPS driver the window has no storage ID, storage password, account ID or check boxes.
  // The getters at the end test ops_ for this reason.
  if (!opsDriver) {
    AddLabel(kWndStorageIDLabel, "Billing ID text");
    auto storageID = Make<JBAAdminTextEditCtrl, JBAWndTextEditCtrl>();
    storageID->CreateControl(
        Find(kWndStorageID),
        pdeType == kJBATypeDefault01 ? &jbaWndStrgIDEtxtIniDataForDefault01
                                     : &jbaWndStrgIDEtxtIniData,
        &records.storageID, domain, &jbaWndStrgIDEtxtFltrDataUTF8,
        Options{false, false, JBABlank::kStorageSide, false, false, "Billing ID"});
    Add(std::move(storageID));
    AddLabel(kWndStoragePasswordLabel, "Billing ID Password text");
    auto storagePassword = Make<JBAAdminStrgPasswordCtrl, JBAWndStrgPasswordCtrl>();
    storagePassword->CreateControl(
        Find(kWndStoragePassword), &jbaWndStrgIDPwEtxtIniData, &records.storagePassword, domain,
        &jbaWndStrgIDPwEtxtFltrData,
        Options{false, false, JBABlank::kStorageSide, false, true, "Billing ID Password"});
    storagePasswordField = Add(std::move(storagePassword));
  }

  auto jobInput = Make<JBAAdminRadioButton, JBAWndRadioButton>();
  jobInput->CreateControl(Find(kWndJobInputRadio), &jbaWndJobInputRdioIniData,
                          &records.jobInputRadioRules, &records.jobInputRadio, domain);
  // Switching to this mode first checks the listed fields, and a refused one switches the buttons
  // back. The common radio button gets no such list.
  jobInput->SetValidateList(records.jobInputValidate);
  if ((jobInputRadio_ = Add(std::move(jobInput)))) {
    group.RunTimeAddNewControl(jobInputRadio_);
    jobInputRadio_->SetRadioGroup(&group);
  }
  AddLabel(kWndDomainLabel, "Domain Name text");
  if (!opsDriver) AddLabel(kWndAccountIDLabel, "Account ID text");
  // Has no blank rule, so the domain name is written whatever the information list says.
  auto domainName = Make<JBAAdminTextEditCtrl, JBAWndTextEditCtrl>();
  domainName->CreateControl(Find(kWndDomain), &jbaWndDomainNameEtxtIniData, &records.domain, domain,
                            &jbaWndDomainNameEtxtFltrData,
                            Options{true, false, JBABlank::kNever, false, false, "Domain Name"});
  Add(std::move(domainName));
  if (!opsDriver) {
    auto account = Make<JBAAdminTextEditCtrl, JBAWndTextEditCtrl>();
    account->CreateControl(Find(kWndAccountID), &jbaWndAcntIDEtxtIniData, &records.accountID,
                           domain, &jbaWndAcntIDEtxtFltrData,
                           Options{true, false, JBABlank::kUserSide, false, false, "Account ID"});
    Add(std::move(account));
    auto last = Make<JBAAdminCheckBox, JBAWndCheckBox>();
    last->CreateControl(Find(kWndLastInput), &jbaWndLastInputCboxIniData, nullptr,
                        &records.lastInput, domain);
    lastInput_ = Add(std::move(last));
    auto userFormat = Make<JBAAdminCheckBox, JBAWndCheckBox>();
    userFormat->CreateControl(Find(kWndUserFormat), &jbaWndUserFrmtCboxIniData, nullptr,
                              &records.userFormat, domain);
    // The other types get a title without the domain. userFormatNamesDomain_ records which title
    // is in use and must change together with it.
    if (!longPassword) userFormat->SetAlternateTitle("JBA User ID Format No Domain");
    userFormatNamesDomain_ = longPassword;
    userFormat_ = Add(std::move(userFormat));
    auto accountFormat = Make<JBAAdminCheckBox, JBAWndCheckBox>();
    accountFormat->CreateControl(Find(kWndAccountFormat), &jbaWndAcntFrmtCboxIniData, nullptr,
                                 &records.accountFormat, domain);
    accountFormat_ = Add(std::move(accountFormat));
  }
  if (records.admin) addButtons();

  // The caller's list receives the widgets, not the controls, with the storage password ahead of
  // the user password. A field that was not created adds nothing.
  if (storagePasswordField) encryptList.push_back(storagePasswordField->GetControlPtr());
  if (passwordField) encryptList.push_back(passwordField->GetControlPtr());
}

vq::ui::ModalResult JBAInfoWindow::ActivateWindow() {
  if (!window()) return vq::ui::ModalResult::Aborted;
  ReInitializeUserPane();
  // The rules of the lists and buttons compare with the last value shown: start them from the
  // initial one, so that a remembered choice hides and disables its fields again at each opening.
  SetUIDataToIniData();
  ResetCurrentControlStatus();
  SetCurrentValueToUI();
  InitializePaneConstraints();
  ChangeActivatedStatus(true);
  vq::ui::ModalResult result = window()->runModal();
  if (result == vq::ui::ModalResult::Closed || result == vq::ui::ModalResult::Aborted) {
    OnCancel();
    result = vq::ui::ModalResult::Cancel;
  }
  return result;
}

void JBAInfoWindow::InitializePaneConstraints() {
  JBAPDENT* panel = JBAPanelOf(this);
  if (!panel) return;
  if (records_.admin)
    if (JBAListCtrl* list = panel->getjbaMngTypeLboxCtrl()) list->InitializeConstraints();
  if (!ops_)
    if (JBAInfoSetListCtrl* cases = panel->getjbaInfoSetListCtrlPtr())
      cases->InitializeConstraints(this, records_);
}

bool JBAInfoWindow::OnOK() {
  SycValueFromUI();
  // Stops at the first refused field. Nothing has been committed at this point, so the window
  // simply stays open with the user's input.
  for (auto& control : fCtrlGroupArray) {
    if (!control->PreInvalidateData() || !control->InvalidateData()) return false;
  }
  // Commits only after all checks have passed. It must come before the window is deactivated,
  // because code that runs after the modal loop reads the committed values.
  SetValueFromUIToControl();
  DeactivateWindow(vq::ui::ModalResult::OK);
  return true;
}

int JBAInfoWindow::GetSummaryText(vq::host::SummaryInfo& summary) {
  JBAPDENT* panel = JBAPanelOf(this);
  const int own = records_.admin ? kAccountModeAdmin : kAccountModeUser;
  // Only the window that matches the current account mode reports its fields; otherwise the values
  // of both windows could end up in one summary.
  if (!panel || panel->getAccountMode() != own) return 0;
  return PopupWinInPanel::GetSummaryText(summary);
}

namespace {
// The committed value of a list, check box or radio button.
std::int32_t ValueOf(BaseControl* control) {
  // The value is held as raw bytes, so it is copied with memcpy and not read through a cast
  // pointer, which could break alignment and aliasing rules. The buffer must hold at least four
  // bytes. A missing control or value gives 0, which the getters below treat as not chosen.
  const std::uint8_t* value = control ? control->GetValueFromControl() : nullptr;
  std::int32_t result = 0;
  if (value) std::memcpy(&result, value, sizeof result);
  return result;
}
}  // namespace

bool JBAInfoWindow::getbEnterUserDetails() const { return ValueOf(jobInputRadio_) == 1; }
bool JBAInfoWindow::getbDisplayPrevious() const {
  // With the OPS driver the answer is false. Otherwise a missing check box counts as on, and an
  // existing one counts as on only when its committed value is 1.
  if (ops_) return false;
  return lastInput_ ? ValueOf(lastInput_) == 1 : true;
}
bool JBAInfoWindow::getbHideUserID() const { return !ops_ && ValueOf(userFormat_) == 1; }
bool JBAInfoWindow::getbHideAccountID() const { return !ops_ && ValueOf(accountFormat_) == 1; }
// List values count from 1, so this is true when the first item is the committed choice.
bool JBAInfoWindow::getbUseLoginNameSelect() const { return ValueOf(userIDList_) == 1; }

VQ_PDE_END
