/*
 * Opens a print panel for the host and keeps what it needs between openings: layout, string table
 * and title. restoreValuesAndReturnError hands over to SimulationOpenPDE, which builds the
 * controls at the first opening and at each opening takes in the host's current settings before it
 * shows the values. The table name and the title are looked up once and then kept.
 */
#include "AccountPanel.h"

#include <syslog.h>

#include "PrintTypeTables.h"
#include "PrintTypeText.h"
#include "pde/HelpBook.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/ResultCodes.h"

VQ_PDE_BEGIN

AccountPanel::AccountPanel(vq::host::PDECallback* host,
                           std::shared_ptr<const vq::bundle::Bundle> bundle, const char* titleKey,
                           const char* openError, const char* logTag)
    : BasePrintPanel(host),
      host_(host),
      bundle_(std::move(bundle)),
      titleKey_(titleKey),
      openError_(openError),
      logTag_(logTag) {}

AccountPanel::~AccountPanel() = default;

// ProductCount is pure virtual here, so this must not be called from the constructor. With a count
// of 3, types 0 to 2 are kept, while -1 or 3 becomes 0.
void AccountPanel::setPDEType(int type) { pdeType = type >= 0 && type < ProductCount() ? type : 0; }

ppd_file_t* AccountPanel::getPPDFile() {
  if (host_) currentPPD = host_->ppdFile();
  return currentPPD;
}

vq::ui::Container* AccountPanel::panelView() {
  if (!topLevelObjs) loadNibNamed(getPDENibFileNamePrintType(), bundle_.get());
  return topLevelObjs.get();
}

std::string AccountPanel::LocalizationTable() {
  if (!table_) {
    table_ = "Localizable";
    ppd_attr_t* attr = ppdFindAttr_ALT(getPPDFile(), kLocalizableFileIndexKey, nullptr);
    // The PPD names the table; only a plain name of a table the bundle has is taken.
    if (attr && attr->value && IsSafeResourceName(attr->value) && bundle_) {
      // A PPD value of "Tray" tries "LocalizableTray"; if en.lproj has no such file, the default
      // set above stays.
      const std::string name = std::string("Localizable") + attr->value;
      if (bundle_->ResourcePath(name, "strings", "en.lproj")) table_ = name;
    }
  }
  return *table_;
}

std::string AccountPanel::panelName() {
  if (!panelName_) panelName_ = LocalizedString(bundle_.get(), LocalizationTable(), titleKey_);
  return *panelName_;
}

bool AccountPanel::shouldShowHelp() {
  // The flag answers one request only: the next one shows the host's help unless setHelpHandled is
  // called again.
  const bool handled = helpHandled_;
  helpHandled_ = false;
  return !handled;
}

bool AccountPanel::restoreValuesAndReturnError(std::string& error) {
  if (SimulationOpenPDE()) return true;
  error = openError_;
  return false;
}

void AccountPanel::ReadRememberedValues() { GetValueFromPreferenceWithPrinterSettings(); }

bool AccountPanel::SimulationOpenPDE() {
  ppd_file_t* ppd = getPPDFile();
  // Without a PPD nothing is built and the first-time flag stays set, so a later opening still
  // builds the panel.
  if (!ppd) return true;
  vq::ui::Container* view = panelView();
  if (!view) return false;
  bool helpRegistered = true;
  const bool first = bFirstInitializePDE;
  if (first) {
    CreatePanel(view);
    helpRegistered = RegisterMyHelpBook() == kNoErr;
    InitializeUserPane(bundle_.get(), ppd);
  }
  // The settings must be in place before the remembered values are read, since these may come from
  // them; the screen is filled last, from the result.
  SetCurrentPrintSettings(host_->printSettings(), ppd, host_, host_->printSession());
  SetUIDataToIniData();
  if (!first) ResetControlStatus();
  ReadRememberedValues();
  SetCurrentValueToUI();
  bFirstInitializePDE = false;
  return helpRegistered;
}

std::unique_ptr<vq::ui::Container> AccountPanel::LoadWindowLayout(const char* name) {
  vq::ui::Toolkit* toolkit = GetToolkit();
  auto path = bundle_ ? bundle_->ResourcePath(name, "ui") : std::nullopt;
  if (!path || !toolkit) {
    syslog(LOG_ERR, "%s : no layout %s", logTag_, name);
    return nullptr;
  }
  std::string error;
  auto loaded = toolkit->loadLayout(path->string(), error);
  if (!loaded) syslog(LOG_ERR, "%s : %s", logTag_, error.c_str());
  return loaded;
}

void AccountPanel::ShareLocalizationTable() {
  // Reaches only controls and windows already in the arrays, so it must run after they are added.
  const std::string table = LocalizationTable();
  setLocalizeTableName(table);
  for (auto& control : fCtrlGroupArray) control->setLocalizeTableName(table);
  for (PopupWinInPanel* window : fWindowGroupArray) {
    window->setLocalizeTableName(table);
    for (auto& control : window->getCtrlGroupArrayRef()) control->setLocalizeTableName(table);
  }
}

VQ_PDE_END
