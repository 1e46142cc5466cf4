// The Print Features panel on the in-memory toolkit: the factory's conditions, the key lists of
// the product modes, the pages and rows made from the sample PPD and from small fixtures, the
// conflict and lock rules, and what printing and saving write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FeaturesResources.h"
#include "FeaturesTables.h"
#include "PFSeparatorWnd.h"
#include "PrintFeaturesPDENT.h"
#include "PrintFeaturesPDENTPlugin.h"
#include "features_dialog.h"
#include "features_support.h"
#include "listed_keys.h"
#include "pde/ResourceNames.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace {

using namespace vqpde;
using featurestest::Boolean;
using featurestest::FixturePPD;
using featurestest::Group;
using featurestest::PickOne;
using featurestest::SamplePPD;
using featurestest::ScratchDir;

// A dialog with one printer: the host, the factory and the panel it offered (if any).
struct Dialog : featurestest::PanelDialog {
  using PanelDialog::PanelDialog;
  // Writes straight into the print settings, as another part of the dialog might. The panel is not
  // told; a test that does this after Open() calls the panel again, for example willShow(), to
  // have the value taken into account.
  void Set(const char* key, const std::string& value) {
    host.printSettings()->SetValue(key, value, false);
  }
  // The user picks `choice` in the list of `keyword`.
  template <class T = PFList>
  void Choose(const char* keyword, const char* choice) {
    // T must be the row's own class: the separator list is a PFListExt, the offset list a
    // PFOffsetStackingListCtrl. `choice` is the PPD keyword of the choice, not its visible text.
    // selectIndex moves the selection and performAction then plays the user's pick.
    T* row = features->FindRow<T>(keyword);
    ASSERT_TRUE(row) << keyword;
    auto* list = dynamic_cast<vq::ui::PopUp*>(row->GetControlPtr());
    int index = row->GetIndexByStr(choice);
    ASSERT_GE(index, 0) << choice;
    list->selectIndex(index);
    list->performAction();
  }
  // Gives a borrowed pointer to a control of the panel, found by its ID; the panel keeps the
  // ownership.
  BaseControl* Control(const ControlID& id) { return features->GetPanelControl(&id); }
  // A separator choice other than the first opens the separator window: the user types `pages`
  // and presses OK.
  void AnswerSeparatorWindow(const std::string& pages) {
    // Must be called before the choice that opens the window. The script runs later, so it holds
    // its own copy of `pages`.
    toolkit.script([pages](vq::ui::Window& w) {
      EXPECT_TRUE(vq::ui::memory::Type(w, kSepPageListTag, pages));
      EXPECT_TRUE(vq::ui::memory::Click(w, kSepOKTag));
    });
  }
  // Rows (lists and check boxes, not titles or buttons) on each page.
  std::vector<int> RowsPerPage() {
    std::vector<int> rows(features->pageTitles().size(), 0);
    for (auto& control : features->getCtrlGroupArrayRef()) {
      bool row = dynamic_cast<PPDPopupControlExt*>(control.get()) ||
                 dynamic_cast<PPDCheckBoxExt*>(control.get()) ||
                 dynamic_cast<PFNonPPDCheckBox*>(control.get());
      int page = control->groupIndex();
      // Controls whose group index names no page are left out instead of being counted on a wrong
      // one.
      if (row && page >= 0 && page < static_cast<int>(rows.size())) ++rows[page];
    }
    return rows;
  }
};

// Makes the one PPD line that selects the product mode: "Default02" gives *VQXFeaturesSettings:
// "Default02".
std::string ModeAttributes(const std::string& mode) {
  return "*VQXFeaturesSettings: \"" + mode + "\"\n";
}

// ---- Tables and the factory -------------------------------------------------------------------

TEST(FeaturesTables, ModeListsHaveTheirSizesAndDefault00HoldsSharpnessTwice) {
  // Pins the sizes of the key lists, so that a key added or lost by accident is noticed. The
  // double entry in the first list explains why the factory test expects 84 keys where the table
  // has 85.
  EXPECT_EQ(ppdKeyArrayByMode00.size(), 85u);
  EXPECT_EQ(ppdKeyArrayByMode01.size(), 90u);
  EXPECT_EQ(ppdKeyArrayByMode02.size(), 79u);
  EXPECT_EQ(ppdKeyArrayByMode03.size(), 85u);
  EXPECT_EQ(std::count_if(ppdKeyArrayByMode00.begin(), ppdKeyArrayByMode00.end(),
                          [](const char* k) { return std::string(k) == "VQSharpness"; }),
            2);
  EXPECT_EQ(kZNMailboxConstrainArray.size(), 12u);
  EXPECT_EQ(kZNMailboxConstrainAndRestoreDefaultArray.size(), 20u);
  EXPECT_EQ(kZNSpecialPageConstrainAndRestoreDefaultArray.size(), 10u);
  // Rows are 33 units apart and counted from the top: row 0 lies at -20 + 198 = 178, row 5, the
  // last of a page, at 13.
  EXPECT_EQ(RowBottomOffset(pfCtrlPositionData, 0), -20 + 33 * 6);
  EXPECT_EQ(RowBottomOffset(pfCtrlPositionData, 5), -20 + 33);
}

TEST(FeaturesFactory, SupportedKeysFollowTheProductMode) {
  // Each mode gets a small PPD and must report its own list by length and first key. The last mode
  // is offered as a panel but has no list, so its count is 0 and there is no first key to compare.
  ScratchDir dir;
  struct Case {
    const char* mode;
    std::size_t count;
    const char* first;
  } cases[] = {{"Default00", 84, "VQSignature"},  // "VQSharpness" once
               {"Default01", 90, "VQOutputMode"},
               {"Default02", 79, "MediaType"},
               {"Default03", 85, "VQOutputMode"},
               {"Default04", 0, nullptr}};
  for (const Case& c : cases) {
    Dialog dialog(dir.Write(std::string(c.mode) + ".ppd",
                            FixturePPD(ModeAttributes(c.mode),
                                       Group("Finishing", PickOne("VQStaple", {"None", "Left"})))));
    ASSERT_TRUE(dialog.features) << c.mode << ": the panel is offered";
    auto keys = dialog.panel->supportedPPDOptionKeys();
    EXPECT_EQ(keys.size(), c.count) << c.mode;
    if (c.first) {
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(keys.front(), c.first) << c.mode;
    }
  }
}

TEST(FeaturesFactory, OffersThePanelOnlyForFeaturePrinters) {
  // The offer depends on the mode attribute and, when the PPD names a margins page, on that page
  // being found. Each case changes one of these; the finishing group stays the same, so it cannot
  // be the cause of a different result.
  ScratchDir dir;
  const std::string finishing = Group("Finishing", PickOne("VQStaple", {"None", "Left"}));
  struct Case {
    const char* name;
    std::string attributes;
    bool offered;
  } cases[] = {
      {"features mode", ModeAttributes("Default02"), true},
      {"no mode attribute", "", false},
      {"disabled", ModeAttributes("Disabled"), false},
      {"margins page present",
       ModeAttributes("Default00") + "*VQXLayoutSettings: \"Default00-Booklet\"\n", true},
      {"margins page missing",
       ModeAttributes("Default00") + "*VQXLayoutSettings: \"Default00-Nowhere\"\n", false},
      {"margins name leaves the bundle",
       ModeAttributes("Default00") + "*VQXLayoutSettings: \"Default00-../Help/Booklet\"\n", false},
  };
  for (const Case& c : cases) {
    // The panel is null when the factory offered none, so `features` tells the result without
    // another call.
    Dialog dialog(dir.Write("f.ppd", FixturePPD(c.attributes, finishing)));
    EXPECT_EQ(dialog.features != nullptr, c.offered) << c.name;
  }

  vq::ui::memory::MemoryToolkit toolkit;
  // A host without a PPD must give an empty list, not a failure. The last check uses a PPD that is
  // accepted elsewhere, so that the panel type alone causes the refusal.
  vq::host::TestHost noPPD(toolkit);
  PrintFeaturesPDENTPlugin factory;
  EXPECT_TRUE(factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, noPPD).empty());
  vq::host::TestHost withPPD(
      toolkit, dir.Write("g.ppd", FixturePPD(ModeAttributes("Default02"), finishing)));
  EXPECT_TRUE(factory.PDEPanelsForType("another-panel-type", withPPD).empty());
}

TEST(FeaturesResources, ResourceNamesStayInsideTheBundle) {
  // Letters, digits, hyphen and underscore pass. The names below each break the rule in one way:
  // empty, a parent folder, a separator, a dot, a format sign or a space.
  for (const char* name : {"Margins_Booklet", "Localizable-JA_1"})
    EXPECT_TRUE(IsSafeResourceName(name)) << name;
  for (const char* name : {"", "../x", "a/b", "a.b", "Margins_%s", "a b"})
    EXPECT_FALSE(IsSafeResourceName(name)) << name;
}

TEST(FeaturesResources, ConstraintCacheIsReadOnlyFromTheDataFolders) {
  ScratchDir data;
  ScratchDir outside;
  data.Write("good.xppd", "x");
  outside.Write("evil.xppd", "x");
  // The link lies inside the data folder but its target does not. It is refused below, so the
  // target of a link counts, not the place of its name.
  std::filesystem::create_symlink(outside.path() / "evil.xppd", data.path() / "link.xppd");
  const std::vector<std::filesystem::path> folders{data.path()};
  // A full path is accepted as long as it leads into a data folder. The name with "../" reaches
  // the other scratch folder when both have the same parent. A missing file and an empty name give
  // no result.
  struct Case {
    std::string named;
    bool found;
  } cases[] = {{"good.xppd", true},
               {(data.path() / "good.xppd").string(), true},
               {(outside.path() / "evil.xppd").string(), false},
               {"../" + outside.path().filename().string() + "/evil.xppd", false},
               {"link.xppd", false},
               {"missing.xppd", false},
               {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(ResolveConstraintCacheFile(c.named, folders).has_value(), c.found) << c.named;
}

// ---- Pages and rows
// ------------------------------------------------------------------------------

void CheckPageGrid(const vq::ui::GroupBox& box, int page) {
  // Adds the page number to each failure reported below, since the same checks run for all pages.
  SCOPED_TRACE("page " + std::to_string(page));
  const vq::ui::Rect outer = box.frame();
  std::vector<vq::ui::Rect> titles, fields, buttons;
  for (vq::ui::Widget* child : box.children()) {
    // All pages share one box, and rows of the pages not shown are hidden in it. Counting them
    // would mix several pages into one grid.
    if (child->isHidden()) continue;
    const vq::ui::Rect f = child->frame();
    EXPECT_GE(f.x, 0);
    EXPECT_GE(f.y, 0);
    EXPECT_LE(f.x + f.width, outer.width);
    EXPECT_LE(f.y + f.height, outer.height);
    // The kind decides the column: labels are titles, buttons are setup buttons, and all other
    // widgets, lists and check boxes alike, are fields.
    switch (child->kind()) {
      case vq::ui::Kind::Label:
        titles.push_back(f);
        break;
      case vq::ui::Kind::Button:
        buttons.push_back(f);
        break;
      default:
        fields.push_back(f);
    }
  }
  // Must stop here when there is no field, because the first one is read below without a further
  // check.
  ASSERT_FALSE(fields.empty());
  // The children need not come in the order of the layout. Here y grows downwards, so after
  // sorting the first field is the top row.
  std::sort(fields.begin(), fields.end(), [](auto& a, auto& b) { return a.y < b.y; });
  EXPECT_LT(fields.front().y, 20);  // no empty band above the rows
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].x, fields[0].x) << i;
    // The gap runs from the bottom of one field to the top of the next. A row left empty in the
    // middle of the page would exceed 12.
    if (i > 0) EXPECT_LE(fields[i].y - (fields[i - 1].y + fields[i - 1].height), 12) << i;
  }
  for (const auto& t : titles) EXPECT_LE(t.x + t.width, fields[0].x);
  for (const auto& b : buttons) {
    const auto beside = std::find_if(fields.begin(), fields.end(), [&](const vq::ui::Rect& f) {
      // A button belongs to the field whose vertical centre is at most 3 units from its own,
      // because buttons and fields differ in height.
      return std::abs((f.y + f.height / 2) - (b.y + b.height / 2)) <= 3;
    });
    // Checked before `beside` is dereferenced in the next line.
    ASSERT_NE(beside, fields.end());
    EXPECT_GE(b.x, beside->x + beside->width);
  }
}

// Checks the whole panel made from the sample PPD: titles, rows per page, the place of the cover
// list, the page switch and, last, the geometry of each page.
TEST(FeaturesPages, TheSamplePPDGivesPagesOfEveryKind) {
  Dialog dialog(SamplePPD());
  dialog.Open();
  EXPECT_EQ(dialog.panel->panelName(), "Production Features");  // the table the PPD selects
  // 0 stands for a build that found supported options; compare kNoSupportedKeywordErr in a later
  // test.
  EXPECT_EQ(dialog.features->lastBuildResult(), 0);
  const std::vector<std::string> titles = {
      "General 1",       "Covers and Separators", "Booklet Layout", "Finishing 1",
      "Finishing 2",     "Finishing 3",           "Paper Inserts",  "Image Quality 1",
      "Image Quality 2", "Advanced Features"};
  EXPECT_EQ(dialog.features->pageTitles(), titles);
  // General and Extra merged; 13 finishing options in 6, 6 and 1 rows, the pick-many one taking a
  // row without a control; covers, separator and cover type; booklet lists, outline and margin
  // switch; the four advanced features.
  const std::vector<int> rows = {4, 4, 5, 6, 5, 1, 2, 6, 1, 4};
  EXPECT_EQ(dialog.RowsPerPage(), rows);

  // The front cover appears once, on the covers page, though its PPD group lists it.
  int covers = 0;
  // Goes through all controls instead of using FindRow, which would return one row and hide a
  // second one for the same keyword.
  for (auto& control : dialog.features->getCtrlGroupArrayRef())
    if (auto* list = dynamic_cast<PFList*>(control.get());
        list && list->keyword() == "VQIntCoverSheet") {
      ++covers;
      EXPECT_EQ(list->groupIndex(), 1);
      EXPECT_EQ(list->tag(), IntCoverListCtrlID);
    }
  EXPECT_EQ(covers, 1);

  // The pop-up lists the pages; choosing one shows its rows only.
  auto* pages = dynamic_cast<vq::ui::PopUp*>(dialog.features->GetGroupListCtrl()->GetControlPtr());
  ASSERT_EQ(pages->itemCount(), 10);
  // Both rows exist from the start. Changing the page hides and shows them, so the pointers stay
  // good through the steps below.
  PFList* staple = dialog.features->FindRow<PFList>("VQStaple");
  PFList* mediaType = dialog.features->FindRow<PFList>("MediaType");
  EXPECT_FALSE(mediaType->GetControlPtr()->isHidden());
  EXPECT_TRUE(staple->GetControlPtr()->isHidden());
  pages->selectIndex(3);
  pages->performAction();
  EXPECT_TRUE(mediaType->GetControlPtr()->isHidden());
  EXPECT_FALSE(staple->GetControlPtr()->isHidden());
  // A setup button shows on its own page once its window exists; the others stay hidden.
  EXPECT_TRUE(dialog.Control(SeparatorSetupBtnCtrlID)->GetControlPtr()->isHidden());
  pages->selectIndex(1);
  pages->performAction();
  EXPECT_FALSE(dialog.Control(SeparatorSetupBtnCtrlID)->GetControlPtr()->isHidden());
  pages->selectIndex(9);
  pages->performAction();
  EXPECT_FALSE(dialog.Control(OffsetStackingSetupBtnCtrlID)->GetControlPtr()->isHidden());
  EXPECT_FALSE(dialog.Control(NumInSequenceSetupBtnCtrlID)->GetControlPtr()->isHidden());

  // On every page the rows sit in the box's grid: titles in one column, fields in the next, setup
  // buttons beside their fields, from the top of the box down without gaps (the pick-many row
  // that has no control leaves none), all inside the box.
  auto* box = dialog.features->GetFeaturesGroupBox();
  for (int page = 0; page < pages->itemCount(); ++page) {
    pages->selectIndex(page);
    pages->performAction();
    CheckPageGrid(*box, page);
  }
}

TEST(FeaturesPages, GroupsArePagedBySixAndTitledWhenSplit) {
  ScratchDir dir;
  // Makes the first n of the thirteen keywords into small lists; n must not exceed 13.
  auto options = [](int n) {
    const char* keys[] = {"VQStaple",      "VQPunch",      "VQFold",        "OutputBin",
                          "VQCrease",      "VQQuadBind",   "VQGrayBalance", "VQHalftone",
                          "Smoothing",     "VQBrightness", "VQSharpness",   "VQContrast",
                          "VQEngineScreen"};
    std::string out;
    for (int i = 0; i < n; ++i) out += PickOne(keys[i], {"A", "B"});
    return out;
  };
  // Thirteen options fill pages of 6, 6 and 1. Exactly six fit on one page, which keeps its plain
  // title; the seventh starts a second page, and then both are numbered.
  struct Case {
    int options;
    std::vector<std::string> titles;
    std::vector<int> rows;
  } cases[] = {{13, {"Finishing 1", "Finishing 2", "Finishing 3"}, {6, 6, 1}},
               {6, {"Finishing"}, {6}},
               {7, {"Finishing 1", "Finishing 2"}, {6, 1}}};
  for (const Case& c : cases) {
    Dialog dialog(dir.Write(
        "p.ppd", FixturePPD(ModeAttributes("Default01"), Group("Finishing", options(c.options)))));
    dialog.Open();
    EXPECT_EQ(dialog.features->pageTitles(), c.titles) << c.options;
    EXPECT_EQ(dialog.RowsPerPage(), c.rows) << c.options;
  }
}

TEST(FeaturesPages, AnAdvancedPageWithOnlyTabMarginShiftHasOneRow) {
  ScratchDir dir;
  // The group is called "Advanced" in the PPD, but its page gets the panel's own title, and it
  // stands after the finishing page.
  Dialog dialog(
      dir.Write("a.ppd", FixturePPD(ModeAttributes("Default02"),
                                    Group("Finishing", PickOne("VQStaple", {"None", "Left"})) +
                                        Group("Advanced", Boolean("VQTabMarginShiftEx")))));
  dialog.Open();
  EXPECT_EQ(dialog.features->pageTitles(),
            (std::vector<std::string>{"Finishing", "Advanced Features"}));
  EXPECT_EQ(dialog.RowsPerPage(), (std::vector<int>{1, 1}));
}

TEST(FeaturesPages, NoSupportedOptionStillLeavesEveryRowInitialised) {
  ScratchDir dir;
  // Neither the tab option nor Resolution counts as a supported row here, so the build ends with
  // the error code. The panel must still be usable for printing afterwards.
  Dialog dialog(
      dir.Write("n.ppd", FixturePPD(ModeAttributes("Default02"),
                                    Group("Advanced", Boolean("VQTabMarginShiftEx")) +
                                        Group("Other", PickOne("Resolution", {"600dpi"})))));
  dialog.Open();
  EXPECT_EQ(dialog.features->lastBuildResult(), kNoSupportedKeywordErr);
  auto* tab = dialog.features->FindRow<PFCheckBoxExt>("VQTabMarginShiftEx");
  // The row is there in spite of the error, and its control block must be set, because printing
  // goes over the rows.
  ASSERT_TRUE(tab);
  EXPECT_TRUE(tab->GetControlBlkPtr());
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.Setting(kCoilPunchFaceTicket), "false");
}

// ---- Conflicts and locks
// -------------------------------------------------------------------------

TEST(FeaturesConflicts, ThePaperArraysDisableExactlyTheConflictingItem) {
  // The value is a list separated by commas: "Letter, A5" must act like "A5" alone. The last case
  // has no conflict, so its null entry means that all items stay enabled.
  struct Case {
    const char* array;
    const char* value;
    const char* row;
    const char* disabled;
  } cases[] = {{kPageSizeArrayTicket, "A5", "VQStaple", "Center"},
               {kPageSizeArrayTicket, "Letter, A5", "VQStaple", "Center"},
               {kMediaTypeArrayTicket, "Transparency", "VQFold", "HalfFold"},
               {kMediaColorArrayTicket, "Blue", "VQPunch", "Top"},
               {kPageSizeArrayTicket, "A4", "VQStaple", nullptr}};
  for (const Case& c : cases) {
    Dialog dialog(SamplePPD());
    dialog.Open();
    // The setting changes after the panel was built, and willShow makes the panel check its
    // conflicts again.
    dialog.Set(c.array, c.value);
    dialog.panel->willShow();
    PFList* row = dialog.features->FindRow<PFList>(c.row);
    auto* list = dynamic_cast<vq::ui::PopUp*>(row->GetControlPtr());
    // Each item is compared, not just the expected one, so an item disabled by mistake fails the
    // test as well.
    for (int i = 0; i < list->itemCount(); ++i)
      EXPECT_EQ(list->isItemEnabled(i), !c.disabled || list->itemObject(i) != c.disabled)
          << c.value << " " << c.row << " " << list->itemObject(i);
  }
}

TEST(FeaturesConflicts, OnlyAnInterposerValueOfExactlyOneRulesOutCoilPunch) {
  // The value is compared as text. "01", "1 " and "true" might be read as one or as on, but they
  // must leave the coil punch choice enabled.
  for (const char* value : {"1", "01", "1 ", "true", ""}) {
    Dialog dialog(SamplePPD());
    dialog.Open();
    dialog.Set(kWhetherInterposerTicket, value);
    dialog.panel->willShow();
    PFList* holes = dialog.features->FindRow<PFList>("VQNumPunchHoles");
    auto* list = dynamic_cast<vq::ui::PopUp*>(holes->GetControlPtr());
    EXPECT_EQ(list->isItemEnabled(holes->GetIndexByStr("CoilPunch")), std::string(value) != "1")
        << '"' << value << '"';
    // Three holes stay available in all five cases: the rule disables a single item, not the list.
    EXPECT_TRUE(list->isItemEnabled(holes->GetIndexByStr("3Holes")));
  }
}

TEST(FeaturesConflicts, PrintTypeFiveLocksTheMailboxLists) {
  // The value is read as a number from its start, so "05" and "5abc" count as 5. "x5" has no
  // leading digit and an empty value no number, and neither locks anything.
  struct Case {
    const char* value;
    bool mailbox;
  } cases[] = {{"5", true}, {"05", true}, {"5abc", true}, {"", false}, {"6", false}, {"x5", false}};
  for (const Case& c : cases) {
    Dialog dialog(SamplePPD());
    // Set before Open(), so the lock is in force already when the panel is built.
    dialog.Set(kPrintTypeTicketKey, c.value);
    dialog.Open();
    // Gives the list a choice other than its default, so that the reset can be seen: with the lock
    // the summary shows the default again, without it the finisher tray.
    dialog.Choose("OutputBin", "Finisher");
    dialog.panel->willShow();
    PFList* bin = dialog.features->FindRow<PFList>("OutputBin");       // disabled and reset
    PFList* color = dialog.features->FindRow<PFList>("VQMediaColor");  // disabled only
    EXPECT_EQ(!bin->GetControlPtr()->isEnabled(), c.mailbox) << c.value;
    EXPECT_EQ(!color->GetControlPtr()->isEnabled(), c.mailbox) << c.value;
    EXPECT_EQ(bin->GetControlPtr()->disabledReason(),
              c.mailbox ? "Not available with Mailbox Print" : "")
        << c.value;
    auto summary = dialog.panel->summaryInfo();
    EXPECT_EQ(summary.entries["Output Tray"], c.mailbox ? "Printer Default" : "Finisher Tray")
        << c.value;
  }
}

// A button is off while its constraint count is above 0 and on at 0 or below. The test reads this
// count and not the widget, which may also be hidden because of the page.
TEST(FeaturesConflicts, SpecialRowsEnableTheirSetupButtons) {
  Dialog dialog(SamplePPD());
  dialog.Open();
  BaseControl* separatorButton = dialog.Control(SeparatorSetupBtnCtrlID);
  BaseControl* offsetButton = dialog.Control(OffsetStackingSetupBtnCtrlID);
  ASSERT_TRUE(separatorButton && offsetButton);
  EXPECT_GT(separatorButton->constrainCount(), 0);  // first choice: off
  // Needed because the next choice opens the separator window. Going back to "None" below opens
  // none and so has no script.
  dialog.AnswerSeparatorWindow("2");
  dialog.Choose<PFListExt>("VQIntSheet", "MSI");
  EXPECT_LE(separatorButton->constrainCount(), 0);
  dialog.Choose<PFListExt>("VQIntSheet", "None");
  EXPECT_GT(separatorButton->constrainCount(), 0);

  const struct {
    const char* choice;
    bool enabled;
  } offsets[] = {{"PerPages", true},
                 {"PerSet", false},
                 {"PerCopies", true},
                 {"None", false},
                 {"PerJob", false}};
  // The choices follow one another on the same panel, so a rule that counted up twice or failed to
  // count down would give a wrong state in a later step.
  for (const auto& o : offsets) {
    dialog.Choose<PFOffsetStackingListCtrl>("VQJog", o.choice);
    EXPECT_EQ(offsetButton->constrainCount() <= 0, o.enabled) << o.choice;
  }
}

TEST(FeaturesConflicts, CoverPaperTypeNeedsTheBypassTray) {
  // The paper type of the cover can be used only while the front cover comes from the tray "MSI".
  // The test goes from off to on and back, and the reason shown must vanish and return unchanged.
  Dialog dialog(SamplePPD());
  dialog.Open();
  dialog.panel->willShow();
  auto* type = dialog.features->FindRow<PFCoverTypeList>("VQIntSheetMediaType");
  ASSERT_TRUE(type);
  EXPECT_FALSE(type->GetControlPtr()->isEnabled());
  const std::string reason = type->GetControlPtr()->disabledReason();
  // Checks the start of the text and leaves the rest open, which depends on the names in the PPD.
  EXPECT_EQ(reason.rfind("Available only with ", 0), 0u) << reason;
  dialog.Choose<PFCoverList>("VQIntCoverSheet", "MSI");
  EXPECT_TRUE(type->GetControlPtr()->isEnabled());
  EXPECT_EQ(type->GetControlPtr()->disabledReason(), "");
  dialog.Choose<PFCoverList>("VQIntCoverSheet", "Auto");
  EXPECT_FALSE(type->GetControlPtr()->isEnabled());
  EXPECT_EQ(type->GetControlPtr()->disabledReason(), reason);
}

// ---- Printing and saving
// -------------------------------------------------------------------------

TEST(FeaturesPrinting, PrintingWithoutShowingBuildsThePanelAndWritesBothTickets) {
  ScratchDir dir;
  // Both tickets compare exact names. The attribute "True" gives a coil ticket of "true", while
  // "true" in small letters gives "false". TabbedPaper and PaperCoating count as tab paper;
  // "tabbedstock" does not.
  struct Case {
    std::string attributes;
    const char* marked;
    const char* coil;
    const char* tab;
  } cases[] = {{"*VQCoilPunchFace: \"True\"\n", "Stationary", "true", "false"},
               {"*VQCoilPunchFace: \"true\"\n", "TabbedPaper", "false", "true"},
               {"", "PaperCoating", "false", "true"},
               {"", "tabbedstock", "false", "false"}};
  for (const Case& c : cases) {
    Dialog dialog(dir.Write(
        "t.ppd",
        FixturePPD(ModeAttributes("Default02") + c.attributes,
                   Group("General", PickOne("MediaType", {"Stationary", "TabbedPaper",
                                                          "PaperCoating", "tabbedstock"})))));
    ASSERT_TRUE(dialog.features);
    // The mark is set in the host before the panel has any controls, so the panel has to read it
    // from there when it is built.
    ASSERT_TRUE(dialog.host.willChangePPDOptionKeyValue("MediaType", c.marked));
    // Open() was not called: shouldPrint itself must build the panel first, which the next check
    // confirms.
    EXPECT_TRUE(dialog.panel->shouldPrint());
    EXPECT_FALSE(dialog.features->IsFirstInitialize());
    EXPECT_EQ(dialog.Setting(kCoilPunchFaceTicket), c.coil) << c.marked;
    EXPECT_EQ(dialog.Setting(kFeaturesMediaTypeTabTicket), c.tab) << c.marked;
  }
}

TEST(FeaturesPrinting, PPDChoicesAreHandedOverOnlyWhenChanged) {
  Dialog dialog(SamplePPD());
  dialog.Open();
  // The panel has made requests while it was built, so the test compares with this count and not
  // with 0.
  const std::size_t before = dialog.host.requests().size();
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.host.requests().size(), before) << "nothing changed, nothing handed over";
  dialog.Choose("VQStaple", "UpperLeftSinglePort");
  EXPECT_EQ(dialog.host.markedChoice("VQStaple"), "UpperLeftSinglePort");
  // Taken after the pick, which already marks the choice in the host. What is counted from here on
  // is the handover by saving and printing.
  const std::size_t afterChoice = dialog.host.requests().size();
  std::string error;
  EXPECT_TRUE(dialog.panel->saveValuesAndReturnError(error));
  EXPECT_TRUE(dialog.panel->shouldPrint());
  // Save and print together hand the choice over once. The second print below adds nothing, as
  // nothing has changed since.
  ASSERT_EQ(dialog.host.requests().size(), afterChoice + 1);
  EXPECT_EQ(dialog.host.requests().back(),
            std::make_pair(std::string("VQStaple"), std::string("UpperLeftSinglePort")));
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.host.requests().size(), afterChoice + 1);
}

TEST(FeaturesPrinting, PrintThenSaveWritesOnceAndSaveAloneWrites) {
  Dialog dialog(SamplePPD());
  dialog.Open();
  dialog.AnswerSeparatorWindow("2");
  dialog.Choose<PFListExt>("VQIntSheet", "1stTray");
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.Setting(kSeparatorPageListTicket), "2");
  EXPECT_EQ(dialog.Setting(kBookletMarginSwitchTicket), "0");
  EXPECT_EQ(dialog.Setting(kOffsetStackingListTicket), "1");
  // Takes the ticket away as a probe: if the next save wrote again, the key would be back.
  dialog.host.printSettings()->Remove(kBookletMarginSwitchTicket);
  std::string error;
  // The first save after a print skips the writing. That skip is used up by this one call, so the
  // same call two lines later does write.
  EXPECT_TRUE(dialog.panel->saveValuesAndReturnError(error));
  EXPECT_EQ(dialog.Setting(kBookletMarginSwitchTicket), "<missing>") << "the print wrote already";
  EXPECT_TRUE(dialog.panel->saveValuesAndReturnError(error));
  EXPECT_EQ(dialog.Setting(kBookletMarginSwitchTicket), "0") << "a save on its own writes";
}

TEST(FeaturesPrinting, ABookletSwitchTurnedOffByItsRuleWritesZero) {
  Dialog dialog(SamplePPD());
  dialog.Open();
  auto* margin = dynamic_cast<PFNonPPDCheckBox*>(dialog.Control(BookletMarginCheckBoxCtrlID));
  ASSERT_TRUE(margin);
  // The margin switch works only with a booklet binding, so this choice comes before the box is
  // ticked.
  dialog.Choose("VQSignature", "LeftSig");
  auto* box = dynamic_cast<vq::ui::CheckBox*>(margin->GetControlPtr());
  // setState changes the box without telling the panel; performAction passes the change on.
  box->setState(1);
  box->performAction();
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.Setting(kBookletMarginSwitchTicket), "1");
  EXPECT_EQ(dialog.panel->summaryInfo().entries["Booklet margin shift"], "On");
  // The box was on when the binding went away. The ticket must then become "0" and not keep its
  // "1", and the summary must drop the entry rather than show "Off".
  dialog.Choose("VQSignature", "None");  // disables the switch
  EXPECT_TRUE(dialog.panel->shouldPrint());
  EXPECT_EQ(dialog.Setting(kBookletMarginSwitchTicket), "0");
  EXPECT_EQ(dialog.panel->summaryInfo().entries.count("Booklet margin shift"), 0u);
}

TEST(FeaturesPrinting, TheConstraintTableIsBuiltOnceFromTheCacheOrThePPD) {
  ScratchDir data;
  ScratchDir outside;
  // The PPD names a cache file by its full path in `outside` and also carries one constraint of
  // its own, between the folded and the stapled choice.
  const std::string ppdText =
      featurestest::FixturePPD(ModeAttributes("Default02") + "*VQXCDFSetting: \"" +
                                   (outside.path() / "c.xppd").string() + "\"\n",
                               Group("Finishing", PickOne("VQStaple", {"None", "Center"}) +
                                                      PickOne("VQFold", {"None", "Half"})) +
                                   "*UIConstraints: *VQFold Half *VQStaple Center\n");
  outside.Write("c.xppd", "PrintFeaturePDETiger\nVQStaple:Center@0@1@1@\n");
  Dialog refused(data.Write("r.ppd", ppdText));
  // Set before Open(), so that the list of folders is in place when the table is built.
  refused.features->SetConstraintCacheFolders({data.path()});
  refused.Open();
  // The file outside the data folder is not read; the PPD's own constraints are.
  EXPECT_EQ(refused.features->constraintTable().count("VQStaple:Center"), 1u);
  // Asking twice more for the keys must not add entries; a table built again on each call would
  // grow.
  const std::size_t size = refused.features->constraintTable().size();
  refused.panel->supportedPPDOptionKeys();
  refused.panel->supportedPPDOptionKeys();
  EXPECT_EQ(refused.features->constraintTable().size(), size);
}

// ---- The conflict re-check after a choice change ---------------------------------------------

// A PPD of many options over the panel's keywords (ordinary rows, booleans, the cover lists and
// the paper) with a few hundred constraints in all four forms, from a fixed seed.
std::string ManyConstraintsPPD(std::minstd_rand& random) {
  // The order of the random calls decides the whole file. Adding an entry or a call here changes
  // all that follows, though the same code and seed give the same PPD on each run.
  const char* lists[] = {"VQSharpness",
                         "VQMonochromePriority",
                         "MediaType",
                         "OutputBin",
                         "VQGrayBalance",
                         "VQHalftone",
                         "Smoothing",
                         "VQTonerReductionRate",
                         "VQSlipSheet",
                         "VQStaple",
                         "VQPunch",
                         "VQNumPunchHoles",
                         "VQFold",
                         "VQMSILeadingEdge",
                         "VQSubPaperSelection",
                         "VQMixSizePrint",
                         "VQMTF",
                         "VQFType",
                         "VQMediaColor",
                         "VQFrameMode",
                         "VQSetTrapMode",
                         "VQLineWeightAdjustment"};
  const char* booleans[] = {"VQTonerSaver",     "VQSaveBlankSheet",
                            "VQTwoRepeatPrint", "VQInvalidateColorProfile",
                            "VQIgnoreTimeout",  "VQSquareFold"};
  const char* choiceNames[] = {"None", "Off", "A", "B", "C", "D", "E"};
  struct Option {
    std::string keyword;
    std::vector<std::string> choices;
  };
  std::vector<Option> options;
  for (const char* keyword : lists) {
    Option option{keyword, {}};
    const std::size_t first = random() % 2;  // "None" or "Off" first
    // Gives 3 to 6 choices. The largest case is first = 1 and count = 6, which ends at index 6,
    // the last of the seven names.
    const std::size_t count = 3 + random() % 4;
    for (std::size_t c = 0; c < count; ++c) option.choices.emplace_back(choiceNames[first + c]);
    options.push_back(std::move(option));
  }
  for (const char* keyword : booleans) options.push_back({keyword, {"False", "True"}});
  // These four have fixed choices. The cover lists need "MSI", because the paper type row depends
  // on it.
  options.push_back({"VQIntCoverSheet", {"None", "MSI", "Tray1"}});
  options.push_back({"VQIntBackCoverSheet", {"None", "MSI", "Tray2"}});
  options.push_back({"VQIntSheetMediaType", {"Plain", "Thick", "Tabbed"}});
  options.push_back({"PageSize", {"A4", "Letter", "A3"}});

  // Writes the option by hand, with its first choice as the default, so that each panel starts
  // from "None", "Off" or the like.
  auto pickOne = [](const Option& o) {
    std::string text = "*OpenUI *" + o.keyword + "/" + o.keyword + " Title: PickOne\n*Default" +
                       o.keyword + ": " + o.choices[0] + "\n";
    for (const std::string& c : o.choices)
      text += "*" + o.keyword + " " + c + "/" + c + " Text: \"\"\n";
    return text + "*CloseUI: *" + o.keyword + "\n";
  };
  std::string general, finishing;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    // A first choice of "False" marks a boolean. The options go in turn to the two groups, so that
    // constraints run between pages as well as within one.
    std::string block = o.choices[0] == "False" ? Boolean(o.keyword) : pickOne(o);
    (i % 2 ? finishing : general) += block;
  }
  // The separator list stands outside `options`, so no constraint names it, and the test leaves it
  // out of the user's picks too.
  std::string body = Group("General", general) + Group("Finishing", finishing) +
                     PickOne("VQIntSheet", {"None", "Sep"});
  for (int n = 0; n < 400; ++n) {
    const Option& a = options[random() % options.size()];
    const Option& b = options[random() % options.size()];
    // An option cannot conflict with itself. Such pairs are skipped, so the file holds somewhat
    // fewer than 400 constraints.
    if (a.keyword == b.keyword) continue;
    // One time in four the choice is left out, and the constraint then names the keyword alone.
    // With and without a choice on each side makes the four forms.
    const std::string c1 = random() % 4 ? a.choices[random() % a.choices.size()] : "";
    const std::string c2 = random() % 4 ? b.choices[random() % b.choices.size()] : "";
    body += "*UIConstraints: *" + a.keyword + (c1.empty() ? "" : " " + c1) + " *" + b.keyword +
            (c2.empty() ? "" : " " + c2) + "\n";
  }
  return FixturePPD(ModeAttributes("Default02"), body);
}

// Everything the conflict checks set, control by control (the reasons greyed ones give
// included), and the host's marks.
std::vector<std::string> PanelState(Dialog& dialog) {
  std::vector<std::string> state;
  for (auto& control : dialog.features->getCtrlGroupArrayRef()) {
    vq::ui::Widget* widget = control->GetControlPtr();
    std::string line =
        std::to_string(control->tag()) + ": enabled " + std::to_string(widget->isEnabled()) +
        " hidden " + std::to_string(widget->isHidden()) + " why '" + widget->disabledReason() + "'";
    // For a list the state of each item counts too: "+" is enabled and "-" disabled, each followed
    // by the reason shown.
    if (auto* list = dynamic_cast<vq::ui::PopUp*>(widget)) {
      line += " selected " + std::to_string(list->selectedIndex()) + " items";
      for (int i = 0; i < list->itemCount(); ++i)
        line += (list->isItemEnabled(i) ? " +'" : " -'") + list->itemDisabledReason(i) + "'";
    }
    if (auto* box = dynamic_cast<vq::ui::StateButton*>(widget))
      line += " state " + std::to_string(box->state());
    state.push_back(line);
  }
  // The marks are read from the host's PPD, so a difference in what would be printed is found even
  // when the widgets look the same.
  ppd_file_t* ppd = dialog.host.ppdFile();
  for (int g = 0; g < ppd->num_groups; ++g)
    for (int o = 0; o < ppd->groups[g].num_options; ++o) {
      const char* keyword = ppd->groups[g].options[o].keyword;
      state.push_back(std::string(keyword) + " = " + dialog.host.markedChoice(keyword));
    }
  return state;
}

TEST(FeaturesConflicts, CheckingOnlyTheRowsAChangeReachesLeavesTheStateOfTheFullCheck) {
  ScratchDir dir;
  // The same generator makes the PPD and then the user's steps, so one seed fixes the whole run
  // and a failing step can be repeated.
  std::minstd_rand random(24);
  const std::string path = dir.Write("many.ppd", ManyConstraintsPPD(random));
  // The same user on two panels: one checks only the rows a change reaches, the other every
  // control after every change.
  Dialog partial(path);
  Dialog full(path);
  ASSERT_TRUE(partial.features && full.features);
  // Only the second panel is switched to the full check, and before Open(), so both differ in this
  // one setting from the beginning.
  full.features->SetIncrementalConflictRecheck(false);
  for (Dialog* d : {&partial, &full}) {
    d->Set(kPageSizeArrayTicket, "A4");
    d->Open();
  }
  // Both panels must agree before the first step; otherwise a later difference could not be put
  // down to the re-check.
  ASSERT_EQ(PanelState(partial), PanelState(full));

  // Holds positions rather than pointers, because the same position must name the same control in
  // both panels.
  std::vector<std::size_t> rows;  // the lists and boxes the user works with
  const auto& controls = partial.features->getCtrlGroupArrayRef();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    auto* list = dynamic_cast<PPDPopupControlExt*>(controls[i].get());
    auto* box = dynamic_cast<PPDCheckBoxExt*>(controls[i].get());
    // The separator list would open its window.
    if ((list && list->keyword() != "VQIntSheet") || box) rows.push_back(i);
  }
  // Guards the test against running empty: with few rows the steps would prove little, and with
  // none the modulo below would divide by zero.
  ASSERT_GE(rows.size(), 25u);

  std::size_t fewest = rows.size();
  for (int step = 0; step < 150; ++step) {
    if (step == 50 || step == 100) {
      // The paper or the lock lists move between changes: the next change checks everything.
      for (Dialog* d : {&partial, &full}) {
        if (step == 50) d->Set(kPageSizeArrayTicket, "Letter, A3");
        if (step == 100) d->Set(kSpecialPageRecordCountTicket, "2");
        d->panel->summaryInfo();
      }
    }
    // Row and pick are drawn once for both panels. Drawing them inside the loop would give each
    // panel another user.
    const std::size_t row = rows[random() % rows.size()];
    const unsigned pick = random();
    for (Dialog* d : {&partial, &full}) {
      vq::ui::Widget* widget = d->features->getCtrlGroupArrayRef()[row]->GetControlPtr();
      if (auto* list = dynamic_cast<vq::ui::PopUp*>(widget)) {
        // The pick is not limited to enabled items, so it may also hit a greyed choice or the
        // current one; both panels must then react alike.
        list->selectIndex(static_cast<int>(pick % static_cast<unsigned>(list->itemCount())));
      } else if (auto* box = dynamic_cast<vq::ui::StateButton*>(widget)) {
        box->setState(box->state() ? 0 : 1);
      }
      widget->performAction();
    }
    // Compared after each step and not only at the end. The first step that differs stops the
    // test, and its number points to the change at fault.
    ASSERT_EQ(PanelState(partial), PanelState(full)) << "after step " << step;
    // Keeps the smallest number of rows any single change made the first panel check. Steps that
    // check everything do not disturb it.
    fewest = std::min(fewest, partial.features->lastConflictRecheckRows());
  }
  // And the index did spare work: some change reached only a part of the panel.
  EXPECT_LT(fewest, rows.size() / 2);
}

}  // namespace
