// The tab-margin window: how far the image shifts on tab paper, in millimetres or inches. Each
// unit has a field and a stepper; the unit radios show one pair and the hidden pair follows it.
#pragma once

#include <memory>

#include "InchMMControls.h"
#include "PFUnitPairWnd.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// Tags of the tab-margin window's layout; the controls name one another by them.
extern const ControlID TabMarginInchStaticCtrlID;      // 201
extern const ControlID TabMarginInchSideStaticCtrlID;  // 202
extern const ControlID TabMarginMMStaticCtrlID;        // 203
extern const ControlID TabMarginMMSideStaticCtrlID;    // 204
extern const ControlID TabMarginInchTextCtrlID;        // 211
extern const ControlID TabMarginInchArrowCtrlID;       // 212
extern const ControlID TabMarginMMTextCtrlID;          // 213
extern const ControlID TabMarginMMArrowCtrlID;         // 214
extern const ControlID TabMarginMMRadioCtrlID;         // 215
extern const ControlID TabMarginInchesRadioCtrlID;     // 216
inline constexpr int kTabOKTag = 221;
inline constexpr int kTabCancelTag = 222;
inline constexpr int kTabDefaultTag = 223;
inline constexpr int kTabHelpTag = 224;

inline constexpr const char* kTabMarginWndNibName = "PFTabMarginWnd";
inline constexpr const char* kTabMarginWndTitleKey = "Tab Margin Window Title String";

#define VQ_TAB_TICKET(name) VQ_JOB_OPTION_KEY(name)
inline constexpr const char* kTabMarginMMTextTicket = VQ_TAB_TICKET("TabMarginMMTextEditTicket");
inline constexpr const char* kTabMarginInchesTextTicket =
    VQ_TAB_TICKET("TabMarginInchesTextEditTicket");
inline constexpr const char* kTabMarginMMShiftTicket = VQ_TAB_TICKET("TabMarginMMShiftTicket");
inline constexpr const char* kTabMarginInchesShiftTicket =
    VQ_TAB_TICKET("TabMarginInchesShiftTicket");
inline constexpr const char* kTabMarginInchesRadioTicket =
    VQ_TAB_TICKET("TabMarginInchesRadioTicket");
inline constexpr const char* kTabMarginMMRadioTicket = VQ_TAB_TICKET("TabMarginMMRadioTicket");
#undef VQ_TAB_TICKET

// The tab-margin fields add "Tab Margin Text" → "<length> <unit>" to the summary while the
// panel's tab-margin switch is on, each only while its unit is the chosen one.
class PFTabMMTextEditCtrl : public PFInchMMTextEditCtrl {
 public:
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
};

class PFTabInchesTextEditCtrl : public PFInchMMTextEditCtrl {
 public:
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
};

class PFTabMMLittleArrowControl : public PFInchMMLittleArrowControl {};
class PFTabInchesLittleArrowControl : public PFInchMMLittleArrowControl {};

class PFTabMarginWnd : public PFUnitPairWnd {
 public:
  // CreatePanel:theWinTitleStr: on the window loaded from the bundle.
  PFTabMarginWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  // 0: inches, 1: millimetres, -1: neither radio (or both) on, from the committed values.
  int getTabMarginShiftValueDisplayStyle() const;

  PFTabMMTextEditCtrl* mmField() const { return mmField_; }
  PFTabInchesTextEditCtrl* inchField() const { return inchField_; }

 private:
  PFTabMMTextEditCtrl* mmField_ = nullptr;
  PFTabInchesTextEditCtrl* inchField_ = nullptr;
};

VQ_PDE_END
