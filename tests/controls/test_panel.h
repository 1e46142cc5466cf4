// A panel built the way the plug-in panels are: static descriptor tables, a layout file in a
// bundle, a setup window, PPD-bound controls over a real PPD.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pde/XPPD.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/controls/Descriptors.h"
#include "pde/controls/PPDChoiceControls.h"
#include "pde/controls/TextControls.h"

namespace testpanel {

using namespace vqpde;

// Widget tags; controls name one another by the address of these globals.
inline const ControlID kPaperID = 101;
inline const ControlID kDuplexID = 102;
inline const ControlID kNameID = 103;
inline const ControlID kPasswordID = 104;
inline const ControlID kNameLabelID = 105;
inline const ControlID kCopiesID = 106;
inline const ControlID kSortID = 107;
inline const ControlID kGroupID = 108;
inline const ControlID kStapleID = 109;
inline const ControlID kStapleTitleID = 111;
inline const ControlID kPunchID = 112;
inline const ControlID kFoldID = 113;
inline const ControlID kSetupID = 120;
inline const ControlID kDigitsID = 201;
inline const ControlID kLevelID = 202;
inline const ControlID kOkID = 210;
inline const ControlID kCancelID = 211;
inline const ControlID kRestoreID = 212;

inline constexpr const char kPaperTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.PaperTicket";
inline constexpr const char kPaperRef[] = "com.velmora.rk.jt.printsettings.pdf.ww.PaperReference";
inline constexpr const char kDuplexTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.DuplexTicket";
inline constexpr const char kDuplexRef[] = "com.velmora.rk.jt.printsettings.pdf.ww.DuplexReference";
inline constexpr const char kNameTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.UserNameTicket";
inline constexpr const char kNameRef[] = "com.velmora.rk.jt.printsettings.pdf.ww.UserNameReference";
inline constexpr const char kPasswordTicket[] =
    "com.velmora.rk.jt.printsettings.pdf.ww.PrintTypePasswordTicket";
inline constexpr const char kCopiesTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.CopiesTicket";
inline constexpr const char kSortTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.SortTicket";
inline constexpr const char kGroupTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.GroupTicket";
inline constexpr const char kDigitsTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.DigitsTicket";
inline constexpr const char kLevelTicket[] = "com.velmora.rk.jt.printsettings.pdf.ww.LevelTicket";

extern const AccessInfo kPaperAccess, kDuplexAccess, kNameAccess, kPasswordAccess, kCopiesAccess,
    kSortAccess, kGroupAccess, kDigitsAccess, kLevelAccess;
extern const PopupIniData kPaperIni, kPPDListIni;
extern const CheckBoxIniData kDuplexIni, kPPDCheckIni;
extern const TextIniData kNameIni, kPasswordIni, kDigitsIni;
extern const StepperIniData kCopiesIni, kLevelIni;
extern const RadioIniData kSortIni, kGroupIni;
extern const TextEditFilterData kNameFilter, kDigitsFilter;
extern const ConstrainInfo kPaperRules, kDuplexRules, kSortRules, kGroupRules;

// A push button that runs a function.
class ActionButton : public BaseButton {
 public:
  std::function<void()> onClick;
  void RequestControlAction(vq::ui::Widget*) override {
    if (onClick) onClick();
  }
};

class SetupWindow : public PopupWinInPanel {
 public:
  SetupWindow(std::unique_ptr<vq::ui::Container> layout);
  // Counts the runs of the Cancel path, whatever left the window.
  void OnCancel() override {
    ++cancels;
    PopupWinInPanel::OnCancel();
  }
  int cancels = 0;
  TextEditCtrl* digits = nullptr;
  LittleArray* level = nullptr;
};

class TestPanel : public BasePrintPanel {
 public:
  TestPanel(vq::host::PDECallback& host, const vq::bundle::Bundle& bundle);
  // Loads the layout, creates and registers controls and the window, builds the constraint
  // table and initialises everything: the panel's first request from the host.
  bool Build();

  PopupControl* paper = nullptr;
  CheckBox* duplex = nullptr;
  TextEditCtrl* name = nullptr;
  TextEditCtrl* password = nullptr;
  StaticTextEditControl* nameLabel = nullptr;
  LittleArray* copies = nullptr;
  RadioButton* sort = nullptr;
  RadioButton* group = nullptr;
  PPDPopupControl* staple = nullptr;
  PPDPopupControl* punch = nullptr;
  PPDCheckBox* fold = nullptr;
  SetupWindow* window = nullptr;  // owned by the panel
  RadioGroup* radios = nullptr;   // owned by the panel
  XConstraintTable table{kXConstraintBucketHint};
  vq::host::PDECallback& host;
  const vq::bundle::Bundle& bundle;

  template <class T>
  T* Add(std::unique_ptr<T> control) {
    if (!control->GetControlPtr()) return nullptr;  // the panel would release it
    T* raw = control.get();
    RunTimeAddNewControl(std::move(control));
    return raw;
  }
};

}  // namespace testpanel
