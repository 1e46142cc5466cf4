// The trimmer windows opened from the Features panel on the in-memory toolkit, over the sample
// PPD with an A3 sheet of 1190.5 pt and custom paper sizes: ranges and labels from the paper,
// typed values at the range ends, steppers, units, Default, Cancel and Escape putting back what
// the window opened with, the three-edge checks and messages, and what reaches the print
// settings.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PFSetupButton.h"
#include "PFTrimmerWnd.h"
#include "PrintFeaturesPDENT.h"
#include "PrintFeaturesPDENTPlugin.h"
#include "TrimmerUnits.h"
#include "features_support.h"
#include "listed_keys.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace {

using namespace vqpde;
namespace mem = vq::ui::memory;

// These must follow the order of the choices in the sample PPD, because ChooseTrimming selects by
// position. A reordered list would open the other window or none.
constexpr int kForeEdge = 1;  // list indexes of the sample's trimming choices
constexpr int kThreeEdge = 2;

// Fixture for one test: a host over the sample PPD, the panel made by the plugin, and helpers that
// act as the user would. The usual order is Paper, preset settings, Open, ChooseTrimming, a
// scripted step, OpenWindow, then Store before reading a Setting. Member order matters: scratch
// and toolkit are used to build host, so they are declared before it, and panel comes after host
// and factory so that it is destroyed first.
struct Dialog {
  // A plugin that yields no panel, or a panel of another type, leaves features null. Nothing is
  // reported here; Open asserts on it.
  Dialog() : host(toolkit, featurestest::TrimmerSamplePPD(scratch)) {
    auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
    if (!panels.empty()) {
      panel = std::move(panels.front());
      features = dynamic_cast<PrintFeaturesPDENT*>(panel.get());
    }
  }
  // Whatever the test made the panel do, it wrote only keys the job-option table lists.
  ~Dialog() { vqsupport::ExpectListedJobOptionKeys(*host.printSettings()); }

  // Before Open: the paper and the stored settings the panel loads.
  void Paper(const char* choice) {
    EXPECT_TRUE(host.willChangePPDOptionKeyValue("PageSize", choice));
  }
  // The view is requested before the values are restored, and both trimmer windows are expected to
  // exist afterwards. A failed ASSERT returns from this helper only, so the calling test runs on
  // and may fail again further down.
  void Open() {
    ASSERT_TRUE(features);
    ASSERT_TRUE(panel->panelView());
    std::string error;
    ASSERT_TRUE(panel->restoreValuesAndReturnError(error));
    ASSERT_TRUE(features->getTrimmerWnd());
    ASSERT_TRUE(features->getTrimmerTopLowerWnd());
  }
  // Selecting the index is followed by the control's action, the same pair of steps a user's pick
  // makes, so that the panel reacts to the choice as well as the list showing it.
  void ChooseTrimming(int index) {
    auto* row = features->FindRow<KPFTRIMMERLISTCTRL>("VQTrimming");
    ASSERT_TRUE(row);
    auto* list = dynamic_cast<vq::ui::PopUp*>(row->GetControlPtr());
    list->selectIndex(index);
    list->performAction();
  }
  // Returns the first setup button among the panel's controls, or null. One button serves both
  // windows; which one it opens depends on the list's choice.
  PFTrimmerSetupButton* Button() {
    for (auto& control : features->getCtrlGroupArrayRef())
      if (auto* b = dynamic_cast<PFTrimmerSetupButton*>(control.get())) return b;
    return nullptr;
  }
  // Opens the window of the list's choice as the setup button does; false when none opens.
  bool OpenWindow() {
    // The result says that a window ran, not that it was accepted: steps that end in Cancel or
    // Escape still give true. Queue the step with toolkit.script first, since it plays the user
    // while the window is modal.
    PFTrimmerSetupButton* button = Button();
    return button && button->UIEventHandler();
  }
  // An absent key reads as "<missing>", which keeps it apart from a key holding an empty text or
  // "0". Tests use this to prove that a size was not sent.
  std::string Setting(const char* key) {
    return host.printSettings()->GetValue(key).value_or("<missing>");
  }
  // Takes the print path, which puts the panel's current values into the print settings. Values
  // changed in a window are read with Setting after this call.
  void Store() { EXPECT_TRUE(panel->shouldPrint()); }
  std::string Text(const char* key) { return features->GetPDEBundleRef()->LocalizedString(key); }
  // Builds an expected message from the panel's own localized text, so the tests name a key and
  // its arguments and don't depend on the wording.
  std::string Filled(const char* key, std::vector<std::string> args) {
    return FillPlaceholders(Text(key), args);
  }

  featurestest::ScratchDir scratch;
  mem::MemoryToolkit toolkit;
  vq::host::TestHost host;
  PrintFeaturesPDENTPlugin factory;
  std::unique_ptr<vq::host::PrintPanel> panel;
  PrintFeaturesPDENT* features = nullptr;
};

std::string FieldText(vq::ui::Window& w, int tag) {
  auto* field = dynamic_cast<vq::ui::TextField*>(w.findByTag(tag));
  return field ? field->text() : "<none>";
}
std::string LabelText(vq::ui::Window& w, int tag) {
  auto* label = dynamic_cast<vq::ui::Label*>(w.findByTag(tag));
  return label ? label->text() : "<none>";
}
// The tag must belong to a control in this window, because the result of the lookup is used
// directly.
bool Hidden(vq::ui::Window& w, int tag) { return w.findByTag(tag)->isHidden(); }

// Short names for the tag groups: T for the single part of the trimmer window, and H, W and A for
// the height, width and adjustment parts of the three-edge window.
const TrimmerPartIDs& T = kTrimmerIDs;
const TrimmerPartIDs& H = kTrimmerHeightIDs;
const TrimmerPartIDs& W = kTrimmerWidthIDs;
const TrimmerPartIDs& A = kTrimmerAdjustIDs;

// ---- Trimmer window
// ------------------------------------------------------------------------------

TEST(TrimmerWindow, RangesLabelsAndDefaultTicketsOnAnA3Sheet) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  dialog.ChooseTrimming(kForeEdge);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(w.title(), "Trimming");
    // Widths are counted in tenths of a millimetre from half the long side: 1190.5 pt is about
    // 420.0 mm, so half is 2100. The range ends match cuts of 200 and 20: 2100 - 200 = 1900 and
    // 2100 - 20 = 2080.
    EXPECT_EQ(LabelText(w, T.mmLabel), "Finished width (190.0 to 208.0 mm):");
    // Inches are counted in hundredths from 827, half of 1190.5 / 72. The ends 748 and 819 are
    // cuts of 79 and 8.
    EXPECT_EQ(LabelText(w, T.inchLabel), "Finished width (7.48 to 8.19 inch):");
    EXPECT_EQ(FieldText(w, T.mmField), "202.0");
    EXPECT_EQ(FieldText(w, T.inchField), "7.96");  // the inch cut 31 of 827
    // Both fields hold a value at all times here, but only the one of the chosen unit is visible.
    // Millimetres are chosen at first.
    EXPECT_TRUE(Hidden(w, T.inchField));
    EXPECT_FALSE(Hidden(w, T.mmField));
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  // No step left over proves that the window really ran the script; otherwise the expectations
  // inside it would have been skipped without a failure.
  EXPECT_EQ(dialog.toolkit.pendingSteps(), 0u);
  dialog.Store();
  // The shift is what is cut off and the cutting size is what remains, both in tenths of a
  // millimetre: 2100 - 80 = 2020.
  EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "80");
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "2020");
  EXPECT_EQ(dialog.Setting(kTrimmerMMTextTicket), "80");
  EXPECT_EQ(dialog.Setting(kTrimmerInchesTextTicket), "31");
  // The inch stepper's cut leaves a finished width within its range, so it is written.
  EXPECT_EQ(dialog.Setting(kTrimmerInchesShiftTicket), "31");
  EXPECT_EQ(dialog.Setting(kTrimmerMMRadioTicket), "1");
  EXPECT_EQ(dialog.Setting(kTrimmerInchesRadioTicket), "0");
  EXPECT_EQ(dialog.Setting("com.velmora.rk.jt.printsettings.pdf.ww.TrimmerSelectTicket"), "2");
  EXPECT_EQ(dialog.Setting("com.velmora.rk.jt.printsettings.pdf.ww.EjectOptionsListTicket"), "1");
  // The help page.
  for (auto& control : dialog.features->getTrimmerWnd()->getCtrlGroupArrayRef())
    if (auto* help = dynamic_cast<PHelpButton*>(control.get())) {
      EXPECT_EQ(help->page(), "Trimmer.htm");
    }
}

TEST(TrimmerWindow, TypedWidthsAtTheRangeEndsAndRefusedOnes) {
  // Each row types one value and presses OK. Accepted rows sit on the range ends or inside;
  // refused ones lie one step outside (189.9, 208.1, 7.47, 8.20), are not a number (1.2.3) or are
  // empty.
  const struct {
    bool inches;
    const char* typed;
    const char* shift;  // null: refused with the range message
    const char* cutting;
    const char* other;  // the other unit's field
  } cases[] = {
      {false, "190.0", "200", "1900", "7.48"},     {false, "208.0", "20", "2080", "8.19"},
      {false, "200.0", "100", "2000", "7.87"},     {false, "189.9", nullptr, nullptr, nullptr},
      {false, "208.1", nullptr, nullptr, nullptr}, {false, "1.2.3", nullptr, nullptr, nullptr},
      {false, "", nullptr, nullptr, nullptr},      {true, "7.48", "200", "1900", "190.0"},
      {true, "8.19", "20", "2080", "208.0"},       {true, "8.20", nullptr, nullptr, nullptr},
      {true, "7.47", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.inches ? "in " : "mm ") + c.typed);
    // A new dialog for each row, so that stored cuts and collected alerts can't leak from one row
    // into the next.
    Dialog dialog;
    dialog.Paper("A3");
    dialog.Open();
    dialog.ChooseTrimming(kForeEdge);
    const int field = c.inches ? T.inchField : T.mmField;
    const int other = c.inches ? T.mmField : T.inchField;
    dialog.toolkit.script([&](vq::ui::Window& w) {
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, kTrimmerInchesRadioID));
      }
      EXPECT_TRUE(mem::Type(w, field, c.typed));
      if (c.other) {
        // The other unit follows the typing at once, before OK. For 200.0 mm, 2000 / 2.54 = 787.4
        // gives 7.87; for 8.19 inch, 819 x 2.54 = 2080.3 gives 208.0.
        EXPECT_EQ(FieldText(w, other), c.other);
      }
      EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
      // A refused value keeps the window open, so the step has to close it with Escape. After an
      // accepted value OK has already ended the window.
      if (!c.shift) {
        EXPECT_TRUE(w.isRunningModal());
        EXPECT_TRUE(mem::PressEscape(w));
      }
    });
    EXPECT_TRUE(dialog.OpenWindow());
    EXPECT_EQ(dialog.toolkit.pendingSteps(), 0u);
    dialog.Store();
    if (c.shift) {
      EXPECT_TRUE(dialog.toolkit.alerts().empty());
      // The settings are in millimetres whichever unit was typed: 7.48 inch becomes 1900, which is
      // a cut of 2100 - 1900 = 200.
      EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), c.shift);
      EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), c.cutting);
    } else {
      ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
      EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
                c.inches ? "Enter a value from 7.48 to 8.19 inch."
                         : "Enter a value from 190.0 to 208.0 mm.");
      // Escape keeps what was stored.
      EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "80");
    }
  }
}

TEST(TrimmerWindow, InchesWithTheDefaultCutWriteTheMillimetreDefault) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  dialog.ChooseTrimming(kForeEdge);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Click(w, kTrimmerInchesRadioID));
    EXPECT_FALSE(Hidden(w, T.inchField));
    // Changing the unit alone must not recompute the width. Converting 7.96 inch would give 796 x
    // 2.54 = 2021.8, so 202.2 mm, yet the millimetre field and the stored size below stay at the
    // default 202.0.
    EXPECT_EQ(FieldText(w, T.inchField), "7.96");
    EXPECT_EQ(FieldText(w, T.mmField), "202.0");
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerInchesTextTicket), "31");
  EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "80");
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "2020");
  EXPECT_EQ(dialog.Setting(kTrimmerInchesRadioTicket), "1");
  // The summary names the width in the chosen unit while trimming is chosen.
  const auto summary = dialog.panel->summaryInfo();
  // The entry must exist, since at() throws for a missing key and that fails the test.
  EXPECT_EQ(summary.entries.at("Trimmed width"), "7.96 inch");
}

TEST(TrimmerWindow, CancelAndEscapePutBackWhatTheWindowOpenedWith) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  dialog.ChooseTrimming(kForeEdge);
  // A short stored cut first ("80"), then a longer one ("200").
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // Accepts a width first, so that the state to return to differs from the default: 190.0 mm
    // stores a cut of 200, and putting back the default 80 would be noticed.
    EXPECT_TRUE(mem::Type(w, T.mmField, "190.0"));
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  // Stepper clicks commit at once; Cancel and Escape put every value back.
  for (bool escape : {false, true}) {
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, T.mmField), "190.0");
      // One click moves the width by 0.1 mm, so two clicks go from 190.0 to 190.2. The value typed
      // afterwards is inside the range too, so it is the way of closing that discards it.
      EXPECT_TRUE(mem::StepUp(w, T.mmStepper));
      EXPECT_TRUE(mem::StepUp(w, T.mmStepper));
      EXPECT_EQ(FieldText(w, T.mmField), "190.2");
      EXPECT_TRUE(mem::Type(w, T.mmField, "205.5"));
      EXPECT_TRUE(escape ? mem::PressEscape(w) : mem::Click(w, kTrimmerButtonTags.cancel));
    });
    EXPECT_TRUE(dialog.OpenWindow());
    dialog.Store();
    // The inch cut has to come back along with the millimetre one: 190.0 mm is 7.48 inch, and 827
    // - 748 = 79.
    EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "200");
    EXPECT_EQ(dialog.Setting(kTrimmerMMTextTicket), "200");
    EXPECT_EQ(dialog.Setting(kTrimmerInchesTextTicket), "79");
    EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "1900");
  }
  // The stepper beeps at the range ends and leaves the field.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::StepDown(w, T.mmStepper));
    EXPECT_EQ(FieldText(w, T.mmField), "190.0");
    EXPECT_TRUE(mem::Type(w, T.mmField, "208.0"));
    EXPECT_TRUE(mem::StepUp(w, T.mmStepper));
    EXPECT_EQ(FieldText(w, T.mmField), "208.0");
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  // One beep for the step down at 190.0 and one for the step up at 208.0. The steps inside the
  // range add none.
  EXPECT_EQ(dialog.toolkit.beeps(), 2);
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "2080");
}

TEST(TrimmerWindow, DefaultShowsTheDefaultInBothUnits) {
  Dialog dialog;
  dialog.Paper("A3");
  // Stored before Open, because the panel loads its cut there. 2100 - 150 = 1950 explains the
  // 195.0 the window shows first.
  dialog.host.printSettings()->SetValue(kTrimmerMMShiftTicket, "150", false);
  dialog.Open();
  dialog.ChooseTrimming(kForeEdge);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, T.mmField), "195.0");
    EXPECT_TRUE(mem::Click(w, kTrimmerInchesRadioID));
    // Default also changes the unit back to millimetres, so the inch field that was just made
    // visible is hidden again.
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.defaults));
    EXPECT_FALSE(Hidden(w, T.mmField));
    EXPECT_TRUE(Hidden(w, T.inchField));
    EXPECT_EQ(FieldText(w, T.mmField), "202.0");
    // One hundredth less than the 7.96 a window shows when it opens with the default cuts: there
    // the inch width is 827 - 31 = 796, while here it is converted from the millimetres, 2020 /
    // 2.54 = 795.3.
    EXPECT_EQ(FieldText(w, T.inchField), "7.95");  // lrint(2020 / 2.54)
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "80");
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "2020");
  EXPECT_EQ(dialog.Setting(kTrimmerMMRadioTicket), "1");
}

TEST(TrimmerWindow, AnUnknownPaperIsSaidAndNoRangeIsComputed) {
  Dialog dialog;
  dialog.Paper("Custom.500x800");
  dialog.host.printSettings()->SetValue(kTrimmerMMShiftTicket, "150", false);
  dialog.Open();
  dialog.ChooseTrimming(kForeEdge);
  // The run of the one opening that can happen, once the host names the paper.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // Half of 800 pt is 141.1 mm, so 1411 - 200 = 1211 and 1411 - 20 = 1391 are the ends, and the
    // stored cut of 150 leaves 1261.
    EXPECT_EQ(LabelText(w, T.mmLabel), "Finished width (121.1 to 139.1 mm):");
    EXPECT_EQ(FieldText(w, T.mmField), "126.1");
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  // No name from this test, a custom name with one measure, and one whose first measure is not a
  // number. In each case the window refuses to open.
  const char* names[] = {nullptr, "Custom.500", "Custom.abcx800"};
  for (const char* name : names) {
    SCOPED_TRACE(name ? name : "(none)");
    if (name)
      dialog.host.printSettings()->SetValue(vq::host::kPageToPaperMappingMediaNameKey, name, false);
    const auto before = dialog.toolkit.alerts().size();
    // Calls the window directly to see its modal result. Cancel is returned although nobody
    // pressed it, so callers treat an unknown paper like a cancelled window.
    EXPECT_EQ(dialog.features->getTrimmerWnd()->ActivateWindow(), vq::ui::ModalResult::Cancel);
    EXPECT_EQ(dialog.toolkit.pendingSteps(), 1u);  // the window did not run
    ASSERT_EQ(dialog.toolkit.alerts().size(), before + 1);
    EXPECT_EQ(dialog.toolkit.alerts().back().informativeText,
              dialog.Text("Trimmer Paper Unknown Message"));
    dialog.Store();
    // The remembered cut stays; no finished size is made up for the printer.
    EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "150");
    EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "<missing>");
  }
  // The host names the custom paper: its long side gives the ranges.
  dialog.host.printSettings()->SetValue(vq::host::kPageToPaperMappingMediaNameKey, "Custom.500x800",
                                        false);
  // The step queued before the loop runs now. It waited through the three refusals, which is why
  // one pending step was expected there.
  EXPECT_EQ(dialog.features->getTrimmerWnd()->ActivateWindow(), vq::ui::ModalResult::OK);
  dialog.Store();
  // The remembered cut is applied as soon as the paper is known: 1411 - 150 = 1261.
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "1261");
}

TEST(TrimmerWindow, TheSetupButtonOpensTheWindowOfTheListsChoice) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  ASSERT_TRUE(dialog.Button());
  // "Off": the button is disabled and opens nothing.
  EXPECT_FALSE(dialog.Button()->GetControlPtr()->isEnabled());
  EXPECT_FALSE(dialog.OpenWindow());
  int opened = 0;
  dialog.ChooseTrimming(kForeEdge);
  EXPECT_TRUE(dialog.Button()->GetControlPtr()->isEnabled());
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // The step recognizes the window by a tag it looks up, and sets 0 when the tag is absent, so
    // opening the wrong window fails the comparison after OpenWindow.
    opened = w.findByTag(kTrimmerIDs.mmField) ? 1 : 0;
    EXPECT_TRUE(mem::PressEscape(w));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  EXPECT_EQ(opened, 1);
  dialog.ChooseTrimming(kThreeEdge);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    opened = w.findByTag(kTrimmerHeightIDs.mmField) ? 3 : 0;
    EXPECT_TRUE(mem::PressEscape(w));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  EXPECT_EQ(opened, 3);
}

// The trimming option can also be a plain switch in the PPD, which the panel shows as a check box.
// The fixture loads the unchanged sample as it is constructed, so this test builds its own host
// and panel from an edited copy.
TEST(TrimmerWindow, ABooleanTrimmingOptionOpensTheTrimmerWindow) {
  featurestest::ScratchDir scratch;
  std::string text;
  {
    // The stream lives in its own block, so the sample is closed again before the edited copy is
    // written to the same directory.
    std::ifstream in(featurestest::TrimmerSamplePPD(scratch));
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const auto from = text.find("*OpenUI *VQTrimming/Trimming: PickOne");
  const std::string end = "*CloseUI: *VQTrimming\n";
  const auto to = text.find(end, from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // Replaces the whole option, from its OpenUI line through the end of its CloseUI line. Both
  // positions are checked first, because replace throws when the start is past the end of the
  // text.
  text.replace(from, to + end.size() - from, featurestest::Boolean("VQTrimming"));
  mem::MemoryToolkit toolkit;
  vq::host::TestHost host(toolkit, scratch.Write("boolean.ppd", text));
  ASSERT_TRUE(host.willChangePPDOptionKeyValue("PageSize", "A3"));
  PrintFeaturesPDENTPlugin factory;
  auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
  ASSERT_FALSE(panels.empty());
  auto* features = dynamic_cast<PrintFeaturesPDENT*>(panels.front().get());
  ASSERT_TRUE(features);
  ASSERT_TRUE(panels.front()->panelView());
  std::string error;
  ASSERT_TRUE(panels.front()->restoreValuesAndReturnError(error));
  auto* box = features->FindRow<PFCheckBoxExt>("VQTrimming");
  ASSERT_TRUE(box);
  auto* button = [&]() -> PFTrimmerSetupButton* {
    for (auto& control : features->getCtrlGroupArrayRef())
      if (auto* b = dynamic_cast<PFTrimmerSetupButton*>(control.get())) return b;
    return nullptr;
  }();
  ASSERT_TRUE(button);
  auto* check = dynamic_cast<vq::ui::StateButton*>(box->GetControlPtr());
  // The state is set and then the action is sent, as with the list in ChooseTrimming, so that the
  // panel learns of the change.
  check->setState(1);
  check->performAction();
  toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, T.mmField, "200.0"));
    EXPECT_TRUE(mem::Click(w, kTrimmerButtonTags.ok));
  });
  EXPECT_TRUE(button->UIEventHandler());
  EXPECT_EQ(toolkit.pendingSteps(), 0u);
  EXPECT_TRUE(panels.front()->shouldPrint());
  EXPECT_EQ(host.printSettings()->GetValue(kTrimmerMMCuttingSizeTicket), "2000");
  // The summary names the width while the switch is on.
  EXPECT_EQ(panels.front()->summaryInfo().entries.at("Trimmed width"), "200.0 mm");
  check->setState(0);
  check->performAction();
  // The switch is saved as off before the summary is asked for again, and the width must then be
  // left out of it.
  panels.front()->saveValuesAndReturnError(error);
  EXPECT_EQ(panels.front()->summaryInfo().entries.count("Trimmed width"), 0u);
}

// ---- Three-edge window
// ---------------------------------------------------------------------------

TEST(ThreeEdgeWindow, RangesDefaultsAndTheSizesThePrinterGets) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  dialog.ChooseTrimming(kThreeEdge);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(LabelText(w, kTrimmerTopLowerTitleID), "Finished size after trimming three edges");
    // The height is measured from the whole short side, 297.0 mm on A3, because two edges are cut.
    // Its ends are total cuts of 50.0 and 12.0 mm, and the default cut of 18.0 leaves 279.0. The
    // width range is the trimmer window's.
    EXPECT_EQ(LabelText(w, H.mmLabel), "Finished height (247.0 to 285.0 mm):");
    EXPECT_EQ(LabelText(w, H.inchLabel), "Finished height (9.73 to 11.22 inch):");
    EXPECT_EQ(LabelText(w, W.mmLabel), "Finished width (190.0 to 208.0 mm):");
    EXPECT_EQ(LabelText(w, A.mmLabel), "Top and bottom adjustment (-2.0 to 2.0 mm):");
    EXPECT_EQ(LabelText(w, A.inchLabel), "Top and bottom adjustment (-0.08 to 0.08 inch):");
    EXPECT_EQ(FieldText(w, H.mmField), "279.0");
    EXPECT_EQ(FieldText(w, W.mmField), "202.0");
    EXPECT_EQ(FieldText(w, A.mmField), "0.0");
    // The adjustment may be negative, and the sign survives the conversion: -15 / 2.54 = -5.9,
    // shown as -0.06.
    EXPECT_TRUE(mem::Type(w, A.mmField, "-1.5"));
    EXPECT_EQ(FieldText(w, A.inchField), "-0.06");
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  EXPECT_TRUE(dialog.toolkit.alerts().empty());
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMSizeTicket), "2790");
  EXPECT_EQ(dialog.Setting(kTrimmerWidthMMSizeTicket), "2020");
  // The adjustment is stored as its signed value in tenths of a millimetre. Unlike the height and
  // the width, it isn't subtracted from a paper size.
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustMMSizeTicket), "-15");
  // Each part remembers its own values; the trimmer window keeps its own.
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMShiftTicket), "180");
  EXPECT_EQ(dialog.Setting(kTrimmerWidthMMShiftTicket), "80");
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustMMShiftTicket), "-15");
  EXPECT_EQ(dialog.Setting(kTrimmerHeightInchesShiftTicket), "70");
  EXPECT_EQ(dialog.Setting(kTrimmerWidthInchesShiftTicket), "31");
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustInchesShiftTicket), "-6");
  // The trimmer window's cut and finished width are still written, with their defaults, although
  // the three-edge window was the one used.
  EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "80");
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "2020");
  const auto summary = dialog.panel->summaryInfo();
  EXPECT_EQ(summary.entries.at("Trimmed height"), "279.0 mm");
  EXPECT_EQ(summary.entries.at("Trim adjustment"), "-1.5 mm");
  // Reopened, the window shows what was stored.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, A.mmField), "-1.5");
    EXPECT_EQ(FieldText(w, H.mmField), "279.0");
    EXPECT_TRUE(mem::PressEscape(w));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  for (auto& control : dialog.features->getTrimmerTopLowerWnd()->getCtrlGroupArrayRef())
    if (auto* help = dynamic_cast<PHelpButton*>(control.get())) {
      EXPECT_EQ(help->page(), "ThreeEdgeTrimmer.htm");
    }
}

TEST(ThreeEdgeWindow, EdgeCutsAndTheirMessages) {
  // The expected heights fit one rule: half the total cut, rounded down to a tenth, plus and minus
  // the adjustment stays from 6.0 to 25.0 mm. On A3 with 0.5, 284.0 gives 6.5 - 0.5 = 6.0 and
  // passes, while 285.0 gives 6.0 - 0.5 = 5.5 and fails. At the low end, 247.9 gives 24.5 + 0.5 =
  // 25.0.
  const struct {
    bool inches;
    const char* adjust;
    const char* height;
    const char* message;  // null: accepted
    std::vector<std::string> args;
    // Rows that leave this out run on A3; the A4 rows name their paper as the last value.
    const char* paper = "A3";
  } cases[] = {
      {false, "0.0", "285.0", nullptr, {}},
      // The message asks for the heights that work with this adjustment.
      {false, "0.5", "285.0", "Message67", {"247.9", "284.0", "mm"}},
      {false, "0.0", "247.0", nullptr, {}},
      {false, "0.1", "247.0", "Message67", {"247.1", "284.8", "mm"}},
      {false, "-2.0", "260.0", nullptr, {}},
      {false, "0.0", "285.1", "Message51", {"247.0", "285.0", "mm"}},
      {false, "2.1", "260.0", "Message51", {"-2.0", "2.0", "mm"}},
      {false, "-", "260.0", "Message51", {"-2.0", "2.0", "mm"}},
      {true, "0.00", "11.22", nullptr, {}},
      {true, "0.00", "9.73", nullptr, {}},
      {true, "0.01", "11.22", "Message67", {"9.74", "11.21", "inch"}},
      {true, "-0.09", "10.00", "Message51", {"-0.08", "0.08", "inch"}},
      // A4 (short side 595 pt): both ends of the range pass without an adjustment, and a refused
      // 197.9 is never asked for again.
      {false, "0.0", "197.9", nullptr, {}, "A4"},
      {false, "0.0", "182.0", nullptr, {}, "A4"},
      {true, "0.00", "7.79", nullptr, {}, "A4"},
      {true, "0.00", "7.17", nullptr, {}, "A4"},
      {false, "0.5", "197.9", "Message67", {"182.0", "196.9", "mm"}, "A4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + " " + c.adjust + " " + c.height);
    Dialog dialog;
    dialog.Paper(c.paper);
    dialog.Open();
    dialog.ChooseTrimming(kThreeEdge);
    const TrimmerPartIDs& unit = H;
    dialog.toolkit.script([&](vq::ui::Window& w) {
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerInchesRadioID));
      }
      // The adjustment goes in first and the height second, so between the two the window holds a
      // pair that may not fit. No message may come from typing: the single alert expected below
      // belongs to OK.
      EXPECT_TRUE(mem::Type(w, c.inches ? A.inchField : A.mmField, c.adjust));
      EXPECT_TRUE(mem::Type(w, c.inches ? unit.inchField : unit.mmField, c.height));
      EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
      if (c.message) {
        EXPECT_TRUE(w.isRunningModal());
        EXPECT_TRUE(mem::PressEscape(w));
      }
    });
    EXPECT_TRUE(dialog.OpenWindow());
    EXPECT_EQ(dialog.toolkit.pendingSteps(), 0u);
    if (!c.message) {
      EXPECT_TRUE(dialog.toolkit.alerts().empty());
      continue;
    }
    // Exactly one message for each refused OK, even where the typed value is no number at all,
    // such as "-".
    ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
    EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText, dialog.Filled(c.message, c.args));
    EXPECT_EQ(dialog.toolkit.alerts()[0].buttons, std::vector<std::string>{"OK"});
  }
}

TEST(ThreeEdgeWindow, TheHeightIsCheckedWithTheAdjustmentShownNow) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  dialog.ChooseTrimming(kThreeEdge);
  // An adjustment typed and cancelled is gone: the next opening checks with 0.0.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, A.mmField, "0.5"));
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.cancel));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // Had the cancelled 0.5 survived, 285.0 would be refused here, as its edge cut of 6.0 mm
    // leaves no room for an adjustment.
    EXPECT_EQ(FieldText(w, A.mmField), "0.0");
    EXPECT_TRUE(mem::Type(w, H.mmField, "285.0"));
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  EXPECT_TRUE(dialog.toolkit.alerts().empty());
  // An adjustment set with the stepper counts; Default takes it back to 0.0.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // Five steps of 0.1 mm. The height is still the 285.0 accepted by the previous opening, so
    // this OK is refused without typing a height.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(mem::StepUp(w, A.mmStepper));
    EXPECT_EQ(FieldText(w, A.mmField), "0.5");
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.defaults));
    EXPECT_EQ(FieldText(w, A.mmField), "0.0");
    EXPECT_EQ(FieldText(w, H.mmField), "279.0");
    // The same height passes once Default has set the adjustment to 0.0, in the same run of the
    // window that refused it.
    EXPECT_TRUE(mem::Type(w, H.mmField, "285.0"));
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
  // The arrows still move a height whose edge cut was refused, and without a message.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, A.mmField, "0.5"));
    EXPECT_TRUE(mem::Type(w, H.mmField, "285.0"));
    // Ten steps of 0.1 mm go from 285.0 to 284.0, which is the highest height that fits an
    // adjustment of 0.5.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(mem::StepDown(w, H.mmStepper));
    EXPECT_EQ(FieldText(w, H.mmField), "284.0");
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.cancel));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  // Still the one alert from the refused OK: neither the steps nor Cancel added another.
  ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
  EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
            dialog.Filled("Message67", {"247.9", "284.0", "mm"}));
  dialog.Store();
  // The cancelled 284.0 and 0.5 are gone, and the pair accepted before them is what gets written.
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMSizeTicket), "2850");
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustMMSizeTicket), "0");
}

TEST(ThreeEdgeWindow, EachPartLoadsItsOwnValueAndOnlyValuesInRangeAreWritten) {
  Dialog dialog;
  dialog.Paper("A3");
  vq::host::PrintSettings& settings = *dialog.host.printSettings();
  settings.SetValue(kTrimmerMMShiftTicket, "150", false);  // the trimmer window's cut
  settings.SetValue(kTrimmerHeightMMShiftTicket, "150", false);
  settings.SetValue(kTrimmerAdjustMMShiftTicket, "500", false);  // far outside -2.0 to 2.0
  // An old size is planted under the key the printer reads, so that Store must remove it. Without
  // this line "<missing>" would also be seen if Store merely wrote nothing.
  settings.SetValue(kTrimmerAdjustMMSizeTicket, "500", false);
  dialog.Open();
  dialog.ChooseTrimming(kThreeEdge);
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "1950");
  // The height uses its own cut of 150 on the whole short side, 2970 - 150 = 2820, while the
  // trimmer window's 150 applies to half the long side, 2100 - 150 = 1950.
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMSizeTicket), "2820");
  EXPECT_EQ(dialog.Setting(kTrimmerWidthMMSizeTicket), "2020");  // its own default, not 150
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustMMSizeTicket), "<missing>");
  // Opened, the adjustment is held in its range and then written.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, A.mmField), "2.0");
    EXPECT_EQ(FieldText(w, H.mmField), "282.0");
    EXPECT_EQ(FieldText(w, W.mmField), "202.0");
    // The loaded 282.0 can't stay with an adjustment of 2.0: half its cut is 7.5 mm, and 7.5 - 2.0
    // = 5.5 is below 6.0. At 270.0 the edges are 13.5 - 2.0 and 13.5 + 2.0, which both fit.
    EXPECT_TRUE(mem::Type(w, H.mmField, "270.0"));
    EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
  });
  EXPECT_TRUE(dialog.OpenWindow());
  EXPECT_TRUE(dialog.toolkit.alerts().empty());
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustMMSizeTicket), "20");
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMSizeTicket), "2700");
  // The three-edge window was accepted with other values, and the trimmer window's own cut is
  // untouched by that.
  EXPECT_EQ(dialog.Setting(kTrimmerMMShiftTicket), "150");
}

TEST(ThreeEdgeWindow, SizesAreWrittenOnlyWhileThreeEdgesAreChosen) {
  Dialog dialog;
  dialog.Paper("A3");
  dialog.Open();
  dialog.ChooseTrimming(kForeEdge);
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMSizeTicket), "<missing>");
  EXPECT_EQ(dialog.Setting(kTrimmerWidthMMSizeTicket), "<missing>");
  EXPECT_EQ(dialog.Setting(kTrimmerAdjustMMSizeTicket), "<missing>");
  EXPECT_EQ(dialog.Setting(kTrimmerMMCuttingSizeTicket), "2020");
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count("Trimmed height"), 0u);
  // Choosing three edges is enough to have the sizes written; the window need not be opened, and
  // the default height of 279.0 is used.
  dialog.ChooseTrimming(kThreeEdge);
  dialog.Store();
  EXPECT_EQ(dialog.Setting(kTrimmerHeightMMSizeTicket), "2790");
}

TEST(ThreeEdgeWindow, TheShortSideOfThePaper) {
  // The upper end is the short side less 12.0 mm: 209.9 - 12.0 = 197.9 on A4 and 148.2 - 12.0 =
  // 136.2 on A5. The lower end is 182.0 for both, so on A5 it lies above the upper end and no
  // height can fit.
  const struct {
    const char* paper;
    const char* heightLabel;
    const char* message;  // the first message on OK; null: accepted
  } cases[] = {
      {"A4", "Finished height (182.0 to 197.9 mm):", nullptr},
      {"A5", "Finished height (182.0 to 136.2 mm):", "Message66"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    Dialog dialog;
    dialog.Paper(c.paper);
    dialog.Open();
    dialog.ChooseTrimming(kThreeEdge);
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(LabelText(w, H.mmLabel), c.heightLabel);
      // OK is pressed with the values the window opened with. On A4 these are accepted; on A5 even
      // they are refused, so the step must leave with Escape.
      EXPECT_TRUE(mem::Click(w, kTrimmerTopLowerButtonTags.ok));
      if (c.message) {
        EXPECT_TRUE(mem::PressEscape(w));
      }
    });
    EXPECT_TRUE(dialog.OpenWindow());
    if (!c.message) {
      EXPECT_TRUE(dialog.toolkit.alerts().empty());
      continue;
    }
    // The first alert is the one compared, and further ones are allowed. Its text takes no
    // arguments, as there is no usable range to name.
    ASSERT_FALSE(dialog.toolkit.alerts().empty());
    EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText, dialog.Filled(c.message, {}));
  }
}

}  // namespace
