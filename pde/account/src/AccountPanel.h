// What the two account panels share in their talk with the host: the product type and driver
// mode the factory sets, the panel's layout, the string table the PPD names, the panel's title,
// the help handshake and the restore sequence that builds the panel the first time it opens.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"

VQ_PDE_BEGIN

class AccountPanel : public BasePrintPanel, public vq::host::PrintPanel {
 public:
  // `titleKey` names the panel's title in the string table; `openError` is the host's message
  // when the panel cannot be opened; `logTag` starts the panel's log lines.
  AccountPanel(vq::host::PDECallback* host, std::shared_ptr<const vq::bundle::Bundle> bundle,
               const char* titleKey, const char* openError, const char* logTag);
  ~AccountPanel() override;

  // Set by the factory; a product type outside the panel's table becomes 0.
  void setPDEType(int type);
  int getPDEType() const { return pdeType; }
  void setIsOPSPDFDriver(bool ops) { bIsOPSPDFDriver = ops; }
  bool getOPSPDFDriver() const { return bIsOPSPDFDriver; }
  void setFirstInitialize(bool first) { bFirstInitializePDE = first; }
  // The layout of the current product type.
  virtual std::string getPDENibFileNamePrintType() const = 0;

  // vq::host::PrintPanel.
  vq::ui::Container* panelView() override;
  std::string panelName() override;
  std::vector<std::string> supportedPPDOptionKeys() override { return {}; }
  bool shouldHide() override { return true; }
  bool restoreValuesAndReturnError(std::string& error) override;
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override {}

  // The panel's help button answered the host's help request itself: the host shows nothing.
  void setHelpHandled() { helpHandled_ = true; }
  bool shouldShowHelp();

  // Opens and fills the panel (built the first time); true unless the layout or the help book
  // is missing.
  bool SimulationOpenPDE();

  ppd_file_t* getPPDFile();
  const vq::bundle::Bundle* bundle() const { return bundle_.get(); }

 protected:
  // How many product types the panel's table has.
  virtual int ProductCount() const = 0;
  // Reads the remembered values when the panel opens: from the print settings or the user's
  // preferences, whichever store this host uses.
  virtual void ReadRememberedValues();
  // The string table the PPD names (a plain name of a table the bundle has), else "Localizable".
  std::string LocalizationTable();
  // A window layout of the bundle; null (and a log line) when it is missing or cannot be read.
  std::unique_ptr<vq::ui::Container> LoadWindowLayout(const char* name);
  // Gives the panel, its windows and every control the panel's string table.
  void ShareLocalizationTable();

  vq::host::PDECallback* host_;
  std::shared_ptr<const vq::bundle::Bundle> bundle_;
  int pdeType = 0;
  bool bIsOPSPDFDriver = false;
  bool bFirstInitializePDE = true;

 private:
  const char* titleKey_;
  const char* openError_;
  const char* logTag_;
  bool helpHandled_ = false;
  ppd_file_t* currentPPD = nullptr;
  std::optional<std::string> panelName_;
  std::optional<std::string> table_;
};

// The panel of type `Panel` a control or window belongs to (the panel itself, or a parent a few
// levels up), or null.
template <class Panel>
Panel* EnclosingPanel(BasePrintPanel* panel) {
  for (int depth = 0; panel && depth < 4; ++depth) {
    if (auto* found = dynamic_cast<Panel*>(panel)) return found;
    panel = panel->GetParentWnd();
  }
  return nullptr;
}

VQ_PDE_END
