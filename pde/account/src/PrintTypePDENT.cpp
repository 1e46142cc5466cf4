/*
 * Builds the Print Type panel and moves its values between the screen, the remembered preferences
 * and the job's print settings. CreatePanel makes the controls and setup windows and resets the
 * panel's state, after which InitializeUserPane looks up the passcode keyword and
 * GetValueFromPreference loads the stored values. The setup windows reach the panel through
 * PrintTypeLink and share one set of user name and document name values, which the panel stores
 * itself. Printing first checks a secure passcode, then takes over the screen values, remembers
 * them and writes the ticket; a failure at one step stops the later ones.
 */
#include "PrintTypePDENT.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

#include "ClockControl.h"
#include "CompanionWindows.h"
#include "PrintTypeControls.h"
#include "PrintTypeFields.h"
#include "PrintTypeTables.h"
#include "PrintTypeText.h"
#include "PrintTypeWindows.h"
#include "pde/PPDQueries.h"
#include "pde/ResultCodes.h"
#include "pde/SettingsAndSession.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

using vq::prefs::Domain;

constexpr std::size_t kMaxBlockBytes = 255;

// Every window title of the setup windows.
// Each setup window is titled with the print type it sets, as the list names it.
constexpr const char* kSampleWindowTitle = "Job Type Sample";
constexpr const char* kSecureWindowTitle = "Job Type Secure";
constexpr const char* kDelayedWindowTitle = "Job Type Time";
constexpr const char* kMailBoxWindowTitle = "Job Type MBN";

// The decimal value at the start of a stored text (blanks and a sign allowed, as the C library
// reads it); 0 without digits.
int LeadingInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // std::from_chars accepts a minus sign but no plus sign, so the plus is removed by hand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Stays 0 when from_chars finds no digits or a number too large for int; "2abc" gives 2, because
  // reading stops at the first character that is not a digit.
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// True when the text is one the three blocks can hold.
bool Storable(const std::string& text) {
  // The limit counts bytes, not characters: 100 characters of three bytes each make 300 bytes and
  // are refused.
  return text.size() <= kMaxBlockBytes && vq::text::IsValidUtf8(text);
}

}  // namespace

PrintTypePDENT::PrintTypePDENT(vq::host::PDECallback* host,
                               std::shared_ptr<const vq::bundle::Bundle> bundle)
    : AccountPanel(host, std::move(bundle), "PDE Title",
                   "the Print Type panel could not be opened (layout or help pages missing)",
                   "PrintTypePDE") {}

PrintTypePDENT::~PrintTypePDENT() = default;

int PrintTypePDENT::ProductCount() const { return getPTProductInfoCont(); }

std::string PrintTypePDENT::getPDENibFileNamePrintType() const {
  // The product type is itself the row number, so the table order must match the type numbers and
  // pdeType must be a valid row before this is called.
  return getPTProductInfoPtr()[static_cast<std::size_t>(pdeType)].nib;
}

// Normal print has no setup window and gives null, as does a type whose window layout could not be
// loaded, so callers have to test the result.
PTSetupWindow* PrintTypePDENT::SetupWindowFor(int printType) const {
  switch (printType) {
    case kPrintTypeSecure:
      return secureWnd_;
    case kPrintTypeSample:
      return sampleWnd_;
    case kPrintTypeDelayed:
      return delayedWnd_;
    case kPrintTypeMailBox:
      return mailBoxWnd_;
    default:
      return nullptr;
  }
}

PopupWinInPanel* PrintTypePDENT::SetupWindowOf(int printType) const {
  return SetupWindowFor(printType);
}

std::optional<int> PrintTypePDENT::ShownPrintType(bool readScreen) {
  if (!list_) return std::nullopt;
  // Without this step the answer is the value the control already holds, which can lag behind what
  // the user has just selected.
  if (readScreen) list_->GetValueFromUI();
  return list_->shownPrintType();
}

std::optional<bool> PrintTypePDENT::AskPrintWithShortPasscode() {
  // No value means that the question was not asked, which differs from false, the answer not to
  // print.
  if (!bPPDkeyPassCodeExist || !aboutWnd_) return std::nullopt;
  // The answer comes back through JobStatus, which the window can change with SetJobStatus, so it
  // is read only after the window has finished.
  aboutWnd_->RunModel();
  return JobStatus == kJobStatusPrint;
}

BasePrintPanel* PrintTypePDENT::GetErrMsgPanel() { return errWnd_; }

// ---- Host protocol -----------------------------------------------------------------------------

std::string PrintTypePDENT::panelKind() { return kPrintTypePanelKind; }

void PrintTypePDENT::willShow() { BasePrintPanel::willShow(); }

void PrintTypePDENT::CreatePanel(vq::ui::Container* view) {
  BasePrintPanel::CreatePanel(view);
  ppd_file_t* ppd = getPPDFile();

  cdfSupported_ = ConstraintCacheReadable(ppd);
  bKeywordSupported = CheckIfPPDKeywordSupported(ppd, kPrintTypeSettingsKey, kShortMenuProduct);
  // Emptied before the secure and mailbox windows receive it below, so that no widget pointers
  // from an earlier creation remain. WriteTicket later passes the same array on as the encrypt
  // list.
  ControlIDArray.clear();

  auto title = std::make_unique<PTStaticTextEditControl>();
  title->CreateControl(view->findByTag(PrintTypeListTitleTag), "Print Type List");
  AddControl(std::move(title));

  auto list = std::make_unique<PTListCtrl>();
  // The same condition as in PrintTypeMenuKeys, so the list data and the menu keys agree. The
  // access record below depends on the OPS driver alone: a "Default04" printer without that driver
  // gets the short menu with the ordinary access record.
  const bool shortMenu = bIsOPSPDFDriver || bKeywordSupported;
  list->CreateControl(
      view->findByTag(PrintTypePopupListTag), kMailBoxSettingsKey,
      shortMenu ? &opspdfprintTypeListIniData : &printTypeListIniData, &printTypeConstrainInfo,
      bIsOPSPDFDriver ? &opspdfprintTypeListAccessInfo : &printTypeListAccessInfo,
      Domain::CurrentUser, printTypeValidateArray, "PDE Menu Summary", "Print Type List");
  // Ownership moves into the panel's control group; list_ is only a typed pointer to the control
  // for later queries.
  list_ = AddControl(std::move(list));

  auto setup = std::make_unique<PTSetupButton>();
  setup->CreateControl(view->findByTag(SetupButtonTag), "Setup Button Title");
  AddControl(std::move(setup));
  auto restore = std::make_unique<PTDefaultButton>();
  restore->CreateControl(view->findByTag(PrintTypeDefaultTag), "Restore Button Title");
  AddControl(std::move(restore));
  auto help = std::make_unique<PrintTypeHelpBtn>();
  help->CreateControl(view->findByTag(PrintTypeHelpButtonTag), nullptr);
  AddControl(std::move(help));
  auto version = std::make_unique<VersionStringSText>();
  version->CreateControl(view->findByTag(VersionStringTag), nullptr, cdfSupported_);
  AddControl(std::move(version));

  auto layout = [&](const char* name) { return LoadWindowLayout(name); };
  auto add = [&](auto window) {
    // The pointer is taken before the move, because the unique_ptr is empty afterwards. It keeps
    // the concrete window type for the members set below.
    auto* raw = window.get();
    RunTimeAddNewWindow(std::move(window));
    return raw;
  };
  // A layout that cannot be loaded leaves its window pointer unchanged and the panel still opens,
  // which is why the code that uses these windows tests for null.
  if (auto l = layout("PrintTypeSamplePrintWindow"))
    sampleWnd_ = add(std::make_unique<SamplePrintWindow>(*this, std::move(l), kSampleWindowTitle,
                                                         bIsOPSPDFDriver));
  if (auto l = layout("PrintTypeSecurePrintWindow"))
    secureWnd_ = add(std::make_unique<SecurePrintWindow>(*this, std::move(l), kSecureWindowTitle,
                                                         ControlIDArray, bIsOPSPDFDriver,
                                                         bKeywordSupported));
  if (auto l = layout("PrintTypeDelayedPrintWindow"))
    delayedWnd_ =
        add(std::make_unique<DelayedPrintWindow>(*this, std::move(l), kDelayedWindowTitle));
  if (auto l = layout("PrintTypeMailBoxPrintWindow"))
    mailBoxWnd_ = add(std::make_unique<MailBoxPrintWindow>(*this, std::move(l), kMailBoxWindowTitle,
                                                           ControlIDArray));
  if (auto l = layout("ErrWindow")) errWnd_ = add(std::make_unique<ErrMsgWindow>(std::move(l)));
  if (auto l = layout("PrintTypePopUpWindow"))
    aboutWnd_ = add(std::make_unique<AboutWindow>(*this, std::move(l)));

  // One string table for the panel, its windows and every control.
  ShareLocalizationTable();

  // InitializeUserPane sets this flag from the PPD, so it has to run after CreatePanel or its
  // result would be lost here. The job status starts as a refusal until OnClickPrintCommand
  // permits the print.
  bPPDkeyPassCodeExist = false;
  JobStatus = kJobStatusDoNotPrint;
  blocks_ = PrintTypeSharedBlocks{};
}

int PrintTypePDENT::InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // Each driver mode has its own passcode keyword. The flag decides whether
  // AskPrintWithShortPasscode may show its notice, and a null PPD leaves it false.
  bPPDkeyPassCodeExist =
      ppd && ppdFindOption(ppd, bIsOPSPDFDriver ? kOPSPasscodeKey : kMinDigitPasscodeKey);
  return BasePrintPanel::InitializeUserPane(bundle, ppd);
}

// ---- Remembered values -------------------------------------------------------------------------

void PrintTypePDENT::ReadSharedBlocksFromPreference() {
  // Without print settings every read counts as absent, so the product's default type and empty
  // names apply.
  vq::host::PrintSettings* settings = GetCurrentPMPrintSettings();
  auto read = [&](const char* key) -> std::optional<std::string> {
    return settings ? settings->GetValue(key) : std::nullopt;
  };

  if (auto stored = read(kDocumentNameTypeReference)) {
    if (Storable(*stored)) {
      // Stored "2" gives 2. Stored "7" is not a list value, so the current type stays if it is 2
      // and otherwise becomes 1.
      int type = LeadingInteger(*stored);
      // Only the two list values are kept; anything else falls back as a value without digits.
      if (type != 1 && type != 2) type = blocks_.documentListType == 2 ? 2 : 1;
      blocks_.documentListType = type;
    }
  } else {
    // Only an absent value takes the product default; a text that is not storable leaves the
    // current type as it is.
    blocks_.documentListType = DefaultDocumentListType(pdeType);
  }
  for (auto [key, block] : {std::pair{kDocumentNameReference, &blocks_.documentName},
                            std::pair{kUserNameReference, &blocks_.userName}}) {
    if (auto stored = read(key)) {
      // A text that is too long or not valid UTF-8 keeps the current block, whereas an absent one
      // clears it.
      if (Storable(*stored)) *block = *stored;
    } else {
      block->clear();
    }
  }
}

bool PrintTypePDENT::WriteSharedBlocksToPreference() {
  const std::pair<const char*, std::string> values[] = {
      {kDocumentNameTypeReference, std::to_string(blocks_.documentListType)},
      {kDocumentNameReference, blocks_.documentName},
      {kUserNameReference, blocks_.userName}};
  vq::host::PrintSettings* settings = GetCurrentPMPrintSettings();
  // Having no settings to write to counts as success, so it does not block saving or printing.
  if (!settings) return true;
  bool ok = true;
  // The store call stands before "&& ok", so one failed value does not keep the remaining ones
  // from being written.
  for (const auto& [key, value] : values)
    ok =
        SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, key, false) == kNoErr && ok;
  return ok;
}

bool PrintTypePDENT::GetValueFromPreference() {
  // The shared values come first, so that a control asking for SharedBlocks() during the base call
  // finds the values just read.
  ReadSharedBlocksFromPreference();
  return BasePrintPanel::GetValueFromPreferenceWithPrinterSettings();
}

int PrintTypePDENT::SetValueToPreference() {
  bool ok = WriteSharedBlocksToPreference();
  // Every control's and window's result counts: a value that was not remembered is a failure.
  for (auto& control : fCtrlGroupArray)
    ok = control->SetValueToPreferenceWithPrinterSettings() && ok;
  // Windows report success as 0 while controls report it as true, hence the comparison here. This
  // method follows the windows' convention and returns 0 when everything was stored.
  for (PopupWinInPanel* window : fWindowGroupArray)
    ok = window->SetValueToPreferenceWithPrinterSettings() == 0 && ok;
  return ok ? 0 : 1;
}

// ---- Ticket ------------------------------------------------------------------------------------

bool PrintTypePDENT::SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                                      std::span<vq::ui::Widget* const> encryptList) {
  if (!settings) return false;
  auto store = [&](const char* key, const std::string& value) {
    return SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, key, lock) == kNoErr;
  };
  // The product type goes into the ticket only; the preferences do not hold it.
  bool ok = store(kProductTypeTicketKey, std::to_string(pdeType));
  ok = store(kDocumentNameTypeTicketKey, std::to_string(blocks_.documentListType)) && ok;
  // The ticket takes the names in encoded form, while the preferences keep the plain text that
  // ReadSharedBlocksFromPreference checks and loads.
  ok = store(kDocumentNameTicketKey, EncodeTicketText(blocks_.documentName)) && ok;
  ok = store(kUserNameTicketKey, EncodeTicketText(blocks_.userName)) && ok;
  // Controls without an access record or a ticket key have nothing to store and are passed over,
  // so they cannot make the result false.
  for (auto& control : fCtrlGroupArray)
    if (control->accessInfo() && control->accessInfo()->ticketKey)
      ok = control->SetValueToTicket(settings, lock, encryptList) && ok;
  for (PopupWinInPanel* window : fWindowGroupArray)
    ok = window->SetValueToTicket(settings, lock, encryptList) && ok;
  return ok;
}

bool PrintTypePDENT::WriteTicket() {
  vq::host::PrintSettings* settings = host_ ? host_->printSettings() : nullptr;
  // Missing settings count as success here, although SetValueToTicket itself returns false for
  // null, so the test has to come before the call.
  if (!settings) return true;
  return SetValueToTicket(settings, false, ControlIDArray);
}

// ---- Print, save, summary ----------------------------------------------------------------------

bool PrintTypePDENT::OnClickPrintCommand() {
  // Set before the passcode check, because the notice window may change the status while the check
  // runs; setting it afterwards would overwrite the user's answer.
  JobStatus = kJobStatusPrint;
  if (list_ && list_->shownPrintType() == kPrintTypeSecure && secureWnd_ &&
      secureWnd_->getSecurePasscodePtr()) {
    // A secure job whose passcode the printer cannot take would be held and never released:
    // a refused passcode refuses the print unless the notice window turned it into a normal job.
    if (secureWnd_->getSecurePasscodePtr()->CheckOnPrintCommand() ==
            PTPWTextEditCtrl::PrintCheck::kRefused &&
        JobStatus == kJobStatusPrint)
      JobStatus = kJobStatusDoNotPrint;
  }
  return JobStatus == kJobStatusPrint;
}

bool PrintTypePDENT::shouldPrint() {
  // Opening comes before the check, which skips the passcode test as long as list_ or secureWnd_
  // is null.
  if (bFirstInitializePDE) SimulationOpenPDE();
  if (!OnClickPrintCommand()) return false;
  // Screen values are taken over only when the panel has its top-level objects; otherwise the
  // values already in the controls are used.
  if (topLevelObjs) SetValueFromUIToControl();
  // Remembering comes before the ticket, so a failure here refuses the print with the ticket not
  // yet written by this call.
  if (SetValueToPreference() != 0) return false;
  return WriteTicket();
}

bool PrintTypePDENT::saveValuesAndReturnError(std::string& error) {
  // All controls are read before the first one is checked, so a check that looks at another
  // control sees its new value too.
  for (auto& control : fCtrlGroupArray) control->GetValueFromUI();
  for (auto& control : fCtrlGroupArray) {
    if (!control->PreInvalidateData() || !control->InvalidateData()) {
      error = "the print type settings are not complete";
      return false;
    }
  }
  if (topLevelObjs) SetValueFromUIToControl();
  // Nothing is rolled back on failure: if the ticket write below fails, the preferences stored
  // here remain.
  if (SetValueToPreference() != 0) {
    error = "the print type settings could not be remembered";
    return false;
  }
  if (!WriteTicket()) {
    error = "the print type settings could not be written into the job";
    return false;
  }
  return true;
}

vq::host::SummaryInfo PrintTypePDENT::summaryInfo() { return CollectSummary(); }

VQ_PDE_END
