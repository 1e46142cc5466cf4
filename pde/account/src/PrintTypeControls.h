// The list and button controls of the Print Type panel and its setup windows: the print type
// list, the Setup, Restore and Help buttons, the labels (the passcode label shows the PPD's
// minimum), the document-name type list the setup windows share, and the windows' OK, Cancel and
// Restore buttons.
#pragma once

#include <cups/ppd.h>

#include <string>
#include <vector>

#include "PanelKeptControl.h"
#include "PrintTypeMenu.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// A label showing the localization of its title key; grey while disabled.
class PTStaticTextEditControl : public StaticTextEditControl {
 public:
  using StaticTextEditControl::CreateControl;
  void CreateControl(vq::ui::Widget* widget, const char* titleKey);
};

// The passcode label: "[n]" in its title becomes the minimum passcode length the field enforces.
class PTPWStaticTextEditControl : public PTStaticTextEditControl {
 public:
  void CreateControl(vq::ui::Widget* widget, const char* titleKey, const char* passcodeKey);
  using PTStaticTextEditControl::CreateControl;
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool InitializeTitle(const vq::bundle::Bundle* bundle) override;
  // The passcode's enforced minimum (SecurePasscodeMinimum), so the label never promises less.
  int minimum() const { return minimum_; }

 private:
  const char* passcodeKey_ = nullptr;
  int minimum_ = 0;
};

// The print type list.
class PTListCtrl : public PopupControl {
 public:
  using PopupControl::CreateControl;
  void CreateControl(vq::ui::Widget* widget, const char* mailboxKeyword,
                     const PopupIniData* iniData, const ConstrainInfo* constrain,
                     const AccessInfo* access, vq::prefs::Domain domain, ControlList validateArray,
                     const char* summaryKey, const char* titleKey);
  bool InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool SetControlValueToUI() override;
  bool UIEventHandler() override;
  virtual bool ToGetSummaryText();
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

  bool isMailBoxPPDKey() const { return isMailBoxPPDKey_; }
  const std::vector<PrintTypeMenuItem>& items() const { return items_; }
  // The print type the list shows (1-based), 0 when nothing is selected.
  int shownPrintType() const;

 private:
  void SelectPrevious();
  const char* mailboxKeyword_ = nullptr;
  const char* summaryKey_ = nullptr;
  ControlList validateArray_;
  bool isMailBoxPPDKey_ = false;
  std::vector<PrintTypeMenuItem> items_;
};

// Opens the setup window of the chosen print type.
class PTSetupButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

// Shows the panel's defaults (normal print); the setup windows keep their values.
class PTDefaultButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

// Opens the help page named by VQXPrintTypeSettings. The panel's own help button (tag 109) stays
// hidden; the setup windows' help buttons are shown.
class PrintTypeHelpBtn : public BaseButton {
 public:
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool UIEventHandler() override;
  void ResetStatus() override;
  const std::string& page() const { return page_; }

 private:
  std::string page_;
};

// The document-name type list of a setup window; all four share the panel's block.
class PTListCtrlExt : public PanelKeptControl<PopupControl> {
 public:
  using PopupControl::CreateControl;
  void CreateControl(vq::ui::Widget* widget, const PopupIniData* iniData,
                     const ConstrainInfo* constrain, const AccessInfo* access,
                     vq::prefs::Domain domain, ControlList validateArray, const char* summaryKey);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool SetControlValueToUI() override;
  void SetValueFromUIToControl() override;
  bool UIEventHandler() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

 private:
  ControlList validateArray_;
  const char* summaryKey_ = nullptr;
};

// OK, Cancel and Restore of a setup window: they run the window's own paths.
class SetupWndOKButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};
class SetupWndCancelButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};
class SetupWndDefaultButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

VQ_PDE_END
