/*
 * Decides whether the print dialog gets a features panel and builds it. PDEPanelsForType runs its
 * checks in order and returns an empty list at the first that fails, logging when the
 * configuration, the bundle or a help page is the reason. The bundle it finds is kept in the
 * factory and each panel gets a pointer to it, so the factory must outlive its panels.
 */
#include "PrintFeaturesPDENTPlugin.h"

#include <syslog.h>

#include <cstring>

#include "FeaturesResources.h"
#include "FeaturesTables.h"
#include "PrintFeaturesPDENT.h"
#include "pde/PPDQueries.h"
#include "pde/SystemAndUser.h"
#include "vq/config.h"

VQ_PDE_BEGIN

const char* GetAppClientID() { return kFeaturesPanelKind; }

#ifndef VQ_FEATURES_BUNDLE_INSTALL_DIR
#define VQ_FEATURES_BUNDLE_INSTALL_DIR "/usr/share/velmora/pde"
#endif

std::optional<vq::bundle::Bundle> GetAppBundleRef() {
  if (auto found = vq::bundle::Bundle::WithIdentifier(kFeaturesBundleID)) return found;
  // The plug-ins' bundles are installed beside each other, apart from the shared bundle folder.
  auto installed =
      vq::bundle::Bundle::Open(std::string(VQ_FEATURES_BUNDLE_INSTALL_DIR) + "/Features.bundle");
  if (installed && installed->Identifier() == kFeaturesBundleID) return installed;
  return std::nullopt;
}

bool PrintFeaturesPDENTPlugin::initWithBundle(std::optional<vq::bundle::Bundle> bundle) {
  // Later bundles are ignored, because panels already made hold the address of this one.
  if (!pluginBundle && bundle) pluginBundle = std::move(bundle);
  return true;
}

// Needs pluginBundle to be set, since it is dereferenced unchecked; PDEPanelsForType tests that
// first.
bool PrintFeaturesPDENTPlugin::HasRequiredHelpPages(ppd_file_t* ppd) const {
  for (const char* page : kRequiredHelpPages)
    if (!pluginBundle->ResourcePath(page, "htm", "Help")) return false;
  // No value means this printer needs no margins page; an empty name counts as a missing page.
  if (auto margins = MarginsHelpPageName(ppd))
    return !margins->empty() && pluginBundle->ResourcePath(*margins, "htm", "Help").has_value();
  return true;
}

std::vector<std::unique_ptr<vq::host::PrintPanel>> PrintFeaturesPDENTPlugin::PDEPanelsForType(
    const std::string& type, vq::host::PDECallback& host) {
  std::vector<std::unique_ptr<vq::host::PrintPanel>> panels;
  if (type != vq::host::kPrintDialogPDEType) return panels;
  ppd_file_t* ppd = host.ppdFile();
  if (!ppd) return panels;
  const std::string name = FixPPDKeywordAccordingToType(ppd, kFeaturesSettingsAttribute);
  ppd_attr_t* mode = ppdFindAttr_ALT(ppd, name.c_str(), nullptr);
  if (!mode || !mode->value || std::strcmp(mode->value, kPRODUCTMODEDISABLED) == 0) return panels;
  // An invalid driver configuration must not be used by half of the driver.
  if (auto config = vq::config::Load(); !config) {
    syslog(LOG_ERR, "PrintFeaturesPDE : %s", config.error.c_str());
    return panels;
  }
  initWithBundle(GetAppBundleRef());
  if (!pluginBundle) {
    syslog(LOG_ERR, "PrintFeaturesPDE : bundle %s not found", kFeaturesBundleID);
    return panels;
  }
  if (!HasRequiredHelpPages(ppd)) {
    syslog(LOG_ERR, "PrintFeaturesPDE : a help page is missing from %s",
           pluginBundle->Path().c_str());
    return panels;
  }
  auto panel = std::make_unique<PrintFeaturesPDENT>(host, bundle());
  panel->SetFirstInitialize(true);
  panels.push_back(std::move(panel));
  return panels;
}

VQ_PDE_END

extern "C" __attribute__((visibility("default"))) vq::host::PDEFactory* VqPdeFactory() {
  // Built on the first call and kept until the program ends; the caller gets a pointer it must not
  // delete.
  static vqpde::PrintFeaturesPDENTPlugin factory;
  return &factory;
}
