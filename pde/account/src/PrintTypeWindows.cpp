/*
 * Builds the modal setup windows from their layouts and runs them from opening to OK or Cancel.
 * Each constructor wraps layout widgets in controls and registers them; the base class then loops
 * over that registry to check, store, summarize and write values to the ticket. Registration order
 * is therefore also the order of checking and writing. The windows reach back to the owning panel
 * for the print type on show, and OnOK and OnCancel share the delayed window's OK flag through it.
 */
#include "PrintTypeWindows.h"

#include "ClockControl.h"
#include "PrintTypeControls.h"
#include "PrintTypeFields.h"
#include "PrintTypePDENT.h"
#include "PrintTypeTables.h"

VQ_PDE_BEGIN

namespace {

using vq::prefs::Domain;

// The print type list shows this print type (1-based) on screen.
int ShownPrintType(PrintTypePDENT* panel) {
  // Answers 0, which is no 1-based type, when the panel or its list is absent. Callers can compare
  // the result with a print type without testing the panel first.
  PTListCtrl* list = panel ? panel->getPrintTypeListCtrlPtr() : nullptr;
  return list ? list->shownPrintType() : 0;
}

}  // namespace

PTSetupWindow::PTSetupWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                             int printType)
    : PopupWinInPanel(std::move(layout), titleKey), printType_(printType) {}

// The lookup takes a non-const window, hence the cast; this method itself changes nothing. The
// result can be null, and callers here allow for that.
PrintTypePDENT* PTSetupWindow::Panel() const {
  return PrintTypePanelOf(const_cast<PTSetupWindow*>(this));
}

// Null when there is no window or no widget with this tag. Add then discards a control that ended
// up without a widget.
vq::ui::Widget* PTSetupWindow::Find(int tag) const {
  return window() ? window()->findByTag(tag) : nullptr;
}

// Hands ownership to the registry and answers a plain pointer for the window to keep. That pointer
// is valid only while the registry holds the control.
template <class T>
T* PTSetupWindow::Add(std::unique_ptr<T> control) {
  // Answering null here keeps members such as docList_ from pointing at a control that has already
  // been released.
  if (!control->GetControlPtr()) return nullptr;  // the registry would drop it
  T* raw = control.get();
  RunTimeAddNewControl(std::move(control));
  return raw;
}

void PTSetupWindow::AddLabel(int tag, const char* titleKey) {
  auto label = std::make_unique<PTStaticTextEditControl>();
  label->CreateControl(Find(tag), titleKey);
  Add(std::move(label));
}

// Shared by all four windows; only the tags, records and keys differ. `spec` is filled by
// position, and its four leading tags are all ints, so two swapped tags would still compile and
// bind the wrong widgets.
void PTSetupWindow::AddDocumentControls(const DocumentFields& spec) {
  AddLabel(spec.listLabelTag, spec.listLabelKey);
  AddLabel(spec.nameLabelTag, spec.nameLabelKey);
  auto list = std::make_unique<PTListCtrlExt>();
  list->CreateControl(Find(spec.listTag), spec.listIni, spec.listRules, &documentNameListAccessInfo,
                      Domain::CurrentUser, spec.validate, spec.listSummaryKey);
  docList_ = Add(std::move(list));
  // The mailbox flag goes both to the control and to the record lookups below. These must agree,
  // or the field would be paired with the other kind's initial data and filter.
  auto name = std::make_unique<PTDUTextEditCtrl>(spec.mailbox);
  name->CreateControl(Find(spec.nameTag), DocumentNameRecord(0, false, false, spec.mailbox).iniData,
                      &documentNameAccessInfo,
                      DocumentNameRecord(0, false, false, spec.mailbox).filter,
                      spec.nameSummaryKey);
  docName_ = Add(std::move(name));
}

// The index selects only the widget tags; the title keys are the same in every window. The buttons
// join the same registry as the fields, so the loops over fCtrlGroupArray visit them too.
void PTSetupWindow::AddButtons(int windowIndex) {
  auto help = std::make_unique<PrintTypeHelpBtn>();
  help->CreateControl(Find(SetupHelpTag(windowIndex)), nullptr);
  Add(std::move(help));
  auto restore = std::make_unique<SetupWndDefaultButton>();
  restore->CreateControl(Find(SetupRestoreTag(windowIndex)), "PT Setup Window Rstr Buttons");
  Add(std::move(restore));
  auto ok = std::make_unique<SetupWndOKButton>();
  ok->CreateControl(Find(SetupOKTag(windowIndex)), "PT Setup Window OK Buttons");
  Add(std::move(ok));
  auto cancel = std::make_unique<SetupWndCancelButton>();
  cancel->CreateControl(Find(SetupCancelTag(windowIndex)), "PT Setup Window Cancel Buttons");
  Add(std::move(cancel));
}

vq::ui::ModalResult PTSetupWindow::ActivateWindow() {
  // Without a window nothing has run, so OnCancel is not called and the caller sees Aborted.
  if (!window()) return vq::ui::ModalResult::Aborted;
  // Repeated at every opening, because the window object outlives a single run. The current values
  // are put in the widgets last, so they win over the initial data.
  ReInitializeUserPane();
  SetUIDataToIniData();
  SetCurrentValueToUI();
  // The rules run only while the window is not yet marked as activated; later openings skip them
  // as long as that mark stands.
  if (!IsActivated()) {
    InitializePaneConstraints();
    ChangeActivatedStatus();
  }
  vq::ui::ModalResult result = window()->runModal();
  // Escape, the close box and an aborted run take the Cancel path.
  if (result == vq::ui::ModalResult::Closed || result == vq::ui::ModalResult::Aborted) {
    OnCancel();
    // Reported as Cancel, so after a run that ended this way the caller has one case fewer to
    // handle.
    result = vq::ui::ModalResult::Cancel;
  }
  return result;
}

void PTSetupWindow::InitializePaneConstraints() {
  // The list is null when the layout has no widget for it.
  if (docList_) docList_->DoControlConstrain();
}

bool PTSetupWindow::OnOK() {
  // Typed values are fetched first, since the checks below work on them.
  SycValueFromUI();
  // Despite its name, InvalidateData answers true for a valid value. The first failure leaves the
  // window open, and as storing waits until the loop is over, a failure in the third control
  // leaves the first two unstored as well.
  for (auto& control : fCtrlGroupArray) {
    if (!control->PreInvalidateData()) return false;  // the control has shown its message
    if (!control->InvalidateData()) return false;
  }
  SetValueFromUIToControl();
  PrintTypePDENT* panel = Panel();
  // Records that the delayed settings were confirmed; OnCancel reads this flag. A null panel gives
  // 0 above, so the panel can be used inside this branch.
  if (ShownPrintType(panel) == kPrintTypeDelayed)
    if (DelayedPrintWindow* delayed = panel->getDelayedPrintWndPtr())
      delayed->setOKButtonStatus(true);
  DeactivateWindow(vq::ui::ModalResult::OK);
  return true;
}

void PTSetupWindow::OnCancel() {
  bool usable = true;
  // Asks whether the settings can stand without this edit. One failing control is enough, so the
  // loop stops there.
  for (auto& control : fCtrlGroupArray) {
    if (!control->PreInvalidateDataOnCancel() || !control->InvalidateDataOnCancel()) {
      usable = false;
      break;
    }
  }
  PrintTypePDENT* panel = Panel();
  // Delayed print has an extra condition: passing the checks is not enough, its window must also
  // have been confirmed with OK. A window that is absent counts as unconfirmed.
  if (ShownPrintType(panel) == kPrintTypeDelayed) {
    DelayedPrintWindow* delayed = panel->getDelayedPrintWndPtr();
    if (!delayed || !delayed->getOKButtonStatus()) usable = false;
  }
  if (!usable && panel) {
    // These identifiers are looked up in the owning panel, not in this window. Identifiers the
    // panel does not have are skipped.
    for (const ControlID* id : setupWndCancelBtnDefaultArrays) {
      if (BaseControl* control = panel->GetPanelControl(id)) {
        control->SetDefaultValueToUI();
        // Putting a default in the widget is not a user action, so the event is simulated to make
        // the control react as it would to a click.
        control->SimulationUIEventHandler();
      }
    }
  }
  DeactivateWindow(vq::ui::ModalResult::Cancel);
}

int PTSetupWindow::GetSummaryText(vq::host::SummaryInfo& summary) {
  // Answers 0 for a window that is not on show, too: the panel stops its pass over the windows at
  // the first non-zero status, and the windows after this one would lose their turn.
  if (ShownPrintType(Panel()) != printType_) return 0;
  for (auto& control : fCtrlGroupArray) control->GetSummaryText(summary);
  return 0;
}

int PTSetupWindow::SetValueToPreference() {
  bool ok = true;
  // The call stands before `&& ok` so that it is not short-circuited. With results true, false,
  // true the third control is still stored, and the method answers 1.
  for (auto& control : fCtrlGroupArray) ok = control->SetValueToPreference() && ok;
  return ok ? 0 : 1;
}

int PTSetupWindow::SetValueToPreferenceWithPrinterSettings() {
  bool ok = true;
  for (auto& control : fCtrlGroupArray)
    ok = control->SetValueToPreferenceWithPrinterSettings() && ok;
  return ok ? 0 : 1;
}

// Controls without a ticket key, which have nothing to write, are passed over and do not affect
// the result. The print type on show is not consulted here, unlike in GetSummaryText.
bool PTSetupWindow::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  bool ok = true;
  for (auto& control : fCtrlGroupArray)
    if (control->accessInfo() && control->accessInfo()->ticketKey)
      ok = control->SetValueToTicket(settings, lock) && ok;
  return ok;
}

// Same selection as the form above, but each control also gets the list and encrypts its value
// when its own tag is in it.
bool PTSetupWindow::SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                                     std::span<vq::ui::Widget* const> encryptList) {
  bool ok = true;
  for (auto& control : fCtrlGroupArray)
    if (control->accessInfo() && control->accessInfo()->ticketKey)
      ok = control->SetValueToTicket(settings, lock, encryptList) && ok;
  return ok;
}

// ---- The four windows --------------------------------------------------------------------------

SamplePrintWindow::SamplePrintWindow(std::unique_ptr<vq::ui::Container> layout,
                                     const char* titleKey, bool opsDriver)
    : PTSetupWindow(std::move(layout), titleKey, kPrintTypeSample), ops_(opsDriver) {
  // The user ID is registered ahead of the document controls, so OnOK checks it first.
  AddLabel(SampleUserNameLabelTag, "Print Type User Name Text");
  auto user = std::make_unique<PTUITextEditCtrl>();
  user->CreateControl(Find(SampleUserNameTag), UserNameRecord(0, false, false).iniData,
                      &printTypeUserNameAccessInfo, UserNameRecord(0, false, false).filter,
                      "User ID");
  userName_ = Add(std::move(user));
  AddDocumentControls({SampleDocListLabelTag, SampleDocNameLabelTag, SampleDocListTag,
                       SampleDocNameTag, &documentNameListIniData,
                       &sampledocumentNameListConstrainInfo, sampledocumentNameListValidateArray,
                       "Retrieve Document Name List", "Document Name Text",
                       "Retrieve Document Name", "Document Name", false});
  AddButtons(1);
}

SecurePrintWindow::SecurePrintWindow(std::unique_ptr<vq::ui::Container> layout,
                                     const char* titleKey,
                                     std::vector<vq::ui::Widget*>& encryptList, bool opsDriver,
                                     bool keywordSupported)
    : PTSetupWindow(std::move(layout), titleKey, kPrintTypeSecure), ops_(opsDriver) {
  // The widgets are hidden and no control is made for them, so userName_ stays null and users of
  // userName() must expect that.
  if (keywordSupported && opsDriver) {
    // This product has no user ID in the secure window in OPS PDF driver mode.
    for (int tag : {SecureUserNameLabelTag, SecureUserNameTag})
      if (vq::ui::Widget* widget = Find(tag)) widget->setHidden(true);
  } else {
    AddLabel(SecureUserNameLabelTag, "Print Type User Name Text");
    // Both classes are held through the common base, so the binding below is the same whichever
    // was made.
    std::unique_ptr<PTUITextEditCtrl> user;
    if (keywordSupported)
      user = std::make_unique<KPTWNDLOGINTECTRL>();
    else
      user = std::make_unique<PTUITextEditCtrl>();
    user->CreateControl(Find(SecureUserNameTag), UserNameRecord(0, false, false).iniData,
                        &printTypeUserNameAccessInfo, UserNameRecord(0, false, false).filter,
                        "User ID");
    userName_ = Add(std::move(user));
  }
  // One key serves both the passcode field and its label, so the two cannot follow different
  // passcode rules.
  const char* passcodeKey = opsDriver ? kOPSPasscodeKey : kMinDigitPasscodeKey;
  auto passcode = std::make_unique<PTPWTextEditCtrl>();
  passcode->CreateControl(Find(SecurePasscodeTag), &printTypePasswordIniData,
                          &printTypePasswordAccessInfo, &printTypePasswordFilterData, "Password");
  passcode->setPasscodeKey(passcodeKey);
  passcode_ = Add(std::move(passcode));
  auto label = std::make_unique<PTPWStaticTextEditControl>();
  label->CreateControl(Find(SecurePasscodeLabelTag), "Password Text", passcodeKey);
  passcodeLabel_ = Add(std::move(label));
  AddDocumentControls({SecureDocListLabelTag, SecureDocNameLabelTag, SecureDocListTag,
                       SecureDocNameTag, &documentNameListIniData,
                       &securedocumentNameListConstrainInfo, securedocumentNameListValidateArray,
                       "Retrieve Document Name List", "Document Name Text",
                       "Retrieve Document Name", "Document Name", false});
  AddButtons(2);
  // Must follow Add, which sets passcode_ and leaves it null without a widget. The list receives a
  // borrowed widget pointer that belongs to the layout, so it must not be used after the window is
  // gone.
  if (opsDriver && passcode_) encryptList.push_back(passcode_->GetControlPtr());
}

DelayedPrintWindow::DelayedPrintWindow(std::unique_ptr<vq::ui::Container> layout,
                                       const char* titleKey)
    : PTSetupWindow(std::move(layout), titleKey, kPrintTypeDelayed) {
  // The clock is registered before the document controls, so the start time is the first field
  // OnOK checks.
  auto clock = std::make_unique<ClockControl>();
  clock->CreateControl(Find(DelayClockTag), nullptr, &delayprintAccessInfo, Domain::CurrentUser,
                       "Start Print Time");
  clock_ = Add(std::move(clock));
  AddLabel(DelayClockLabelTag, "Start Print Time Text");
  AddDocumentControls({DelayDocListLabelTag, DelayDocNameLabelTag, DelayDocListTag, DelayDocNameTag,
                       &documentNameListIniData, &delayeddocumentNameListConstrainInfo,
                       delayeddocumentNameListValidateArray, "Retrieve Document Name List",
                       "Document Name Text", "Retrieve Document Name", "Document Name", false});
  AddButtons(3);
}

MailBoxPrintWindow::MailBoxPrintWindow(std::unique_ptr<vq::ui::Container> layout,
                                       const char* titleKey,
                                       std::vector<vq::ui::Widget*>& encryptList)
    : PTSetupWindow(std::move(layout), titleKey, kPrintTypeMailBox) {
  AddLabel(MBNNumberLabelTag, "MailBox Number Text");
  AddLabel(MBNPasswordLabelTag, "MBN Password Text");
  // The number is registered before its passcode, so a bad number is reported first.
  auto number = std::make_unique<PTMBNTextEditCtrl>();
  number->CreateControl(Find(MBNNumberTag), &printTypeMBNIniData, &printTypeMBNAccessInfo,
                        &printTypeMBNFilterData, "MailBox Number ID");
  number_ = Add(std::move(number));
  auto passcode = std::make_unique<PTMBNTextEditCtrlExt>();
  passcode->CreateControl(Find(MBNPasswordTag), &printTypeMBNPasswordIniData,
                          &printTypeMBNPasswordAccessInfo, &printTypeMBNPasswordFilterData,
                          "MNB Password");
  passcode_ = Add(std::move(passcode));
  // The closing `true` selects the mailbox form of the document name, matching the separate list
  // data and summary keys given here.
  AddDocumentControls({MBNDocListLabelTag, MBNDocNameLabelTag, MBNDocListTag, MBNDocNameTag,
                       &mailBoxDocumentNameListIniData, &mailboxdocumentNameListConstrainInfo,
                       mailboxdocumentNameListValidateArray, "MailBox Document Name List",
                       "MailBox Document Name Text", "MailBox Retrieve Document Name",
                       "MailBox Document Name", true});
  AddButtons(4);
  // Unlike the secure passcode, this one joins the list whatever the driver mode, provided its
  // widget exists.
  if (passcode_) encryptList.push_back(passcode_->GetControlPtr());
}

VQ_PDE_END
