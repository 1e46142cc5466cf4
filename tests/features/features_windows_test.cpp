// The Features panel's setup windows on the in-memory toolkit, opened from the panel as the user
// opens them: the separator window's page list through OK, Cancel, Escape and Default, what it
// writes to the print settings and the summary; the tab-margin window's unit pair (typing,
// steppers, unit radios, conversions) and its tickets.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FeaturesTables.h"
#include "PFBookletMarginWnd.h"
#include "PFNumInSequenceWnd.h"
#include "PFSeparatorWnd.h"
#include "PFSetupButton.h"
#include "PFTabMarginWnd.h"
#include "PrintFeaturesPDENT.h"
#include "PrintFeaturesPDENTPlugin.h"
#include "features_support.h"
#include "listed_keys.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace {

using namespace vqpde;
namespace mem = vq::ui::memory;

// Holds one complete print dialog in memory for a test. The constructor builds the panel through
// the plug-in factory, Open restores it from the settings, and the helpers then act on its
// controls as a user would. A modal window runs to its end inside the call that opens it, so a
// test queues its steps with toolkit.script first and opens the window afterwards. Table tests
// build a new Dialog for each row, so settings, alerts and beeps from one row don't count in the
// next.
struct Dialog {
  Dialog() : host(toolkit, featurestest::SamplePPD()) {
    auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
    if (!panels.empty()) {
      // An empty panel list leaves both pointers null. The constructor reports nothing itself,
      // because gtest's ASSERT macros return from the function and can't be used in a constructor;
      // Open makes the check.
      panel = std::move(panels.front());
      features = dynamic_cast<PrintFeaturesPDENT*>(panel.get());
    }
  }
  // Whatever the test made the panel do, it wrote only keys the job-option table lists.
  ~Dialog() { vqsupport::ExpectListedJobOptionKeys(*host.printSettings()); }

  // Asks for the view first and restores the values second. Settings and PPD choices a test wants
  // the panel to start from must be in the host before this call. A failed ASSERT here returns
  // from Open, and the test body carries on.
  void Open() {
    ASSERT_TRUE(features);
    ASSERT_TRUE(panel->panelView());
    std::string error;
    ASSERT_TRUE(panel->restoreValuesAndReturnError(error));
  }
  PFListExt* SeparatorList() { return features->FindRow<PFListExt>("VQIntSheet"); }
  // Picks a choice by its PPD name. Selecting the index changes the pop-up; performAction then
  // runs the handler, which is what opens the separator window for a choice other than the first.
  // The window's steps must therefore be queued before this call.
  void ChooseSeparator(const char* choice) {
    PFListExt* row = SeparatorList();
    ASSERT_TRUE(row);
    auto* list = dynamic_cast<vq::ui::PopUp*>(row->GetControlPtr());
    list->selectIndex(row->GetIndexByStr(choice));
    list->performAction();
  }
  int SeparatorIndex() {
    return dynamic_cast<vq::ui::PopUp*>(SeparatorList()->GetControlPtr())->selectedIndex();
  }
  std::string Setting(const char* key) {
    // A key that isn't set reads as a marker text, so a comparison fails with a readable message
    // instead of reading an empty optional.
    return host.printSettings()->GetValue(key).value_or("<missing>");
  }
  // The next modal run types `text` and presses OK.
  void ScriptTypeAndOK(const std::string& text) {
    // The text is captured by value because the step runs later, inside the modal run, when the
    // parameter of this helper no longer exists.
    toolkit.script([text](vq::ui::Window& w) {
      EXPECT_TRUE(mem::Type(w, kSepPageListTag, text));
      EXPECT_TRUE(mem::Click(w, kSepOKTag));
    });
  }

  // Declaration order matters: members are built from the top down and destroyed from the bottom
  // up. The host is constructed with the toolkit, and the panel with the host, so the toolkit has
  // to come first and go last.
  mem::MemoryToolkit toolkit;
  vq::host::TestHost host;
  PrintFeaturesPDENTPlugin factory;
  std::unique_ptr<vq::host::PrintPanel> panel;
  // The same object as panel, seen as its concrete type. It owns nothing and is null when the cast
  // fails or no panel was made.
  PrintFeaturesPDENT* features = nullptr;
};

// Sends page lists through the real window. An accepted list is sorted and stored with spaces, so
// "9, 2,5" becomes "2 5 9", and a repeated page stays: "5,5" becomes "5 5". Twenty pages pass and
// twenty-one are refused with a message of their own; the other refused rows share one message.
TEST(SeparatorWindow, PageListsOnOK) {
  const struct {
    const char* typed;
    const char* stored;  // empty: refused
    const char* message;
  } cases[] = {
      {"2,5,10", "2 5 10", nullptr},
      {"10, 2", "2 10", nullptr},
      {"9, 2,5", "2 5 9", nullptr},
      {"5,5", "5 5", nullptr},
      {"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21",
       "2 3 4 5 6 7 8 9 10 11 12 13 14 15 "
       "16 17 18 19 20 21",
       nullptr},
      {"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", "", "Message22d"},
      {"1,5", "", "Message22c"},
      {"2,,5", "", "Message22c"},
      {",2", "", "Message22c"},
      {"2,", "", "Message22c"},
      {"   ", "", "Message22c"},
      {"10000", "", "Message22c"},
      {"9999", "9999", nullptr},
      // Too many digits for any page: once wrapped into the range by a narrow conversion.
      {"4294967298", "", "Message22c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog dialog;
    dialog.Open();
    ASSERT_TRUE(dialog.features->getSepWnd());
    // Taken after Open, so that an alert raised while the panel was restored isn't counted against
    // the page list.
    const auto alertsBefore = dialog.toolkit.alerts().size();
    dialog.ScriptTypeAndOK(c.typed);
    // The second step is queued just for refused lists. An accepted list closes the window in the
    // first step, and a further step would then stay pending and fail the check after the choice.
    if (c.message) {
      // Refused: the window stays open until the user escapes.
      dialog.toolkit.script([](vq::ui::Window& w) {
        EXPECT_TRUE(w.isRunningModal());
        EXPECT_TRUE(mem::PressEscape(w));
      });
    }
    dialog.ChooseSeparator("MSI");  // a choice other than the first opens the window by itself
    // Nothing left over proves that the window opened and that the queued steps ran. Without this,
    // expectations inside a step that was never reached would pass unnoticed.
    EXPECT_EQ(dialog.toolkit.pendingSteps(), 0u);
    if (c.message) {
      ASSERT_EQ(dialog.toolkit.alerts().size(), alertsBefore + 1);
      const std::string key = c.message;
      const vq::ui::Alert& alert = dialog.toolkit.alerts().back();
      // Compared with the bundle's text for the key, so rewording the message doesn't break the
      // test while showing the wrong message does.
      EXPECT_EQ(alert.informativeText, dialog.features->GetPDEBundleRef()->LocalizedString(key));
      EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
      // Escape with nothing stored puts the separator back to its first choice.
      EXPECT_EQ(dialog.SeparatorIndex(), 0);
    } else {
      EXPECT_EQ(dialog.toolkit.alerts().size(), alertsBefore);
      EXPECT_NE(dialog.SeparatorIndex(), 0);
      // The settings are read after shouldPrint, so the check covers what the panel leaves there
      // for the print job and not just what the window shows.
      EXPECT_TRUE(dialog.panel->shouldPrint());
      EXPECT_EQ(dialog.Setting(kSeparatorPageTicket), c.stored);
    }
  }
}

// Visits the same window three times in one dialog, to show that the stored list changes through
// OK alone: first a list is accepted, then another is typed and cancelled, then the field is
// emptied and OK refuses it.
TEST(SeparatorWindow, ReopeningShowsTheStoredListAndCancelKeepsIt) {
  Dialog dialog;
  dialog.Open();
  dialog.ScriptTypeAndOK("9, 2,5");
  dialog.ChooseSeparator("MSI");
  // Brings the panel to the page of covers and separators, where the setup button is expected to
  // be visible; it is pressed below through its own action.
  auto* pages = dynamic_cast<vq::ui::PopUp*>(dialog.features->GetGroupListCtrl()->GetControlPtr());
  pages->selectIndex(1);  // covers and separators
  pages->performAction();
  // Opened from the setup button: typed, then cancelled; the stored list stays and so does the
  // separator choice.
  auto* button = dialog.features->GetPanelControl(&SeparatorSetupBtnCtrlID);
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->GetControlPtr()->isHidden());
  // The field is read before anything is typed. The list was stored as "2 5 9" and has to come
  // back in the comma form, not as the user first typed it.
  dialog.toolkit.script([](vq::ui::Window& w) {
    EXPECT_EQ(dynamic_cast<vq::ui::TextField*>(w.findByTag(kSepPageListTag))->text(), "2,5,9");
    EXPECT_TRUE(mem::Type(w, kSepPageListTag, "3"));
    EXPECT_TRUE(mem::Click(w, kSepCancelTag));
  });
  button->GetControlPtr()->performAction();
  EXPECT_NE(dialog.SeparatorIndex(), 0);
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.Setting(kSeparatorPageTicket), "2 5 9");
  // Default empties the field; OK then refuses the empty list; Escape keeps the stored list.
  dialog.toolkit.script([](vq::ui::Window& w) {
    // Default acts on the field and leaves the stored list alone. That is why the Escape that
    // follows still finds "2 5 9" to keep, and the separator choice isn't reset as it is when
    // nothing is stored.
    EXPECT_TRUE(mem::Click(w, kSepDefaultTag));
    EXPECT_EQ(dynamic_cast<vq::ui::TextField*>(w.findByTag(kSepPageListTag))->text(), "");
    EXPECT_TRUE(mem::Click(w, kSepOKTag));
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(mem::PressEscape(w));
  });
  button->GetControlPtr()->performAction();
  // One alert for the whole test: the refused empty list. The accepted list, Cancel and Escape
  // must not raise any.
  EXPECT_EQ(dialog.toolkit.alerts().size(), 1u);
  EXPECT_NE(dialog.SeparatorIndex(), 0);
  // The summary names the pages while a separator is chosen.
  std::string error;
  dialog.panel->saveValuesAndReturnError(error);
  auto summary = dialog.panel->summaryInfo();
  EXPECT_EQ(summary.entries["Separator pages"], "2,5,9");  // as the field shows them
}

TEST(SeparatorWindow, TheTicketIsReadBackInEitherForm) {
  // A ticket may hold the spaced list or a form with slashes. The second row shows the slash form
  // turned into a list of two pages; the third has a part that is not a number, and the text is
  // shown unchanged instead of being dropped.
  const struct {
    const char* ticket;
    const char* shown;
  } cases[] = {{"2 5 9", "2,5,9"}, {"/50/32/49/48", "2,10"}, {"/x/50", "/x/50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticket);
    Dialog dialog;
    // Set before Open, since the window gets its list when the panel is restored.
    dialog.host.printSettings()->SetValue(kSeparatorPageTicket, c.ticket, false);
    dialog.Open();
    // Capturing the row by reference works because ActivateWindow runs the step before the loop
    // moves on.
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(dynamic_cast<vq::ui::TextField*>(w.findByTag(kSepPageListTag))->text(), c.shown);
      EXPECT_TRUE(mem::PressEscape(w));
    });
    EXPECT_EQ(dialog.features->getSepWnd()->ActivateWindow(), vq::ui::ModalResult::Cancel);
  }
}

TEST(SeparatorWindow, TheHelpButtonNamesItsPage) {
  Dialog dialog;
  dialog.Open();
  auto* window = dialog.features->getSepWnd();
  // The help button is found by its type among the window's controls, as the test has no tag for
  // it.
  for (auto& control : window->getCtrlGroupArrayRef()) {
    if (auto* h = dynamic_cast<PHelpButton*>(control.get())) {
      EXPECT_EQ(h->page(), "SpecifyPosition.htm");
    }
  }
  EXPECT_EQ(window->window()->title(), "Separator Pages");
}

// ---- Tab margin ---------------------------------------------------------------------------------

std::string FieldText(vq::ui::Window& w, int tag) {
  // The cast result is used without a check, so the tag must belong to a text field of this
  // window.
  return dynamic_cast<vq::ui::TextField*>(w.findByTag(tag))->text();
}
int StepperValue(vq::ui::Window& w, int tag) {
  // Steppers count in the smallest unit the field can show: tenths of a millimetre and hundredths
  // of an inch for the tab margin, whole millimetres and tenths of an inch for the booklet margin,
  // and plain numbers in the count windows.
  return dynamic_cast<vq::ui::Stepper*>(w.findByTag(tag))->value();
}
// Hiding a control doesn't empty it. The tests rely on this when they read the text and stepper of
// the unit that isn't shown.
bool Hidden(vq::ui::Window& w, int tag) { return w.findByTag(tag)->isHidden(); }

vq::ui::ModalResult OpenTabMargin(Dialog& dialog) {
  // Opens the window without its setup button and returns when a scripted step has closed it. The
  // result tells whether OK or one of Cancel and Escape did so.
  return dialog.features->getTabMarginWnd()->ActivateWindow();
}

// Follows one typed length to the steppers, the other unit and the tickets. For 15 mm the stepper
// is 150, 150 / 2.54 = 59.06 rounds to 59, and the inch field reads 0.59. The other way, 0.59 in
// gives 59 x 2.54 = 149.86, so 150 and 15.0 mm.
TEST(TabMarginWindow, TypedLengthsMoveTheSteppersAndTheOtherUnitAndReachTheTickets) {
  const struct {
    bool inches;
    const char* typed;
    int stepper;         // the typed unit's stepper
    const char* hidden;  // the other unit's field
    int hiddenStepper;
  } cases[] =
      {
          {false, "12.7", 127, "0.50", 50}, {false, "15", 150, "0.59", 59},
          {false, "0", 0, "0.00", 0},       {false, "6.4", 64, "0.25", 25},
          {true, "0.25", 25, "6.4", 64},  // 0.25 x 25.4 x 10 = 63.5 in single precision: 64
          {true, "0.5", 50, "12.7", 127},   {true, "0.59", 59, "15.0", 150},
          {true, "0", 0, "0.0", 0},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog dialog;
    dialog.Open();
    ASSERT_TRUE(dialog.features->getTabMarginWnd());
    // Tags 211 and 212 are the inch field and stepper, 213 and 214 the millimetre pair. Radio 216
    // chooses inches and 215 millimetres. Controls 203 and 202 hide and show along with the
    // millimetre and the inch field.
    const int field = c.inches ? 211 : 213, stepper = c.inches ? 212 : 214;
    const int other = c.inches ? 213 : 211, otherStepper = c.inches ? 214 : 212;
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_FALSE(Hidden(w, 213));
      EXPECT_TRUE(Hidden(w, 211));
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, 216));
        EXPECT_TRUE(Hidden(w, 213));
        EXPECT_TRUE(Hidden(w, 203));
        EXPECT_FALSE(Hidden(w, 211));
        EXPECT_FALSE(Hidden(w, 202));
      }
      EXPECT_TRUE(mem::Type(w, field, c.typed));
      // Checked before OK is pressed, because the stepper and the other unit must follow the
      // typing itself and not wait for the window to close.
      EXPECT_EQ(StepperValue(w, stepper), c.stepper);
      EXPECT_EQ(FieldText(w, other), c.hidden);
      EXPECT_EQ(StepperValue(w, otherStepper), c.hiddenStepper);
      EXPECT_TRUE(mem::Click(w, kTabOKTag));
    });
    EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::OK);
    EXPECT_TRUE(dialog.toolkit.alerts().empty());
    EXPECT_TRUE(dialog.panel->shouldPrint());
    // Sorts the two stepper values by role. The tickets are fixed to a unit, so which of them
    // receives the typed value and which the converted one depends on the row.
    const std::string own = std::to_string(c.stepper), converted = std::to_string(c.hiddenStepper);
    EXPECT_EQ(dialog.Setting(kTabMarginMMShiftTicket), c.inches ? converted : own);
    EXPECT_EQ(dialog.Setting(kTabMarginInchesShiftTicket), c.inches ? own : converted);
    // The typed text is stored as it stands, so "15" doesn't become "15.0". The converted unit has
    // no typed text and gets the full form its stepper value produces, such as "0.59".
    EXPECT_EQ(dialog.Setting(c.inches ? kTabMarginInchesTextTicket : kTabMarginMMTextTicket),
              c.typed);
    EXPECT_EQ(dialog.Setting(c.inches ? kTabMarginMMTextTicket : kTabMarginInchesTextTicket),
              c.hidden);
    // The unit is kept in two tickets that must be opposites. Both are checked, since one of them
    // alone wouldn't show that the other was cleared.
    EXPECT_EQ(dialog.Setting(kTabMarginInchesRadioTicket), c.inches ? "1" : "0");
    EXPECT_EQ(dialog.Setting(kTabMarginMMRadioTicket), c.inches ? "0" : "1");
  }
}

TEST(TabMarginWindow, RefusedNumbersKeepTheWindowOpenAndEscapeKeepsTheStoredLength) {
  // These texts can be typed but don't pass OK. Some are unfinished numbers, such as "12." and
  // ".5"; others are out of range, such as 15.1 mm or 0.60 in. Refusing them during typing would
  // get in the way of entering a longer number, so the full check comes at OK. The message depends
  // on the chosen unit.
  const struct {
    bool inches;
    const char* typed;
    const char* message;
  } cases[] = {
      {false, "12.", "Message22b"},  {false, ".5", "Message22b"}, {false, "15.1", "Message22b"},
      {false, "1.2.", "Message22b"}, {false, "20", "Message22b"}, {false, "", "Message22b"},
      {true, "0.60", "Message22b2"}, {true, "1", "Message22b2"},  {true, ".5", "Message22b2"},
      {true, "0.", "Message22b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog dialog;
    dialog.Open();
    const int field = c.inches ? 211 : 213;
    dialog.toolkit.script([&](vq::ui::Window& w) {
      // The inch field is hidden at first. The radio has to be clicked before typing, so that OK
      // checks the inch text and not the millimetre default.
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, 216));
      }
      EXPECT_TRUE(mem::Type(w, field, c.typed));
      EXPECT_TRUE(mem::Click(w, kTabOKTag));
      // A refusal must leave the user where the mistake can be corrected: window open and the
      // offending field focused.
      EXPECT_TRUE(w.isRunningModal());
      EXPECT_TRUE(w.findByTag(field)->hasFocus());
      EXPECT_TRUE(mem::PressEscape(w));
    });
    EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::Cancel);
    ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
    EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
              dialog.features->GetPDEBundleRef()->LocalizedString(c.message));
    EXPECT_TRUE(dialog.panel->shouldPrint());
    // Nothing was stored before, so the tickets carry the defaults, 12.7 mm and 0.50 in.
    // Millimetres are expected for the inch rows too: Escape takes back the unit click along with
    // the text.
    EXPECT_EQ(dialog.Setting(kTabMarginMMShiftTicket), "127");
    EXPECT_EQ(dialog.Setting(kTabMarginInchesShiftTicket), "50");
    EXPECT_EQ(dialog.Setting(kTabMarginMMRadioTicket), "1");
  }
}

TEST(TabMarginWindow, TooLongOrLetteredEditsAreRefusedAsTyped) {
  Dialog dialog;
  dialog.Open();
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // Here the edit itself is refused and Type returns false. "1.2." with four characters can be
    // entered in the test above, while "1.2.3" with five can't; "1a" is short enough but has a
    // letter.
    for (const char* typed : {"12.75", "1.2.3", "1a"}) {
      EXPECT_FALSE(mem::Type(w, 213, typed)) << typed;
    }
    EXPECT_EQ(FieldText(w, 213), "12.7");
    EXPECT_EQ(StepperValue(w, 214), 127);
    EXPECT_TRUE(mem::PressEscape(w));
  });
  OpenTabMargin(dialog);
  // A lower bound, as what matters is that the three refused edits are audible, not how many beeps
  // an edit gives.
  EXPECT_GE(dialog.toolkit.beeps(), 3);
}

// Walks the millimetre stepper through one long modal run, so later checks build on earlier ones:
// the beep count adds up, and each click starts from the value the lines before it left.
TEST(TabMarginWindow, StepperClicksMoveTheFieldAndBeepAtTheLimits) {
  Dialog dialog;
  dialog.Open();
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // The default 12.7 mm shows as 0.50 in.
    EXPECT_EQ(FieldText(w, 213), "12.7");
    EXPECT_EQ(FieldText(w, 211), "0.50");
    EXPECT_TRUE(mem::StepDown(w, 214));
    EXPECT_EQ(FieldText(w, 213), "12.6");
    EXPECT_EQ(FieldText(w, 211), "0.50");  // 126 / 2.54 = 49.6
    EXPECT_TRUE(mem::StepDown(w, 214));
    EXPECT_TRUE(mem::StepDown(w, 214));
    // Three clicks from 12.7 lead to 12.4. In inches that is 124 / 2.54 = 48.8, rounded to 49, the
    // first of these clicks that moves the hidden field.
    EXPECT_EQ(FieldText(w, 213), "12.4");
    EXPECT_EQ(FieldText(w, 211), "0.49");
    EXPECT_EQ(StepperValue(w, 212), 49);
    EXPECT_EQ(dialog.toolkit.beeps(), 0);
    // At the top and the bottom a click beeps and changes nothing.
    EXPECT_TRUE(mem::Type(w, 213, "15"));
    // StepUp reports that the click was delivered, not that the value moved. That is why it is
    // expected to be true at the limit as well.
    EXPECT_TRUE(mem::StepUp(w, 214));
    EXPECT_EQ(dialog.toolkit.beeps(), 1);
    // The text stays "15" and isn't rewritten as "15.0", which shows that a click at the limit
    // leaves the field untouched.
    EXPECT_EQ(FieldText(w, 213), "15");
    EXPECT_EQ(StepperValue(w, 214), 150);
    EXPECT_TRUE(mem::Type(w, 213, "0"));
    EXPECT_TRUE(mem::StepDown(w, 214));
    EXPECT_EQ(dialog.toolkit.beeps(), 2);
    EXPECT_EQ(FieldText(w, 213), "0");
    // Typing back a value a click replaced still moves the stepper.
    EXPECT_TRUE(mem::StepUp(w, 214));
    EXPECT_EQ(FieldText(w, 213), "0.1");
    EXPECT_TRUE(mem::Type(w, 213, "0"));
    EXPECT_EQ(StepperValue(w, 214), 0);
    // An invalid field refuses the click with its message; the stepper stays.
    EXPECT_TRUE(mem::Type(w, 213, "5."));
    // Unlike the limits, an unreadable field answers with an alert and no beep; the beep count is
    // still 2 at the end of the test.
    EXPECT_TRUE(mem::StepUp(w, 214));
    EXPECT_EQ(dialog.toolkit.alerts().size(), 1u);
    EXPECT_EQ(StepperValue(w, 214), 0);
    EXPECT_EQ(FieldText(w, 213), "5.");
    // OK would refuse "5.", so a readable number has to be typed before the window can close.
    EXPECT_TRUE(mem::Type(w, 213, "7.5"));
    EXPECT_TRUE(mem::Click(w, kTabOKTag));
  });
  EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::OK);
  EXPECT_EQ(dialog.toolkit.beeps(), 2);
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.Setting(kTabMarginMMShiftTicket), "75");
  EXPECT_EQ(dialog.Setting(kTabMarginMMTextTicket), "7.5");
}

// 20 mm is over the 15.0 maximum, so there is no length to convert and the unit can't change. The
// click is delivered, yet both radios and both fields must stay as they were; checking the four of
// them would reveal a switch that was only half taken back.
TEST(TabMarginWindow, TheUnitRadioRefusesToSwitchFromAnInvalidField) {
  Dialog dialog;
  dialog.Open();
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, 213, "20"));
    EXPECT_TRUE(mem::Click(w, 216));
    EXPECT_EQ(dynamic_cast<vq::ui::StateButton*>(w.findByTag(215))->state(), 1);
    EXPECT_EQ(dynamic_cast<vq::ui::StateButton*>(w.findByTag(216))->state(), 0);
    EXPECT_FALSE(Hidden(w, 213));
    EXPECT_TRUE(Hidden(w, 211));
    EXPECT_TRUE(mem::PressEscape(w));
  });
  OpenTabMargin(dialog);
  // One alert, from the radio click. Escape leaves without checking the field, or the invalid 20
  // would raise a second one.
  ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
  EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
            dialog.features->GetPDEBundleRef()->LocalizedString("Message22b"));
}

// Takes one dialog through OK, Cancel, Escape and Default, opening the window again each time to
// see what was kept. Lengths and unit belong together: a cancelled visit has to restore both.
TEST(TabMarginWindow, CancelDefaultReopenAndTheSummary) {
  Dialog dialog;
  dialog.Open();
  // Inches, 0.25, OK.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Click(w, 216));
    EXPECT_TRUE(mem::Type(w, 211, "0.25"));
    EXPECT_TRUE(mem::Click(w, kTabOKTag));
  });
  EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::OK);
  // Reopened: inches still chosen; switched back and changed, then cancelled.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, 211), "0.25");
    EXPECT_FALSE(Hidden(w, 211));
    EXPECT_TRUE(Hidden(w, 213));
    EXPECT_TRUE(mem::Click(w, 215));
    // Switching the unit shows the length already converted: 0.25 in is 63.5 tenths of a
    // millimetre, rounded up to 64.
    EXPECT_EQ(FieldText(w, 213), "6.4");
    EXPECT_TRUE(mem::Type(w, 213, "3"));
    EXPECT_TRUE(mem::Click(w, kTabCancelTag));
  });
  EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::Cancel);
  // The cancelled switch left nothing behind; Default brings back millimetres and 12.7.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, 211), "0.25");
    EXPECT_FALSE(Hidden(w, 211));
    EXPECT_TRUE(Hidden(w, 213));
    EXPECT_TRUE(mem::PressEscape(w));
  });
  EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::Cancel);
  std::string error;
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.Setting(kTabMarginInchesShiftTicket), "25");
  // The summary names the length only while the panel's tab-margin switch is on.
  const std::string title = dialog.features->GetPDEBundleRef()->LocalizedString("Tab Margin Text");
  // Absence is tested with count, since indexing the map would add an empty entry under the title.
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(title), 0u);
  auto* row = dialog.features->FindRow<PFCheckBoxExt>("VQTabMarginShiftEx");
  ASSERT_TRUE(row);
  auto* box = dynamic_cast<vq::ui::StateButton*>(row->GetControlPtr());
  // setState changes the box alone; performAction runs the handler a click would run, so the panel
  // learns of the change.
  box->setState(1);
  box->performAction();
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.panel->summaryInfo().entries[title], "0.25 inch");

  dialog.toolkit.script([&](vq::ui::Window& w) {
    // Default moves the window back to millimetres and 12.7 at once, and the OK below makes it the
    // applied length that the summary then names.
    EXPECT_TRUE(mem::Click(w, kTabDefaultTag));
    EXPECT_EQ(FieldText(w, 213), "12.7");
    EXPECT_EQ(FieldText(w, 211), "0.50");
    EXPECT_FALSE(Hidden(w, 213));
    EXPECT_TRUE(Hidden(w, 211));
    EXPECT_TRUE(mem::Click(w, kTabOKTag));
  });
  EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::OK);
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.panel->summaryInfo().entries[title], "12.7 mm");
  EXPECT_EQ(dialog.Setting(kTabMarginMMShiftTicket), "127");
  EXPECT_EQ(dialog.Setting(kTabMarginMMRadioTicket), "1");
}

// Restores a length from the two stepper tickets without any text ticket, so the field texts must
// be derived: 33 becomes "3.3" and 13 becomes "0.13". The pair agrees, as 33 / 2.54 = 12.99.
TEST(TabMarginWindow, StoredTicketsAreShownAndItsSetupButtonShows) {
  Dialog dialog;
  dialog.host.printSettings()->SetValue(kTabMarginMMShiftTicket, "33", false);
  dialog.host.printSettings()->SetValue(kTabMarginInchesShiftTicket, "13", false);
  dialog.Open();
  auto* button = dialog.features->GetPanelControl(&TabMarginSetupBtnCtrlID);
  ASSERT_TRUE(button);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, 213), "3.3");
    EXPECT_EQ(FieldText(w, 211), "0.13");
    EXPECT_EQ(w.title(), "Tab Margin Shift");
    EXPECT_TRUE(mem::PressEscape(w));
  });
  EXPECT_EQ(OpenTabMargin(dialog), vq::ui::ModalResult::Cancel);
}

// ---- Booklet margin ----------------------------------------------------------------------------

vq::ui::ModalResult OpenBookletMargin(Dialog& dialog) {
  return dialog.features->getBookletMarginWnd()->ActivateWindow();
}

// The booklet counterpart of the tab-margin test, with a coarser scale: whole millimetres up to 25
// and tenths of an inch up to 1.0. The millimetre ticket is doubled and the inch ticket is not.
// For 0.3 in the length is 7.62 mm, shown as 8, and the tickets hold "16" and "3".
TEST(BookletMarginWindow, TypedLengthsMoveTheSteppersAndTheOtherUnitAndReachTheTickets) {
  const struct {
    bool inches;
    const char* typed;
    int stepper;         // the typed unit's stepper
    const char* hidden;  // the other unit's field
    int hiddenStepper;
    const char* mmShift;  // the millimetre ticket: twice the millimetres
  } cases[] = {
      {false, "12", 12, "0.5", 5, "24"},   // 12 / 2.54 = 4.72 tenths
      {false, "25", 25, "1.0", 10, "50"},  // 9.84 tenths
      {false, "13", 13, "0.5", 5, "26"},   // 5.12 tenths
      {false, "0", 0, "0.0", 0, "0"},     {true, "0.3", 3, "8", 8, "16"},  // 7.62 mm
      {true, "0.5", 5, "13", 13, "26"},                                    // 12.7 mm
      {true, "1.0", 10, "25", 25, "50"},                                   // 25.4 mm
      {true, "0", 0, "0", 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog dialog;
    dialog.Open();
    ASSERT_TRUE(dialog.features->getBookletMarginWnd());
    // Tags 311 and 312 are the inch field and stepper, 313 and 314 the millimetre pair; radios 315
    // and 316 choose millimetres and inches. Controls 304 and 302 hide and show with the
    // millimetre and the inch field.
    const int field = c.inches ? 311 : 313, stepper = c.inches ? 312 : 314;
    const int other = c.inches ? 313 : 311, otherStepper = c.inches ? 314 : 312;
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_FALSE(Hidden(w, 313));
      EXPECT_TRUE(Hidden(w, 311));
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, 316));
        EXPECT_TRUE(Hidden(w, 313));
        EXPECT_TRUE(Hidden(w, 304));
        EXPECT_FALSE(Hidden(w, 311));
        EXPECT_FALSE(Hidden(w, 302));
      }
      EXPECT_TRUE(mem::Type(w, field, c.typed));
      EXPECT_EQ(StepperValue(w, stepper), c.stepper);
      EXPECT_EQ(FieldText(w, other), c.hidden);
      EXPECT_EQ(StepperValue(w, otherStepper), c.hiddenStepper);
      EXPECT_TRUE(mem::Click(w, kBookletOKTag));
    });
    EXPECT_EQ(OpenBookletMargin(dialog), vq::ui::ModalResult::OK);
    EXPECT_TRUE(dialog.toolkit.alerts().empty());
    EXPECT_TRUE(dialog.panel->shouldPrint());
    // The inch ticket holds tenths whichever unit was typed, so the expected number comes from the
    // typed or the converted stepper.
    const int inchTenths = c.inches ? c.stepper : c.hiddenStepper;
    EXPECT_EQ(dialog.Setting(kBookletMarginMMShiftTicket), c.mmShift);
    EXPECT_EQ(dialog.Setting(kBookletMarginInchesShiftTicket), std::to_string(inchTenths));
    EXPECT_EQ(
        dialog.Setting(c.inches ? kBookletMarginInchesTextTicket : kBookletMarginMMTextTicket),
        c.typed);
    EXPECT_EQ(
        dialog.Setting(c.inches ? kBookletMarginMMTextTicket : kBookletMarginInchesTextTicket),
        c.hidden);
    EXPECT_EQ(dialog.Setting(kBookletMarginInchesRadioTicket), c.inches ? "1" : "0");
    EXPECT_EQ(dialog.Setting(kBookletMarginMMRadioTicket), c.inches ? "0" : "1");
    // No row touches the automatic-fit box, so OK has to write its initial state, which is on.
    EXPECT_EQ(dialog.Setting(kAutoFitSwitchTicket), "1");
  }
}

TEST(BookletMarginWindow, RefusedNumbersKeepTheWindowOpenWithTheirMessage) {
  // As in the tab window, these can be typed and fail at OK: 26 mm and 1.1 in are just over the
  // limits, and ".5", "0." and "1.." aren't complete numbers. An empty field counts as refused in
  // both units.
  const struct {
    bool inches;
    const char* typed;
    const char* message;
  } cases[] = {
      {false, "26", "Message22e"}, {false, "", "Message22e"},    {true, "1.1", "Message22e2"},
      {true, ".5", "Message22e2"}, {true, "0.", "Message22e2"},  {true, "2", "Message22e2"},
      {true, "", "Message22e2"},   {true, "1..", "Message22e2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog dialog;
    dialog.Open();
    const int field = c.inches ? 311 : 313;
    dialog.toolkit.script([&](vq::ui::Window& w) {
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, 316));
      }
      EXPECT_TRUE(mem::Type(w, field, c.typed));
      EXPECT_TRUE(mem::Click(w, kBookletOKTag));
      EXPECT_TRUE(w.isRunningModal());
      EXPECT_TRUE(w.findByTag(field)->hasFocus());
      EXPECT_TRUE(mem::PressEscape(w));
    });
    EXPECT_EQ(OpenBookletMargin(dialog), vq::ui::ModalResult::Cancel);
    ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
    EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
              dialog.features->GetPDEBundleRef()->LocalizedString(c.message));
    EXPECT_TRUE(dialog.panel->shouldPrint());
    // Escape leaves the initial width of 0 and millimetres as the unit, also for the rows that had
    // switched to inches.
    EXPECT_EQ(dialog.Setting(kBookletMarginMMShiftTicket), "0");
    EXPECT_EQ(dialog.Setting(kBookletMarginMMRadioTicket), "1");
  }
}

TEST(BookletMarginWindow, EditsTheFieldsCannotHoldAreRefusedAsTyped) {
  // Edits that never enter the field. The millimetre field refuses a point and a third digit, the
  // inch field a second decimal; signs and letters are refused too.
  const struct {
    bool inches;
    const char* typed;
  } cases[] = {
      {false, "1.5"}, {false, "-1"}, {false, "100"}, {true, "0.55"}, {true, "1a"}, {true, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog dialog;
    dialog.Open();
    dialog.toolkit.script([&](vq::ui::Window& w) {
      if (c.inches) {
        EXPECT_TRUE(mem::Click(w, 316));
      }
      EXPECT_FALSE(mem::Type(w, c.inches ? 311 : 313, c.typed));
      // Text and stepper are compared with the opening state, since a refused edit must not leave
      // part of its characters behind.
      EXPECT_EQ(FieldText(w, c.inches ? 311 : 313), c.inches ? "0.0" : "0");
      EXPECT_EQ(StepperValue(w, c.inches ? 312 : 314), 0);
      EXPECT_TRUE(mem::PressEscape(w));
    });
    OpenBookletMargin(dialog);
    EXPECT_GE(dialog.toolkit.beeps(), 1);
  }
}

// Steps both units in one modal run and counts the beeps as they add up. The two scales differ
// enough that one click in millimetres may leave the inch field alone, while one click in inches
// can move the millimetres by two.
TEST(BookletMarginWindow, StepperClicksMoveTheFieldAndBeepOutsideTheRange) {
  Dialog dialog;
  dialog.Open();
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, 313), "0");
    EXPECT_EQ(FieldText(w, 311), "0.0");
    // Below the range: a beep and nothing moves.
    EXPECT_TRUE(mem::StepDown(w, 314));
    EXPECT_EQ(dialog.toolkit.beeps(), 1);
    EXPECT_EQ(FieldText(w, 313), "0");
    EXPECT_EQ(StepperValue(w, 314), 0);
    EXPECT_TRUE(mem::StepUp(w, 314));
    EXPECT_EQ(FieldText(w, 313), "1");
    EXPECT_EQ(FieldText(w, 311), "0.0");  // 1 / 2.54 = 0.39 tenths
    EXPECT_TRUE(mem::StepUp(w, 314));
    EXPECT_EQ(FieldText(w, 313), "2");
    EXPECT_EQ(FieldText(w, 311), "0.1");  // 0.79 tenths
    EXPECT_EQ(StepperValue(w, 312), 1);
    // Above the range.
    EXPECT_TRUE(mem::Type(w, 313, "25"));
    EXPECT_TRUE(mem::StepUp(w, 314));
    EXPECT_EQ(dialog.toolkit.beeps(), 2);
    EXPECT_EQ(FieldText(w, 313), "25");
    EXPECT_EQ(StepperValue(w, 314), 25);
    EXPECT_EQ(FieldText(w, 311), "1.0");
    // The inch stepper in tenths, and its limits.
    EXPECT_TRUE(mem::Click(w, 316));
    // Switching to inches keeps the converted value: 25 mm is 9.84 tenths, rounded to 10. That is
    // the inch maximum, so the next click up beeps.
    EXPECT_EQ(StepperValue(w, 312), 10);
    EXPECT_TRUE(mem::StepUp(w, 312));
    EXPECT_EQ(dialog.toolkit.beeps(), 3);
    EXPECT_EQ(FieldText(w, 311), "1.0");
    EXPECT_TRUE(mem::StepDown(w, 312));
    EXPECT_EQ(FieldText(w, 311), "0.9");
    EXPECT_EQ(FieldText(w, 313), "23");  // 22.86 mm
    EXPECT_TRUE(mem::Click(w, kBookletOKTag));
  });
  EXPECT_EQ(OpenBookletMargin(dialog), vq::ui::ModalResult::OK);
  EXPECT_EQ(dialog.toolkit.beeps(), 3);
  EXPECT_TRUE(dialog.panel->shouldPrint());
  // The click down left 9 tenths as the chosen length. 9 x 2.54 = 22.86 rounds to 23 mm, and the
  // millimetre ticket holds twice that, 46.
  EXPECT_EQ(dialog.Setting(kBookletMarginInchesShiftTicket), "9");
  EXPECT_EQ(dialog.Setting(kBookletMarginInchesTextTicket), "0.9");
  EXPECT_EQ(dialog.Setting(kBookletMarginMMShiftTicket), "46");
}

TEST(BookletMarginWindow, TheMillimetreTicketIsHalvedOnLoad) {
  // The halving drops the remainder, so 25 shows 12 and 1 shows 0. An odd ticket therefore doesn't
  // survive a visit: 25 is read as 12 and written back as 24.
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"24", "12"}, {"25", "12"}, {"50", "25"}, {"1", "0"}, {"0", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Dialog dialog;
    dialog.host.printSettings()->SetValue(kBookletMarginMMShiftTicket, c.stored, false);
    dialog.Open();
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, 313), c.shown);
      EXPECT_EQ(StepperValue(w, 314), std::stoi(c.shown));
      // OK is pressed without any edit, to show that loading and storing by themselves use the
      // same factor of two.
      EXPECT_TRUE(mem::Click(w, kBookletOKTag));
    });
    EXPECT_EQ(OpenBookletMargin(dialog), vq::ui::ModalResult::OK);
    std::string error;
    dialog.panel->saveValuesAndReturnError(error);
    // Written back doubled, so a stored even value comes back unchanged.
    EXPECT_EQ(dialog.Setting(kBookletMarginMMShiftTicket), std::to_string(2 * std::stoi(c.shown)));
  }
}

// 26 mm is one over the maximum. The unit stays at millimetres with its field in view, and the one
// alert uses the millimetre message, as the check looks at the unit being left.
TEST(BookletMarginWindow, TheUnitRadioRefusesToSwitchFromAnInvalidField) {
  Dialog dialog;
  dialog.Open();
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, 313, "26"));
    EXPECT_TRUE(mem::Click(w, 316));
    EXPECT_EQ(dynamic_cast<vq::ui::StateButton*>(w.findByTag(315))->state(), 1);
    EXPECT_EQ(dynamic_cast<vq::ui::StateButton*>(w.findByTag(316))->state(), 0);
    EXPECT_FALSE(Hidden(w, 313));
    EXPECT_TRUE(Hidden(w, 311));
    EXPECT_TRUE(mem::PressEscape(w));
  });
  OpenBookletMargin(dialog);
  ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
  EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
            dialog.features->GetPDEBundleRef()->LocalizedString("Message22e"));
}

// Follows the booklet margin from the setup button to the summary. The width and the automatic-fit
// state reach the tickets as soon as the values are saved, but the summary must stay silent about
// both until a booklet binding is chosen and the margin switch is on.
TEST(BookletMarginWindow, TheSetupButtonOpensItAndTheSummaryFollowsTheSwitch) {
  Dialog dialog;
  dialog.Open();
  std::string error;
  auto* button = dialog.features->GetPanelControl(&BookletMarginSetupBtnCtrlID);
  ASSERT_TRUE(button);
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(w.title(), "Booklet Margin Shift");
    EXPECT_FALSE(Hidden(w, 310));
    EXPECT_TRUE(mem::Type(w, 313, "12"));
    EXPECT_TRUE(mem::Click(w, 310));  // automatic fit off
    EXPECT_TRUE(mem::Click(w, kBookletOKTag));
  });
  // The button's handler runs the whole modal window, so the scripted step has finished when it
  // returns.
  EXPECT_TRUE(button->UIEventHandler());
  EXPECT_EQ(dialog.toolkit.alerts().size(), 0u);
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.Setting(kBookletMarginMMShiftTicket), "24");
  EXPECT_EQ(dialog.Setting(kAutoFitSwitchTicket), "0");
  EXPECT_EQ(dialog.Setting(kBookletMarginMMTextTicket), "12");
  EXPECT_EQ(dialog.Setting(kBookletMarginInchesTextTicket), "0.5");
  const auto* bundle = dialog.features->GetPDEBundleRef();
  const std::string title = bundle->LocalizedString("Booklet Margin Text");
  const std::string fit = bundle->LocalizedString("Booklet Margin Auto Fit Text");
  // Saved tickets alone don't make a summary entry: the margin switch is still off here, although
  // the width ticket already reads 24.
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(title), 0u);
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(fit), 0u);
  // A booklet binding enables the panel's booklet margin switch; the switch on.
  auto* signature = dialog.features->FindRow<PFList>("VQSignature");
  ASSERT_TRUE(signature);
  auto* bindings = dynamic_cast<vq::ui::PopUp*>(signature->GetControlPtr());
  // The binding has to be chosen before the switch is set, because without a binding the switch is
  // disabled and counts as off.
  bindings->selectIndex(signature->GetIndexByStr("LeftSig"));
  bindings->performAction();
  auto* margin = dialog.features->GetPanelControl(&BookletMarginCheckBoxCtrlID);
  ASSERT_TRUE(margin);
  auto* box = dynamic_cast<vq::ui::StateButton*>(margin->GetControlPtr());
  ASSERT_TRUE(box);
  box->setState(1);
  box->performAction();
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.Setting(kBookletMarginSwitchTicket), "1");
  // The summary names the width the user typed, not the doubled number in the ticket.
  EXPECT_EQ(dialog.panel->summaryInfo().entries[title], "12 mm");
  // Automatic fit is listed along with the width, and reads Off because its box was clicked once
  // in the window above.
  EXPECT_EQ(dialog.panel->summaryInfo().entries[fit], bundle->LocalizedString("Off"));

  // The help button names the layout's margins page.
  for (auto& control : dialog.features->getBookletMarginWnd()->getCtrlGroupArrayRef()) {
    if (auto* h = dynamic_cast<PHelpButton*>(control.get())) {
      EXPECT_EQ(h->page(), "Margins_Booklet.htm");
    }
  }
}

TEST(BookletMarginWindow, TheLayoutWithoutAutomaticFitHidesTheBoxButKeepsItsTicket) {
  // Declared first and so destroyed last, after the host that was built on the file written into
  // it.
  featurestest::ScratchDir scratch;
  std::ifstream in(featurestest::SamplePPD());
  std::stringstream text;
  text << in.rdbuf();
  std::string ppd = text.str();
  const std::string from = "\"Default00-Booklet\"";
  const auto at = ppd.find(from);
  // Stops the test if the text isn't in the sample PPD. The replacement would otherwise have
  // nothing to change, and the test would run on the wrong layout.
  ASSERT_NE(at, std::string::npos);
  ppd.replace(at, from.size(), "\"Default00-Type02\"");
  const std::string path = scratch.Write("type02.ppd", ppd);

  // Repeats by hand what Dialog does, since Dialog is tied to the sample PPD and this test needs
  // the altered copy. The order is the same: make the panels, ask for the view, then restore the
  // values.
  mem::MemoryToolkit toolkit;
  vq::host::TestHost host(toolkit, path);
  PrintFeaturesPDENTPlugin factory;
  auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
  ASSERT_FALSE(panels.empty());
  auto* features = dynamic_cast<PrintFeaturesPDENT*>(panels.front().get());
  ASSERT_TRUE(features);
  ASSERT_TRUE(panels.front()->panelView());
  std::string error;
  ASSERT_TRUE(panels.front()->restoreValuesAndReturnError(error));
  ASSERT_TRUE(features->getBookletMarginWnd());
  // Opens the window twice, as the box has to be hidden again at a later opening and not just at
  // the first.
  for (int opening = 0; opening < 2; ++opening) {
    toolkit.script([&](vq::ui::Window& w) {
      EXPECT_TRUE(Hidden(w, 310));
      EXPECT_FALSE(Hidden(w, 313));
      EXPECT_TRUE(mem::Click(w, kBookletOKTag));
    });
    EXPECT_EQ(features->getBookletMarginWnd()->ActivateWindow(), vq::ui::ModalResult::OK);
  }
  panels.front()->saveValuesAndReturnError(error);
  // The hidden box still counts as ticked. Its ticket is written as "1" even though the user can't
  // see or change it in this layout.
  EXPECT_EQ(host.printSettings()->GetValue(kAutoFitSwitchTicket).value_or("<missing>"), "1");
}

// A dialog opened on stored settings names the stored lengths in its summary before any window
// is opened (the fields once showed their initial values until then).
TEST(LengthWindows, StoredLengthsReachTheSummaryOnRestore) {
  // Each row combines stored tickets with a PPD choice and gives the summary entry expected
  // straight after the restore. The numbers are scaled on the way: a booklet ticket of 24
  // half-millimetres is 12 mm, 7 tenths are 0.7 inch, and tab values of 64 and 25 give 6.4 mm and
  // 0.25 inch.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    // PPD choices the summary needs: the switch, or the binding that enables the booklet switch
    std::pair<const char*, const char*> mark;
    const char* title;
    // Null means that the summary must have no entry under this title.
    const char* value;
  } cases[] = {
      {"booklet millimetres",
       {{kBookletMarginSwitchTicket, "1"}, {kBookletMarginMMShiftTicket, "24"}},
       {"VQSignature", "LeftSig"},
       "Booklet Margin Text",
       "12 mm"},
      {"booklet inches",
       {{kBookletMarginSwitchTicket, "1"},
        {kBookletMarginInchesShiftTicket, "7"},
        {kBookletMarginInchesRadioTicket, "1"},
        {kBookletMarginMMRadioTicket, "0"}},
       {"VQSignature", "LeftSig"},
       "Booklet Margin Text",
       "0.7 inch"},
      {"tab millimetres",
       {{kTabMarginMMShiftTicket, "64"}},
       {"VQTabMarginShiftEx", "True"},
       "Tab Margin Text",
       "6.4 mm"},
      // Without a binding the switch is disabled and off for the printer: no width is listed.
      {"booklet switch without a binding",
       {{kBookletMarginSwitchTicket, "1"}, {kBookletMarginMMShiftTicket, "24"}},
       {"VQSignature", "None"},
       "Booklet Margin Text",
       nullptr},
      {"tab inches",
       {{kTabMarginInchesShiftTicket, "25"},
        {kTabMarginInchesRadioTicket, "1"},
        {kTabMarginMMRadioTicket, "0"}},
       {"VQTabMarginShiftEx", "True"},
       "Tab Margin Text",
       "0.25 inch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog;
    for (const auto& [key, value] : c.stored)
      dialog.host.printSettings()->SetValue(key, value, false);
    // The choice goes to the host before Open, together with the tickets, so that the restore
    // finds both in place.
    EXPECT_TRUE(dialog.host.willChangePPDOptionKeyValue(c.mark.first, c.mark.second));
    dialog.Open();
    const std::string title = dialog.features->GetPDEBundleRef()->LocalizedString(c.title);
    const auto summary = dialog.panel->summaryInfo();
    // Checked with ASSERT before the value is read, because at() throws when the title isn't
    // there.
    ASSERT_EQ(summary.entries.count(title), c.value ? 1u : 0u);
    if (c.value) {
      EXPECT_EQ(summary.entries.at(title), c.value);
    }
  }
}

// ---- The count windows: number in sequence, offset per pages, offset per copies -------------

struct CountWindow {
  const char* name;
  // Pointer to the getter of one window. It lets the same tests run over the three count windows,
  // which differ just in tags, tickets, message and range.
  PopupWinInPanel* (PrintFeaturesPDENT::*window)();
  int field, stepper;
  WndButtonTags buttons;
  // The text ticket and the arrow ticket hold the same digits, since a count has a single unit and
  // nothing to convert.
  const char* textTicket;
  const char* arrowTicket;
  const char* message;
  // The range includes both ends. The default must lie below the maximum, because the stepper test
  // begins with a click up from it.
  int minimum, maximum, defaultValue;
};
// Order matters: the case tables below name a window by its position here, 0 to 2, so a new row
// belongs at the end.
const CountWindow kCountWindows[] = {
    {"number in sequence", &PrintFeaturesPDENT::getNumInSeqWnd, 612, 613, kNumInSeqButtonTags,
     kNumInSequenceTextTicket, kNumInSequenceArrowTicket, "Message22k", 1, 254, 3},
    {"offset per pages", &PrintFeaturesPDENT::getOffsetStackingPagesWnd, 602, 603,
     kOffsetPagesButtonTags, kOffsetStackingPagesTextTicket, kOffsetStackingPagesArrowTicket,
     "Message22l", 2, 65000, 2},
    {"offset per copies", &PrintFeaturesPDENT::getOffsetStackingUnitsWnd, 702, 703,
     kOffsetUnitsButtonTags, kOffsetStackingUnitsTextTicket, kOffsetStackingUnitsArrowTicket,
     "Message22m", 2, 9999, 2},
};

vq::ui::ModalResult OpenCount(Dialog& dialog, const CountWindow& c) {
  // The parentheses around the member access are needed, because a call binds more tightly than
  // ->*.
  return (dialog.features->*c.window)()->ActivateWindow();
}

// Tries the ends of the ranges, such as 1 and 254, with a few numbers inside them. The field opens
// on the default, typing moves the stepper at once, and OK puts the number into both tickets
// without an alert.
TEST(CountWindows, NumbersAcceptedOnOKReachBothTickets) {
  const struct {
    int window;
    const char* typed;
  } cases[] = {
      {0, "1"}, {0, "254"}, {0, "17"}, {1, "65000"}, {1, "2"}, {1, "300"}, {2, "9999"}, {2, "2"},
  };
  for (const auto& row : cases) {
    const CountWindow& c = kCountWindows[row.window];
    SCOPED_TRACE(std::string(c.name) + " " + row.typed);
    Dialog dialog;
    dialog.Open();
    ASSERT_TRUE((dialog.features->*c.window)());
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.defaultValue));
      EXPECT_TRUE(mem::Type(w, c.field, row.typed));
      EXPECT_EQ(StepperValue(w, c.stepper), std::stoi(row.typed));
      EXPECT_TRUE(mem::Click(w, c.buttons.ok));
    });
    EXPECT_EQ(OpenCount(dialog, c), vq::ui::ModalResult::OK);
    EXPECT_TRUE(dialog.toolkit.alerts().empty());
    EXPECT_TRUE(dialog.panel->shouldPrint());
    EXPECT_EQ(dialog.Setting(c.textTicket), row.typed);
    EXPECT_EQ(dialog.Setting(c.arrowTicket), row.typed);
  }
}

TEST(CountWindows, RefusedNumbersKeepTheWindowOpenWithTheirMessage) {
  // These numbers fit the width of their fields, so typing accepts them and the range check at OK
  // has to stop them: 255 is one over the limit of 254, and 65001 one over 65000. An empty field
  // is refused in the same way.
  const struct {
    int window;
    const char* typed;
  } cases[] = {
      {0, "0"},     {0, "255"}, {0, "999"}, {0, ""}, {1, "1"}, {1, "65001"},
      {1, "99999"}, {1, "0"},   {2, "1"},   {2, ""}, {2, "0"},
  };
  for (const auto& row : cases) {
    const CountWindow& c = kCountWindows[row.window];
    SCOPED_TRACE(std::string(c.name) + " '" + row.typed + "'");
    Dialog dialog;
    dialog.Open();
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_TRUE(mem::Type(w, c.field, row.typed));
      EXPECT_TRUE(mem::Click(w, c.buttons.ok));
      EXPECT_TRUE(w.isRunningModal());
      EXPECT_TRUE(w.findByTag(c.field)->hasFocus());
      EXPECT_TRUE(mem::PressEscape(w));
    });
    EXPECT_EQ(OpenCount(dialog, c), vq::ui::ModalResult::Cancel);
    ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
    EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText,
              dialog.features->GetPDEBundleRef()->LocalizedString(c.message));
    EXPECT_TRUE(dialog.panel->shouldPrint());
    // The refused number leaves no trace; the ticket carries the default the window opened with.
    EXPECT_EQ(dialog.Setting(c.arrowTicket), std::to_string(c.defaultValue));
  }
}

TEST(CountWindows, TooLongOrLetteredEditsAreRefusedAsTyped) {
  // One digit too many is stopped while typing: four for number in sequence, six for the pages,
  // five for the copies. Letters, a sign and a decimal point are refused at any length.
  const struct {
    int window;
    const char* typed;
  } cases[] = {{0, "1000"}, {0, "1a"}, {0, "-1"}, {1, "100000"}, {2, "10000"}, {2, "2.5"}};
  for (const auto& row : cases) {
    const CountWindow& c = kCountWindows[row.window];
    SCOPED_TRACE(std::string(c.name) + " " + row.typed);
    Dialog dialog;
    dialog.Open();
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_FALSE(mem::Type(w, c.field, row.typed));
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.defaultValue));
      EXPECT_EQ(StepperValue(w, c.stepper), c.defaultValue);
      EXPECT_TRUE(mem::PressEscape(w));
    });
    OpenCount(dialog, c);
    EXPECT_GE(dialog.toolkit.beeps(), 1);
  }
}

// Runs one sequence on each window: up from the default, up at the maximum, down at the minimum,
// up again, then a click on an invalid field. The two limit clicks beep and leave the text; the
// invalid field raises the alert instead.
TEST(CountWindows, StepperClicksMoveTheFieldAndBeepAtTheLimits) {
  for (const CountWindow& c : kCountWindows) {
    SCOPED_TRACE(c.name);
    Dialog dialog;
    dialog.Open();
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_TRUE(mem::StepUp(w, c.stepper));
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.defaultValue + 1));
      EXPECT_TRUE(mem::Type(w, c.field, std::to_string(c.maximum)));
      EXPECT_TRUE(mem::StepUp(w, c.stepper));
      EXPECT_EQ(dialog.toolkit.beeps(), 1);
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.maximum));
      EXPECT_TRUE(mem::Type(w, c.field, std::to_string(c.minimum)));
      EXPECT_TRUE(mem::StepDown(w, c.stepper));
      EXPECT_EQ(dialog.toolkit.beeps(), 2);
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.minimum));
      EXPECT_TRUE(mem::StepUp(w, c.stepper));
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.minimum + 1));
      // An invalid field refuses the click with its message.
      EXPECT_TRUE(mem::Type(w, c.field, "0"));
      EXPECT_TRUE(mem::StepUp(w, c.stepper));
      EXPECT_EQ(dialog.toolkit.alerts().size(), 1u);
      EXPECT_EQ(FieldText(w, c.field), "0");
      // Typed in place of the 0, which OK would refuse. The minimum plus one also differs from the
      // number the limit check left, so the tickets show that OK took the latest text.
      EXPECT_TRUE(mem::Type(w, c.field, std::to_string(c.minimum + 1)));
      EXPECT_TRUE(mem::Click(w, c.buttons.ok));
    });
    EXPECT_EQ(OpenCount(dialog, c), vq::ui::ModalResult::OK);
    EXPECT_TRUE(dialog.panel->shouldPrint());
    EXPECT_EQ(dialog.Setting(c.arrowTicket), std::to_string(c.minimum + 1));
    EXPECT_EQ(dialog.Setting(c.textTicket), std::to_string(c.minimum + 1));
  }
}

TEST(CountWindows, StoredCountsShowCancelKeepsThemAndDefaultRestores) {
  for (const CountWindow& c : kCountWindows) {
    SCOPED_TRACE(c.name);
    Dialog dialog;
    // 7 is inside the three ranges and differs from their defaults of 3, 2 and 2, so the field
    // can't show it by chance. The arrow ticket alone is enough to fill the field.
    dialog.host.printSettings()->SetValue(c.arrowTicket, "7", false);
    dialog.Open();
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, c.field), "7");
      EXPECT_TRUE(mem::Type(w, c.field, "9"));
      EXPECT_TRUE(mem::Click(w, c.buttons.cancel));
    });
    EXPECT_EQ(OpenCount(dialog, c), vq::ui::ModalResult::Cancel);
    // The second visit must open on 7 again, not on the cancelled 9. Default then changes field
    // and stepper at once, while the ticket is checked after OK.
    dialog.toolkit.script([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, c.field), "7");
      EXPECT_TRUE(mem::Click(w, c.buttons.defaults));
      EXPECT_EQ(FieldText(w, c.field), std::to_string(c.defaultValue));
      EXPECT_EQ(StepperValue(w, c.stepper), c.defaultValue);
      EXPECT_TRUE(mem::Click(w, c.buttons.ok));
    });
    EXPECT_EQ(OpenCount(dialog, c), vq::ui::ModalResult::OK);
    EXPECT_TRUE(dialog.panel->shouldPrint());
    EXPECT_EQ(dialog.Setting(c.arrowTicket), std::to_string(c.defaultValue));
  }
}

PFOffsetStackingListCtrl* OffsetList(Dialog& dialog) {
  return dialog.features->FindRow<PFOffsetStackingListCtrl>("VQJog");
}
void ChooseOffset(Dialog& dialog, int index) {
  // Picks by position: 1 is per set, 3 per number of pages and 4 per number of copies. Choosing 3
  // or 4 can run a modal window inside performAction, so its step has to be queued first.
  auto* list = dynamic_cast<vq::ui::PopUp*>(OffsetList(dialog)->GetControlPtr());
  list->selectIndex(index);
  list->performAction();
}

TEST(OffsetStacking, ChoosingPagesOrCopiesOpensItsWindowOnceAndTheButtonFollows) {
  Dialog dialog;
  dialog.Open();
  ASSERT_TRUE(OffsetList(dialog));
  std::vector<std::string> opened;
  // The step notes the window's title and leaves with Escape. It can be queued several times, and
  // the list of titles then shows which windows opened and in what order.
  auto record = [&](vq::ui::Window& w) {
    opened.push_back(w.title());
    EXPECT_TRUE(mem::PressEscape(w));
  };
  // One step for the two choices that follow. The second choice repeats the current one and must
  // not open the window again.
  dialog.toolkit.script(record);
  ChooseOffset(dialog, 3);  // per number of pages
  ChooseOffset(dialog, 3);  // again: nothing opens
  dialog.toolkit.script(record);
  ChooseOffset(dialog, 4);  // per number of copies
  ChooseOffset(dialog, 1);  // per set: no window
  const std::vector<std::string> want{"Offset per Number of Pages", "Offset per Number of Copies"};
  EXPECT_EQ(opened, want);

  auto* button = dialog.features->GetPanelControl(&OffsetStackingSetupBtnCtrlID);
  ASSERT_TRUE(button);
  // The button shows (it has a window) and opens the window of the current choice.
  ASSERT_TRUE(dynamic_cast<PFSetupButton*>(button));
  EXPECT_TRUE(dynamic_cast<PFSetupButton*>(button)->TargetWindow());
  opened.clear();
  ChooseOffset(dialog, 4);
  opened.clear();
  // A fresh step for the button. The title it records shows that the button follows the list's
  // current choice instead of being bound to one window.
  dialog.toolkit.script(record);
  button->UIEventHandler();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Offset per Number of Copies");
}

TEST(OffsetStacking, TheListTicketIsWrittenAtEveryStoreAndSummariesFollowTheChoice) {
  Dialog dialog;
  dialog.Open();
  std::string error;
  ASSERT_TRUE(dialog.panel->saveValuesAndReturnError(error));
  // The ticket counts from 1 while the pop-up counts from 0: position 1 is stored as "2" and
  // position 3 as "4". An untouched panel writes its value as well.
  EXPECT_EQ(dialog.Setting(kOffsetStackingListTicket), "1");
  const std::string pages =
      dialog.features->GetPDEBundleRef()->LocalizedString("Offset Stacking Pages Text");
  const std::string copies =
      dialog.features->GetPDEBundleRef()->LocalizedString("Offset Stacking Copies Text");
  ChooseOffset(dialog, 1);  // per set
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.Setting(kOffsetStackingListTicket), "2");
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(pages), 0u);
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(copies), 0u);
  // Removed by someone else, the ticket comes back at the next store without a change.
  dialog.host.printSettings()->Remove(kOffsetStackingListTicket);
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.Setting(kOffsetStackingListTicket), "2");

  // Queued before the choice, because choosing per number of pages opens the window that this step
  // fills with 40.
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, 602, "40"));
    EXPECT_TRUE(mem::Click(w, kOffsetPagesButtonTags.ok));
  });
  ChooseOffset(dialog, 3);
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.Setting(kOffsetStackingListTicket), "4");
  EXPECT_EQ(dialog.panel->summaryInfo().entries[pages], "40");
  // The copies window has a number of its own, but it isn't the current choice, so the summary
  // leaves it out.
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(copies), 0u);
}

TEST(NumInSequence, TheSummaryNamesTheNumberWhileTheSwitchIsOnAndTheButtonShows) {
  Dialog dialog;
  dialog.Open();
  auto* button = dialog.features->GetPanelControl(&NumInSequenceSetupBtnCtrlID);
  ASSERT_TRUE(button);
  ASSERT_TRUE(dynamic_cast<PFSetupButton*>(button));
  EXPECT_TRUE(dynamic_cast<PFSetupButton*>(button)->TargetWindow());
  const std::string title =
      dialog.features->GetPDEBundleRef()->LocalizedString("Number In Sequence Text");
  std::string error;
  dialog.panel->saveValuesAndReturnError(error);
  // The window already has its default of 3 here; the entry is absent because the switch is off.
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count(title), 0u);
  auto* row = dialog.features->FindRow<PFCheckBoxExt>("VQTabNumberInSequence");
  ASSERT_TRUE(row);
  auto* box = dynamic_cast<vq::ui::StateButton*>(row->GetControlPtr());
  box->setState(1);
  box->performAction();
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_EQ(w.title(), "Number in Sequence");
    EXPECT_TRUE(mem::Type(w, 612, "12"));
    EXPECT_TRUE(mem::Click(w, kNumInSeqButtonTags.ok));
  });
  // Pressing the setup button runs the step queued above, and the number 12 goes through the
  // window's own OK before it is saved.
  button->UIEventHandler();
  dialog.panel->saveValuesAndReturnError(error);
  EXPECT_EQ(dialog.panel->summaryInfo().entries[title], "12");
  EXPECT_EQ(dialog.Setting(kNumInSequenceArrowTicket), "12");
}

// The summary lists a setup window's value exactly while its switch reads On there (also before
// the panel stores the box), and only values OK applied: a value typed and cancelled is not listed.
TEST(SetupSummaries, ValuesFollowTheSwitchAsShownAndOnlyAppliedOnesAreListed) {
  Dialog dialog;
  dialog.Open();
  auto text = [&](const char* key) {
    return dialog.features->GetPDEBundleRef()->LocalizedString(key);
  };
  // Finds a switch by its PPD keyword, sets it and runs its action. The lambda returns nothing, as
  // ASSERT_TRUE requires, and a failed lookup ends the lambda and not the test.
  auto tick = [&](const char* keyword) {
    auto* row = dialog.features->FindRow<PFCheckBoxExt>(keyword);
    ASSERT_TRUE(row);
    auto* box = dynamic_cast<vq::ui::StateButton*>(row->GetControlPtr());
    box->setState(1);
    box->performAction();
  };
  tick("VQTabNumberInSequence");
  tick("VQTabMarginShiftEx");
  // No save comes before this summary, so it has to read the switches as they stand on the panel.
  // The two windows were never opened, and their defaults, 3 and 12.7 mm, are what is listed.
  auto summary = dialog.panel->summaryInfo();
  EXPECT_EQ(summary.entries[text("Number In Sequence Text")], "3");
  EXPECT_EQ(summary.entries[text("Tab Margin Text")], "12.7 mm");

  const std::string copies = text("Offset Stacking Copies Text");
  EXPECT_EQ(copies, "Offset every number of copies");  // the list's word, not "sets"
  dialog.toolkit.script([&](vq::ui::Window& w) {
    EXPECT_TRUE(mem::Type(w, 702, "40"));
    EXPECT_TRUE(mem::Click(w, kOffsetUnitsButtonTags.ok));
  });
  ChooseOffset(dialog, 4);  // per number of copies
  EXPECT_EQ(dialog.panel->summaryInfo().entries[copies], "40");
  dialog.toolkit.script([&](vq::ui::Window& w) {
    // 1 is below the minimum of 2, so OK refuses it and the window stays open with 1 in the field.
    // Cancel then has to bring back the applied 40, which the summary check at the end confirms.
    EXPECT_TRUE(mem::Type(w, 702, "1"));
    EXPECT_TRUE(mem::Click(w, kOffsetUnitsButtonTags.ok));
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(mem::Click(w, kOffsetUnitsButtonTags.cancel));
  });
  dialog.features->getOffsetStackingUnitsWnd()->ActivateWindow();
  ASSERT_EQ(dialog.toolkit.alerts().size(), 1u);
  // Here the wording itself is pinned, with its range of 2 to 9999, instead of being looked up in
  // the bundle by key.
  EXPECT_EQ(dialog.toolkit.alerts()[0].informativeText, "Enter a number of copies from 2 to 9999.");
  EXPECT_EQ(dialog.panel->summaryInfo().entries[copies], "40");
}

}  // namespace
