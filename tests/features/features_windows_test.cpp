// The Features panel's setup windows on the in-memory toolkit, opened from the panel as the user
// opens them: the separator window's page list through OK, Cancel, Escape and Default, what it
// writes to the print settings and the summary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FeaturesTables.h"
#include "PFSeparatorWnd.h"
#include "PrintFeaturesPDE.h"
#include "PrintFeaturesPlugin.h"
#include "features_support.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace {

using namespace vqpde;
namespace mem = vq::ui::memory;

struct Dialog {
  Dialog() : host(toolkit, featurestest::SamplePPD()) {
    auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
    if (!panels.empty()) {
      panel = std::move(panels.front());
      features = dynamic_cast<PrintFeaturesPDENT*>(panel.get());
    }
  }
  void Open() {
    ASSERT_TRUE(features);
    ASSERT_TRUE(panel->panelView());
    std::string error;
    ASSERT_TRUE(panel->restoreValuesAndReturnError(error));
  }
  PFListExt* SeparatorList() { return features->FindRow<PFListExt>("VQIntSheet"); }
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
    return host.printSettings()->GetValue(key).value_or("<missing>");
  }
  // The next modal run types `text` and presses OK.
  void ScriptTypeAndOK(const std::string& text) {
    toolkit.script([text](vq::ui::Window& w) {
      EXPECT_TRUE(mem::Type(w, kSepPageListTag, text));
      EXPECT_TRUE(mem::Click(w, kSepOKTag));
    });
  }

  mem::MemoryToolkit toolkit;
  vq::host::TestHost host;
  PrintFeaturesPDENTPlugin factory;
  std::unique_ptr<vq::host::PrintPanel> panel;
  PrintFeaturesPDENT* features = nullptr;
};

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
    const auto alertsBefore = dialog.toolkit.alerts().size();
    dialog.ScriptTypeAndOK(c.typed);
    if (c.message) {
      // Refused: the window stays open until the user escapes.
      dialog.toolkit.script([](vq::ui::Window& w) {
        EXPECT_TRUE(w.isRunningModal());
        EXPECT_TRUE(mem::PressEscape(w));
      });
    }
    dialog.ChooseSeparator("MSI");  // a choice other than the first opens the window by itself
    EXPECT_EQ(dialog.toolkit.pendingSteps(), 0u);
    if (c.message) {
      ASSERT_EQ(dialog.toolkit.alerts().size(), alertsBefore + 1);
      const std::string key = c.message;
      const vq::ui::Alert& alert = dialog.toolkit.alerts().back();
      EXPECT_EQ(alert.informativeText, dialog.features->GetPDEBundleRef()->LocalizedString(key));
      EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
      // Escape with nothing stored puts the separator back to its first choice.
      EXPECT_EQ(dialog.SeparatorIndex(), 0);
    } else {
      EXPECT_EQ(dialog.toolkit.alerts().size(), alertsBefore);
      EXPECT_NE(dialog.SeparatorIndex(), 0);
      EXPECT_TRUE(dialog.panel->shouldPrint());
      EXPECT_EQ(dialog.Setting(kSeparatorPageTicket), c.stored);
    }
  }
}

TEST(SeparatorWindow, ReopeningShowsTheStoredListAndCancelKeepsIt) {
  Dialog dialog;
  dialog.Open();
  dialog.ScriptTypeAndOK("9, 2,5");
  dialog.ChooseSeparator("MSI");
  auto* pages = dynamic_cast<vq::ui::PopUp*>(dialog.features->GetGroupListCtrl()->GetControlPtr());
  pages->selectIndex(1);  // covers and separators
  pages->performAction();
  // Opened from the setup button: typed, then cancelled; the stored list stays and so does the
  // separator choice.
  auto* button = dialog.features->GetPanelControl(&SeparatorSetupBtnCtrlID);
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->GetControlPtr()->isHidden());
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
    EXPECT_TRUE(mem::Click(w, kSepDefaultTag));
    EXPECT_EQ(dynamic_cast<vq::ui::TextField*>(w.findByTag(kSepPageListTag))->text(), "");
    EXPECT_TRUE(mem::Click(w, kSepOKTag));
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(mem::PressEscape(w));
  });
  button->GetControlPtr()->performAction();
  EXPECT_EQ(dialog.toolkit.alerts().size(), 1u);
  EXPECT_NE(dialog.SeparatorIndex(), 0);
  // The summary names the pages while a separator is chosen.
  std::string error;
  dialog.panel->saveValuesAndReturnError(error);
  auto summary = dialog.panel->summaryInfo();
  EXPECT_EQ(summary.entries["Separator pages"], "2 5 9");
}

TEST(SeparatorWindow, TheTicketIsReadBackInEitherForm) {
  const struct {
    const char* ticket;
    const char* shown;
  } cases[] = {{"2 5 9", "2,5,9"}, {"/50/32/49/48", "2,10"}, {"/x/50", "/x/50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticket);
    Dialog dialog;
    dialog.host.printSettings()->SetValue(kSeparatorPageTicket, c.ticket, false);
    dialog.Open();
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
  for (auto& control : window->getCtrlGroupArrayRef()) {
    if (auto* h = dynamic_cast<PHelpButton*>(control.get())) {
      EXPECT_EQ(h->page(), "SpecifyPosition.htm");
    }
  }
  EXPECT_EQ(window->window()->title(), "Separator Pages");
}

}  // namespace
