// The controls of the JBA panel (account-mode list, information list, case list, detail settings
// and help buttons) and the fields of its information windows, with the rules that decide what a
// field writes: blanked, "UnknownUser", masked in summaries, kept in the shared store.
#pragma once

#include <cups/ppd.h>

#include <string>

#include "JBATables.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class JBAPDENT;

// Keeps a control's remembered value in the any-user store, whatever the host keeps in the print
// settings: a user's own settings or preference file can never stand in for an administrator's
// value. Only an administrator writes it; the store itself refuses anyone else.
template <class Base>
class SharedStoreControl : public Base {
 public:
  bool SetValueToPreference() override { return Store(); }
  bool SetValueToPreferenceWithPrinterSettings() override { return Store(); }
  bool GetValueFromPreference() override { return Load(); }
  bool GetValueFromPreferenceWithPrinterSettings() override { return Load(); }

 private:
  bool Store();
  bool Load();
};

// ---- Panel controls
// -------------------------------------------------------------------------------

// The manage-type list: item 1 administrator window (mode 0), item 2 the user's (mode 1).
class JBAListCtrl : public SharedStoreControl<PopupControl> {
 public:
  bool UIEventHandler() override;
  bool SimulationUIEventHandler() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // The administrator lock of the administrator window for a non-administrator.
  void InitializeConstraints();
  bool locked() const { return locked_; }

 private:
  void LockForNonAdministrator();
  bool locked_ = false;
};

class JBAInfoListCtrl : public PopupControl {
 public:
  int DoSelfUpdate() override;
  bool ConvertToTicketData(ValueBuffer buffer) override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // The selected value (1..3) on screen.
  int ShownValue() const;
};

class JBAInfoSetListCtrl : public PopupControl {
 public:
  int Update() override;
  void ResetStatus() override {}
  bool ConvertToTicketData(ValueBuffer buffer) override;
  // Disables the fields of the current case in the information window of the account mode.
  void InitializeConstraints(BasePrintPanel* window, const JBAInfoWndRecords& records);
  // True when the current case disables `control` of that window (it does not apply).
  bool CaseDisables(BasePrintPanel* window, const JBAInfoWndRecords& records,
                    const BaseControl* control) const;
  int CurrentCase() const;

 private:
  bool lockedCase8_ = false;
};

class JBADetailSettingBut : public BaseButton {
 public:
  bool UIEventHandler() override;
};

// Opens "prefix" + part1 of VQXAccountingSettings + ".htm".
class JBAWndHelpButton : public BaseButton {
 public:
  void CreateControl(vq::ui::Widget* widget, const char* pageName);
  using BaseButton::CreateControl;
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool UIEventHandler() override;
  void ResetStatus() override {}
  const std::string& page() const { return page_; }

 private:
  const char* pageName_ = nullptr;
  std::string page_;
};

// A label with a localized title.
class JBAStaticText : public StaticTextEditControl {
 public:
  void CreateControl(vq::ui::Widget* widget, const char* titleKey);
  using StaticTextEditControl::CreateControl;
};

// ---- Information window fields ------------------------------------------------------------------

// When a field of an information window writes the empty string or "UnknownUser" instead of its
// value (only with the customized prompt and both of its lists).
enum class JBABlank {
  kNever,
  kUserSide,     // information list 2 or case 8
  kStorageSide,  // information list 1
};

class JBAWndTextEditCtrl : public TextEditCtrl {
 public:
  struct Options {
    bool spacesAllowed = true;
    bool required = false;  // an empty text is refused while the field is shown and enabled
    JBABlank blank = JBABlank::kNever;
    bool unknownUser = false;  // writes "UnknownUser" where a blanked field writes nothing
    bool password = false;     // summary shows a mask
    const char* summaryKey = nullptr;
  };
  void CreateControl(vq::ui::Widget* widget, const TextIniData* iniData, const AccessInfo* access,
                     vq::prefs::Domain domain, const TextEditFilterData* filter, Options options);
  using TextEditCtrl::CreateControl;
  bool InitializeCtrlFormat() override;
  bool InvalidateData() override;
  bool IsOutputNullToTicket() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  bool SetValueToTicketWithEnc(vq::host::PrintSettings* settings, bool lock) override;
  using TextEditCtrl::SetValueToTicket;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // Shown and enabled: only such a field is checked.
  bool Validates() const;
  void SetMinimum(int minimum) { minimum_ = minimum; }

 protected:
  bool BlankRuleHolds() const;
  JBAPDENT* Panel() const;
  Options options_;
  int minimum_ = -1;  // a PPD minimum in place of the record's
};

// The administrator window's fields: remembered for any user, in the shared store.
using JBAAdminTextEditCtrl = SharedStoreControl<JBAWndTextEditCtrl>;

// The billing password: digits, minimum length from the PPD, named in its own message.
class JBAWndStrgPasswordCtrl : public JBAWndTextEditCtrl {
 public:
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool InvalidateData() override;
  void ShowErrMsg() override;
  int minimum() const { return digits_; }

 private:
  int digits_ = 0;
};
using JBAAdminStrgPasswordCtrl = SharedStoreControl<JBAWndStrgPasswordCtrl>;

// The typed user ID: above 32 characters the user confirms ("Warning69").
class JBAWndUserIDTextEditCtrl : public JBAWndTextEditCtrl {
 public:
  bool InvalidateData() override;
};
using JBAAdminUserIDTextEditCtrl = SharedStoreControl<JBAWndUserIDTextEditCtrl>;

// The login name of the user running the dialog, fixed at creation.
class JBAWndLoginTECtrl : public JBAWndTextEditCtrl {
 public:
  void SetLoginName(const std::string& login);
  bool GetValueFromPreference() override { return true; }
  bool GetValueFromPreferenceWithPrinterSettings() override { return true; }
  bool InvalidateData() override { return true; }
  bool SetControlValueToDefault() override;
  bool SetUIValueToIniData() override;

 private:
  std::string login_;
};
// The login name as the login filter allows it: "UnknownUser" for a character outside it, at
// most 63 characters.
std::string FilteredLoginName(const std::string& login);

// The user ID source list: choosing another source empties the user password.
class JBAWndListCtrl : public PopupControl {
 public:
  void SetClearList(ControlList list) { clear_ = list; }
  bool UIEventHandler() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

 private:
  ControlList clear_;
};
using JBAAdminListCtrl = SharedStoreControl<JBAWndListCtrl>;

// An entry-mode radio button; turning it on first checks the listed fields.
class JBAWndRadioButton : public RadioButton {
 public:
  void SetValidateList(ControlList list) { validate_ = list; }
  bool UIEventHandler() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

 private:
  ControlList validate_;
};
using JBAAdminRadioButton = SharedStoreControl<JBAWndRadioButton>;

// A check box of the per-job entry.
class JBAWndCheckBox : public CheckBox {
 public:
  void SetAlternateTitle(const char* title) { alternateTitle_ = title; }
  bool InitializeTitle(const vq::bundle::Bundle* bundle) override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

 private:
  const char* alternateTitle_ = nullptr;
};
using JBAAdminCheckBox = SharedStoreControl<JBAWndCheckBox>;

class JBAWndOKButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};
class JBAWndCancelButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};
class JBAWndRestoreButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

VQ_PDE_END
