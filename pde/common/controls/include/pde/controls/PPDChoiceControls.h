// The pop-up list and the check box bound to a PPD option: their rows come from the PPD (titles
// decoded from its LanguageEncoding), and the host marks the PPD instead of a ticket.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string>
#include <vector>

#include "pde/XPPD.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/controls/PDEChoice.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// A pop-up list of the choices of a PPD option; the PPD carries its value.
class PPDPopupControl : public PopupControl {
 public:
  using PopupControl::CreateControl;
  virtual void CreateControl(vq::ui::Widget* widget, const char* ppdKey,
                             const PopupIniData* iniData, const ConstrainInfo* constrain,
                             const AccessInfo* access, vq::prefs::Domain domain,
                             const ControlID* titleControl);
  bool InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual void ReInitializeMenu(const vq::bundle::Bundle* bundle);
  virtual void SetTitleWithCFStringEx(const std::string& title);
  virtual void HideTitleCtrl();
  int UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) override;
  std::string DisablingReason() override;
  bool UIEventHandler() override;
  virtual bool SetPPD(ppd_file_t* ppd);
  virtual bool RestorePPD(ppd_file_t* ppd);
  virtual bool PPDMarkOptionByIndex(ppd_file_t* ppd, int index);
  bool GetValueToPreset() override;
  virtual void ConvertFromPresetIndex(int index);
  bool SetControlValueToUI() override;
  bool SetDefaultValueToUI() override;
  int Open() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using BaseControl::SetValueToTicket;
  virtual bool BaseSetValueToTicket(vq::host::PrintSettings* settings, bool lock);
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  virtual bool ToGetSummaryText();
  virtual int GetUIDefaultFromPPD(std::optional<std::string>& out);
  // Row index + 1 of the row whose choice keyword is `choice`; 0 when none.
  virtual int GetDefaultValueFromPPD(const std::optional<std::string>& choice);
  virtual const char* GetUISelectStr();
  virtual int GetSFStringArrayIndex(const char* choice);
  virtual int GetIndexByStr(const char* choice);
  virtual int GetIndexByControl(const int* index);

  const std::vector<ConflictRow>& rows() const { return ctrlPPDInfoArrayRef; }
  const std::string& titleText() const { return titleTextRef; }

 protected:
  bool RefillRows(ppd_file_t* ppd);
  std::string kPPDMainKey;
  std::vector<ConflictRow> ctrlPPDInfoArrayRef;
  const ControlID* ctrlIDTitleExPtr = nullptr;
  std::string titleTextRef;
};

// A check box bound to a PPD option with the choices "True" and "False".
class PPDCheckBox : public CheckBox {
 public:
  using CheckBox::CreateControl;
  // PPDCheckBox:ppdKey:IniData:Constrain:AccessInfo:usernamein:
  virtual void CreateControl(vq::ui::Widget* widget, const char* ppdKey,
                             const CheckBoxIniData* iniData, const ConstrainInfo* constrain,
                             const AccessInfo* access, vq::prefs::Domain domain);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual int GetDefaultValueFromPPD(const std::optional<std::string>& choice);
  bool GetValueToPreset() override;
  bool UIEventHandler() override;
  virtual bool SetPPD(ppd_file_t* ppd);
  virtual bool RestorePPD(ppd_file_t* ppd);
  virtual bool PPDMarkOptionByIndex(ppd_file_t* ppd, int index);
  bool SetDefaultValueToUI() override;
  int Open() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using BaseControl::SetValueToTicket;
  virtual bool BaseSetValueToTicket(vq::host::PrintSettings* settings, bool lock);
  bool SetControlValueToUI() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

  // The PPD choice index a value (0/1) selects.
  int ChoiceIndexForValue(int value) const;
  const std::string& titleText() const { return titleTextRef; }

 protected:
  std::string titleTextRef;
  std::string kPPDMainKey;
  std::vector<ConflictRow> ctrlPPDInfoArrayRef;
  // The text of each choice of the option, decoded to UTF-8 from the PPD's LanguageEncoding as
  // the lists' rows are; empty for a text that does not decode.
  std::vector<std::string> choiceTexts_;
};

VQ_PDE_END
