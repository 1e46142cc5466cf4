/*
 * Puts each setup button beside its row's control and lets it show only while the panel has a
 * window for it to open. CreateControl records the row index and group box that InitializeCtrl
 * later uses for placement, so it must run first. A click goes through RequestControlAction to
 * UIEventHandler, which activates the window found through the parent panel. The offset-stacking
 * and trimmer buttons look their window up again at click time, since a setting of the panel
 * decides which one opens.
 */
#include "PFSetupButton.h"

#include "FeaturesTables.h"
#include "PFList.h"

VQ_PDE_BEGIN

void PFSetupButton::CreateControl(vq::ui::Widget* button, const char* titleKey, int index, int page,
                                  vq::ui::GroupBox* box, int ctrlTag) {
  BaseButton::CreateControl(button, titleKey);
  indexInPanel = index;
  ctrlInWhichGroup = page;
  parentGroupBox = box;
  // A tag of 0, the default, leaves the widget's own tag in place.
  if (ControlPtr && ctrlTag > 0) ControlPtr->setTag(ctrlTag);
}

bool PFSetupButton::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  bool titled = BaseButton::InitializeCtrl(bundle, ppd);
  // Beside its row's control, in the column of setup buttons.
  if (ControlPtr && parentGroupBox)
    parentGroupBox->place(*ControlPtr, RowCell(indexInPanel, RowColumn::Button));
  if (ControlPtr && !TargetWindow()) ControlPtr->setHidden(true);
  return titled;
}

void PFSetupButton::PPDCtrlShow() {
  if (TargetWindow()) BaseButton::PPDCtrlShow();
}

void PFSetupButton::Show() {
  if (TargetWindow()) {
    BaseButton::Show();
  } else {
    --ctrlHideCount;  // keep the count balanced; the widget stays hidden
  }
}

void PFSetupButton::RequestControlAction(vq::ui::Widget*) { UIEventHandler(); }

bool PFSetupButton::UIEventHandler() {
  if (!ctrlParentPanelPtr) return false;
  if (PopupWinInPanel* window = TargetWindow()) window->ActivateWindow();
  return true;
}

bool PFOffsetStackingButton::UIEventHandler() {
  // Asks for OffsetStacking, not the OffsetStackingAny kind that keeps the button visible, so the
  // answer can be null; the click then opens nothing but still counts as handled.
  auto* source = dynamic_cast<SetupWindowSource*>(ctrlParentPanelPtr);
  if (!source) return false;
  if (PopupWinInPanel* window = source->SetupWindowFor(SetupWindowKind::OffsetStacking))
    window->ActivateWindow();
  return true;
}

bool PFTrimmerSetupButton::UIEventHandler() {
  auto* source = dynamic_cast<SetupWindowSource*>(ctrlParentPanelPtr);
  auto* state = dynamic_cast<FeaturesPanelState*>(ctrlParentPanelPtr);
  ppd_file_t* ppd = ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr;
  ppd_option_t* option = ppd ? ppdFindOption(ppd, "VQTrimming") : nullptr;
  if (!source || !state || !option) return false;
  PopupWinInPanel* window = nullptr;
  if (option->ui == PPD_UI_BOOLEAN) {
    window = source->SetupWindowFor(SetupWindowKind::Trimmer);
  } else if (option->ui == PPD_UI_PICKONE) {
    // Value 2 opens the trimmer window and 3 the TrimmerTopLower one; with another value window
    // stays null and the click returns false.
    switch (state->getTrimmerListValue()) {
      case 2:
        window = source->SetupWindowFor(SetupWindowKind::Trimmer);
        break;
      case 3:
        window = source->SetupWindowFor(SetupWindowKind::TrimmerTopLower);
        break;
      default:
        break;
    }
  }
  if (!window) return false;
  window->ActivateWindow();
  return true;
}

VQ_PDE_END
