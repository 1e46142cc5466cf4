// The container behind every print-dialog panel and modal setup window: three registries
// (controls, installable controls, sub-windows) driven in a fixed order, the job context handed
// down to sub-windows, and the summary.
//
// Fan-out rule: an operation goes to every registered control in registration order, then to
// every sub-window in registration order; the window pass stops at the first window that fails
// (a non-zero status, or false). Controls are never skipped.
//
// Ownership: a panel owns its controls, the windows registered with a unique_ptr, the radio groups
// it made (AddRadioGroup) and its layouts (loadNibNamed, AdoptLayout), and releases them in one
// fixed order, so that nothing is freed while something else still points into it:
//   1. controls and installable-control entries (their widgets live in the layouts),
//   2. windows, in registration order; each window releases its own controls before its layout,
//   3. radio groups (they point at controls, which no longer run),
//   4. layouts, last: every widget goes with them.
// A subclass needs no destructor of its own for any of these.
#pragma once

#include <cups/ppd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pde/XPPD.h"
#include "pde/controls/BaseControl.h"
#include "pde/namespace.h"
#include "secblobenc/secblobenc.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"
#include "vq/prefs/prefs.h"
#include "vq/ui/widgets.h"

VQ_PDE_BEGIN

class PopupWinInPanel;
class RadioGroup;

// A mutable dictionary of remembered values the plug-ins keep per domain.
using PreferenceDictionary = std::map<std::string, std::string>;

// The key under which the summary keeps its display order.
inline constexpr const char* kSummaryDisplayOrderKey = "Summary Display Order";

class BasePrintPanel {
 public:
  // initWithCallback: the callback object is kept for the panel's life.
  explicit BasePrintPanel(vq::host::PDECallback* callback = nullptr);
  // Releases what the panel owns in the order documented above.
  virtual ~BasePrintPanel();
  BasePrintPanel(const BasePrintPanel&) = delete;
  BasePrintPanel& operator=(const BasePrintPanel&) = delete;

  virtual void CreatePanel(vq::ui::Container* view);
  // Loads the layout file `name` from the plug-in bundle once; the panel keeps it.
  virtual bool loadNibNamed(const std::string& name, const vq::bundle::Bundle* bundle);
  // Takes the control. Without a widget it is released and the current count returned;
  // otherwise its index.
  virtual int RunTimeAddNewControl(std::unique_ptr<BaseControl> control);
  // Registers `control` and answers it, typed, for the panel to keep; null when it has no widget
  // (the registry then releases it).
  template <class T>
  T* AddControl(std::unique_ptr<T> control) {
    if (!control || !control->GetControlPtr()) return nullptr;
    T* raw = control.get();
    RunTimeAddNewControl(std::move(control));
    return raw;
  }
  virtual int RunTimeAddNewInstallableControl(BaseControl* control);
  // Registers a window the caller keeps alive for the panel's life; null registers nothing and
  // answers the count.
  virtual int RunTimeAddNewWindow(PopupWinInPanel* window);
  // Registers a window the panel owns from now on (released after the panel's own controls).
  // Answers its index, as the non-owning form.
  int RunTimeAddNewWindow(std::unique_ptr<PopupWinInPanel> window);
  // A radio group owned by the panel, released after every control.
  RadioGroup& AddRadioGroup();
  // Keeps a layout (a root loaded or built by the panel itself) until every control and window
  // is gone; answers it.
  vq::ui::Container* AdoptLayout(std::unique_ptr<vq::ui::Container> layout);
  virtual int InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  virtual void InitializeUserPaneControl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  virtual void SetControlEventHandler();
  virtual void InitializeChildWindow(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  virtual void ReInitializeUserPaneControl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  // The context of the panel and its windows; false when the session names no printer (the
  // context is kept all the same, with an empty printer string).
  virtual bool SetCurrentPrintSettings(vq::host::PrintSettings* settings, ppd_file_t* ppd,
                                       vq::host::PDECallback* callback,
                                       vq::host::PrintSession* session);
  virtual bool SetCurrentPrinterString(vq::host::PrintSession* session);
  virtual void SetxppdPtr(XConstraintTable* table);
  virtual XConstraintTable* Getxppd();
  virtual void setPreferDictionary(std::shared_ptr<PreferenceDictionary> user,
                                   std::shared_ptr<PreferenceDictionary> anyUser);
  virtual void SetUIDataToIniData();
  virtual bool GetValueFromPreset();
  virtual bool GetValueFromPreference();
  virtual bool GetValueFromPreferenceWithPrinterSettings();
  virtual int SetValueToPreference();
  virtual int SetValueToPreferenceWithPrinterSettings();
  virtual void SetCurrentValueToUI();
  virtual void SetDefaultValueToUI();
  virtual void SetValueFromUIToControl();
  virtual bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock);
  virtual bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                                std::span<vq::ui::Widget* const> encryptList);
  virtual void UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd);
  virtual void ConstrainPanelControlFromPPD(ppd_file_t* ppd);
  virtual void ResetControlStatus();
  virtual void ResetCurrentControlStatus();
  virtual int Open();
  virtual int Close();
  virtual int GetSummaryText(vq::host::SummaryInfo& summary);
  virtual BaseControl* GetPanelControl(const ControlID* id);
  virtual ppd_file_t* GetPPDRefFromCurrentPrintSession();
  virtual void willShow();
  virtual bool shouldHide();

  // Accessors.
  virtual void SetPanelControlPtr(vq::ui::Container* view);
  virtual void SetParentPane(BasePrintPanel* parent);
  virtual BasePrintPanel* GetParentWnd();
  virtual vq::host::PrintSession* GetCurrentPrintSession();
  virtual void SetCurrentPrintSession(vq::host::PrintSession* session);
  virtual const std::string& GetCurrentPrinterString();
  virtual void SetCurrentPMPrintSettings(vq::host::PrintSettings* settings);
  virtual vq::host::PrintSettings* GetCurrentPMPrintSettings();
  virtual void SetCurrentPPD(ppd_file_t* ppd);
  virtual ppd_file_t* GetCurrentPPD();
  virtual void SetCurrentPDECallbackObj(vq::host::PDECallback* callback);
  virtual vq::host::PDECallback* GetCurrentPDECallbackObj();
  virtual const vq::bundle::Bundle* GetPDEBundleRef();
  virtual std::vector<std::string>& getGroupNameStrArrayRef();
  virtual std::vector<std::unique_ptr<BaseControl>>& getCtrlGroupArrayRef();
  virtual std::shared_ptr<PreferenceDictionary> getPreferenceDictionaryRef();
  virtual std::shared_ptr<PreferenceDictionary> getPreferenceDictionaryAnyUserRef();
  virtual BasePrintPanel* GetErrMsgPanel();
  virtual const std::vector<std::string>* GetPrinterSupportedListRef();

  // The summary the host shows: every contribution plus "Summary Display Order".
  vq::host::SummaryInfo CollectSummary();

  // Services the controls use, with no global state behind them.
  // The toolkit of the host dialog; null before a callback is set.
  vq::ui::Toolkit* GetToolkit();
  // The legacy preference store; created on first use from the default locations unless the
  // plug-in (or a test) gave one. Shared with sub-windows.
  vq::prefs::LegacyPreferences* GetLegacyPreferences();
  void SetLegacyPreferences(std::shared_ptr<vq::prefs::LegacyPreferences> store);
  // The storage key material from the driver configuration; null (and a log line) when the
  // configuration file is invalid, so nothing is encrypted under a wrong key.
  const secblobenc::StorageSeeds* GetStorageSeeds();
  void SetStorageSeeds(std::optional<secblobenc::StorageSeeds> seeds);
  vq::ui::Container* GetPanelView() { return windowRef; }
  const std::string& PDEName() const { return thePDEName; }
  void SetPDEName(std::string name) { thePDEName = std::move(name); }
  const std::string& localizeTableName() const { return LocalizeTableName; }
  void setLocalizeTableName(std::string name) { LocalizeTableName = std::move(name); }
  const std::vector<PopupWinInPanel*>& windows() const { return fWindowGroupArray; }

 protected:
  std::string thePDEName;
  std::string currentPrintString;
  std::vector<std::unique_ptr<BaseControl>> fCtrlGroupArray;
  std::vector<BaseControl*> fCtrlInstallableGroupArray;
  std::vector<PopupWinInPanel*> fWindowGroupArray;
  std::vector<std::string> AllGroupNameStrArray;
  std::vector<std::string> GeneralGroupOptionArray;
  std::shared_ptr<PreferenceDictionary> preferenceDictionaryRef;
  std::shared_ptr<PreferenceDictionary> preferenceDictionaryAnyUserRef;
  BasePrintPanel* pParentPane = nullptr;
  vq::ui::Container* windowRef = nullptr;
  const vq::bundle::Bundle* pdeBundleRef = nullptr;
  int _control_num_item = 0;
  int _installableControl_num_item = 0;
  int _parentPane_num_item = 0;
  vq::host::PrintSession* currentPrintSession = nullptr;
  XConstraintTable* xppd = nullptr;
  bool isRegistPrintEvent = false;
  vq::host::PrintSettings* m_pSettings = nullptr;
  ppd_file_t* m_ptCurrentPPD = nullptr;
  vq::host::PDECallback* m_pPDECallbackObj = nullptr;
  std::string LocalizeTableName;
  std::unique_ptr<vq::ui::Container> topLevelObjs;

 private:
  // Steps 1 to 3 of the release order; the layouts stay.
  void ReleaseRegistries();

  std::vector<std::unique_ptr<PopupWinInPanel>> ownedWindows_;
  std::vector<std::unique_ptr<RadioGroup>> radioGroups_;
  std::vector<std::unique_ptr<vq::ui::Container>> adoptedLayouts_;
  std::shared_ptr<vq::prefs::LegacyPreferences> legacyPrefs_;
  std::optional<std::optional<secblobenc::StorageSeeds>> seeds_;  // outer: loaded yet
};

// A panel shown as a modal window from another panel.
class PopupWinInPanel : public BasePrintPanel {
 public:
  // PopupWinInPanel:theWinTitleStr: the window (not owned) and the localization key of its title.
  PopupWinInPanel(vq::ui::Window* window, const char* titleKey);
  // The same for a window loaded from a layout file; the window keeps the layout, and releases
  // it only after its controls. Throws vq::ui::BindingError when the layout's root is not a
  // window (or there is no layout), naming the layout file.
  PopupWinInPanel(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);

  int InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual void InitializeUserPaneTitle(const vq::bundle::Bundle* bundle);
  virtual void ReInitializeUserPane();
  virtual void ReInitializeUserPaneTitle();
  // Runs the window modally and answers how it ended: OK, or Cancel (its Cancel button, Escape or
  // the close box, which all take the OnCancel path).
  virtual vq::ui::ModalResult ActivateWindow();
  virtual void DeactivateWindow();
  // Ends the run with that answer and closes the window.
  virtual void DeactivateWindow(vq::ui::ModalResult result);
  virtual void SycValueFromUI();
  void setPreferDictionary(std::shared_ptr<PreferenceDictionary> user,
                           std::shared_ptr<PreferenceDictionary> anyUser) override;
  virtual bool IsActivated();
  virtual void ChangeActivatedStatus();
  virtual void ChangeActivatedStatus(bool active);
  const std::string& GetCurrentPrinterString() override;
  virtual int ReleaseWindow();

  // The three buttons of a setup window. OK commits when every control is valid and closes the
  // window (true); an invalid control keeps it open (false). Cancel asks the controls and
  // closes. Restore defaults shows the defaults without closing.
  virtual bool OnOK();
  virtual void OnCancel();
  virtual void OnRestoreDefaults();

  vq::ui::Window* window() const { return windowPtr_; }

 protected:
  const char* winTitleTextRef = nullptr;
  ppd_file_t* currentPPD = nullptr;
  bool isActivated = false;

 private:
  vq::ui::Window* windowPtr_ = nullptr;
};

// The framework's push button: a control whose title is a localization key.
class BaseButton : public BaseControl {
 public:
  // Throws vq::ui::BindingError when the widget is not a button.
  virtual void CreateControl(vq::ui::Widget* widget, const char* titleKey);
  using BaseControl::CreateControl;
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;

 protected:
  bool SetLocalizedTitle(const vq::bundle::Bundle* bundle);
  const char* controlTitleStrRef = nullptr;
};

// A group box with a localized title; not a control.
class GroupBoxControl {
 public:
  // Throws vq::ui::BindingError when the widget is not a group box.
  void CreateControl(vq::ui::Widget* box, const char* titleKey);
  bool InitializeTitle(const vq::bundle::Bundle* bundle);
  vq::ui::GroupBox* GetControlPtr() const { return ControlPtr; }

 private:
  vq::ui::GroupBox* ControlPtr = nullptr;
  const char* controlTitleStrRef = nullptr;
};

// The text of a localization key in `table` (the default table when empty); "no translation"
// when the bundle or the key is missing.
std::string LocalizedString(const vq::bundle::Bundle* bundle, const std::string& table,
                            const char* key);

VQ_PDE_END
