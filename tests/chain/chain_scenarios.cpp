/*
 * Builds the table of prints that the preloaded driver carries out in the dialog and the test then
 * checks at the printer. Each entry pairs a drive function with the results expected from what it
 * typed, so an input and its expectation have to change together. Drive functions carry on past a
 * failed step and return the collected failures; a non-empty answer makes the driver press Cancel
 * instead of Print. The driver looks up one entry by name, while the test walks them in order.
 */
#include "chain_scenarios.h"

#include <QSpinBox>

#include "account_driver.h"
#include "features_driver.h"

namespace chain {

namespace {

using namespace vqsupport::dialog;

const std::string kDescription = "PwgPrintJobTicket/JobDescription/";
const std::string kProcessing = "PwgPrintJobTicket/JobProcessing/";
const std::string kDocument = "PwgPrintJobTicket/DocumentProcessing/";

// Collects the failed steps of a scenario, each named.
class Steps {
 public:
  // An empty error means the step succeeded. A failure is only recorded, so one run can name
  // several broken steps.
  void operator()(const std::string& step, const std::string& error) {
    if (!error.empty()) failed_ += step + ": " + error + "\n";
  }
  void Check(const std::string& step, bool ok) { (*this)(step, ok ? std::string() : "failed"); }
  std::string failed() const { return failed_; }

 private:
  std::string failed_;
};

// Every setup window of the Features panel, opened and filled as the user does. A new window is
// one more row here and its ticket in the scenario's expectations.
const std::vector<SetupWindowRun>& FeaturesWindows() {
  // The rows run in this order on one dialog, so a later row meets the state the earlier ones
  // left. Both trimmer rows go through opener 112, and Three Edges comes last, matching the
  // expected VQTrimming value ThreeEdge.
  static const std::vector<SetupWindowRun> windows = {
      {.name = "separator pages",
       .page = "Covers and Separators",
       .opener = 105,
       .openerItem = "Tray 2",
       .fields = {{302, "10, 2"}},
       .ok = 304},
      {.name = "tab margin",
       .page = "Advanced Features",
       .ticks = {"Tab Margin Shift"},
       .opener = 101,
       .fields = {{213, "10"}},
       .ok = 221},
      {.name = "booklet margin",
       .page = "Booklet Layout",
       .picks = {"Left Binding"},
       .tickTags = {106},
       .opener = 107,
       .fields = {{313, "12"}},
       .ok = 321},
      {.name = "number in sequence",
       .page = "Advanced Features",
       .ticks = {"Number in Sequence"},
       .opener = 111,
       .fields = {{612, "12"}},
       .ok = 621},
      {.name = "offset per pages",
       .page = "Advanced Features",
       .opener = 109,
       .openerItem = "Per Number of Pages",
       .fields = {{602, "40"}},
       .ok = 631},
      // The trimmer cuts the A4 print paper here: finished widths 128.5 to 146.5 mm, heights
      // 182.0 to 197.9 mm.
      {.name = "trimmer",
       .page = "Advanced Features",
       .picks = {"Fore Edge"},
       .opener = 112,
       .fields = {{8008, "135.5"}},
       .ok = 8021},
      // The adjustment first: the height's edge cuts are checked against it.
      {.name = "three-edge trimmer",
       .page = "Advanced Features",
       .picks = {"Three Edges"},
       .opener = 112,
       .fields = {{9025, "-1.0"}, {9007, "190.0"}, {9017, "140.0"}},
       .ok = 9041},
  };
  return windows;
}

std::string DriveFeatures(QWidget* dialog) {
  Steps step;
  auto* copies = dialog->findChild<QSpinBox*>("copiesSpin");
  step.Check("copies", copies != nullptr);
  // A missing spin box is already recorded by the check above; the guard lets the remaining steps
  // run and report too.
  if (copies) copies->setValue(2);
  QWidget* page = ShowFeaturesPage(dialog, "Finishing 1");
  step.Check("Finishing 1 page", page != nullptr);
  // Without the page, the short circuit skips Pick and each item is listed as failed.
  for (const char* item : {"Top Left", "Left", "3 Holes", "Per Set"})
    step.Check(std::string("pick ") + item, page && Pick(page, item));
  for (const auto& window : FeaturesWindows()) step(window.name, RunSetupWindow(dialog, window));
  return step.failed();
}

// The JBA user window with every field, as the same print's credentials.
std::string DriveCredentials(Steps& step, QWidget* dialog) {
  step("information list", SetJBAInfoList(dialog, 3));
  // The five values all differ, so a mix-up between fields shows up in the secure scenario's
  // attributes and secrets, which repeat them.
  step("user window", FillJBAUserWindow(dialog, false,
                                        {{kUserID, "u-chain7"},
                                         {kUserPassword, "Pw-Chain8x"},
                                         {kUserAccountID, "ACC-77"},
                                         {kUserBillingID, "B-78"},
                                         {kUserBillingPassword, "13572468"}}));
  // The caller's Steps came in by reference, so this answer also holds failures recorded before
  // the call, such as a print type that could not be chosen.
  return step.failed();
}

// Makes an account-queue scenario whose drive only chooses the print type. The caller can still
// add expectations to the returned value, as the mailbox print does.
Scenario PrintTypeRow(std::string name, PrintTypeChoice choice,
                      std::map<std::string, std::string> ticket, std::string printType) {
  Scenario s;
  s.name = std::move(name);
  s.queue = kAccountQueue;
  // The choice is captured by copy because the drive function runs long after this call has
  // returned.
  s.drive = [choice](QWidget* dialog) {
    Steps step;
    step("print type", ChoosePrintType(dialog, choice));
    return step.failed();
  };
  s.ticket = std::move(ticket);
  s.options = {{std::string(kTicket) + "PrintTypeTicketKey", printType}};
  return s;
}

// Names must be unique: FindScenario stops at the first match, and the test names each print's
// home folder and report file after its scenario.
std::vector<Scenario> MakeScenarios() {
  std::vector<Scenario> all;

  Scenario features;
  features.name = "features";
  features.queue = kFeaturesQueue;
  features.drive = DriveFeatures;
  features.ticket = {
      {kDocument + "Finishings/Finishing", "StapleTopLeft,Punch3HoleLeft,BindLeftPortrait"},
      {kProcessing + "JobOffset", "OffsetSet"},
      {kDocument + "ImpositionTemplate", "BookletSignature"},
      {kDocument + "ImpositionGutterCreepX", "1200"}};
  // Matches the 2 that DriveFeatures puts in the copies box.
  features.trailer = {{"JOBCOPIES", "2"}};
  // These follow from the setup windows: the separator pages typed as "10, 2" are expected in
  // ascending order as "2 10", the trimmer's 135.5 as 1355, and the adjustment of -1.0 as -10,
  // sign kept. The 1355 is still expected although Three Edges was picked afterwards.
  features.options = {{std::string(kTicket) + "SeparatorPageTicket", "2 10"},
                      {std::string(kTicket) + "TabMarginMMShiftTicket", "100"},
                      {std::string(kTicket) + "BookletMarginMMShiftTicket", "24"},
                      {std::string(kTicket) + "NumInSequenceLArrowTicket", "12"},
                      {std::string(kTicket) + "OffsetStackingPagesLArrowTicket", "40"},
                      // Finished sizes in tenths of a millimetre.
                      {std::string(kTicket) + "TrimmerMMCuttingSizeTicket", "1355"},
                      {std::string(kTicket) + "TrimmerHeightMMSizeTicket", "1900"},
                      {std::string(kTicket) + "TrimmerWidthMMSizeTicket", "1400"},
                      {std::string(kTicket) + "TrimmerAdjustMMSizeTicket", "-10"},
                      {"VQTrimming", "ThreeEdge"}};
  all.push_back(features);

  // Secure print with its passcode and the JBA credentials in one job.
  Scenario secure;
  secure.name = "secure-with-credentials";
  secure.queue = kAccountQueue;
  secure.drive = [](QWidget* dialog) {
    Steps step;
    step("print type",
         ChoosePrintType(dialog, {"Secure Print",
                                  2,
                                  0,
                                  {{kSecureUserTag, "dave"}, {kSecurePasscodeTag, "2468"}},
                                  std::nullopt}));
    return DriveCredentials(step, dialog);
  };
  secure.ticket = {{kDescription + "RequestingUserName", "dave"},
                   {kDescription + "JobPassword", "2468"}};
  secure.attributes = {{"JOAU", "u-chain7"}, {"DAID", "ACC-77"}, {"ACID", "B-78"}};
  // The test also compares the number of secrets, so an entry that lists none demands that none
  // are reported. Listing some adds a second inspection with another key, which has to fail.
  secure.secrets = {{"JOEP", "Pw-Chain8x"}, {"ACEP", "13572468"}};
  // The passcode 2468 is not listed here, since the ticket above expects it to be reported by its
  // value.
  secure.passwords = {"Pw-Chain8x", "13572468"};
  all.push_back(secure);

  // The other print types, without credentials.
  all.push_back(PrintTypeRow("normal", {"Normal Print", 0, 0, {}, std::nullopt},
                             {{kDescription + "JobPassword", ""}, {kDescription + "JobName", ""}},
                             "1"));
  // The expected type is not simply the choice's number plus one: normal goes from 0 to 1, but
  // sample from 1 to 3.
  all.push_back(PrintTypeRow("sample",
                             {"Sample Print",
                              1,
                              kSampleDocListTag,
                              {{kSampleUserTag, "carol"}, {kSampleDocNameTag, "Chain proof"}},
                              std::nullopt},
                             {{kDescription + "JobName", "Chain proof"},
                              {kDescription + "RequestingUserName", "carol"},
                              {kProcessing + "ProofPrint/ProofPrintCopies", "1"}},
                             "3"));
  // The mailbox passcode leaves the dialog encrypted and the filter does not pass it on.
  Scenario mailbox = PrintTypeRow(
      "mailbox",
      {"Mailbox Print",
       4,
       0,
       {{kMailboxNumberTag, "007"}, {kMailboxPasscodeTag, "4321"}},
       std::nullopt},
      {{kDescription + "JobName", "chain.pdf"}, {kDescription + "JobPassword", ""}}, "5");
  // Added beside the print type key already in the map. The number typed as 007 is expected
  // without its leading zeros.
  mailbox.options[std::string(kTicket) + "PrintTypeMBNTicketKey"] = "7";
  mailbox.passwords = {"4321"};
  all.push_back(mailbox);
  return all;
}

}  // namespace

// Building the table at the first call rather than at load matters: it uses the path prefixes
// above, which are themselves set up during static initialisation.
const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> all = MakeScenarios();
  return all;
}

// The pointer stays valid for the rest of the run because the table never changes, and the driver
// keeps it across timer callbacks. An unknown name gives null, which the caller must check.
const Scenario* FindScenario(const std::string& name) {
  for (const auto& s : Scenarios())
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace chain
