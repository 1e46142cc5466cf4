// The factory of FeaturesPlugin: offers the Print Features panel to the print dialog for printers
// whose PPD names a features product mode, when the plug-in's bundle is complete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"

VQ_PDE_BEGIN

class PrintFeaturesPDENTPlugin : public vq::host::PDEFactory {
 public:
  // initWithBundle: the first bundle given is kept for the plug-in's life.
  bool initWithBundle(std::optional<vq::bundle::Bundle> bundle);
  const vq::bundle::Bundle* bundle() const { return pluginBundle ? &*pluginBundle : nullptr; }

  // PDEPanelsForType:withHostInfo:
  std::vector<std::unique_ptr<vq::host::PrintPanel>> PDEPanelsForType(
      const std::string& type, vq::host::PDECallback& host) override;

 private:
  // The help pages the panel needs are all in the bundle.
  bool HasRequiredHelpPages(ppd_file_t* ppd) const;

  std::optional<vq::bundle::Bundle> pluginBundle;
};

VQ_PDE_END
