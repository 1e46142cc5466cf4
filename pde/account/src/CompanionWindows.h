// Small companions of the Print Type panel: the one-button error window, the passcode notice
// window (print as a normal job, or do not print) and the hidden version label.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <string_view>

#include "PrintTypeControls.h"
#include "PrintTypeLink.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class ErrWndOKButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

class ErrMsgWindow : public PopupWinInPanel {
 public:
  explicit ErrMsgWindow(std::unique_ptr<vq::ui::Container> layout);
  vq::ui::ModalResult RunModel();
  // Shows the localization of `messageKey` and runs the window.
  vq::ui::ModalResult Present(const vq::bundle::Bundle* bundle, const char* messageKey);

 private:
  ErrWndOKButton* ErrMsgWndOKBtn = nullptr;
};

// OK: the print type list shows its default (normal print), the job prints.
class AboutWndOKButton : public BaseButton {
 public:
  void CreateControl(vq::ui::Widget* widget, const char* titleKey, ControlList defaultArray);
  using BaseButton::CreateControl;
  bool UIEventHandler() override;

 private:
  ControlList defaultArray_;
};

// Cancel: the Setup button takes the focus and the print is refused.
class AboutWndCancelButton : public BaseButton {
 public:
  bool UIEventHandler() override;
};

class AboutWindow : public PopupWinInPanel {
 public:
  // `link` is the panel the window belongs to.
  AboutWindow(PrintTypeLink& link, std::unique_ptr<vq::ui::Container> layout);
  // Runs the window; leaving it with Escape or the close box refuses the print as Cancel does.
  vq::ui::ModalResult RunModel();
  PTStaticTextEditControl* message() const { return aboutWndSTextCtrl; }

 private:
  PrintTypeLink& link_;
  PTStaticTextEditControl* aboutWndSTextCtrl = nullptr;
  AboutWndOKButton* aboutWndOKPushCtrl = nullptr;
  AboutWndCancelButton* aboutWndCancelPushCtrl = nullptr;
};

// "Ver." and the bundle version with " Build " read as "."; a trailing "." when the constraint
// cache file of the PPD could not be opened.
std::string VersionLabelText(std::string_view bundleVersion, bool cdfSupported);
// False only when the PPD names a constraint cache file that cannot be opened (the version label
// then ends in a dot).
bool ConstraintCacheReadable(ppd_file_t* ppd);

// The version label: always hidden; its text names the build for support.
class VersionStringSText : public StaticTextEditControl {
 public:
  void CreateControl(vq::ui::Widget* widget, const char* titleKey, bool cdfSupported);
  using StaticTextEditControl::CreateControl;
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool InitializeTitle(const vq::bundle::Bundle* bundle) override;
  void ResetStatus() override;
  bool IsCDFSupported() const { return cdf_; }

 private:
  bool cdf_ = true;
};

VQ_PDE_END
