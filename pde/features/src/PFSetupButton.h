// The setup buttons of the feature rows. Each opens one setup window of the panel; a button whose
// window the panel does not have stays hidden, so that no button does nothing when clicked.
#pragma once

#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/RowLayout.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class PFSetupButton : public BaseButton {
 public:
  using BaseButton::CreateControl;
  // CreateControl:withTitle:withIndex:inGroup: (and the ctrlTag: variant, tag > 0).
  void CreateControl(vq::ui::Widget* button, const char* titleKey, int index, int page,
                     vq::ui::GroupBox* box, int ctrlTag = 0);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  void PPDCtrlShow() override;
  void Show() override;
  void RequestControlAction(vq::ui::Widget* sender) override;
  bool UIEventHandler() override;
  // The window this button opens, asked of the parent panel; null when there is none yet.
  virtual PopupWinInPanel* TargetWindow() = 0;

 protected:
  int indexInPanel = 0;
  vq::ui::GroupBox* parentGroupBox = nullptr;
};

// Which window each button opens; the panel answers with the window or null.
enum class SetupWindowKind {
  Separator,
  TabMargin,
  BookletMargin,
  NumInSeq,
  OffsetStacking,     // the window of the offset-stacking list's choice, if any
  OffsetStackingAny,  // either offset window: the button shows while one exists
  Trimmer,
  TrimmerTopLower
};

class SetupWindowSource {
 public:
  virtual ~SetupWindowSource() = default;
  virtual PopupWinInPanel* SetupWindowFor(SetupWindowKind kind) = 0;
};

template <SetupWindowKind K>
class PFKindSetupButton : public PFSetupButton {
 public:
  PopupWinInPanel* TargetWindow() override {
    auto* source = dynamic_cast<SetupWindowSource*>(ctrlParentPanelPtr);
    return source ? source->SetupWindowFor(K) : nullptr;
  }
};

using PFSepSetupButton = PFKindSetupButton<SetupWindowKind::Separator>;
using PFTabSetupButton = PFKindSetupButton<SetupWindowKind::TabMargin>;
using PFBookletSetupButton = PFKindSetupButton<SetupWindowKind::BookletMargin>;
using PFNumInSeqButton = PFKindSetupButton<SetupWindowKind::NumInSeq>;
// Opens the offset window of the list's current choice (per copies, per pages); nothing for the
// other choices, for which the list's rules disable it anyway.
class PFOffsetStackingButton : public PFKindSetupButton<SetupWindowKind::OffsetStackingAny> {
 public:
  bool UIEventHandler() override;
};
// Opens the trimmer window for a boolean trimming option; for a list, the trimmer window while
// it selects its second choice and the three-edge window while it selects its third.
class PFTrimmerSetupButton : public PFKindSetupButton<SetupWindowKind::Trimmer> {
 public:
  bool UIEventHandler() override;
};

VQ_PDE_END
