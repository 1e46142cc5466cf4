// Text fields with width limits and character filters, labels, the stepper, and the fields
// bound to a PPD option that takes custom text. The filters and the typing formatter are in
// TextFilters.h.
//
// Widths follow rule A: 1 per UTF-16 unit that is one UTF-8 byte, 2 otherwise. A text field
// keeps its text's width in the data size instead of a byte count.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pde/XPPD.h"
#include "pde/controls/BaseControl.h"
#include "pde/controls/RowLayout.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// ---- TextEditCtrl ----------------------------------------------------------------------------

class TextEditCtrl : public BaseControl {
 public:
  using BaseControl::CreateControl;
  virtual void CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain, const TextEditFilterData* filter);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual bool InitializeCtrlFormat();
  std::uint8_t* GetValueFromUI() override;
  void SetValueFromUIToControl() override;
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  bool SetControlValueToDefault() override;
  bool ConvertToTicketData(ValueBuffer buffer) override;
  bool ConvertToPreferenceString(ValueBuffer buffer) override;
  bool ConvertFromPreferenceString(const char* text) override;
  std::uint8_t* GetValueFromControl() override;
  virtual int GetStringLength(const char* utf8);
  bool PreInvalidateData() override;
  bool InvalidateData() override;
  bool InvalidateDataAndReturnError() override;
  virtual void ShowErrMsg();
  virtual void CorrectCtrlUI();
  virtual int OnRawKeyUp(int key);
  virtual const char* GetCorrectedData();
  virtual const std::string& GetUIData();
  const void* GetDefaultDataBlk() override;
  int GetDefaultDataSize() override;

  // The committed text and the text last read from the field.
  std::string ControlText() const;
  std::string UIText() const;

 protected:
  vq::ui::TextField* field() const { return dynamic_cast<vq::ui::TextField*>(ControlPtr); }
  // The width and filter checks of InvalidateData; `report` shows the error message.
  bool Validate(bool report);
  void SetControlText(std::string_view text);
  void SetUIText(std::string_view text);

  const TextIniData* textEditIniDataPtr = nullptr;
  const TextEditFilterData* textEditFilterDataPtr = nullptr;
  std::string uiData;
  // The control's copy of the default text (PPD-bound fields put the PPD default here).
  std::string defaultText_;
};

// A label whose text comes from the localization tables; greyed while disabled.
class StaticTextEditControl : public BaseControl {
 public:
  using BaseControl::CreateControl;
  virtual void CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain, const TextEditFilterData* filter,
                             const char* summaryTextKey);
  virtual bool InitializeTitle(const vq::bundle::Bundle* bundle);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  void Enable() override;
  void Disable() override;
  void ResetStatus() override;
  void PPDCtrlShow() override;
  void PPDCtrlHide() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;

 protected:
  vq::ui::Label* label() const { return dynamic_cast<vq::ui::Label*>(ControlPtr); }
  void UpdateColor();
  const TextIniData* textEditIniDataPtr = nullptr;
  const TextEditFilterData* textEditFilterDataPtr = nullptr;
  const char* summarytextRef = nullptr;
};

// A stepper with a value range.
class LittleArray : public BaseControl {
 public:
  using BaseControl::CreateControl;
  // LittleArrayControl:IniData:Constrain:AccessInfo:usernamein:titleStr:
  virtual void LittleArrayControl(vq::ui::Widget* widget, const StepperIniData* iniData,
                                  const ConstrainInfo* constrain, const AccessInfo* access,
                                  vq::prefs::Domain domain, const char* titleKey);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual void SetRange(int minimum, int maximum);
  std::uint8_t* GetValueFromUI() override;
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  void SetValueFromUIToControl() override;
  bool GetValueToPreset() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using BaseControl::SetValueToTicket;
  bool ConvertToTicketData(ValueBuffer buffer) override;
  bool ConvertToPreferenceString(ValueBuffer buffer) override;
  bool ConvertFromPreferenceString(const char* text) override;
  std::uint8_t* GetValueFromControl() override;
  virtual bool ToGetSummaryText();
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  bool SetDefaultValueToUI() override;
  const void* GetDefaultDataBlk() override;
  int GetDefaultDataSize() override;
  const void* GetIniDataBlk() override;
  int GetIniDataSize() override;

  int lastValueForTesting() const { return lastValue; }

 protected:
  vq::ui::Stepper* stepper() const { return dynamic_cast<vq::ui::Stepper*>(ControlPtr); }
  const StepperIniData* littleArrayIniDataPtr = nullptr;
  const char* titleTextRef = nullptr;
  std::int32_t lastValue = 0;
};

// A text field bound to a PPD option that takes custom text ("Custom." + text).
class KPPDTEXTEDITCTRL : public TextEditCtrl {
 public:
  using TextEditCtrl::CreateControl;
  virtual void CreateControl(vq::ui::Widget* widget, const char* ppdKey, const TextIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain, const TextEditFilterData* filter);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  std::uint8_t* GetValueFromUI() override;
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  virtual bool ToValidate();
  bool InvalidateData() override;
  bool SetValueToPreference() override;
  void SetValueFromUIToControl() override;
  virtual bool RestorePPD(ppd_file_t* ppd);
  virtual bool PPDMarkOptionByIndex(ppd_file_t* ppd, const std::string& text);
  bool GetValueToPreset() override;

  const std::vector<ConflictRow>& rows() const { return ctrlPPDInfoArrayRef; }

 protected:
  bool FillRowsAndDefault(ppd_file_t* ppd);
  std::string kPPDMainKey;
  std::string titletextRef;
  std::vector<ConflictRow> ctrlPPDInfoArrayRef;
  std::optional<std::string> ppdTextCtrlValueStr;
};

// A KPPDTEXTEDITCTRL with its own field, made in code inside a group box.
class KPPDTEXTEDITCONTROLEXT : public KPPDTEXTEDITCTRL {
 public:
  static constexpr int kFieldHeight = kRowHeight;
  ~KPPDTEXTEDITCONTROLEXT() override;
  using KPPDTEXTEDITCTRL::CreateControl;
  // The field is made here, so that the control has its widget when it is registered; it joins
  // the group box when the control is initialised.
  virtual void CreateControl(vq::ui::Toolkit& toolkit, const char* ppdKey,
                             const TextIniData* iniData, const ConstrainInfo* constrain,
                             const AccessInfo* access, vq::prefs::Domain domain,
                             const TextEditFilterData* filter, int ctrlTotalLength,
                             int titleCtrlLength, const ControlID* titleCtrl, int index,
                             int inGroup, vq::ui::GroupBox* parentGroup,
                             const PPDCtrlPositionData* positionInfo, int ctrlTag);
  // The row's bottom edge above the bottom of the group box, as the row formula counts; on
  // screen the field sits in its row's cell of the box's grid.
  virtual int GetControlPosition();
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  int UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) override;
  bool SetControlValueToDefault() override;
  void ResetStatus() override;

 protected:
  vq::ui::Rect TextFieldCtrlBounds;
  const ControlID* titleTextPtr = nullptr;
  int indexInPanel = 0;
  int controlTag = 0;
  std::string ppdKeyCStr;
  vq::ui::GroupBox* parentGroupBox = nullptr;
  const PPDCtrlPositionData* ppdCtrlPositionDataPtr = nullptr;

 private:
  std::unique_ptr<vq::ui::TextField> ownedField_;  // until the group box takes it
};

VQ_PDE_END
