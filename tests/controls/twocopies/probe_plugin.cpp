// A minimal plug-in over the shared control framework. Built twice, each time in its own inline
// namespace, so that a test can load both copies into one process.
#include <typeinfo>

#include "pde/SystemAndUser.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/ChoiceControls.h"
#include "vq/host/panel.h"

// The factory hands the host one panel for the print dialog. That panel loads a layout, binds a
// single check box to it and answers through the plain host interface with its framework class
// name, show count and control count. A caller holding only that interface can thus tell one
// copy's classes and globals from another's.
VQ_PDE_BEGIN

// One global of this copy of the shared code; each plug-in must see its own.
int g_willShowCount = 0;

const char* GetAppClientID() { return "com.velmora.test.ProbeKind"; }
std::optional<vq::bundle::Bundle> GetAppBundleRef() { return std::nullopt; }

namespace {

const ControlID kProbeID = 11;
const CheckBoxIniData kProbeIni{0, 1, -1, "Probe"};

class ProbePanel : public vq::host::PrintPanel {
 public:
  explicit ProbePanel(vq::host::PDECallback& host) : panel_(&host) {
    std::string error;
    view_ = host.toolkit().loadLayout(VQ_PROBE_LAYOUT, error);
    panel_.CreatePanel(view_.get());
    auto box = std::make_unique<CheckBox>();
    // If the layout did not load, view_ is null and the check box is created with a null widget.
    box->CreateControl(view_ ? view_->findByTag(kProbeID) : nullptr, &kProbeIni, nullptr, nullptr,
                       vq::prefs::Domain::CurrentUser);
    panel_.RunTimeAddNewControl(std::move(box));
    panel_.InitializeUserPane(nullptr, nullptr);
  }
  // Empties the control list while panel_ and view_ both still exist.
  ~ProbePanel() override { panel_.getCtrlGroupArrayRef().clear(); }
  vq::ui::Container* panelView() override { return view_.get(); }
  // The mangled name of a framework class carries its enclosing namespaces, inline ones included,
  // so it differs between the copies.
  std::string panelName() override { return typeid(BaseControl).name(); }
  std::string panelKind() override { return GetAppClientID(); }
  std::vector<std::string> supportedPPDOptionKeys() override { return {}; }
  // The count belongs to the copy, not the panel: two panels shown once each would both report 2.
  void willShow() override { ++g_willShowCount; }
  bool shouldHide() override { return panel_.shouldHide(); }
  bool shouldPrint() override { return true; }
  bool saveValuesAndReturnError(std::string&) override { return true; }
  bool restoreValuesAndReturnError(std::string&) override { return true; }
  vq::host::SummaryInfo summaryInfo() override {
    vq::host::SummaryInfo info;
    info.entries["willShow"] = std::to_string(g_willShowCount);
    info.entries["controls"] = std::to_string(panel_.getCtrlGroupArrayRef().size());
    return info;
  }
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override {}

 private:
  // Declared before panel_, which was given its raw pointer, so it is destroyed after panel_.
  std::unique_ptr<vq::ui::Container> view_;
  BasePrintPanel panel_;
};

class ProbeFactory : public vq::host::PDEFactory {
 public:
  std::vector<std::unique_ptr<vq::host::PrintPanel>> PDEPanelsForType(
      const std::string& type, vq::host::PDECallback& host) override {
    std::vector<std::unique_ptr<vq::host::PrintPanel>> panels;
    if (type == vq::host::kPrintDialogPDEType) panels.push_back(std::make_unique<ProbePanel>(host));
    return panels;
  }
};

}  // namespace

VQ_PDE_END

extern "C" __attribute__((visibility("default"))) vq::host::PDEFactory* VqPdeFactory() {
  // Built on the first call and kept in a static, so callers must not delete it. The inline
  // namespace lets vqpde:: find the class without naming the copy.
  static vqpde::ProbeFactory factory;
  return &factory;
}
