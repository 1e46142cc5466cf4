// The factory of AccountPlugin: which panels a printer gets. A printer whose device model is
// "Corvid" (OPS PDF driver mode) gets none when its PPD says "False" for VQXEnableAccounting or
// VQXEnablePrintType; otherwise each panel is offered when its PPD attribute names a layout and a
// help page that the plug-in bundle has. The JBA panel, when there is one, comes first.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"

VQ_PDE_BEGIN

class PrintAccountPDENTPlugIn : public vq::host::PDEFactory {
 public:
  // Keeps the first bundle it is given; later ones are ignored.
  bool initWithBundle(std::shared_ptr<const vq::bundle::Bundle> bundle);
  std::vector<std::unique_ptr<vq::host::PrintPanel>> PDEPanelsForType(
      const std::string& type, vq::host::PDECallback& host) override;

  // True when the attribute is absent or its value is not exactly "False".
  static bool CheckLoadCondition(ppd_file_t* ppd, const char* keyword);
  // True when the attribute exists and its value is exactly "Corvid".
  static bool CheckDeviceModelFromPPD(ppd_file_t* ppd, const char* keyword);

  // The layout and help page a panel attribute names ("part0-part1"), or nullopt when the
  // attribute is missing or a part is not a plain resource name.
  struct PanelResources {
    std::string product;  // part 0
    std::string layout;   // nib prefix + part 0
    std::string help;     // help prefix + part 1 (without ".htm")
  };
  static std::optional<PanelResources> ResourcesFromPPD(ppd_file_t* ppd, const char* attribute,
                                                        const char* nibPrefix,
                                                        const char* helpPrefix);
  // The row number of `product` in the Print Type product table; 0 when it is not there.
  static int PrintTypeProductNumber(const std::string& product);

 private:
  std::shared_ptr<const vq::bundle::Bundle> pluginBundle;
};

VQ_PDE_END
