// What every setup window of the Features panel shares: a modal window loaded from the bundle,
// its OK, Cancel, Default and Help buttons, and the Cancel path that resets controls of the
// panel when a window control refuses to be cancelled (Escape and the close box take it too).
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <span>
#include <string>

#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/namespace.h"
#include "vq/bundle.h"

VQ_PDE_BEGIN

class PFSetupWnd : public PopupWinInPanel {
 public:
  // `cancelResetList`: controls of the parent panel reset to their defaults when a control of
  // this window refuses the cancel; the descriptors outlive the window.
  PFSetupWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
             std::span<const ControlID* const> cancelResetList = {});

  // Every control of the window is asked; when one refuses, the reset list is applied (stopping
  // at the first control that refuses its default), then the window closes.
  void OnCancel() override;

 protected:
  // The widget with `tag` in the window, or null.
  vq::ui::Widget* Find(int tag) const;
  template <class T>
  T* Add(std::unique_ptr<T> control) {
    if (!control || !control->GetControlPtr()) return nullptr;  // the registry would drop it
    T* raw = control.get();
    RunTimeAddNewControl(std::move(control));
    return raw;
  }
  // Puts the window's two unit radios in one group (owned by the window, released with it), so
  // that one is on; a radio that could not be made is left out.
  void GroupUnitRadios(RadioButton* mm, RadioButton* inches);
  // Adds OK, Cancel, Default and Help on the widgets with these tags.
  void AddWindowButtons(int okTag, int cancelTag, int defaultTag, int helpTag,
                        const char* helpPage);

 private:
  std::span<const ControlID* const> cancelResetList_;
};

// The window's OK, Cancel and Default buttons: each runs its window's handler.
class PFWndOKButton : public BaseButton {
 public:
  using BaseButton::CreateControl;
  bool UIEventHandler() override;
};

class PFWndCancelButton : public BaseButton {
 public:
  using BaseButton::CreateControl;
  bool UIEventHandler() override;
};

class PFWndRestoreDefaultButton : public BaseButton {
 public:
  using BaseButton::CreateControl;
  bool UIEventHandler() override;
};

// Opens a help page of the plug-in bundle. A page the bundle lacks is replaced, for a PPD with
// VQXLayoutSettings, by "<base>_<layout>.htm" (the part of the attribute after the first "-").
class PHelpButton : public BaseButton {
 public:
  using BaseButton::CreateControl;
  // CreateControl:withHelpName:
  void CreateControl(vq::ui::Widget* widget, const char* pageName);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool UIEventHandler() override;
  const std::string& page() const { return page_; }

 private:
  const char* pageName_ = nullptr;
  std::string page_;
};

VQ_PDE_END
