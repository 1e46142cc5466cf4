// A setup window holding one length in millimetres or inches (the tab and booklet margins): each
// unit has its labels, a field, a stepper and a radio button; the radios show one unit and the
// hidden pair follows the shown one.
#pragma once

#include <memory>

#include "InchMMControls.h"
#include "PFSetupWnd.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// The records a control of the pair is made from: its widget's tag, its start values, its rules
// and where its value goes.
template <class IniData>
struct PairControlRecords {
  const ControlID* id;
  const IniData* ini;
  const ConstrainInfo* rules;
  const AccessInfo* access;
};

// The records of one unit of the pair: its field, its stepper and its radio button. `validate`
// names the unit's field: its stepper and the other unit's radio check it first.
struct UnitRecords {
  PairControlRecords<TextIniData> field;
  const TextEditFilterData* filter;
  ValueRange range;
  PairControlRecords<StepperIniData> stepper;
  PairControlRecords<RadioIniData> radio;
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
    mmText->CreateControl(Find(*mm.field.id), mm.field.ini, mm.field.rules, mm.field.access,
                          Domain::CurrentUser, mm.filter, summaryKey, LengthUnit::Millimetre,
                          mm.range);
    mmField = Add(std::move(mmText));
    auto inchText = std::make_unique<InchField>();
    inchText->CreateControl(Find(*inch.field.id), inch.field.ini, inch.field.rules,
                            inch.field.access, Domain::CurrentUser, inch.filter, summaryKey,
                            LengthUnit::Inch, inch.range);
    inchField = Add(std::move(inchText));

    auto mmArrow = std::make_unique<MMStepper>();
    mmArrow->CreateControl(Find(*mm.stepper.id), mm.stepper.ini, mm.stepper.rules,
                           mm.stepper.access, Domain::CurrentUser, nullptr, mm.validate);
    Add(std::move(mmArrow));
    auto inchArrow = std::make_unique<InchStepper>();
    inchArrow->CreateControl(Find(*inch.stepper.id), inch.stepper.ini, inch.stepper.rules,
                             inch.stepper.access, Domain::CurrentUser, nullptr, inch.validate);
    Add(std::move(inchArrow));

    auto mmRadio = std::make_unique<PFInchMMRadioButton>();
    mmRadio->CreateControl(Find(*mm.radio.id), mm.radio.ini, mm.radio.rules, mm.radio.access,
                           Domain::CurrentUser, inch.validate);
    mmRadio_ = Add(std::move(mmRadio));
    auto inchesRadio = std::make_unique<PFInchMMRadioButton>();
    inchesRadio->CreateControl(Find(*inch.radio.id), inch.radio.ini, inch.radio.rules,
                               inch.radio.access, Domain::CurrentUser, mm.validate);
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
