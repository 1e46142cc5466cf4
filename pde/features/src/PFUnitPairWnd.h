// A setup window holding one length in millimetres or inches (the tab and booklet margins): each
// unit has its labels, a field, a stepper and a radio button; the radios show one unit and the
// hidden pair follows the shown one.
#pragma once

#include <memory>

#include "InchMMControls.h"
#include "PFSetupWnd.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// The records of one unit of the pair: its field, its stepper and its radio button. `validate`
// names the unit's field: its stepper and the other unit's radio check it first.
struct UnitRecords {
  const ControlID* field;
  const TextIniData* fieldIni;
  const ConstrainInfo* fieldRules;
  const AccessInfo* fieldAccess;
  const TextEditFilterData* filter;
  ValueRange range;
  const ControlID* stepper;
  const StepperIniData* stepperIni;
  const ConstrainInfo* stepperRules;
  const AccessInfo* stepperAccess;
  const ControlID* radio;
  const RadioIniData* radioIni;
  const ConstrainInfo* radioRules;
  const AccessInfo* radioAccess;
  ControlList validate;
};

class PFUnitPairWnd : public PFSetupWnd {
 public:
  using PFSetupWnd::PFSetupWnd;
  // Every opening starts from shown, enabled controls, so that a switch the user cancelled last
  // time leaves no pair hidden; the radios' rules then hide the other unit.
  void SetCurrentValueToUI() override {
    ResetCurrentControlStatus();
    PFSetupWnd::SetCurrentValueToUI();
  }

 protected:
  // A label showing the localization of `titleKey`.
  void AddLabel(const ControlID& id, const char* titleKey) {
    auto label = std::make_unique<StaticTextEditControl>();
    label->CreateControl(Find(id), nullptr, nullptr, nullptr, vq::prefs::Domain::CurrentUser,
                         nullptr, titleKey);
    Add(std::move(label));
  }

  // The fields, the steppers, then the radios (millimetres first: it is the default unit, and
  // the load pass shows it before the inches radio hides its own pair), in one group.
  template <class MMField, class InchField, class MMStepper, class InchStepper>
  void AddUnits(const char* summaryKey, const UnitRecords& mm, const UnitRecords& inch,
                MMField*& mmField, InchField*& inchField) {
    using vq::prefs::Domain;
    auto mmText = std::make_unique<MMField>();
    mmText->CreateControl(Find(*mm.field), mm.fieldIni, mm.fieldRules, mm.fieldAccess,
                          Domain::CurrentUser, mm.filter, summaryKey, LengthUnit::Millimetre,
                          mm.range);
    mmField = Add(std::move(mmText));
    auto inchText = std::make_unique<InchField>();
    inchText->CreateControl(Find(*inch.field), inch.fieldIni, inch.fieldRules, inch.fieldAccess,
                            Domain::CurrentUser, inch.filter, summaryKey, LengthUnit::Inch,
                            inch.range);
    inchField = Add(std::move(inchText));

    auto mmArrow = std::make_unique<MMStepper>();
    mmArrow->CreateControl(Find(*mm.stepper), mm.stepperIni, mm.stepperRules, mm.stepperAccess,
                           Domain::CurrentUser, nullptr, mm.validate);
    Add(std::move(mmArrow));
    auto inchArrow = std::make_unique<InchStepper>();
    inchArrow->CreateControl(Find(*inch.stepper), inch.stepperIni, inch.stepperRules,
                             inch.stepperAccess, Domain::CurrentUser, nullptr, inch.validate);
    Add(std::move(inchArrow));

    auto mmRadio = std::make_unique<PFInchMMRadioButton>();
    mmRadio->CreateControl(Find(*mm.radio), mm.radioIni, mm.radioRules, mm.radioAccess,
                           Domain::CurrentUser, inch.validate);
    mmRadio_ = Add(std::move(mmRadio));
    auto inchesRadio = std::make_unique<PFInchMMRadioButton>();
    inchesRadio->CreateControl(Find(*inch.radio), inch.radioIni, inch.radioRules, inch.radioAccess,
                               Domain::CurrentUser, mm.validate);
    inchesRadio_ = Add(std::move(inchesRadio));
    GroupUnitRadios(mmRadio_, inchesRadio_);
  }

  // 0: inches, 1: millimetres, -1: neither radio (or both) on, from the committed values.
  int DisplayStyle() const { return UnitDisplayStyle(mmRadio_, inchesRadio_); }

 private:
  PFInchMMRadioButton* mmRadio_ = nullptr;
  PFInchMMRadioButton* inchesRadio_ = nullptr;
};

VQ_PDE_END
