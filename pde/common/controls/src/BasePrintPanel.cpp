/*
 * Manages a print panel: it owns the controls and passes set-up, loading, display and storing
 * first to them and then to its popup windows. A PopupWinInPanel is such a panel around a modal
 * window, and it borrows toolkit, preference store and seeds from its parent if it has none. A
 * panel is created, gets its controls and windows registered, is initialized, receives settings
 * and values, and then shows them. In a window, OK validates the controls before accepting values,
 * while Cancel leaves them unaccepted. Titles come from the bundle's string tables.
 */
#include "pde/controls/BasePrintPanel.h"

#include <grp.h>
#include <syslog.h>

#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/SettingsAndSession.h"
#include "pde/SystemAndUser.h"
#include "pde/controls/ChoiceControls.h"
#include "vq/config.h"
#include "vq/identity.h"

VQ_PDE_BEGIN

std::string LocalizedString(const vq::bundle::Bundle* bundle, const std::string& table,
                            const char* key) {
  // Missing input and a missing translation give the same marker, so callers need one comparison
  // to detect both. An empty table name stands for the default table.
  if (!bundle || !key) return vq::bundle::kNoTranslation;
  return bundle->LocalizedString(key, table.empty() ? "Localizable" : table,
                                 vq::bundle::kNoTranslation);
}

BasePrintPanel::BasePrintPanel(vq::host::PDECallback* callback) : m_pPDECallbackObj(callback) {}

BasePrintPanel::~BasePrintPanel() {
  // Controls go before the layouts, because a control's destructor still calls its widget to
  // remove the action.
  ReleaseRegistries();
  adoptedLayouts_.clear();
  topLevelObjs.reset();
}

// Drops the registrations in a fixed order. The installable and window lists hold plain pointers,
// so they are emptied without being read, and before the owned windows are destroyed.
void BasePrintPanel::ReleaseRegistries() {
  fCtrlGroupArray.clear();
  fCtrlInstallableGroupArray.clear();
  fWindowGroupArray.clear();
  // One window at a time, in registration order: each takes its controls down before its layout.
  for (auto& window : ownedWindows_) window.reset();
  ownedWindows_.clear();
  radioGroups_.clear();
}

// Starts the panel anew on `view`: earlier controls and owned windows are destroyed and the
// session data is reset. A layout already loaded and the callback given to the constructor are
// kept.
void BasePrintPanel::CreatePanel(vq::ui::Container* view) {
  ReleaseRegistries();
  AllGroupNameStrArray.clear();
  GeneralGroupOptionArray.clear();
  windowRef = view;
  currentPrintString.clear();
  pParentPane = nullptr;
  currentPrintSession = nullptr;
  xppd = nullptr;
  m_pSettings = nullptr;
  m_ptCurrentPPD = nullptr;
  _control_num_item = 0;
  _installableControl_num_item = 0;
  _parentPane_num_item = 0;
}

bool BasePrintPanel::loadNibNamed(const std::string& name, const vq::bundle::Bundle* bundle) {
  // A second call succeeds without loading, even for another name. After a failed load
  // topLevelObjs is still null, so a later call may try again.
  if (topLevelObjs) return true;  // once per panel
  vq::ui::Toolkit* toolkit = GetToolkit();
  if (!toolkit || !bundle) return false;
  auto path = bundle->ResourcePath(name, "ui");
  if (!path) {
    syslog(LOG_ERR, "loadNibNamed: no layout %s in %s", name.c_str(), bundle->Path().c_str());
    return false;
  }
  std::string error;
  topLevelObjs = toolkit->loadLayout(path->string(), error);
  if (!topLevelObjs) {
    syslog(LOG_ERR, "loadNibNamed: %s", error.c_str());
    return false;
  }
  return true;
}

// Takes ownership and returns the control's index. A control without a widget is refused, as
// GetPanelControl finds controls by widget tag. A refusal returns the current count: with three
// controls registered it is 3, the same number the next accepted control will get.
int BasePrintPanel::RunTimeAddNewControl(std::unique_ptr<BaseControl> control) {
  if (!control || !control->GetControlPtr()) return _control_num_item;  // released here
  control->SetParentPanel(this);
  fCtrlGroupArray.push_back(std::move(control));
  return _control_num_item++;
}

// Keeps a plain pointer, so the owner must keep the control alive while it is registered.
// GetPanelControl and ConstrainPanelControlFromPPD go through this list.
int BasePrintPanel::RunTimeAddNewInstallableControl(BaseControl* control) {
  if (!control) return _installableControl_num_item;
  control->SetParentPanel(this);
  fCtrlInstallableGroupArray.push_back(control);
  return _installableControl_num_item++;
}

// Registers without owning. Setting the parent links the window to this panel's toolkit, store and
// seeds, so it should happen before the window needs them.
int BasePrintPanel::RunTimeAddNewWindow(PopupWinInPanel* window) {
  if (!window) return _parentPane_num_item;
  window->SetParentPane(this);
  fWindowGroupArray.push_back(window);
  return _parentPane_num_item++;
}

int BasePrintPanel::RunTimeAddNewWindow(std::unique_ptr<PopupWinInPanel> window) {
  // The cast picks the overload for plain pointers, which answers a null window with the current
  // count.
  if (!window) return RunTimeAddNewWindow(static_cast<PopupWinInPanel*>(nullptr));
  ownedWindows_.push_back(std::move(window));
  // The object does not move when ownedWindows_ grows, so the plain pointer registered here stays
  // valid until ReleaseRegistries.
  return RunTimeAddNewWindow(ownedWindows_.back().get());
}

// The groups are held by pointer, so the returned reference survives later additions; it ends with
// ReleaseRegistries.
RadioGroup& BasePrintPanel::AddRadioGroup() {
  radioGroups_.push_back(std::make_unique<RadioGroup>());
  return *radioGroups_.back();
}

// Keeps the layout alive for the life of the panel: ReleaseRegistries does not free it, the
// destructor does. The caller gets a plain pointer for looking up widgets.
vq::ui::Container* BasePrintPanel::AdoptLayout(std::unique_ptr<vq::ui::Container> layout) {
  if (!layout) return nullptr;
  adoptedLayouts_.push_back(std::move(layout));
  return adoptedLayouts_.back().get();
}

int BasePrintPanel::InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // Set before the controls are initialized, since they translate their texts through
  // GetPDEBundleRef.
  pdeBundleRef = bundle;
  InitializeUserPaneControl(bundle, ppd);
  // Actions are installed after the controls are filled, so that filling them the first time does
  // not run their rules.
  SetControlEventHandler();
  InitializeChildWindow(bundle, ppd);
  // Comes last, when the controls of this panel and of its windows have been set up.
  ConstrainPanelControlFromPPD(ppd);
  return 0;
}

void BasePrintPanel::InitializeUserPaneControl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  for (auto& control : fCtrlGroupArray) control->InitializeCtrl(bundle, ppd);
}

void BasePrintPanel::SetControlEventHandler() {
  for (auto& control : fCtrlGroupArray) control->setTargetAndAction();
}

// A nonzero status from one window ends the loop, and the windows after it stay uninitialized.
void BasePrintPanel::InitializeChildWindow(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (window->InitializeUserPane(bundle, ppd) != 0) break;
}

void BasePrintPanel::ReInitializeUserPaneControl(const vq::bundle::Bundle* bundle,
                                                 ppd_file_t* ppd) {
  for (auto& control : fCtrlGroupArray) {
    control->ReInitializeCtrl(bundle, ppd);
    // The reset follows the initialization, so hide and disable counts start from zero when
    // SetCurrentValueToUI runs the rules again.
    control->ResetStatus();
  }
}

bool BasePrintPanel::SetCurrentPrintSettings(vq::host::PrintSettings* settings, ppd_file_t* ppd,
                                             vq::host::PDECallback* callback,
                                             vq::host::PrintSession* session) {
  // These members are stored before anything can fail, and they stay set even when the result is
  // false: false means that no printer was found.
  m_pSettings = settings;
  m_ptCurrentPPD = ppd;
  m_pPDECallbackObj = callback;
  currentPrintSession = session;
  // Cleared first, so the name of an earlier printer is not left behind by a failed lookup.
  currentPrintString.clear();
  const bool printerKnown = SetPrinterString(session, &currentPrintString) == 0;
  // A dialog opened on a PPD file has no printer, yet the windows' controls still load and write
  // their values through these settings and this PPD: they get them too. Each window then also
  // answers false for the missing printer, which must not stop the others.
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->SetCurrentPrintSettings(settings, ppd, callback, session) && printerKnown) break;
  return printerKnown;
}

// The result speaks for this panel's own lookup; a window that refuses stops the forwarding but
// does not change it.
bool BasePrintPanel::SetCurrentPrinterString(vq::host::PrintSession* session) {
  currentPrintSession = session;
  currentPrintString.clear();
  bool ok = SetPrinterString(session, &currentPrintString) == 0;
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->SetCurrentPrinterString(session)) break;
  return ok;
}

void BasePrintPanel::SetxppdPtr(XConstraintTable* table) {
  // The table is shared by pointer with the windows and must outlive their use of it.
  xppd = table;
  for (PopupWinInPanel* window : fWindowGroupArray) window->SetxppdPtr(table);
}

XConstraintTable* BasePrintPanel::Getxppd() { return xppd; }

void BasePrintPanel::setPreferDictionary(std::shared_ptr<PreferenceDictionary> user,
                                         std::shared_ptr<PreferenceDictionary> anyUser) {
  // The parameters are empty after these moves, so the loop below has to pass on the members.
  preferenceDictionaryRef = std::move(user);
  preferenceDictionaryAnyUserRef = std::move(anyUser);
  for (PopupWinInPanel* window : fWindowGroupArray)
    window->setPreferDictionary(preferenceDictionaryRef, preferenceDictionaryAnyUserRef);
}

void BasePrintPanel::SetUIDataToIniData() {
  for (auto& control : fCtrlGroupArray) control->SetUIValueToIniData();
  for (PopupWinInPanel* window : fWindowGroupArray) window->SetUIDataToIniData();
}

// A control whose preset value cannot be read gets its default, so it does not keep a value from
// an earlier preset.
bool BasePrintPanel::GetValueFromPreset() {
  for (auto& control : fCtrlGroupArray)
    if (!control->GetValueToPreset()) control->SetControlValueToDefault();
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->GetValueFromPreset()) break;
  return true;
}

// A plain control that has a preference key answers false here and gets its default. Running this
// after GetValueFromPreferenceWithPrinterSettings would therefore replace values just read from
// the settings.
bool BasePrintPanel::GetValueFromPreference() {
  for (auto& control : fCtrlGroupArray)
    if (!control->GetValueFromPreference()) control->SetControlValueToDefault();
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->GetValueFromPreference()) break;
  return true;
}

// Reads the remembered values from the print settings. A value that is missing, too long or cannot
// be decrypted makes the control answer false, and the default takes its place.
bool BasePrintPanel::GetValueFromPreferenceWithPrinterSettings() {
  for (auto& control : fCtrlGroupArray)
    if (!control->GetValueFromPreferenceWithPrinterSettings()) control->SetControlValueToDefault();
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->GetValueFromPreferenceWithPrinterSettings()) break;
  return true;
}

// A control that fails does not stop the ones after it. A window's nonzero status does end the run
// and is returned.
int BasePrintPanel::SetValueToPreference() {
  bool lastOk = true;
  for (auto& control : fCtrlGroupArray) lastOk = control->SetValueToPreference();
  if (fWindowGroupArray.empty()) return lastOk ? 0 : 1;
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (int status = window->SetValueToPreference(); status != 0) return status;
  return 0;
}

int BasePrintPanel::SetValueToPreferenceWithPrinterSettings() {
  bool lastOk = true;
  for (auto& control : fCtrlGroupArray) lastOk = control->SetValueToPreferenceWithPrinterSettings();
  if (fWindowGroupArray.empty()) return lastOk ? 0 : 1;
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (int status = window->SetValueToPreferenceWithPrinterSettings(); status != 0) return status;
  return 0;
}

void BasePrintPanel::SetCurrentValueToUI() {
  // Every value is shown before any rule runs, so rules see the final values of later controls.
  for (auto& control : fCtrlGroupArray) control->SetControlValueToUI();
  // Rules may hide or disable controls anywhere in the panel, and they add to the counts, so the
  // controls should have been reset before this pass.
  for (auto& control : fCtrlGroupArray) control->SimulationUIEventHandler();
  for (PopupWinInPanel* window : fWindowGroupArray) window->SetCurrentValueToUI();
}

// Here each control's rules run right after its default is shown. Child windows are not included.
void BasePrintPanel::SetDefaultValueToUI() {
  for (auto& control : fCtrlGroupArray) {
    control->SetDefaultValueToUI();
    control->SimulationUIEventHandler();
  }
}

// Reads each widget once more and accepts the value only if the read gave a block; a control with
// nothing to read keeps its accepted value.
void BasePrintPanel::SetValueFromUIToControl() {
  for (auto& control : fCtrlGroupArray)
    if (control->GetValueFromUI()) control->SetValueFromUIToControl();
}

bool BasePrintPanel::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  // The result is ignored on purpose of the loop: a control without a ticket key answers false,
  // and that must not stop the others.
  for (auto& control : fCtrlGroupArray) control->SetValueToTicket(settings, lock);
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->SetValueToTicket(settings, lock)) break;
  return true;
}

bool BasePrintPanel::SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                                      std::span<vq::ui::Widget* const> encryptList) {
  for (auto& control : fCtrlGroupArray) {
    // An empty list means nothing is to be encrypted, so the plain form is used. The windows
    // receive the list unchanged and decide the same way.
    if (encryptList.empty())
      control->SetValueToTicket(settings, lock);
    else
      control->SetValueToTicket(settings, lock, encryptList);
  }
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (!window->SetValueToTicket(settings, lock, encryptList)) break;
  return true;
}

void BasePrintPanel::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  for (auto& control : fCtrlGroupArray) control->UpdateConflictsPanelControlFromPPD(ppd);
}

// Works on the installable controls only; those in fCtrlGroupArray are not asked.
void BasePrintPanel::ConstrainPanelControlFromPPD(ppd_file_t* ppd) {
  for (BaseControl* control : fCtrlInstallableGroupArray)
    control->ConstrainPanelControlFromPPD(ppd);
}

// Resetting makes the widgets visible and enabled, so the PPD constraints have to be applied again
// afterwards; in the other order they would be undone. This last step needs both a session and a
// callback.
void BasePrintPanel::ResetControlStatus() {
  for (auto& control : fCtrlGroupArray)
    if (control->GetControlPtr()) control->ResetStatus();
  for (PopupWinInPanel* window : fWindowGroupArray) window->ResetControlStatus();
  if (ppd_file_t* ppd = GetPPDRefFromCurrentPrintSession()) ConstrainPanelControlFromPPD(ppd);
}

// Same as ResetControlStatus, but leaves the windows and their counts alone.
void BasePrintPanel::ResetCurrentControlStatus() {
  for (auto& control : fCtrlGroupArray)
    if (control->GetControlPtr()) control->ResetStatus();
  if (ppd_file_t* ppd = GetPPDRefFromCurrentPrintSession()) ConstrainPanelControlFromPPD(ppd);
}

// The panel's own controls are opened first. The first window with a nonzero status ends the run
// and its status is returned, so later windows are not opened.
int BasePrintPanel::Open() {
  for (auto& control : fCtrlGroupArray) control->Open();
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (int status = window->Open(); status != 0) return status;
  return 0;
}

int BasePrintPanel::Close() {
  for (auto& control : fCtrlGroupArray) control->Close();
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (int status = window->Close(); status != 0) return status;
  return 0;
}

// Controls and windows add to the same summary in registration order, which sets the order of the
// entries.
int BasePrintPanel::GetSummaryText(vq::host::SummaryInfo& summary) {
  for (auto& control : fCtrlGroupArray) control->GetSummaryText(summary);
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (window->GetSummaryText(summary) != 0) break;
  return 0;
}

vq::host::SummaryInfo BasePrintPanel::CollectSummary() {
  vq::host::SummaryInfo summary;
  GetSummaryText(summary);
  return summary;
}

// Looks at the owned controls, then the installable ones, then the windows, and the first matching
// tag wins, so a tag must be unique across them. The search goes down and not up: from inside a
// window it does not reach the parent panel's controls.
BaseControl* BasePrintPanel::GetPanelControl(const ControlID* id) {
  if (!id) return nullptr;
  for (auto& control : fCtrlGroupArray)
    if (control->GetControlPtr() && control->GetControlPtr()->tag() == *id) return control.get();
  for (BaseControl* control : fCtrlInstallableGroupArray)
    if (control->GetControlPtr() && control->GetControlPtr()->tag() == *id) return control;
  for (PopupWinInPanel* window : fWindowGroupArray)
    if (BaseControl* found = window->GetPanelControl(id)) return found;
  return nullptr;
}

// Asks the callback instead of returning m_ptCurrentPPD, and gives null while there is no session.
ppd_file_t* BasePrintPanel::GetPPDRefFromCurrentPrintSession() {
  if (!currentPrintSession || !m_pPDECallbackObj) return nullptr;
  return m_pPDECallbackObj->ppdFile();
}

void BasePrintPanel::willShow() {}
bool BasePrintPanel::shouldHide() { return true; }

void BasePrintPanel::SetPanelControlPtr(vq::ui::Container* view) { windowRef = view; }
void BasePrintPanel::SetParentPane(BasePrintPanel* parent) { pParentPane = parent; }
BasePrintPanel* BasePrintPanel::GetParentWnd() { return pParentPane; }
vq::host::PrintSession* BasePrintPanel::GetCurrentPrintSession() { return currentPrintSession; }
void BasePrintPanel::SetCurrentPrintSession(vq::host::PrintSession* session) {
  currentPrintSession = session;
}
const std::string& BasePrintPanel::GetCurrentPrinterString() { return currentPrintString; }
void BasePrintPanel::SetCurrentPMPrintSettings(vq::host::PrintSettings* settings) {
  m_pSettings = settings;
}
vq::host::PrintSettings* BasePrintPanel::GetCurrentPMPrintSettings() { return m_pSettings; }
void BasePrintPanel::SetCurrentPPD(ppd_file_t* ppd) { m_ptCurrentPPD = ppd; }
ppd_file_t* BasePrintPanel::GetCurrentPPD() { return m_ptCurrentPPD; }
void BasePrintPanel::SetCurrentPDECallbackObj(vq::host::PDECallback* callback) {
  m_pPDECallbackObj = callback;
}
vq::host::PDECallback* BasePrintPanel::GetCurrentPDECallbackObj() { return m_pPDECallbackObj; }
const vq::bundle::Bundle* BasePrintPanel::GetPDEBundleRef() { return pdeBundleRef; }
std::vector<std::string>& BasePrintPanel::getGroupNameStrArrayRef() { return AllGroupNameStrArray; }
std::vector<std::unique_ptr<BaseControl>>& BasePrintPanel::getCtrlGroupArrayRef() {
  return fCtrlGroupArray;
}
std::shared_ptr<PreferenceDictionary> BasePrintPanel::getPreferenceDictionaryRef() {
  return preferenceDictionaryRef;
}
std::shared_ptr<PreferenceDictionary> BasePrintPanel::getPreferenceDictionaryAnyUserRef() {
  return preferenceDictionaryAnyUserRef;
}
BasePrintPanel* BasePrintPanel::GetErrMsgPanel() { return nullptr; }
const std::vector<std::string>* BasePrintPanel::GetPrinterSupportedListRef() { return nullptr; }

// A panel with its own callback uses that toolkit; otherwise the request climbs through the
// parents. Null at the top makes loadNibNamed fail.
vq::ui::Toolkit* BasePrintPanel::GetToolkit() {
  if (m_pPDECallbackObj) return &m_pPDECallbackObj->toolkit();
  return pParentPane ? pParentPane->GetToolkit() : nullptr;
}

vq::prefs::LegacyPreferences* BasePrintPanel::GetLegacyPreferences() {
  // A window asks its parent before creating a store, so panel and windows share one. A store set
  // through SetLegacyPreferences takes precedence over the parent's.
  if (!legacyPrefs_ && pParentPane) return pParentPane->GetLegacyPreferences();
  if (!legacyPrefs_) {
    // The any-user file belongs to the administrators' group, so that any administrator can
    // replace it and nobody else can.
    gid_t adminGid = static_cast<gid_t>(-1);
    // The group id is copied out at once, since getgrnam returns a static record that a later call
    // may overwrite. If the group's name or its entry is not found, the id stays at -1.
    if (auto name = vq::identity::AdminGroup())
      if (const group* g = getgrnam(name->c_str())) adminGid = g->gr_gid;
    legacyPrefs_ = std::make_shared<vq::prefs::LegacyPreferences>(
        vq::prefs::DefaultLocations(), [] { return IsUserAdmin(); }, adminGid);
  }
  return legacyPrefs_.get();
}

void BasePrintPanel::SetLegacyPreferences(std::shared_ptr<vq::prefs::LegacyPreferences> store) {
  legacyPrefs_ = std::move(store);
}

// seeds_ has two levels: the outer one tells whether the seeds were looked up, the inner one
// whether there are any. The configuration is thus loaded at most once per top panel unless
// SetStorageSeeds intervenes, and a null result makes encryption fail instead of passing plain
// text.
const secblobenc::StorageSeeds* BasePrintPanel::GetStorageSeeds() {
  if (!seeds_ && pParentPane) return pParentPane->GetStorageSeeds();
  if (!seeds_) {
    auto loaded = vq::config::Load();
    if (loaded) {
      seeds_.emplace(loaded.config->seeds);
    } else {
      syslog(LOG_ERR, "##Plugin debug## %s", loaded.error.c_str());
      // Remembers the failure as well, so it is logged once and the load is not repeated for every
      // control.
      seeds_.emplace(std::nullopt);
    }
  }
  return seeds_->has_value() ? &**seeds_ : nullptr;
}

void BasePrintPanel::SetStorageSeeds(std::optional<secblobenc::StorageSeeds> seeds) {
  // Passing no seeds also counts as looked up, so neither the parent nor the configuration is
  // asked afterwards.
  seeds_.emplace(std::move(seeds));
}

// ---- PopupWinInPanel ------------------------------------------------------------------------

PopupWinInPanel::PopupWinInPanel(vq::ui::Window* window, const char* titleKey)
    : windowPtr_(window) {
  CreatePanel(window);
  // Only the pointer is kept, and the key is read again on every opening, so the string must live
  // as long as the window; a literal does.
  winTitleTextRef = titleKey;
  isActivated = false;
}

PopupWinInPanel::PopupWinInPanel(std::unique_ptr<vq::ui::Container> layout, const char* titleKey)
    : PopupWinInPanel(vq::ui::Require<vq::ui::Window>(layout.get(), false), titleKey) {
  // The delegated constructor has already taken the window from the layout; moving the layout
  // earlier would have left it with null.
  topLevelObjs = std::move(layout);
}

int PopupWinInPanel::InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // Must run before the title is set, which already uses the table. An accepted value of 3 gives
  // the table Localizable3; a table name set beforehand is kept.
  if (LocalizeTableName.empty() && ppd) {
    // The table's name comes from the PPD: one that is not a plain name is ignored.
    if (ppd_attr_t* attr = ppdFindAttr_ALT(ppd, "VQLocalizableFileIndex", nullptr);
        attr && attr->value && IsSafeResourceName(attr->value))
      LocalizeTableName = std::string("Localizable") + attr->value;
  }
  InitializeUserPaneTitle(bundle);
  InitializeUserPaneControl(bundle, ppd);
  pdeBundleRef = bundle;
  // Bundle and PPD are stored for ReInitializeUserPane, which runs at each opening and takes no
  // arguments.
  currentPPD = ppd;
  SetControlEventHandler();
  return 0;
}

void PopupWinInPanel::InitializeUserPaneTitle(const vq::bundle::Bundle* bundle) {
  if (windowPtr_ && winTitleTextRef)
    windowPtr_->setTitle(LocalizedString(bundle, LocalizeTableName, winTitleTextRef));
}

void PopupWinInPanel::ReInitializeUserPane() {
  ReInitializeUserPaneControl(pdeBundleRef, currentPPD);
  ReInitializeUserPaneTitle();
  SetControlEventHandler();
}

void PopupWinInPanel::ReInitializeUserPaneTitle() { InitializeUserPaneTitle(pdeBundleRef); }

// Opens the window and returns how it ended. Controls are set up afresh and their counts cleared,
// then the initial data and the accepted values are loaded and the rules run. Each opening
// therefore starts from accepted values and not from edits that were cancelled.
vq::ui::ModalResult PopupWinInPanel::ActivateWindow() {
  if (!windowPtr_) return vq::ui::ModalResult::Aborted;
  ReInitializeUserPane();
  SetUIDataToIniData();
  SetCurrentValueToUI();
  vq::ui::ModalResult result = windowPtr_->runModal();
  // Escape and the close box leave the window the way its Cancel button does, so the Cancel
  // rules run and no refused value stays behind.
  if (result == vq::ui::ModalResult::Closed || result == vq::ui::ModalResult::Aborted) {
    OnCancel();
    // Callers see the same result for Escape, the close box and the Cancel button. Aborted comes
    // back only when there is no window at all.
    result = vq::ui::ModalResult::Cancel;
  }
  return result;
}

void PopupWinInPanel::DeactivateWindow() { DeactivateWindow(vq::ui::ModalResult::OK); }

void PopupWinInPanel::DeactivateWindow(vq::ui::ModalResult result) {
  if (!windowPtr_) return;
  // The result is handed to the modal run before the window closes, so that OK or Cancel is what
  // ends it.
  windowPtr_->stopModal(result);
  windowPtr_->close();
}

// Brings the widgets' content into the UI side only; the accepted values change later, in
// SetValueFromUIToControl.
void PopupWinInPanel::SycValueFromUI() {
  for (auto& control : fCtrlGroupArray)
    if (control->GetControlPtr()) control->GetValueFromUI();
}

void PopupWinInPanel::setPreferDictionary(std::shared_ptr<PreferenceDictionary> user,
                                          std::shared_ptr<PreferenceDictionary> anyUser) {
  preferenceDictionaryRef = user;
  preferenceDictionaryAnyUserRef = anyUser;
  for (PopupWinInPanel* window : fWindowGroupArray) window->setPreferDictionary(user, anyUser);
}

bool PopupWinInPanel::IsActivated() { return isActivated; }
void PopupWinInPanel::ChangeActivatedStatus() { isActivated = true; }
// The flag starts as false and follows these calls; ActivateWindow and DeactivateWindow do not set
// it.
void PopupWinInPanel::ChangeActivatedStatus(bool active) { isActivated = active; }

// Prefers the parent's printer name, so the window follows a printer change made there; its own
// name is used only without a parent.
const std::string& PopupWinInPanel::GetCurrentPrinterString() {
  return pParentPane ? pParentPane->GetCurrentPrinterString()
                     : BasePrintPanel::GetCurrentPrinterString();
}

int PopupWinInPanel::ReleaseWindow() { return 0; }

// Reads the widgets first, so that the checks see the latest input, and accepts values only after
// every control has agreed. If the second of three controls refuses, the third is not asked,
// nothing is copied for the first, and the window stays open.
bool PopupWinInPanel::OnOK() {
  SycValueFromUI();
  for (auto& control : fCtrlGroupArray)
    if (!control->InvalidateData()) return false;  // the control has shown its message
  SetValueFromUIToControl();
  DeactivateWindow();
  return true;
}

// The hooks' results are ignored, so no control can hold the window open. ActivateWindow also
// comes here after Escape or the close box, when the modal run has already ended.
void PopupWinInPanel::OnCancel() {
  for (auto& control : fCtrlGroupArray) {
    control->PreInvalidateDataOnCancel();
    control->InvalidateDataOnCancel();
  }
  DeactivateWindow(vq::ui::ModalResult::Cancel);
}

// Works on the display side; the defaults become accepted values when the user confirms with OK.
void PopupWinInPanel::OnRestoreDefaults() { SetDefaultValueToUI(); }

// ---- BaseButton, GroupBoxControl -------------------------------------------------------------

void BaseButton::CreateControl(vq::ui::Widget* widget, const char* titleKey) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::Button>(widget));
  // The key is kept as a pointer and read at each initialization, so it must outlive the button.
  controlTitleStrRef = titleKey;
}

// False means the widget keeps the title it had: there was no key, no translation or an empty one.
bool BaseButton::SetLocalizedTitle(const vq::bundle::Bundle* bundle) {
  if (!controlTitleStrRef) return false;
  std::string title = LocalizedString(bundle, LocalizeTableName, controlTitleStrRef);
  if (title.empty() || title == vq::bundle::kNoTranslation) return false;
  if (auto* button = dynamic_cast<vq::ui::Button*>(ControlPtr)) button->setTitle(title);
  return true;
}

bool BaseButton::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  return SetLocalizedTitle(bundle);
}

// Translates the title again, so a table chosen after the first initialization takes effect.
bool BaseButton::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::ReInitializeCtrl(bundle, ppd);
  return SetLocalizedTitle(bundle);
}

// Keeps only the box and its title key; no value blocks or keys are involved.
void GroupBoxControl::CreateControl(vq::ui::Widget* box, const char* titleKey) {
  ControlPtr = vq::ui::Require<vq::ui::GroupBox>(box);
  controlTitleStrRef = titleKey;
}

bool GroupBoxControl::InitializeTitle(const vq::bundle::Bundle* bundle) {
  if (!controlTitleStrRef || !ControlPtr) return false;
  // The empty table name selects the default table, unlike buttons, which use LocalizeTableName.
  std::string title = LocalizedString(bundle, {}, controlTitleStrRef);
  if (title.empty() || title == vq::bundle::kNoTranslation) return false;
  ControlPtr->setTitle(title);
  return true;
}

VQ_PDE_END
