#include "PrintAccountPDENTPlugIn.h"

#include <syslog.h>

#include <cstdio>
#include <cstring>

#include "JBAPDENT.h"
#include "JBATables.h"
#include "PrintTypePDENT.h"
#include "PrintTypeTables.h"
#include "PrintTypeText.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/SystemAndUser.h"
#include "vq/config.h"

VQ_PDE_BEGIN

bool PrintAccountPDENTPlugIn::initWithBundle(std::shared_ptr<const vq::bundle::Bundle> bundle) {
  if (!pluginBundle) pluginBundle = std::move(bundle);
  return true;
}

// The comparison is case-sensitive: "False" switches off, while "false" or an attribute without a
// value still counts as on.
bool PrintAccountPDENTPlugIn::CheckLoadCondition(ppd_file_t* ppd, const char* keyword) {
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, keyword, nullptr);
  return !attr || !attr->value || std::strcmp(attr->value, "False") != 0;
}

// The default is the reverse of CheckLoadCondition: a missing attribute or value means no match.
bool PrintAccountPDENTPlugIn::CheckDeviceModelFromPPD(ppd_file_t* ppd, const char* keyword) {
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, keyword, nullptr);
  return attr && attr->value && std::strcmp(attr->value, kOPSDeviceModel) == 0;
}

std::optional<PrintAccountPDENTPlugIn::PanelResources> PrintAccountPDENTPlugIn::ResourcesFromPPD(
    ppd_file_t* ppd, const char* attribute, const char* nibPrefix, const char* helpPrefix) {
  ppd_attr_t* attr =
      ppdFindAttr_ALT(ppd, FixPPDKeywordAccordingToType(ppd, attribute).c_str(), nullptr);
  if (!attr || !attr->value) return std::nullopt;
  const std::string part0 = GetAppResourceName(attr->value, 0);
  const std::string part1 = GetAppResourceName(attr->value, 1);
  // The parts become file names in the bundle: nothing that could name another folder or file.
  if (!IsSafeResourceName(part0) || !IsSafeResourceName(part1)) {
    // The dialog tells the user that the panel did not start and sends them to the log for why.
    syslog(LOG_WARNING, "AccountPlugin: %s must be two plain names joined by \"-\"; no panel",
           attribute);
    return std::nullopt;
  }
  return PanelResources{part0, GetAppFullResourceName(part0, 0, nibPrefix, helpPrefix),
                        GetAppFullResourceName(part1, 1, nibPrefix, helpPrefix)};
}

// An unknown product does not stop the panel: PDEPanelsForType passes the 0 on as the panel's
// type.
int PrintAccountPDENTPlugIn::PrintTypeProductNumber(const std::string& product) {
  for (const auto& row : getPTProductInfoPtr())
    if (product == row.productName) return row.pdeType;
  return 0;
}

std::vector<std::unique_ptr<vq::host::PrintPanel>> PrintAccountPDENTPlugIn::PDEPanelsForType(
    const std::string& type, vq::host::PDECallback& host) {
  std::vector<std::unique_ptr<vq::host::PrintPanel>> panels;
  if (type != vq::host::kPrintDialogPDEType) return panels;
  ppd_file_t* ppd = host.ppdFile();
  if (!ppd) return panels;
  const bool opsDriver = CheckDeviceModelFromPPD(ppd, kDeviceModelKey);
  if (opsDriver && (!CheckLoadCondition(ppd, kEnableAccountingKey) ||
                    !CheckLoadCondition(ppd, kEnablePrintTypeKey)))
    return panels;

  // An invalid configuration would encrypt the passcodes under the wrong key material.
  auto config = vq::config::Load();
  if (!config) {
    std::fprintf(stderr, "AccountPlugin: %s\n", config.error.c_str());
    syslog(LOG_ERR, "AccountPlugin: %s", config.error.c_str());
    return panels;
  }
  if (!pluginBundle) {
    if (auto bundle = GetAppBundleRef())
      initWithBundle(std::make_shared<const vq::bundle::Bundle>(std::move(*bundle)));
  }
  if (!pluginBundle) {
    syslog(LOG_ERR, "AccountPlugin: bundle %s not found", kAccountBundleIdentifier);
    return panels;
  }
  auto available = [&](const PanelResources& r) {
    const bool found = pluginBundle->ResourcePath(r.layout, "ui") &&
                       pluginBundle->ResourcePath(r.help, "htm", "Help");
    if (!found)
      syslog(LOG_WARNING, "AccountPlugin: no layout %s.ui or help page %s.htm; no panel",
             r.layout.c_str(), r.help.c_str());
    return found;
  };

  // The JBA panel comes first.
  if (auto resources = ResourcesFromPPD(ppd, kAccountingSettingsKey, kJBANibPrefix, kJBAHelpPrefix);
      resources && available(*resources)) {
    auto panel = std::make_unique<JBAPDENT>(&host, pluginBundle);
    panel->setFirstInitialize(true);
    panel->setPDEType(JBAProductNumber(resources->product.c_str()));
    panel->setIsOPSPDFDriver(opsDriver);
    panel->SetStorageSeeds(config.config->seeds);
    panels.push_back(std::move(panel));
  }

  if (auto resources =
          ResourcesFromPPD(ppd, kPrintTypeSettingsKey, kPrintTypeNibPrefix, kPrintTypeHelpPrefix);
      resources && available(*resources)) {
    auto panel = std::make_unique<PrintTypePDENT>(&host, pluginBundle);
    panel->setFirstInitialize(true);
    panel->setPDEType(PrintTypeProductNumber(resources->product));
    panel->setIsOPSPDFDriver(opsDriver);
    panel->SetStorageSeeds(config.config->seeds);
    panels.push_back(std::move(panel));
  }
  return panels;
}

// The application identity the shared code asks for.
const char* GetAppClientID() { return kPrintTypePanelKind; }
std::optional<vq::bundle::Bundle> GetAppBundleRef() {
  return vq::bundle::Bundle::WithIdentifier(kAccountBundleIdentifier);
}

VQ_PDE_END
