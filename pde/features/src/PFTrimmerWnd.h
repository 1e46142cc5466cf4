// The trimmer windows: the trimmer window sets the finished width of a trimmed set, the
// three-edge window its finished height, width and an adjustment that moves the cut between top
// and bottom. Each length has a millimetre and an inch pair (field and stepper) and the unit
// radios show one of them; the ranges follow the sheet the set is cut from, found again each time
// a window opens, loads or stores.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "InchMMControls.h"
#include "PFSetupWnd.h"
#include "PFTrimmerControls.h"
#include "TrimmerPaper.h"
#include "TrimmerUnits.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

class FeaturesPanelState;

// The tags of one part's widgets.
struct TrimmerPartIDs {
  ControlID mmLabel, inchLabel, mmSide, inchSide, mmField, inchField, mmStepper, inchStepper;
};
struct TrimmerButtonTags {
  int ok, cancel, defaults, help;
};

// Trimmer window.
inline constexpr TrimmerPartIDs kTrimmerIDs{8006, 8001, 8007, 8002, 8008, 8003, 8009, 8004};
inline constexpr ControlID kTrimmerInchesRadioID = 8005;
inline constexpr ControlID kTrimmerMMRadioID = 8010;
inline constexpr TrimmerButtonTags kTrimmerButtonTags{8021, 8022, 8023, 8024};
// Three-edge window.
inline constexpr TrimmerPartIDs kTrimmerHeightIDs{9005, 9001, 9006, 9002, 9007, 9003, 9008, 9004};
inline constexpr TrimmerPartIDs kTrimmerWidthIDs{9015, 9011, 9016, 9012, 9017, 9013, 9018, 9014};
inline constexpr TrimmerPartIDs kTrimmerAdjustIDs{9023, 9019, 9024, 9020, 9025, 9021, 9026, 9022};
inline constexpr ControlID kTrimmerTopLowerInchesRadioID = 9009;
inline constexpr ControlID kTrimmerTopLowerMMRadioID = 9010;
inline constexpr ControlID kTrimmerTopLowerTitleID = 9030;
inline constexpr TrimmerButtonTags kTrimmerTopLowerButtonTags{9041, 9042, 9043, 9044};

inline constexpr const char* kTrimmerWndNibName = "PFTrimmerWnd";
inline constexpr const char* kTrimmerTopLowerWndNibName = "PFTrimmerTopLowerWnd";
inline constexpr const char* kTrimmerWndTitleKey = "Trimmer Window Title String";
inline constexpr const char* kTrimmerTopLowerWndTitleKey = "Three-Edge Trimmer Window Title String";
inline constexpr const char* kTrimmerPaperUnknownKey = "Trimmer Paper Unknown Message";

#define VQ_TRIMMER_TICKET(name) VQ_JOB_OPTION_KEY(name)
// The trimmer window's remembered values.
inline constexpr const char* kTrimmerMMTextTicket = VQ_TRIMMER_TICKET("TrimmerMMTextEditTicket");
inline constexpr const char* kTrimmerInchesTextTicket =
    VQ_TRIMMER_TICKET("TrimmerInchesTextEditTicket");
inline constexpr const char* kTrimmerMMShiftTicket = VQ_TRIMMER_TICKET("TrimmerMMShiftTicket");
inline constexpr const char* kTrimmerInchesShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerInchesShiftTicket");
inline constexpr const char* kTrimmerInchesRadioTicket =
    VQ_TRIMMER_TICKET("TrimmerInchesRadioTicket");
inline constexpr const char* kTrimmerMMRadioTicket = VQ_TRIMMER_TICKET("TrimmerMMRadioTicket");
// The sizes the printer trims to, in tenths of a millimetre.
inline constexpr const char* kTrimmerMMCuttingSizeTicket =
    VQ_TRIMMER_TICKET("TrimmerMMCuttingSizeTicket");
inline constexpr const char* kTrimmerHeightMMSizeTicket =
    VQ_TRIMMER_TICKET("TrimmerHeightMMSizeTicket");
inline constexpr const char* kTrimmerWidthMMSizeTicket =
    VQ_TRIMMER_TICKET("TrimmerWidthMMSizeTicket");
inline constexpr const char* kTrimmerAdjustMMSizeTicket =
    VQ_TRIMMER_TICKET("TrimmerAdjustMMSizeTicket");
// The three-edge window's remembered values: each part its own, so that no part reads back
// another's value (or the trimmer window's).
inline constexpr const char* kTrimmerHeightMMTextTicket =
    VQ_TRIMMER_TICKET("TrimmerHeightMMTextEditTicket");
inline constexpr const char* kTrimmerHeightInchesTextTicket =
    VQ_TRIMMER_TICKET("TrimmerHeightInchesTextEditTicket");
inline constexpr const char* kTrimmerHeightMMShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerHeightMMShiftTicket");
inline constexpr const char* kTrimmerHeightInchesShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerHeightInchesShiftTicket");
inline constexpr const char* kTrimmerWidthMMTextTicket =
    VQ_TRIMMER_TICKET("TrimmerWidthMMTextEditTicket");
inline constexpr const char* kTrimmerWidthInchesTextTicket =
    VQ_TRIMMER_TICKET("TrimmerWidthInchesTextEditTicket");
inline constexpr const char* kTrimmerWidthMMShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerWidthMMShiftTicket");
inline constexpr const char* kTrimmerWidthInchesShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerWidthInchesShiftTicket");
inline constexpr const char* kTrimmerAdjustMMTextTicket =
    VQ_TRIMMER_TICKET("TrimmerAdjustMMTextEditTicket");
inline constexpr const char* kTrimmerAdjustInchesTextTicket =
    VQ_TRIMMER_TICKET("TrimmerAdjustInchesTextEditTicket");
inline constexpr const char* kTrimmerAdjustMMShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerAdjustMMShiftTicket");
inline constexpr const char* kTrimmerAdjustInchesShiftTicket =
    VQ_TRIMMER_TICKET("TrimmerAdjustInchesShiftTicket");
inline constexpr const char* kTrimmerTopLowerInchesRadioTicket =
    VQ_TRIMMER_TICKET("TrimmerTopLowerInchesRadioTicket");
inline constexpr const char* kTrimmerTopLowerMMRadioTicket =
    VQ_TRIMMER_TICKET("TrimmerTopLowerMMRadioTicket");
#undef VQ_TRIMMER_TICKET

// Everything one part of a window is made of.
struct TrimmerPartData {
  TrimmerPart part;
  const TrimmerPartIDs* ids;
  const char* mmLabelKey;
  const char* inchLabelKey;
  const TextIniData* mmText;
  const TextIniData* inchText;
  const TextEditFilterData* filter;
  const struct TrimmerPairRules* rules;
  const AccessInfo* mmFieldAccess;
  const AccessInfo* inchFieldAccess;
  const AccessInfo* mmStepperAccess;
  const AccessInfo* inchStepperAccess;
  const StepperIniData* mmStepper;
  const StepperIniData* inchStepper;
  const char* summaryKey;
  const char* sizeTicketKey;
};

// What both windows share: the sheet and the ranges, the parts' controls, the unit radios, the
// Cancel that puts every value back as it was when the window opened, and Default.
class PFTrimmerBaseWnd : public PFSetupWnd, public TrimmerWindowState {
 public:
  // ---- TrimmerWindowState ----
  std::optional<TrimmerScale> ScaleOf(TrimmerPart part) const override;
  int getTrimmerShiftValueDisplayStyle() const override;
  bool MillimetresChosen() const override;
  PFTrimmerTextEditCtrl* FieldOf(TrimmerPart part, LengthUnit unit) const override;
  PFTrimmerLittleArrowControl* StepperOf(TrimmerPart part, LengthUnit unit) const override;

  // Opens only when the sheet is known; otherwise says so and leaves every value as it was.
  vq::ui::ModalResult ActivateWindow() override;
  // Every opening starts from shown, enabled controls; the values shown are kept for Cancel.
  void SetCurrentValueToUI() override;
  bool GetValueFromPreset() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PFSetupWnd::SetValueToTicket;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // Every control's default, then the fields' again so they show their defaults after the
  // steppers' events.
  void SetDefaultValueToUI() override;
  // Cancel, Escape and the close box: the controls are asked as in every window, then every
  // field and stepper gets back the value it had when the window opened.
  void OnCancel() override;

  // GetTrimmerPaperSize and UpdateTrimmerIniDate: the sheet from the PPD marks, the print
  // settings and the host, then every part's ranges from it. False when the sheet is not known.
  bool RefreshPaper();
  const std::optional<TrimmerPaperLengths>& paper() const { return paper_; }

 protected:
  PFTrimmerBaseWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  FeaturesPanelState* PanelState() const;
  void AddLabel(ControlID tag, const char* key);
  void AddPart(const TrimmerPartData& data);
  void AddRadios(const ControlID& mmTag, const ControlID& inchesTag, const RadioIniData* mmIni,
                 const RadioIniData* inchesIni, const ConstrainInfo* mmRules,
                 const ConstrainInfo* inchesRules, const AccessInfo* mmAccess,
                 const AccessInfo* inchesAccess, ControlList mmValidate,
                 ControlList inchesValidate);
  void AddButtons(const TrimmerButtonTags& tags, const char* helpPage);

 private:
  struct PartSlot {
    bool present = false;
    std::array<PFTrimmerTextEditCtrl*, 2> field{};
    std::array<PFTrimmerLittleArrowControl*, 2> stepper{};
    // The steppers' records: copies of the static ones given the ranges of the sheet.
    std::array<StepperIniData, 2> stepperIni{};
    std::array<const StepperIniData*, 2> staticIni{};
  };
  PartSlot& Slot(TrimmerPart part) { return parts_[static_cast<std::size_t>(part)]; }
  const PartSlot& Slot(TrimmerPart part) const { return parts_[static_cast<std::size_t>(part)]; }

  std::array<PartSlot, 3> parts_;
  std::optional<TrimmerPaperLengths> paper_;
  PFInchMMRadioButton* mmRadio_ = nullptr;
  PFInchMMRadioButton* inchesRadio_ = nullptr;
};

class PFTrimmerWnd : public PFTrimmerBaseWnd {
 public:
  // CreatePanel:theWinTitleStr: on the window loaded from the bundle.
  PFTrimmerWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  bool ThreeEdge() const override { return false; }
  bool WritesSizes() const override { return true; }
  // While the trimmer switch is on, or the trimmer list selects trimming one edge.
  bool SummaryHolds() const override;
};

class PFTrimmerTopLowerWnd : public PFTrimmerBaseWnd {
 public:
  PFTrimmerTopLowerWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  bool ThreeEdge() const override { return true; }
  // While the trimmer list selects three edges (or the window has no panel).
  bool WritesSizes() const override;
  bool SummaryHolds() const override;
};

VQ_PDE_END
