// The booklet margin window: how far booklet printing shifts the image from the fold, in whole
// millimetres or tenths of an inch, and whether the image is fitted to the shifted area. The unit
// pair works as the tab margin's does; only the steps, ranges and stored forms differ.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <string_view>

#include "InchMMControls.h"
#include "PFSetupWnd.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// Tags of the booklet margin window's layout; the controls name one another by them.
extern const ControlID BookletMarginInchStaticCtrlID;      // 301
extern const ControlID BookletMarginInchSideStaticCtrlID;  // 302
extern const ControlID BookletMarginMMStaticCtrlID;        // 303
extern const ControlID BookletMarginMMSideStaticCtrlID;    // 304
extern const ControlID BookletMarginAutoFitCtrlID;         // 310
extern const ControlID BookletMarginInchTextCtrlID;        // 311
extern const ControlID BookletMarginInchArrowCtrlID;       // 312
extern const ControlID BookletMarginMMTextCtrlID;          // 313
extern const ControlID BookletMarginMMArrowCtrlID;         // 314
extern const ControlID BookletMarginMMRadioCtrlID;         // 315
extern const ControlID BookletMarginInchesRadioCtrlID;     // 316
inline constexpr int kBookletOKTag = 321;
inline constexpr int kBookletCancelTag = 322;
inline constexpr int kBookletDefaultTag = 323;
inline constexpr int kBookletHelpTag = 324;

inline constexpr const char* kBookletMarginWndNibName = "PFBookletMarginWnd";
inline constexpr const char* kBookletMarginWndTitleKey = "Booklet Margin Window Title String";

#define VQ_BOOKLET_TICKET(name) VQ_JOB_OPTION_KEY(name)
inline constexpr const char* kAutoFitSwitchTicket = VQ_BOOKLET_TICKET("AutoFitSwitchTicket");
inline constexpr const char* kBookletMarginMMTextTicket =
    VQ_BOOKLET_TICKET("BookletMarginMMTextEditTicket");
inline constexpr const char* kBookletMarginInchesTextTicket =
    VQ_BOOKLET_TICKET("BookletMarginInchesTextEditTicket");
inline constexpr const char* kBookletMarginMMShiftTicket =
    VQ_BOOKLET_TICKET("BookletMarginMMShiftTicket");
inline constexpr const char* kBookletMarginInchesShiftTicket =
    VQ_BOOKLET_TICKET("BookletMarginInchesShiftTicket");
inline constexpr const char* kBookletMarginInchesRadioTicket =
    VQ_BOOKLET_TICKET("BookletMarginInchesRadioTicket");
inline constexpr const char* kBookletMarginMMRadioTicket =
    VQ_BOOKLET_TICKET("BookletMarginMMRadioTicket");
#undef VQ_BOOKLET_TICKET

// The layout resource that has no automatic fit: the part of VQXLayoutSettings after its "-".
inline constexpr const char* kNoAutoFitLayout = "Type02";

// Whole millimetres, digits only. Adds "Booklet Margin Text" → "<mm> <unit>" to the summary
// while the panel's booklet margin switch is on and millimetres are the chosen unit.
class PFBookletMMTextEditCtrl : public PFInchMMTextEditCtrl {
 public:
  bool IsNumberValid(std::string_view text) const override;
  int StepperValueFor(std::string_view text) const override;
  std::string TextForStepper(int value, std::size_t maxLength) const override;
  std::string ConvertedFrom(std::string_view inches) const override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
};

// Tenths of an inch: "0.5", "1.0", "0".
class PFBookletInchesTextEditCtrl : public PFInchMMTextEditCtrl {
 public:
  bool IsNumberValid(std::string_view text) const override;
  int StepperValueFor(std::string_view text) const override;
  std::string TextForStepper(int value, std::size_t maxLength) const override;
  std::string ConvertedFrom(std::string_view millimetres) const override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
};

// The filter reads the millimetre shift in half millimetres: the ticket holds twice the stepper
// value, and a stored ticket is halved (toward zero) on load. Presets keep the plain value.
class PFBookletMMLittleArrowControl : public PFInchMMLittleArrowControl {
 public:
  bool ConvertToTicketData(ValueBuffer buffer) override;
  bool ConvertToPreferenceString(ValueBuffer buffer) override;
  bool GetValueToPreset() override;
};

class PFBookletInchesLittleArrowControl : public PFInchMMLittleArrowControl {};

// The automatic-fit box. It is hidden for the layout resource without automatic fit, but keeps
// and writes its value all the same; it reports "On"/"Off" while the booklet margin switch is on.
class PFStaticCheckBox : public CheckBox {
 public:
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  // Opening the window shows every control again; this one stays hidden for its layout.
  void ResetStatus() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  bool hiddenByLayout() const { return hiddenByLayout_; }

 private:
  bool hiddenByLayout_ = false;
};

// True when the PPD's layout settings name the layout resource without automatic fit.
bool LayoutHasNoAutoFit(ppd_file_t* ppd);

class PFBookletMarginWnd : public PFSetupWnd {
 public:
  // CreatePanel:theWinTitleStr: on the window loaded from the bundle.
  PFBookletMarginWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  // Every opening starts from shown, enabled controls; the radios' rules then hide the other unit.
  void SetCurrentValueToUI() override;
  // 0: inches, 1: millimetres, -1: neither radio (or both) on, from the committed values.
  int getBookletShiftValueDisplayStyle() const;

  PFBookletMMTextEditCtrl* mmField() const { return mmField_; }
  PFBookletInchesTextEditCtrl* inchField() const { return inchField_; }
  PFStaticCheckBox* autoFit() const { return autoFit_; }

 private:
  PFBookletMMTextEditCtrl* mmField_ = nullptr;
  PFBookletInchesTextEditCtrl* inchField_ = nullptr;
  PFInchMMRadioButton* mmRadio_ = nullptr;
  PFInchMMRadioButton* inchesRadio_ = nullptr;
  PFStaticCheckBox* autoFit_ = nullptr;
};

VQ_PDE_END
