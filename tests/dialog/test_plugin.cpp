// A print-dialog plug-in for the dialog's tests, built directly on the panel protocol. Its one
// panel ("Test Panel") has a check box that allows printing, a passcode field and a pop-up bound
// to the PPD option InputSlot. On print it writes a secure print with the passcode, and the
// passcode once more under a remembered-value key that must never reach a job.
// Built with VQ_TEST_THROW its factory throws, as a plug-in whose layout does not match would.
#include <memory>
#include <string>

#include "vq/host/panel.h"

namespace {

// Supplies one panel to the host: the exported entry point hands out a factory, the factory makes
// the panel for the print-dialog type, and the host then drives it through its overrides. The
// constructor builds the widgets and fills the pop-up from the PPD. From then on the widgets hold
// the user's choices: restoring sets the pop-up from the marked PPD choice, and the print check,
// saving and the summary read the other widgets.
constexpr const char* kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";

class TestPanel : public vq::host::PrintPanel {
 public:
  // The panel keeps a reference to the host, so the host must outlive it.
  explicit TestPanel(vq::host::PDECallback& host) : host_(host) {
    auto& tk = host.toolkit();
    view_ = tk.create<vq::ui::View>({0, 0, 360, 140});
    auto allow = tk.create<vq::ui::CheckBox>({16, 12, 200, 22}, 1);
    allow->setTitle("Allow printing");
    allow->setState(1);
    allow->setOutlet("allow");
    // The view takes ownership of each widget, and the raw pointer kept here stays usable only as
    // long as view_ holds the widget.
    allow_ = static_cast<vq::ui::CheckBox*>(view_->addChild(std::move(allow)));
    auto passcode = tk.create<vq::ui::TextField>({16, 44, 120, 22}, 2);
    passcode->setText("4711");
    passcode->setOutlet("passcode");
    passcode_ = static_cast<vq::ui::TextField*>(view_->addChild(std::move(passcode)));
    auto slot = tk.create<vq::ui::PopUp>({16, 76, 200, 26}, 3);
    slot->setOutlet("slot");
    slot_ = static_cast<vq::ui::PopUp*>(view_->addChild(std::move(slot)));
    // Without a PPD, or without InputSlot in it, the pop-up stays empty. Each item shows the
    // choice's text and carries its keyword, which the action and the restore step work with.
    if (ppd_file_t* ppd = host.ppdFile())
      if (ppd_option_t* option = ppdFindOption(ppd, "InputSlot"))
        for (int i = 0; i < option->num_choices; ++i)
          slot_->addItem(option->choices[i].text, option->choices[i].choice);
    slot_->setAction([this](vq::ui::Widget&) {
      const int at = slot_->selectedIndex();
      // A negative index means nothing is selected, so no change is reported.
      if (at >= 0) host_.willChangePPDOptionKeyValue("InputSlot", slot_->itemObject(at));
    });
  }

  vq::ui::Container* panelView() override { return view_.get(); }
  std::string panelName() override { return "Test Panel"; }
  std::string panelKind() override { return "com.velmora.test.DialogPanel"; }
  std::vector<std::string> supportedPPDOptionKeys() override { return {"InputSlot"}; }
  void willShow() override { ++shown_; }
  bool shouldHide() override { return true; }
  bool shouldPrint() override {
    if (allow_->state() == 1) return true;
    host_.toolkit().runAlert({"This panel does not allow printing.", "", {"OK"}});
    return false;
  }
  bool saveValuesAndReturnError(std::string&) override {
    auto* settings = host_.printSettings();
    settings->SetValue(std::string(kTicket) + "PrintTypeTicketKey", "2", false);
    settings->SetValue(std::string(kTicket) + "PrintTypeUserNameTicketKey", "dialogtest", false);
    settings->SetValue(std::string(kTicket) + "PrintTypePasswordTicketKey", passcode_->text(),
                       false);
    // Same passcode as the line above, under a key ending in "Reference": with the default field
    // text, "4711" is what the next dialog's settings hold.
    settings->SetValue(std::string(kTicket) + "PrintTypePasswordReference", passcode_->text(),
                       false);
    return true;
  }
  bool restoreValuesAndReturnError(std::string&) override {
    if (ppd_file_t* ppd = host_.ppdFile())
      if (ppd_choice_t* marked = ppdFindMarkedChoice(ppd, "InputSlot"))
        for (int i = 0; i < slot_->itemCount(); ++i)
          if (slot_->itemObject(i) == marked->choice) slot_->selectIndex(i);
    return true;
  }
  vq::host::SummaryInfo summaryInfo() override {
    vq::host::SummaryInfo info;
    info.entries["Print type"] = "Secure";
    info.entries["Allow printing"] = allow_->state() ? "Yes" : "No";
    info.entries["Changes seen"] = std::to_string(changes_);
    // The order list fixes the sequence of the summary lines.
    info.order = {"Print type", "Allow printing", "Changes seen"};
    return info;
  }
  // Counts every notified option, not just InputSlot: choosing LeftSig for VQSignature and then
  // DuplexNoTumble makes the summary show 2.
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override { ++changes_; }

 private:
  vq::host::PDECallback& host_;
  std::unique_ptr<vq::ui::View> view_;
  vq::ui::CheckBox* allow_ = nullptr;
  vq::ui::TextField* passcode_ = nullptr;
  vq::ui::PopUp* slot_ = nullptr;
  int shown_ = 0;
  int changes_ = 0;
};

class TestFactory : public vq::host::PDEFactory {
 public:
  std::vector<std::unique_ptr<vq::host::PrintPanel>> PDEPanelsForType(
      const std::string& type, vq::host::PDECallback& host) override {
    std::vector<std::unique_ptr<vq::host::PrintPanel>> panels;
#ifdef VQ_TEST_THROW
    // Thrown whatever type is asked for, so this build never yields a panel.
    throw vq::ui::BindingError("TestPanel.ui: no outlet \"allow\", expected a checkbox");
#endif
    // Any other type gets an empty list.
    if (type == vq::host::kPrintDialogPDEType) panels.push_back(std::make_unique<TestPanel>(host));
    return panels;
  }
};

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name.
extern "C" __attribute__((visibility("default"))) vq::host::PDEFactory* VqPdeFactory() {
  // Created on the first call and owned by the library: callers must not delete it or use it after
  // the library is unloaded.
  static TestFactory factory;
  return &factory;
}
