// The whole-number setup windows of the advanced-features page: number in sequence, offset per
// number of pages and offset per number of copies. Each has one count field with its stepper and
// no unit pair; the field and stepper reuse the unit-pair controls with whole-number rules.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "InchMMControls.h"
#include "PFSetupWnd.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

class FeaturesPanelState;

// Tags of the three layouts; the controls name one another by them.
extern const ControlID NumInSequenceStaticCtrlID;        // 611
extern const ControlID NumInSequenceTextCtrlID;          // 612
extern const ControlID NumInSequenceArrowCtrlID;         // 613
extern const ControlID OffsetStackingPagesStaticCtrlID;  // 601
extern const ControlID OffsetStackingPagesTextCtrlID;    // 602
extern const ControlID OffsetStackingPagesArrowCtrlID;   // 603
extern const ControlID OffsetStackingUnitsStaticCtrlID;  // 701
extern const ControlID OffsetStackingUnitsTextCtrlID;    // 702
extern const ControlID OffsetStackingUnitsArrowCtrlID;   // 703

// OK, Cancel, Default and Help of each window.
struct WndButtonTags {
  int ok, cancel, defaults, help;
};
inline constexpr WndButtonTags kNumInSeqButtonTags{621, 622, 623, 624};
inline constexpr WndButtonTags kOffsetPagesButtonTags{631, 632, 633, 634};
inline constexpr WndButtonTags kOffsetUnitsButtonTags{731, 732, 733, 734};

inline constexpr const char* kNumInSequenceWndNibName = "PFNumInSequenceWnd";
inline constexpr const char* kOffsetStackingPagesWndNibName = "PFOffsetStackingPagesWnd";
inline constexpr const char* kOffsetStackingUnitsWndNibName = "PFOffsetStackingUnitsWnd";
inline constexpr const char* kNumInSequenceWndTitleKey = "Number In Sequence Window Title String";
inline constexpr const char* kOffsetStackingPagesWndTitleKey =
    "Offset Per Page Window Title String";
inline constexpr const char* kOffsetStackingUnitsWndTitleKey =
    "Offset Per Copy Window Title String";

#define VQ_NUM_TICKET(name) VQ_JOB_OPTION_KEY(name)
inline constexpr const char* kNumInSequenceTextTicket =
    VQ_NUM_TICKET("NumInSequenceTextEditTicket");
inline constexpr const char* kNumInSequenceArrowTicket = VQ_NUM_TICKET("NumInSequenceLArrowTicket");
inline constexpr const char* kOffsetStackingPagesTextTicket =
    VQ_NUM_TICKET("OffsetStackingPagesTextEditTicket");
inline constexpr const char* kOffsetStackingPagesArrowTicket =
    VQ_NUM_TICKET("OffsetStackingPagesLArrowTicket");
inline constexpr const char* kOffsetStackingUnitsTextTicket =
    VQ_NUM_TICKET("OffsetStackingUnitsTextEditTicket");
inline constexpr const char* kOffsetStackingUnitsArrowTicket =
    VQ_NUM_TICKET("OffsetStackingUnitsLArrowTicket");
#undef VQ_NUM_TICKET

// A count field: digits only, the count within the window's range; it has no other unit to
// follow. It reports "<title> → <text>" while shown and while its panel condition holds.
class PFNumInSeqTextEditCtrl : public PFWholeNumberTextEditCtrl {
 public:
  std::string ConvertedFrom(std::string_view) const override { return {}; }
  int Update() override { return 0; }
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

 protected:
  // Number in sequence: while the panel's number-in-sequence switch is on.
  virtual bool SummaryHolds(FeaturesPanelState& state) const;
};

// The offset fields report only while the offset-stacking list names their choice.
class PFOffsetStackingPagesTextEditCtrl : public PFNumInSeqTextEditCtrl {
 protected:
  bool SummaryHolds(FeaturesPanelState& state) const override;
};

class PFOffsetStackingUnitsTextEditCtrl : public PFNumInSeqTextEditCtrl {
 protected:
  bool SummaryHolds(FeaturesPanelState& state) const override;
};

class PFNumInSeqLittleArrowControl : public PFInchMMLittleArrowControl {};

// What one count window is made of; the three windows differ only in these rows.
struct CountWindowData {
  const ControlID* labelID;
  const char* labelKey;
  const TextIniData* fieldIniData;
  const TextEditFilterData* filter;
  const ConstrainInfo* fieldConstrain;
  const AccessInfo* fieldAccess;
  const char* summaryKey;
  ValueRange range;
  const StepperIniData* stepperIniData;
  const ConstrainInfo* stepperConstrain;
  const AccessInfo* stepperAccess;
  ControlList stepperValidate;
  const ControlID* fieldID;
  const ControlID* stepperID;
  WndButtonTags buttons;
  const char* helpPage;
};

class PFCountWnd : public PFSetupWnd {
 public:
  PFCountWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
             const CountWindowData& data, std::unique_ptr<PFNumInSeqTextEditCtrl> field);
  PFNumInSeqTextEditCtrl* field() const { return field_; }

 private:
  PFNumInSeqTextEditCtrl* field_ = nullptr;
};

class PFNumInSequenceWnd : public PFCountWnd {
 public:
  PFNumInSequenceWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
};

class PFOffsetStackingPagesWnd : public PFCountWnd {
 public:
  PFOffsetStackingPagesWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
};

class PFOffsetStackingUnitsWnd : public PFCountWnd {
 public:
  PFOffsetStackingUnitsWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
};

VQ_PDE_END
