/*
 * Carries out the shared buttons of a setup window and its Cancel path. A click on OK, Cancel or
 * Default goes from the button to the window that holds it, found by a cast of the button's parent
 * panel. Cancel can reach past the window and reset controls of the parent pane. Help works alone:
 * it settles its page when it is initialized and opens it on the click, so initialization has to
 * come first.
 */
#include "PFSetupWnd.h"

#include "FeaturesTables.h"
#include "pde/HelpBook.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/ResultCodes.h"

VQ_PDE_BEGIN

namespace {

PopupWinInPanel* WindowOf(BasePrintPanel* panel) { return dynamic_cast<PopupWinInPanel*>(panel); }

constexpr const char* kOKButtonTitleKey = "OK Button Title";
constexpr const char* kCancelButtonTitleKey = "Cancel Button Title";
constexpr const char* kDefaultButtonTitleKey = "Default Button Title";

}  // namespace

PFSetupWnd::PFSetupWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                       std::span<const ControlID* const> cancelResetList)
    : PopupWinInPanel(std::move(layout), titleKey), cancelResetList_(cancelResetList) {}

vq::ui::Widget* PFSetupWnd::Find(int tag) const {
  return window() ? window()->findByTag(tag) : nullptr;
}

void PFSetupWnd::AddWindowButtons(int okTag, int cancelTag, int defaultTag, int helpTag,
                                  const char* helpPage) {
  // Add destroys a control whose GetControlPtr() is null, so CreateControl has to attach the
  // widget before Add is called.
  auto ok = std::make_unique<PFWndOKButton>();
  ok->CreateControl(Find(okTag), kOKButtonTitleKey);
  Add(std::move(ok));
  auto cancel = std::make_unique<PFWndCancelButton>();
  cancel->CreateControl(Find(cancelTag), kCancelButtonTitleKey);
  Add(std::move(cancel));
  auto restore = std::make_unique<PFWndRestoreDefaultButton>();
  restore->CreateControl(Find(defaultTag), kDefaultButtonTitleKey);
  Add(std::move(restore));
  auto help = std::make_unique<PHelpButton>();
  help->CreateControl(Find(helpTag), helpPage);
  Add(std::move(help));
}

void PFSetupWnd::OnCancel() {
  bool refused = false;
  for (auto& control : fCtrlGroupArray) {
    // The two questions are separate statements, so a refusal of the first skips neither the
    // second nor the controls that follow.
    if (!control->PreInvalidateDataOnCancel()) refused = true;
    if (!control->InvalidateDataOnCancel()) refused = true;
  }
  if (refused && pParentPane) {
    std::vector<BaseControl*> reset;
    for (const ControlID* id : cancelResetList_) {
      BaseControl* control = pParentPane->GetPanelControl(id);
      if (!control) continue;
      // A failed default ends the loop but keeps what was done: for a list A, B, C in which B
      // fails, A still gets its handler run below, while B and C do not.
      if (!control->SetDefaultValueToUI()) break;
      reset.push_back(control);
    }
    // Handlers run in a second pass, so none of them acts while the resets are still under way.
    for (BaseControl* control : reset) control->SimulationUIEventHandler();
  }
  DeactivateWindow(vq::ui::ModalResult::Cancel);
}

bool PFWndOKButton::UIEventHandler() {
  PopupWinInPanel* window = WindowOf(ctrlParentPanelPtr);
  return window && window->OnOK();
}

bool PFWndCancelButton::UIEventHandler() {
  PopupWinInPanel* window = WindowOf(ctrlParentPanelPtr);
  if (!window) return false;
  window->OnCancel();
  return true;
}

bool PFWndRestoreDefaultButton::UIEventHandler() {
  PopupWinInPanel* window = WindowOf(ctrlParentPanelPtr);
  if (!window) return false;
  window->OnRestoreDefaults();
  return true;
}

void PHelpButton::CreateControl(vq::ui::Widget* widget, const char* pageName) {
  BaseButton::CreateControl(widget, nullptr);
  pageName_ = pageName;
}

bool PHelpButton::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseButton::InitializeCtrl(bundle, ppd);
  page_ = pageName_ ? pageName_ : "";
  std::string base = page_;
  // The resource lookup takes name and extension apart: "TabMarginShift.htm" becomes
  // "TabMarginShift". A name of just ".htm" is left whole, so this cut cannot leave an empty base.
  if (base.size() > 4 && base.ends_with(".htm")) base.resize(base.size() - 4);
  const bool present = bundle && bundle->ResourcePath(base, "htm", "Help").has_value();
  // From here on, an early return leaves page_ as the name given to CreateControl.
  if (present || !ppd) return true;
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, "VQXLayoutSettings", nullptr);
  if (!attr || !attr->value) return true;
  // The layout name comes from the PPD: it must stay a plain name inside the bundle.
  const std::string layout = GetAppResourceName(attr->value, 1);
  if (IsSafeResourceName(layout)) page_ = base + "_" + layout + ".htm";
  return true;
}

bool PHelpButton::UIEventHandler() {
  if (page_.empty() || !ctrlParentPanelPtr) return false;
  return GotoHelpPage(ctrlParentPanelPtr->GetPDEBundleRef(), page_, "", kHelpViewerTitleKey) ==
         kNoErr;
}

void PFSetupWnd::GroupUnitRadios(RadioButton* mm, RadioButton* inches) {
  RadioGroup& group = AddRadioGroup();
  if (mm) group.RunTimeAddNewControl(mm);
  if (inches) group.RunTimeAddNewControl(inches);
}

VQ_PDE_END
