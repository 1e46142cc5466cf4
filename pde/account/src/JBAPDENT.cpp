/*
 * Builds the job authentication panel and decides at print time whether the job may leave.
 * CreatePanel makes the lists, the two information windows and the input window, handing all three
 * windows the same ControlIDArray, which WriteTicket later passes on with the print settings.
 * InitializeUserPane reads the printer's prompt option, and the small queries combine it with the
 * lists' values for the windows and controls. On print, shouldPrint settles the per-job question
 * first and only then reads the UI, stores the entries and writes the ticket.
 */
#include "JBAPDENT.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include "ClientHostIdentity.h"
#include "CompanionWindows.h"
#include "JBAControls.h"
#include "JBAInfoWindow.h"
#include "JBAInputWindow.h"
#include "JBATables.h"
#include "PrintTypeControls.h"
#include "PrintTypeTables.h"
#include "PrintTypeText.h"
#include "pde/PPDQueries.h"
#include "vq/identity.h"

VQ_PDE_BEGIN

namespace {
using vq::prefs::Domain;
}  // namespace

JBAPDENT::JBAPDENT(vq::host::PDECallback* host, std::shared_ptr<const vq::bundle::Bundle> bundle)
    : AccountPanel(host, std::move(bundle), kJBAPanelTitleKey,
                   "the job authentication panel could not be opened (layout or help pages "
                   "missing)",
                   "JBA") {}

JBAPDENT::~JBAPDENT() = default;

int JBAPDENT::ProductCount() const { return getJBAProductInfoCont(); }

// Looks the row up by position, not by searching, so row n of the product table has to carry
// pdeType n: pdeType 3 gives the nib of the Corvid00 row. pdeType must lie inside the table.
std::string JBAPDENT::getPDENibFileNamePrintType() const {
  return getJBAProductInfo()[static_cast<std::size_t>(pdeType)].nib;
}

// The stored mode counts only while the list exists; otherwise -1 falls to the default branch of
// CurrentInfoWindow, which then gives null.
int JBAPDENT::getAccountMode() const { return mngList_ ? accountMode_ : -1; }

JBAInfoWindow* JBAPDENT::CurrentInfoWindow() const {
  switch (getAccountMode()) {
    case kAccountModeAdmin:
      return adminWnd_;
    case kAccountModeUser:
      return userWnd_;
    default:
      return nullptr;
  }
}

bool JBAPDENT::PromptRulesApply() const {
  return bIsCustomizeUserPromptExist && infoList_ && caseList_;
}

int JBAPDENT::InfoListValue() const { return infoList_ ? infoList_->ShownValue() : 0; }

// The -1 also keeps OnClickPrintCommand from taking its case 8 branch in OPS PDF driver mode.
int JBAPDENT::getInfoSetMode() const {
  if (bIsOPSPDFDriver || !caseList_) return -1;
  return caseList_->CurrentCase();
}

bool JBAPDENT::getbInputWndVisible() const {
  JBAInfoWindow* window = CurrentInfoWindow();
  return window && window->getbEnterUserDetails();
}

// ---- Host protocol -----------------------------------------------------------------------------

std::string JBAPDENT::panelKind() { return kJBAPanelKind; }

void JBAPDENT::CreatePanel(vq::ui::Container* view) {
  BasePrintPanel::CreatePanel(view);
  ppd_file_t* ppd = getPPDFile();

  cdfSupported_ = ConstraintCacheReadable(ppd);
  // The windows built below receive this list of raw widget pointers, so entries from an earlier
  // creation of the panel must be gone first.
  ControlIDArray.clear();
  accountMode_ = kAccountModeUser;

  auto title = std::make_unique<JBAStaticText>();
  title->CreateControl(view->findByTag(JBAMngTypeTitleTag), "JBA Account Mode Text");
  AddControl(std::move(title));
  auto list = std::make_unique<JBAListCtrl>();
  list->CreateControl(view->findByTag(JBAMngTypeListTag), &jbaMngTypeLboxIniData, nullptr,
                      &jbaMngTypeLboxAccessInfo, Domain::AnyUser);
  mngList_ = AddControl(std::move(list));

  ppd_attr_t* settings = ppdFindAttr_ALT(ppd, kAccountingSettingsKey, nullptr);
  // A missing attribute or an empty value pointer keeps the title, because the prefix is compared
  // only when both are present. Leaving the title out does not leave out the list, which depends
  // on the driver mode alone.
  const bool infoTitle =
      !bIsOPSPDFDriver && !(settings && settings->value &&
                            std::string_view(settings->value).starts_with(kNoInfoTitleProduct));
  if (infoTitle) {
    auto infoTitleCtrl = std::make_unique<JBAStaticText>();
    infoTitleCtrl->CreateControl(view->findByTag(JBAInfoListTitleTag),
                                 "JBA Account Info Setting Text");
    AddControl(std::move(infoTitleCtrl));
  }
  if (!bIsOPSPDFDriver) {
    auto info = std::make_unique<JBAInfoListCtrl>();
    info->CreateControl(view->findByTag(JBAInfoListTag), &jbaMngSetInfoIDLboxIniData,
                        &jbaInfoListConstrainInfo, &jbaMngSetInfoIDLboxAccessInfo,
                        Domain::CurrentUser);
    infoList_ = AddControl(std::move(info));
    auto cases = std::make_unique<JBAInfoSetListCtrl>();
    cases->CreateControl(view->findByTag(JBAInfoSetListTag), &jbaMngSetInfoModeIDLboxIniData,
                         nullptr, &jbaMngSetInfoModeIDLboxAccessInfo, Domain::CurrentUser);
    caseList_ = AddControl(std::move(cases));
  }
  auto version = std::make_unique<VersionStringSText>();
  version->CreateControl(view->findByTag(JBAVersionTag), nullptr, cdfSupported_);
  AddControl(std::move(version));
  auto detail = std::make_unique<JBADetailSettingBut>();
  detail->CreateControl(view->findByTag(JBADetailButtonTag), "Detailed User Settings Btn");
  detailButton_ = AddControl(std::move(detail));
  auto help = std::make_unique<JBAWndHelpButton>();
  help->CreateControl(view->findByTag(JBAHelpButtonTag), "Account.htm");
  AddControl(std::move(help));

  auto layout = [&](const char* name) { return LoadWindowLayout(name); };
  const std::string login = vq::identity::RealUserName().value_or("");
  if (auto l = layout("JBAInfoAdminWnd")) {
    auto window = std::make_unique<JBAInfoWindow>(std::move(l), JBAAdminWndRecords(),
                                                  "Admin Window Title String", ControlIDArray,
                                                  bIsOPSPDFDriver, pdeType, login);
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. The
    // window belongs to the framework from then on.
    adminWnd_ = window.get();
    RunTimeAddNewWindow(std::move(window));
  }
  if (auto l = layout("JBAInfoWnd")) {
    auto window = std::make_unique<JBAInfoWindow>(std::move(l), JBAUserWndRecords(),
                                                  "User Window Title String", ControlIDArray,
                                                  bIsOPSPDFDriver, pdeType, login);
    userWnd_ = window.get();
    RunTimeAddNewWindow(std::move(window));
  }
  // Cleared first, so that a missing layout leaves null, which OnClickPrintCommand answers with an
  // alert and a refusal when details are needed.
  inputWnd_ = nullptr;
  if (auto l = layout("JBAInputWnd")) {
    auto window =
        std::make_unique<JBAInputWindow>(std::move(l), "Input Window Title String", ControlIDArray,
                                         jbaInputWndDefaultArray, bIsOPSPDFDriver, pdeType);
    inputWnd_ = window.get();
    RunTimeAddNewWindow(std::move(window));
  }

  ShareLocalizationTable();
}

// Both prompt fields are set before the base class runs, so a control that asks for them during
// its initialization gets this printer's values. Without the option the value stays -1, which
// JBACaseFor turns into case 1.
int JBAPDENT::InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  bIsCustomizeUserPromptExist = ppd && ppdFindOption(ppd, kSelectIDKey);
  iCustomizeUserPromptValue = -1;
  if (bIsCustomizeUserPromptExist) {
    const std::string names[] = {jbaSettingStr[0], jbaSettingStr[1], jbaSettingStr[2],
                                 jbaSettingStr[3]};
    iCustomizeUserPromptValue = GetValueFromPPD(ppd, kSelectIDKey, names);
  }
  return BasePrintPanel::InitializeUserPane(bundle, ppd);
}

// ---- Print, save --------------------------------------------------------------------------------

void JBAPDENT::ShowInputWindowUnavailable() {
  vq::ui::Toolkit* toolkit = GetToolkit();
  if (!toolkit) return;
  const std::string table = LocalizationTable();
  toolkit->runAlert({"",
                     LocalizedString(bundle_.get(), table, "Input Window Unavailable"),
                     {LocalizedString(bundle_.get(), table, "Alert OK Btn")},
                     vq::ui::AlertStyle::Warning});
}

// The branches are tried in order: case 8 wins even if the information window asks for per-job
// details, and when no branch applies the job prints.
bool JBAPDENT::OnClickPrintCommand() {
  // Each print decides afresh: a refusal of an earlier attempt never carries over.
  JobStatus = kJobStatusPrint;
  const bool perJob = getbInputWndVisible();
  if (inputWnd_ && bIsCustomizeUserPromptExist && caseList_ && getInfoSetMode() == 8) {
    // Case 8 has nothing to ask: the remembered (or empty) entries go as they are.
    inputWnd_->SimulateWindow();
    // Set again after the simulated run, so the outcome is to print whatever status that run left
    // behind.
    JobStatus = kJobStatusPrint;
  } else if (perJob && inputWnd_) {
    // Only the window's OK, after checking every field, lets the job print.
    JobStatus = kJobStatusDoNotPrint;
    // The window is modal, so by the time this call returns its OK has had the chance to change
    // the status through SetJobStatus.
    inputWnd_->Present();
  } else if (perJob) {
    // Without the window the job would leave with no credentials: refuse it with a word.
    JobStatus = kJobStatusDoNotPrint;
    ShowInputWindowUnavailable();
  }
  return JobStatus == kJobStatusPrint;
}

bool JBAPDENT::GoesToPrinter() {
  // A destination that cannot be determined counts as a printer, so that a failed query never
  // lets a job leave without its accounting data.
  vq::host::PrintSession* session = host_ ? host_->printSession() : nullptr;
  return !session || session->GetDestinationType() == vq::host::DestinationType::kPrinter;
}

int JBAPDENT::StoreRemembered() { return SetValueToPreferenceWithPrinterSettings(); }

// Having no print settings counts as success, as there is nothing to write to. The second call
// runs even if the first fails, but the result reports the first alone.
bool JBAPDENT::WriteTicket() {
  vq::host::PrintSettings* settings = host_ ? host_->printSettings() : nullptr;
  if (!settings) return true;
  const bool ok = SetValueToTicket(settings, false, ControlIDArray);
  SetInformationToTicket(settings, false);
  return ok;
}

// The order matters: a refusal returns before anything is stored or written, and the UI is read
// after the input window has closed. A job that does not go to a printer is let through at once,
// without questions.
bool JBAPDENT::shouldPrint() {
  if (!GoesToPrinter()) return true;
  if (bFirstInitializePDE) SimulationOpenPDE();
  if (!OnClickPrintCommand()) return false;
  if (topLevelObjs) SetValueFromUIToControl();
  if (StoreRemembered() != 0) return false;
  return WriteTicket();
}

// Entries are remembered for any destination, but the ticket is written for a printer only. No
// input window opens here.
bool JBAPDENT::saveValuesAndReturnError(std::string& error) {
  if (topLevelObjs) SetValueFromUIToControl();
  if (StoreRemembered() != 0) {
    error = "the job authentication settings could not be remembered";
    return false;
  }
  // Files and previews carry no authentication data.
  if (GoesToPrinter() && !WriteTicket()) {
    error = "the job authentication settings could not be written into the job";
    return false;
  }
  return true;
}

VQ_PDE_END
