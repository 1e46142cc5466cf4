// Choice controls: the radio pair, PPD-bound lists and check boxes against a host that can
// refuse, conflict marks, and installable options.
#include "fixture.h"
#include "pde/controls/InstallableControl.h"
#include "vq/text.h"

namespace testpanel {
namespace {

namespace mem = vq::ui::memory;

class ChoiceTest : public ControlsTest {
 protected:
  void Show() {
    panel_ = MakePanel();
    panel_->SetUIDataToIniData();
    panel_->GetValueFromPreset();
    panel_->SetCurrentValueToUI();
    view_ = panel_->GetPanelView();
  }
  std::unique_ptr<TestPanel> panel_;
  vq::ui::Container* view_ = nullptr;
};

TEST_F(ChoiceTest, RadioPairTurnsTheOtherOffAndReappliesItsRules) {
  Show();
  auto* sort = view_->outletAs<vq::ui::Radio>("sort");
  auto* group = view_->outletAs<vq::ui::Radio>("group");
  ASSERT_EQ(sort->state(), 1);
  ASSERT_TRUE(mem::Click(*view_, kGroupID));
  EXPECT_EQ(group->state(), 1);
  EXPECT_EQ(sort->state(), 0);
  EXPECT_EQ(panel_->radios->GetcurRadio(), 1);
  EXPECT_TRUE(view_->findByTag(kNameLabelID)->isHidden());
  // Back to the first: the second turns itself off and shows the label again.
  ASSERT_TRUE(mem::Click(*view_, kSortID));
  EXPECT_EQ(group->state(), 0);
  EXPECT_EQ(panel_->radios->GetcurRadio(), 0);
  EXPECT_FALSE(view_->findByTag(kNameLabelID)->isHidden());
  EXPECT_EQ(panel_->nameLabel->hideCount(), 0);
  // Clicking the current button changes nothing.
  ASSERT_TRUE(mem::Click(*view_, kSortID));
  EXPECT_EQ(sort->state(), 1);
  EXPECT_EQ(group->state(), 0);
  EXPECT_EQ(panel_->nameLabel->hideCount(), 0);
  EXPECT_EQ(panel_->sort->GetAnotherRadioCtrlFromGroup(), panel_->group);
}

TEST_F(ChoiceTest, RefusedPPDChoiceRestoresTheSelectionAndTheMarks) {
  host_->refuse("VQStaple", "Front");
  Show();
  auto* staple = view_->outletAs<vq::ui::PopUp>("staple");
  auto* punch = view_->outletAs<vq::ui::PopUp>("punch");
  ASSERT_TRUE(mem::Choose(*view_, kStapleID, 1));
  EXPECT_EQ(staple->selectedIndex(), 0);
  EXPECT_EQ(host_->markedChoice("VQStaple"), "Off");
  EXPECT_TRUE(punch->isItemEnabled(2));  // no conflict was marked
  EXPECT_FALSE(panel_->staple->didValueChange());
  // An accepted choice marks the PPD and refreshes the conflicts of the whole panel.
  ASSERT_TRUE(mem::Choose(*view_, kStapleID, 2));
  EXPECT_EQ(host_->markedChoice("VQStaple"), "Back");
  EXPECT_TRUE(panel_->staple->didValueChange());
  EXPECT_STREQ(panel_->staple->GetUISelectStr(), "Off");  // the committed value
  panel_->SetValueFromUIToControl();
  EXPECT_STREQ(panel_->staple->GetUISelectStr(), "Back");
}

TEST_F(ChoiceTest, ConflictMarksDisableListItemsButNotCheckBoxes) {
  Show();
  auto* punch = view_->outletAs<vq::ui::PopUp>("punch");
  ASSERT_TRUE(mem::Choose(*view_, kStapleID, 1));  // Front forbids 3 holes
  EXPECT_FALSE(punch->isItemEnabled(2));
  EXPECT_EQ(punch->itemDisabledReason(2), "Not available with Staple: Front Corner");
  EXPECT_EQ(punch->itemDisabledReason(1), "");
  EXPECT_FALSE(mem::Choose(*view_, kPunchID, 2));
  // Back forbids "no fold", but the check box shows no conflicts and stays usable.
  ASSERT_TRUE(mem::Choose(*view_, kStapleID, 2));
  EXPECT_TRUE(punch->isItemEnabled(2));
  EXPECT_EQ(punch->itemDisabledReason(2), "");
  ASSERT_TRUE(mem::Click(*view_, kFoldID));
  EXPECT_EQ(host_->markedChoice("VQFold"), "False");
  // Opening again reads the marks back.
  ppdMarkOption(host_->ppdFile(), "VQPunch", "2Hole");
  panel_->Open();
  EXPECT_EQ(punch->selectedIndex(), 1);
  // Rows and summary use the PPD's titles.
  EXPECT_EQ(panel_->punch->rows().at(2)[3], kConflictFalse);
  EXPECT_EQ(panel_->CollectSummary().entries["Punch"], "2 Holes");
}

TEST_F(ChoiceTest, CheckBoxOnATrueFirstOptionMarksFalseWhenUnchecked) {
  Show();
  ASSERT_EQ(view_->outletAs<vq::ui::CheckBox>("fold")->state(), 1);
  EXPECT_EQ(panel_->fold->ChoiceIndexForValue(0), 1);
  EXPECT_EQ(panel_->fold->ChoiceIndexForValue(1), 0);
  ASSERT_TRUE(mem::Click(*view_, kFoldID));
  EXPECT_EQ(host_->markedChoice("VQFold"), "False");
  EXPECT_EQ(host_->requests().back(), (std::pair<std::string, std::string>{"VQFold", "False"}));
  // A refusal puts the box back.
  host_->refuse("VQFold", "True");
  ASSERT_TRUE(mem::Click(*view_, kFoldID));
  EXPECT_EQ(view_->outletAs<vq::ui::CheckBox>("fold")->state(), 0);
  EXPECT_EQ(host_->markedChoice("VQFold"), "False");
  // PPD-bound controls write no ticket of their own.
  vq::host::PrintSettings settings;
  EXPECT_TRUE(panel_->fold->SetValueToTicket(&settings, false));
  EXPECT_EQ(settings.size(), 0u);
}

TEST_F(ChoiceTest, RefusedCheckBoxTakesBackTheRulesItApplied) {
  // A PPD check box with a disable rule: checked disables the copies stepper.
  Show();
  static const ControlID* const copies[] = {&kCopiesID};
  static const ControlList disable[] = {{}, copies};
  static const ConstrainInfo rules{disable, {}, {}, {}};
  auto box = std::make_unique<PPDCheckBox>();
  box->CreateControl(view_->findByTag(kFoldID), "VQFold", &kPPDCheckIni, &rules, nullptr,
                     vq::prefs::Domain::CurrentUser);
  PPDCheckBox* raw = box.get();
  // Replace the panel's own fold control by this one.
  panel_->getCtrlGroupArrayRef().erase(
      std::find_if(panel_->getCtrlGroupArrayRef().begin(), panel_->getCtrlGroupArrayRef().end(),
                   [&](auto& c) { return c.get() == panel_->fold; }));
  panel_->RunTimeAddNewControl(std::move(box));
  raw->InitializeCtrl(bundle_.get(), host_->ppdFile());
  raw->setTargetAndAction();
  raw->SetUIValueToIniData();
  raw->GetValueToPreset();
  raw->SetControlValueToUI();
  raw->SimulationUIEventHandler();
  int before = panel_->copies->constrainCount();
  host_->refuse("VQFold", "False");
  ASSERT_TRUE(mem::Click(*view_, kFoldID));  // unchecking is refused
  EXPECT_EQ(view_->outletAs<vq::ui::CheckBox>("fold")->state(), 1);
  EXPECT_EQ(panel_->copies->constrainCount(), before);
}

TEST_F(ChoiceTest, InstallableOptionDisablesTheControlsOfTheFirstMatchingPrefix) {
  Show();
  static const ControlID* const finishing[] = {&kStapleID, &kPunchID};
  static const InstallableConstrain pairs[] = {{"None", finishing}, {"FS", {}}, {nullptr, {}}};
  InstallableControl installable;
  installable.CreateControl("VQInstalledFinisher", pairs);
  panel_->RunTimeAddNewInstallableControl(&installable);
  EXPECT_EQ(installable.ConstrainPanelControlFromPPD(host_->ppdFile()), 1000);
  EXPECT_FALSE(view_->findByTag(kStapleID)->isEnabled());
  // ResetControlStatus clears the counts and applies the installable options again, once.
  panel_->ResetControlStatus();
  EXPECT_EQ(panel_->staple->constrainCount(), 1);
  ppdMarkOption(host_->ppdFile(), "VQInstalledFinisher", "FS100");
  panel_->ResetControlStatus();
  EXPECT_TRUE(view_->findByTag(kStapleID)->isEnabled());
  EXPECT_EQ(installable.ConstrainPanelControlFromPPD(host_->ppdFile()), 1000);  // "FS" matched
  InstallableControl unmatched;
  static const InstallableConstrain other[] = {{"XX", finishing}, {nullptr, {}}};
  unmatched.CreateControl("VQInstalledFinisher", other);
  EXPECT_EQ(unmatched.ConstrainPanelControlFromPPD(host_->ppdFile()), 0);
}

TEST_F(ChoiceTest, PPDListWithoutConstraintTableStaysEmpty) {
  Show();
  BasePrintPanel bare(host_.get());
  bare.CreatePanel(view_);
  bare.SetCurrentPrintSettings(host_->printSettings(), host_->ppdFile(), host_.get(),
                               host_->printSession());
  PPDPopupControl list;
  list.CreateControl(view_->findByTag(kPunchID), "VQPunch", &kPPDListIni, nullptr, nullptr,
                     vq::prefs::Domain::CurrentUser, nullptr);
  list.SetParentPanel(&bare);
  EXPECT_FALSE(list.InitializeCtrl(bundle_.get(), host_->ppdFile()));
  EXPECT_EQ(list.GetControlBlkPtr(), nullptr);
  EXPECT_FALSE(list.GetValueToPreset());
  // Nothing to show: the list keeps the selection it had.
  auto* widget = view_->outletAs<vq::ui::PopUp>("punch");
  const int selected = widget->selectedIndex();
  list.SetControlValueToUI();
  EXPECT_EQ(widget->selectedIndex(), selected);
}

// A Shift_JIS PPD: the check box's title and summary come out as UTF-8, and the summary's 23-byte
// limit counts the decoded bytes.
TEST(PPDCheckBoxSummary, DecodesTheChoiceText) {
  std::unique_ptr<ppd_file_t, decltype(&ppdClose)> ppd(
      ppdOpenFile((kFixtures + "/sjis-checkbox.ppd").c_str()), &ppdClose);
  ASSERT_TRUE(ppd);
  vq::ui::memory::MemoryToolkit toolkit;
  auto widget = toolkit.create<vq::ui::CheckBox>({0, 0, 200, 20}, 1);
  PPDCheckBox box;
  box.CreateControl(widget.get(), "VQSort", &kPPDCheckIni, nullptr, nullptr,
                    vq::prefs::Domain::CurrentUser);
  ASSERT_TRUE(box.InitializeCtrl(nullptr, ppd.get()));
  EXPECT_EQ(box.titleText(), "ソート");
  EXPECT_EQ(widget->title(), "ソート");
  struct Case {
    const char* value;
    std::string summary;
  } cases[] = {
      {"1", "ソートする"},  // 15 bytes: whole
      // 42 bytes decoded (28 in Shift_JIS): too long for the summary, shown empty.
      {"0", ""},
  };
  for (const auto& c : cases) {
    box.ConvertFromPreferenceString(c.value);
    vq::host::SummaryInfo summary;
    box.GetSummaryText(summary);
    ASSERT_EQ(summary.order, std::vector<std::string>{"ソート"}) << c.value;
    const std::string& text = summary.entries["ソート"];
    EXPECT_TRUE(vq::text::IsValidUtf8(text)) << c.value;
    EXPECT_EQ(text, c.summary) << c.value;
  }
}

}  // namespace
}  // namespace testpanel
