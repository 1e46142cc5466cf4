// The model object behind every widget of both plug-ins. It owns the widget's value as a small
// byte block, is created from static descriptor records, moves the value between the PPD, the
// print settings ("ticket"), the remembered settings ("preference") and the widget, applies rules
// that enable, disable, hide, show or refresh other controls, and contributes to the summary.
// Concrete controls override a small set of these operations.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pde/controls/Descriptors.h"
#include "pde/controls/PDEChoice.h"
#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"
#include "vq/host/print_settings.h"
#include "vq/prefs/prefs.h"
#include "vq/ui/widgets.h"

VQ_PDE_BEGIN

class BasePrintPanel;

// The buffers the value conversions write into: up to 255 bytes of UTF-8 and a terminator.
using ValueBuffer = std::span<char, kTextBlockSize>;

class BaseControl {
 public:
  BaseControl() = default;
  virtual ~BaseControl();  // releases the blocks, the choices and the widget's action
  BaseControl(const BaseControl&) = delete;
  BaseControl& operator=(const BaseControl&) = delete;

  virtual void CreateControl(vq::ui::Widget* widget);
  virtual void SetControlPtr(vq::ui::Widget* widget);
  virtual vq::ui::Widget* GetControlPtr();
  virtual int Open();
  virtual int Close();
  virtual void SetParentPanel(BasePrintPanel* panel);
  virtual void setTargetAndAction();
  virtual bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  virtual bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  virtual int ConstrainPanelControlFromPPD(ppd_file_t* ppd);
  virtual int UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd);
  virtual std::uint8_t* GetValueFromUI();
  virtual bool GetValueToPreset();
  virtual std::uint8_t* GetValueFromControl();
  virtual bool InvalidateData();
  virtual bool InvalidateDataAndReturnError();
  virtual bool InvalidateDataOnCancel();
  virtual bool PreInvalidateData();
  virtual bool PreInvalidateDataOnCancel();
  virtual bool InvalidateDataOnPrintCommand();
  virtual void SetValueFromUIToControl();
  virtual bool SetControlValueToUI();
  virtual bool SetUIValueToIniData();
  virtual bool SetControlValueToDefault();
  virtual bool ConvertToPreferenceString(ValueBuffer buffer);
  virtual bool ConvertFromPreferenceString(const char* text);
  virtual bool ConvertToTicketData(ValueBuffer buffer);
  virtual bool SetValueToPreference();
  virtual bool GetValueFromPreference();
  virtual bool SetValueToPreferenceWithPrinterSettings();
  virtual bool GetValueFromPreferenceWithPrinterSettings();
  // Encrypts when `encryptList` holds a widget with this control's tag.
  virtual bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                                std::span<vq::ui::Widget* const> encryptList);
  virtual bool SetValueToTicketWithEnc(vq::host::PrintSettings* settings, bool lock);
  virtual bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock);
  virtual int GetSummaryText(vq::host::SummaryInfo& summary);
  virtual bool UIEventHandler();
  virtual bool SimulationUIEventHandler();
  virtual int DoControlConstrain();
  virtual int DoControlHideConstrain();
  virtual int DoSelfUpdate();
  virtual void HideControlConstraints(ControlList list);
  virtual void EnableControlConstraints(ControlList list);
  virtual void ShowControlConstraints(ControlList list);
  virtual void DisableControlConstraints(ControlList list);
  virtual void HideControlConstraints();
  virtual void ShowControlConstraints();
  virtual void DisableControlConstraints();
  virtual void EnableControlConstraints();
  virtual int DoControlUpdateConstrain();
  virtual void ResetStatus();
  virtual bool SetControlData(const void* data);
  virtual bool SetExternalValueToUI(const void* bytes, int size);
  virtual bool setExternalValueToData(const void* bytes, int size, int valueType);
  virtual bool SetDefaultValueToUI();
  virtual const void* GetDefaultDataBlk();
  virtual int GetDefaultDataSize();
  virtual const void* GetIniDataBlk();
  virtual int GetIniDataSize();
  virtual std::uint8_t* GetControlBlkPtr();
  virtual void setDataBlkSize(int size);
  virtual int GetDataBlkSize();
  virtual std::uint8_t* GetValueFromUIDataBlk();
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  virtual void PPDCtrlShow();
  virtual void PPDCtrlHide();
  virtual int Update();
  virtual int GetCurrentControlArrayNumber();
  virtual bool IsOutputNullToTicket();
  virtual void RequestControlAction(vq::ui::Widget* sender);
  virtual std::vector<std::unique_ptr<PDEChoice>>& getPPDChoices();
  virtual void setPPDChoices(std::vector<std::unique_ptr<PDEChoice>> choices);
  virtual ppd_option_t* getPPDOptions();
  virtual void setPPDOptions(ppd_option_t* option);

  // Why the widget is disabled, shown as its tooltip. Each cause is kept under its source (the
  // control whose value disables this one, or any other fixed address), so that a released cause
  // takes only its own reason away; the widget shows the reasons still holding.
  void AddDisabledReason(const void* source, std::string reason);
  void DropDisabledReason(const void* source);
  // How this control's current value reads as the cause of a rule, in the user's words
  // ("Staple: Top Left"), turned into the reason the disabled controls show. Empty: no words.
  virtual std::string DisablingReason();

  // Not part of the dispatched operations: state the panel and the tests read.
  int tag() const { return ControlPtr ? ControlPtr->tag() : 0; }
  int constrainCount() const { return ctrlConstrainCount; }
  int hideCount() const { return ctrlHideCount; }
  bool didValueChange() const { return valueDidChange; }
  BasePrintPanel* parentPanel() const { return ctrlParentPanelPtr; }
  const AccessInfo* accessInfo() const { return ctrlDataAccessInfoPtr; }
  void setLocalizeTableName(std::string name) { LocalizeTableName = std::move(name); }
  const std::string& localizeTableName() const { return LocalizeTableName; }
  void setGroupIndex(int index) { ctrlInWhichGroup = index; }
  int groupIndex() const { return ctrlInWhichGroup; }

 protected:
  // Binds the descriptor records every concrete control is created from.
  void BindDescriptors(const ConstrainInfo* constrain, const AccessInfo* access,
                       vq::prefs::Domain domain) {
    ctrlConstrainControlArray = constrain;
    ctrlDataAccessInfoPtr = access;
    userNameinPreference = domain;
  }
  // Allocates both value blocks zero-filled, `size` bytes each.
  void AllocateDataBlocks(std::size_t size);
  bool HasDataBlocks() const { return !ctrlDataBlkPtr.empty() && !ctrlUIDataBlkPtr.empty(); }
  std::int32_t ControlInt() const;
  void SetControlInt(std::int32_t value);
  std::int32_t UIInt() const;
  void SetUIInt(std::int32_t value);
  // A localization key in this control's table; "no translation" when missing.
  std::string Localized(const char* key) const;
  // The control with this identifier in the parent panel, or null.
  BaseControl* FindControl(const ControlID* id) const;
  vq::host::PrintSettings* PanelSettings() const;
  // The ticket key when there is an AccessInfo with one, else null.
  const char* TicketKey() const;
  const char* PreferenceKey() const;
  // The current value as it is remembered: plain, or Base64 storage ciphertext for the password
  // references. False (and a log line starting with `logPrefix`) when encryption fails.
  bool PreferenceText(std::string& out, const char* logPrefix);
  // Turns a remembered text back into the value (decrypting password references).
  bool ApplyPreferenceText(const std::string& stored, const char* logPrefix);

  vq::ui::Widget* ControlPtr = nullptr;
  int ctrlInWhichGroup = -1;
  BasePrintPanel* ctrlParentPanelPtr = nullptr;
  int ctrlDataSize = 0;
  std::vector<std::uint8_t> ctrlDataBlkPtr;
  std::vector<std::uint8_t> ctrlUIDataBlkPtr;
  int ctrlConstrainCount = 0;
  int ctrlHideCount = 0;
  const ConstrainInfo* ctrlConstrainControlArray = nullptr;
  const AccessInfo* ctrlDataAccessInfoPtr = nullptr;
  vq::prefs::Domain userNameinPreference = vq::prefs::Domain::CurrentUser;
  std::vector<std::unique_ptr<PDEChoice>> m_paPPDChoices;
  ppd_option_t* m_ptPPDOptions = nullptr;
  std::string LocalizeTableName;
  bool valueDidChange = false;

  // The texts of disabled reasons and help tooltips, from the main string table whatever table
  // the PPD selects; empty when the key is missing.
  std::string ReasonText(const char* key, const std::string& subject) const;
  // Why a PPD conflict greys a row or an item: the marked choice `cause` that rules it out, in
  // the PPD's words; empty without a cause.
  std::string ChoiceConflictReason(ppd_file_t* ppd, const ppd_choice_t* cause) const;
  // What a reason names: a row's title without its colon, and the choice when there is one
  // ("Staple: Top Left").
  static std::string ReasonSubject(std::string title, const std::string& choice);
  // For overrides of ResetStatus: every cause is released with the counts.
  void ForgetDisabledReasons() { disabledReasons_.clear(); }

 private:
  void ShowDisabledReasons();
  bool actionInstalled_ = false;
  std::vector<std::pair<const void*, std::string>> disabledReasons_;
};

// Text values are written as the job filter decodes them (see vq/joboptions.h).
using vq::joboptions::EncodeTicketText;

// Copies at most `capacity - 1` bytes of UTF-8 into `out` and terminates it, never cutting a
// character in two. Returns the bytes copied.
std::size_t CopyUtf8(std::string_view text, std::span<char> out);
std::size_t CopyUtf8(std::string_view text, std::span<std::uint8_t> out);

VQ_PDE_END
