// Controls whose value is a small integer: lists of fixed items, check boxes and radio buttons
// with their group. The PPD-bound list and check box are in PPDChoiceControls.h.
//
// Creation messages keep their first selector part as the name where C++ allows it; those named
// after their own class (CheckBox:..., RadioButton:...) are CreateControl overloads, since a
// member cannot carry its class's name.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pde/XPPD.h"
#include "pde/controls/BaseControl.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// A pop-up list of fixed items; value = selected item number, 1-based (0 = none).
class PopupControl : public BaseControl {
 public:
  using BaseControl::CreateControl;
  virtual void CreateControl(vq::ui::Widget* widget, const PopupIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual bool InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  std::uint8_t* GetValueFromUI() override;
  void SetValueFromUIToControl() override;
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  bool GetValueToPreset() override;
  bool ConvertToTicketData(ValueBuffer buffer) override;
  bool ConvertToPreferenceString(ValueBuffer buffer) override;
  bool ConvertFromPreferenceString(const char* text) override;
  std::uint8_t* GetValueFromControl() override;
  int GetCurrentControlArrayNumber() override;
  int DoControlUpdateConstrain() override;
  int DoControlHideConstrain() override;
  int DoControlConstrain() override;
  const void* GetDefaultDataBlk() override;
  int GetDefaultDataSize() override;
  const void* GetIniDataBlk() override;
  int GetIniDataSize() override;
  virtual void RequestPopupList(vq::ui::Widget* sender);
  virtual int DoBaseControlUpdateConstrain();
  virtual bool isChoiceConflicted(std::string_view key, const char* option, const char* choice,
                                  ppd_file_t* ppd);
  // "Not available with <choice>", or with "<title>: <choice>" where the list has a title.
  std::string DisablingReason() override;

 protected:
  vq::ui::PopUp* popup() const { return dynamic_cast<vq::ui::PopUp*>(ControlPtr); }
  std::string ChoiceReason(const std::string& title);
  const PopupIniData* listctrlIniDataPtr = nullptr;
  // The control's own copy of the IniData values: PPD-bound lists replace the default with the
  // PPD's, which must never write into the shared static table.
  std::int32_t iniDefault_ = 0;
  std::int32_t iniUIValue_ = -1;
};

// A check box; value 0 or 1.
class CheckBox : public BaseControl {
 public:
  using BaseControl::CreateControl;
  // CheckBox:IniData:Constrain:AccessInfo:usernamein:
  virtual void CreateControl(vq::ui::Widget* widget, const CheckBoxIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual bool InitializeTitle(const vq::bundle::Bundle* bundle);
  std::uint8_t* GetValueFromUI() override;
  void SetValueFromUIToControl() override;
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  bool GetValueToPreset() override;
  bool ConvertToTicketData(ValueBuffer buffer) override;
  bool ConvertToPreferenceString(ValueBuffer buffer) override;
  bool ConvertFromPreferenceString(const char* text) override;
  std::uint8_t* GetValueFromControl() override;
  int GetCurrentControlArrayNumber() override;
  int DoControlUpdateConstrain() override;
  int DoControlHideConstrain() override;
  int DoControlConstrain() override;
  bool SimulationUIEventHandler() override;
  const void* GetDefaultDataBlk() override;
  int GetDefaultDataSize() override;
  const void* GetIniDataBlk() override;
  int GetIniDataSize() override;
  // On: "Not available with <title>"; off: "Turn on <title> to use this" (a radio: "Choose").
  std::string DisablingReason() override;

 protected:
  vq::ui::StateButton* button() const { return dynamic_cast<vq::ui::StateButton*>(ControlPtr); }
  int WidgetState() const;
  const CheckBoxIniData* checkboxctrlIniDataPtr = nullptr;
  std::int32_t iniDefault_ = 0;
  std::int32_t iniUIValue_ = -1;
  bool hasIniData_ = false;
};

class RadioGroup;

// A radio button of a group; value 0 or 1. The toolkit shows one radio of a group on; the
// values behind them are kept by the rules.
class RadioButton : public CheckBox {
 public:
  using CheckBox::CreateControl;
  // RadioButton:IniData:Constrain:AccessInfo:usernamein:
  virtual void CreateControl(vq::ui::Widget* widget, const RadioIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain);
  bool InitializeTitle(const vq::bundle::Bundle* bundle) override;
  bool UIEventHandler() override;
  bool SimulationUIEventHandler() override;
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  bool GetValueToPreset() override;
  int Update() override;
  bool setExternalValueToData(const void* bytes, int size, int valueType) override;
  virtual void SetGrpcurRadio();
  virtual int GetRadioIndex();
  virtual RadioButton* GetAnotherRadioCtrlFromGroup();

  void SetRadioGroup(RadioGroup* group) { RadioGrpPtr = group; }
  RadioGroup* GetRadioGroup() const { return RadioGrpPtr; }
  const RadioIniData* radioIniData() const { return radiobuttonIniDataPtr; }

 protected:
  RadioGroup* RadioGrpPtr = nullptr;
  const RadioIniData* radiobuttonIniDataPtr = nullptr;
};

// The buttons of one radio group (not owned) and the current one.
class RadioGroup {
 public:
  int RunTimeAddNewControl(RadioButton* button);
  int GetcurRadio() const { return curRadio; }
  void SetcurRadio(int index);
  // Reads every button's widget; answers null.
  std::uint8_t* GetValueFromUI();
  const std::vector<RadioButton*>& buttons() const { return fCtrlGroupArray; }

 private:
  std::vector<RadioButton*> fCtrlGroupArray;
  int _control_num_item = 0;
  int curRadio = -1;
};

VQ_PDE_END
