// The millimetre/inch unit pair of the setup windows: a number field per unit with the formatter
// that follows every keystroke, a stepper bound to each field, and the unit radios that refuse to
// switch while the visible field holds an invalid number. The hidden unit's field (and its
// stepper) follows the visible one by conversion, so both units always say the same length.
//
// Rules tables wire a pair: a field's update list names its stepper first and the other unit's
// field second; a stepper's update list names its field first; validate lists name the fields a
// stepper or radio checks before it acts.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "InchMMUnits.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/controls/TextControls.h"
#include "pde/controls/TextFilters.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

enum class LengthUnit { Millimetre, Inch };

class PFInchMMLittleArrowControl;

class PFInchMMTextEditCtrl : public TextEditCtrl {
 public:
  ~PFInchMMTextEditCtrl() override;
  using TextEditCtrl::CreateControl;
  // CreateControl:IniData:Constrain:AccessInfo:usernamein:FilterData:titleInfo:ValueRange:
  void CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                     const ConstrainInfo* constrain, const AccessInfo* access,
                     vq::prefs::Domain domain, const TextEditFilterData* filter,
                     const char* titleKey, LengthUnit unit, ValueRange range);
  bool InitializeCtrlFormat() override;

  virtual bool IsNumberValid(std::string_view text) const;
  // The stepper value valid typed text gives, and the text a stepper value shows as (cut to
  // `maxLength`); fields counting in other steps than the tab margin's override both.
  virtual int StepperValueFor(std::string_view text) const;
  virtual std::string TextForStepper(int value, std::size_t maxLength) const;
  // This field's text for the other unit's text; empty when it does not convert.
  virtual std::string ConvertedFrom(std::string_view otherText) const;
  // Valid text from the formatter (empty for an invalid edit): the stepper and the other unit's
  // field follow it.
  using TextEditCtrl::OnRawKeyUp;
  virtual void OnRawKeyUp(const std::string& text);
  // While hidden, takes the other unit's length by conversion (and its stepper follows).
  int Update() override;
  // The update list runs from typing and stepper clicks only, never from the load passes, so a
  // field never overwrites a stored value with one converted from a stale neighbour.
  int DoControlUpdateConstrain() override { return 0; }
  bool InvalidateData() override;

  int GetEditMaxLength() const { return textEditIniDataPtr ? textEditIniDataPtr->maximumWidth : 0; }
  PFInchMMLittleArrowControl* GetLittleArrayForNumberEdit() const;
  PFInchMMTextEditCtrl* GetTextEditForNumberEdit() const;
  LengthUnit unit() const { return unit_; }
  ValueRange range() const { return range_; }
  // Windows whose ranges follow the paper set them at each opening; the formatter made by
  // InitializeCtrlFormat asks the field, so it follows too.
  void SetRange(ValueRange range) { range_ = range; }
  bool isHidden() const;
  std::string FieldText() const;
  // Shows `text` and keeps it as the UI value, without running any rule.
  void ShowText(const std::string& text);
  // Makes `text` the committed value, as its stepper loaded it: the summary and the field's
  // ticket then say what was stored, before the window is ever opened.
  void CommitText(const std::string& text);
  // The field's update list: its stepper, then the other unit's field.
  void ProcessUpdateList();

 protected:
  const char* titleKey() const { return titleKey_; }

 private:
  const char* titleKey_ = nullptr;
  LengthUnit unit_ = LengthUnit::Millimetre;
  ValueRange range_;
};

// initWithFilter:textEditValueRange:withMaxlength:brotherContrl:. Characters and width are judged
// as every field's are; a number that is not (yet) valid is accepted as typed and reported to the
// field as an empty text, so the stepper waits for a valid one.
class PFInchMMTextEditFormatter : public TextEditFormatter {
 public:
  PFInchMMTextEditFormatter(const TextEditFilterData* filter, ValueRange range, int maxlength,
                            PFInchMMTextEditCtrl* brother, vq::ui::Toolkit* toolkit);
  bool isPartialStringValid(const std::string& newText, std::string& error) override;
  bool IsNumberValid(std::string_view text) const;
  // Text the field shows from code (a stepper, a conversion) becomes the last accepted text, so
  // that typing the earlier value back is not mistaken for no change.
  void Remember(std::string text) { lastAccepted_ = std::move(text); }

 private:
  ValueRange range_;
  PFInchMMTextEditCtrl* brother_;
  std::string lastAccepted_;
};

class PFInchMMLittleArrowControl : public LittleArray {
 public:
  // CreateControl:IniData:Constrain:AccessInfo:usernamein:titleStr:validateArray:
  void CreateControl(vq::ui::Widget* widget, const StepperIniData* iniData,
                     const ConstrainInfo* constrain, const AccessInfo* access,
                     vq::prefs::Domain domain, const char* titleKey, ControlList validateArray);
  // An arrow click: the validate list first, then a new value inside the range moves the field;
  // a click against a limit beeps and changes nothing.
  void RequestControlAction(vq::ui::Widget* sender) override;
  // Writes the stepper's value into its field (the load passes and Default).
  int DoControlUpdateConstrain() override;
  bool SetControlValueToUI() override;
  bool SetDefaultValueToUI() override;
  bool GetValueToPreset() override;
  // The field's own step count for `value`, shown without running the event.
  void FollowField(int value);
  // The field's committed text becomes this stepper's committed value.
  void CommitToField();
  // The validate list: false (after the refusing control's message) when one refuses.
  virtual bool InvalidateRelateControlData();
  PFInchMMTextEditCtrl* Field() const;
  std::string TextFor(int value) const;

 protected:
  // Writes the value into the field; `follow` lets the field's update list run too.
  void WriteToField(bool follow);

 private:
  ControlList validateArray_;
};

class PFInchMMRadioButton : public RadioButton {
 public:
  using RadioButton::CreateControl;
  // CreateControl:IniData:Constrain:AccessInfo:usernamein:validateArray:
  void CreateControl(vq::ui::Widget* widget, const RadioIniData* iniData,
                     const ConstrainInfo* constrain, const AccessInfo* access,
                     vq::prefs::Domain domain, ControlList validateArray);
  bool UIEventHandler() override;
  // True when every control of the validate list accepts its value (showing its message if not).
  bool ValidateConstraints();
  bool IsOn() const;
  // The committed state, which a cancelled switch leaves as it was.
  bool IsStoredOn() const { return ControlInt() != 0; }

 private:
  ControlList validateArray_;
};

// Which unit a window's radios show, as stored: 0 inches, 1 millimetres, -1 neither or both.
int UnitDisplayStyle(const PFInchMMRadioButton* mm, const PFInchMMRadioButton* inches);

VQ_PDE_END
