/*
 * Runs the panel's modal message windows and fills the version label. The buttons find the window
 * or panel they belong to through their parent pointer: they close the window, and in the passcode
 * notice they also set the panel's job status, to print for OK and not to print for Cancel.
 * RunModel returns the modal result, and AboutWindow reports a window that was closed or could not
 * run as a cancel.
 */
#include "CompanionWindows.h"

#include <fcntl.h>
#include <unistd.h>

#include "PrintTypePDENT.h"
#include "PrintTypeTables.h"
#include "pde/PPDQueries.h"

VQ_PDE_BEGIN

namespace {

PopupWinInPanel* WindowOf(BasePrintPanel* panel) { return dynamic_cast<PopupWinInPanel*>(panel); }

vq::ui::ModalResult RunWindow(PopupWinInPanel& window) {
  // A missing window counts as aborted, which AboutWindow::RunModel turns into a cancel.
  if (!window.window()) return vq::ui::ModalResult::Aborted;
  return window.window()->runModal();
}

}  // namespace

// ---- Error window ------------------------------------------------------------------------------

bool ErrWndOKButton::UIEventHandler() {
  if (auto* window = WindowOf(ctrlParentPanelPtr)) window->DeactivateWindow();
  return true;
}

ErrMsgWindow::ErrMsgWindow(std::unique_ptr<vq::ui::Container> layout)
    : PopupWinInPanel(std::move(layout), "PT Message Window Title") {
  auto ok = std::make_unique<ErrWndOKButton>();
  ok->CreateControl(window()->findByTag(ErrMsgWndOKButtonTag), "PT Message OK Btn");
  ErrMsgWndOKBtn = ok.get();
  if (ok->GetControlPtr()) RunTimeAddNewControl(std::move(ok));
}

vq::ui::ModalResult ErrMsgWindow::RunModel() { return RunWindow(*this); }

vq::ui::ModalResult ErrMsgWindow::Present(const vq::bundle::Bundle* bundle,
                                          const char* messageKey) {
  // The message has to be set before the modal run starts. A layout without this label still runs,
  // only without the message.
  if (auto* text = dynamic_cast<vq::ui::Label*>(window()->findByTag(ErrMsgWndWarningTag)))
    text->setText(LocalizedString(bundle, LocalizeTableName, messageKey));
  return RunModel();
}

// ---- Passcode notice window --------------------------------------------------------------------

void AboutWndOKButton::CreateControl(vq::ui::Widget* widget, const char* titleKey,
                                     ControlList defaultArray) {
  BaseButton::CreateControl(widget, titleKey);
  defaultArray_ = defaultArray;
}

bool AboutWndOKButton::UIEventHandler() {
  PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr);
  if (panel) {
    // Confirming the notice resets these controls in list order. Controls the panel lacks are
    // skipped, but the first one that cannot show its default ends the loop and leaves the rest as
    // they were.
    for (const ControlID* id : defaultArray_) {
      BaseControl* control = panel->GetPanelControl(id);
      if (!control) continue;
      if (!control->SetDefaultValueToUI()) break;
      // The default was set by code and not by the user, so the control's event handling is run
      // here to let whatever depends on the value follow.
      control->SimulationUIEventHandler();
    }
  }
  if (auto* window = WindowOf(ctrlParentPanelPtr)) window->DeactivateWindow();
  if (panel) panel->setJobStatus(kJobStatusPrint);
  return true;
}

bool AboutWndCancelButton::UIEventHandler() {
  PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr);
  if (panel) {
    if (BaseControl* setup = panel->GetPanelControl(&SetupButtonTag))
      if (setup->GetControlPtr()) setup->GetControlPtr()->focus();
    panel->setJobStatus(kJobStatusDoNotPrint);
  }
  if (auto* window = WindowOf(ctrlParentPanelPtr))
    window->DeactivateWindow(vq::ui::ModalResult::Cancel);
  return true;
}

AboutWindow::AboutWindow(std::unique_ptr<vq::ui::Container> layout)
    : PopupWinInPanel(std::move(layout), "PT Passcode Notice Title") {
  vq::ui::Window* win = window();
  auto text = std::make_unique<PTStaticTextEditControl>();
  text->CreateControl(win->findByTag(PrintTypeAboutWndMessageTag), "Message61");
  aboutWndSTextCtrl = text.get();
  if (text->GetControlPtr()) RunTimeAddNewControl(std::move(text));
  auto ok = std::make_unique<AboutWndOKButton>();
  ok->CreateControl(win->findByTag(PrintTypeAboutWndOKBtnTag), "PT Message OK Btn",
                    aboutWndOkButtonDefaultArray);
  aboutWndOKPushCtrl = ok.get();
  if (ok->GetControlPtr()) RunTimeAddNewControl(std::move(ok));
  auto cancel = std::make_unique<AboutWndCancelButton>();
  cancel->CreateControl(win->findByTag(PrintTypeAboutWndCancelBtnTag), "PT Message CANCEL Btn");
  aboutWndCancelPushCtrl = cancel.get();
  if (cancel->GetControlPtr()) RunTimeAddNewControl(std::move(cancel));
}

vq::ui::ModalResult AboutWindow::RunModel() {
  vq::ui::ModalResult result = RunWindow(*this);
  // These results come without either button's handler having run, so the job status is set here
  // instead. Callers see Cancel for both; other results pass unchanged.
  if (result == vq::ui::ModalResult::Closed || result == vq::ui::ModalResult::Aborted) {
    if (PrintTypePDENT* panel = PrintTypePanelOf(this)) panel->setJobStatus(kJobStatusDoNotPrint);
    if (window()) window()->close();
    result = vq::ui::ModalResult::Cancel;
  }
  return result;
}

// ---- Version label -----------------------------------------------------------------------------

bool ConstraintCacheReadable(ppd_file_t* ppd) {
  ppd_attr_t* cdf = ppd ? ppdFindAttr_ALT(ppd, kCDFSettingKey, nullptr) : nullptr;
  // A PPD that names no cache leaves nothing to be unreadable, so the answer is true. Otherwise
  // only opening the file is tried; its content is not looked at.
  if (!cdf || !cdf->value || !*cdf->value) return true;
  const int fd = ::open(cdf->value, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string VersionLabelText(std::string_view bundleVersion, bool cdfSupported) {
  // Every " Build " becomes a dot ("1.0 Build 3" reads "1.0.3").
  constexpr std::string_view kBuild = " Build ";
  // For "1.0 Build 3" the loop finds the separator at 3, appends "1.0" and a dot, and drops 3 + 7
  // characters. The remaining "3" follows, giving "Ver.1.0.3", or "Ver.1.0.3." when `cdfSupported`
  // is false.
  std::string text = "Ver.";
  for (std::size_t at; (at = bundleVersion.find(kBuild)) != std::string_view::npos;
       bundleVersion.remove_prefix(at + kBuild.size()))
    text.append(bundleVersion.substr(0, at)).append(".");
  text.append(bundleVersion);
  if (!cdfSupported) text += ".";
  return text;
}

void VersionStringSText::CreateControl(vq::ui::Widget* widget, const char* titleKey,
                                       bool cdfSupported) {
  StaticTextEditControl::CreateControl(widget, nullptr, nullptr, nullptr,
                                       vq::prefs::Domain::CurrentUser, nullptr, titleKey);
  // InitializeTitle reads this flag, so CreateControl must come before InitializeCtrl.
  cdf_ = cdfSupported;
}

bool VersionStringSText::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t*) {
  // The text is set even though the label is hidden. A bundle without a version does not fail this
  // call, whereas ReInitializeCtrl returns false for it.
  if (ControlPtr) ControlPtr->setHidden(true);
  InitializeTitle(bundle);
  return true;
}

bool VersionStringSText::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t*) {
  return InitializeTitle(bundle);
}

bool VersionStringSText::InitializeTitle(const vq::bundle::Bundle* bundle) {
  auto version = bundle ? bundle->InfoString("CFBundleVersion") : std::nullopt;
  if (!version) return false;
  if (auto* l = label()) l->setText(VersionLabelText(*version, cdf_));
  return true;
}

// Clears the constraint and hide counts but hides the label again, so a reset does not reveal it.
void VersionStringSText::ResetStatus() {
  ctrlConstrainCount = 0;
  ctrlHideCount = 0;
  if (ControlPtr) ControlPtr->setHidden(true);
}

VQ_PDE_END
