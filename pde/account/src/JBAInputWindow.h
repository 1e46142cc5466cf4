// The window that asks for a job's authentication details when it is printed: the user's ID,
// password, domain name and account ID, or a billing ID and its password. Which parts show
// follows the customized prompt's case and the information window's format check boxes; OK lets
// the job print, Cancel (or Escape, or the close box) stops it and keeps nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JBAControls.h"
#include "JBATables.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class JBAInfoWindow;

// A field of the input window. It keeps its last entry only when the information window asks for
// it (or the printer has the customized prompt); password references are stored encrypted by the
// framework. A required field refuses an empty text at OK only: switching the authentication kind
// checks the characters, not the presence.
template <class Base>
class JBAInputField : public Base {
 public:
  void SetRequired(bool required) { required_ = required; }
  bool PreInvalidateData() override;
  bool SetValueToPreference() override;
  bool SetValueToPreferenceWithPrinterSettings() override;

 private:
  bool Wanted() const;
  bool required_ = false;
};

using JBAInputWndTextEditCtrl = JBAInputField<JBAWndTextEditCtrl>;
// User ID and billing ID: required while shown, a long user ID confirmed ("Warning69").
using JBAInputWndTextEditCtrlExt = JBAInputField<JBAWndUserIDTextEditCtrl>;
using JBAInputWndStrgTextEditCtrlPwd = JBAInputField<JBAWndStrgPasswordCtrl>;

// An authentication-kind radio button whose shown state the prompt's case may force.
class JBAWndRadioButtonExt : public JBAWndRadioButton {
 public:
  void SetKind(int kind) { kind_ = kind; }
  bool SetControlValueToUI() override;
  bool UIEventHandler() override;
  int GetSummaryText(vq::host::SummaryInfo&) override { return 0; }
  // The state the case forces (0 or 1), or -1 when the stored value shows.
  int ForcedState() const;

 private:
  int kind_ = 1;  // 1 by user, 2 by billing ID
};

class JBAInputWndOKButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};
class JBAInputWndCancelButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

class JBAInputWindow : public PopupWinInPanel {
 public:
  // `encryptList` receives the billing password (outside OPS PDF driver mode), then the user
  // password.
  JBAInputWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                 std::vector<vq::ui::Widget*>& encryptList, ControlList defaults, bool opsDriver,
                 int pdeType);

  // Shows the window modally; OK, or Cancel for Cancel, Escape and the close box.
  vq::ui::ModalResult Present() { return ActivateWindow(); }
  vq::ui::ModalResult ActivateWindow() override;
  // Case 8: the values the window would start from, without showing it or checking them.
  void SimulateWindow();
  bool OnOK() override;
  void OnCancel() override;
  int GetSummaryText(vq::host::SummaryInfo&) override { return 0; }

  void InitializePaneCtrlData();
  void InitializePaneConstraints();
  // Copies each shown twin into its hidden twin, so both write what the user typed.
  void SyncContents();
  bool SetControlDataToDefault();
  bool SetDefaultValueToPreference();

  // The information window of the panel's account mode, or null.
  JBAInfoWindow* InfoWindow() const;
  bool getOPSPDFDriver() const { return ops_; }
  int pdeType() const { return pdeType_; }
  RadioButton* getAuthRadioPtr() const { return authRadio_; }
  RadioButton* getStrgRadioPtr() const { return strgRadio_; }
  BaseControl* Field(const ControlID& tag) { return GetPanelControl(&tag); }

 private:
  template <class T>
  T* Add(std::unique_ptr<T> control);
  vq::ui::Widget* Find(const ControlID& tag) const;
  void AddLabel(const ControlID& tag, const char* titleKey);
  // Opening steps shared by Present and SimulateWindow: data, display, rules.
  void Prepare();
  void ApplyCase(int caseNumber);
  void SetKeyOrder(bool caseNine);
  bool UserFormatOn() const;

  bool ops_;
  int pdeType_;
  ControlList defaults_;
  bool activated_ = false;
  RadioButton* authRadio_ = nullptr;
  RadioButton* strgRadio_ = nullptr;
};

VQ_PDE_END
