// The test panel driven through a whole dialog: creation, context, initial values, presets,
// display, user edits, a setup window with OK, Cancel and Restore defaults, save, tickets,
// remembered values and summary.
#include "fixture.h"
#include "secblobenc/secblobenc.h"

namespace testpanel {
namespace {

namespace mem = vq::ui::memory;

std::string Ticket(vq::host::TestHost& host, const char* key) {
  return host.printSettings()->GetValue(key).value_or("<missing>");
}

TEST_F(ControlsTest, WholeDialogLifecycle) {
  auto panel = MakePanel();
  vq::ui::Container& view = *panel->GetPanelView();
  auto* paperWidget = view.outletAs<vq::ui::PopUp>("paper");
  auto* stapleWidget = view.outletAs<vq::ui::PopUp>("staple");
  auto* punchWidget = view.outletAs<vq::ui::PopUp>("punch");

  // Creation: items from the IniData keys (an untranslated key shows as itself) and the PPD.
  ASSERT_EQ(paperWidget->itemCount(), 3);
  EXPECT_EQ(paperWidget->itemTitle(0), "Plain Paper");
  EXPECT_EQ(paperWidget->itemTitle(2), "PaperFilm");
  EXPECT_FALSE(paperWidget->autoenablesItems());
  ASSERT_EQ(stapleWidget->itemCount(), 3);
  EXPECT_EQ(stapleWidget->itemTitle(1), "Front Corner");
  EXPECT_EQ(stapleWidget->itemObject(1), "Front");
  EXPECT_EQ(view.outletAs<vq::ui::Label>("stapleTitle")->text(), "Staple:");
  EXPECT_EQ(view.outletAs<vq::ui::CheckBox>("fold")->title(), "Fold");
  EXPECT_EQ(view.outletAs<vq::ui::Label>("nameLabel")->text(), "User Name");
  EXPECT_EQ(view.outletAs<vq::ui::Button>("setup")->title(), "Setup...");
  EXPECT_EQ(panel->GetCurrentPrinterString(), "TestQueue");
  // The window title comes from the table the PPD names.
  EXPECT_EQ(panel->window->window()->title(), "Number Setup");

  // Values: IniData, then the job's print settings (and PPD marks), then display.
  host_->printSettings()->SetValue(kPaperTicket, "2", false);
  host_->printSettings()->SetValue(kNameTicket, "Ann", false);
  panel->SetUIDataToIniData();
  panel->GetValueFromPreset();
  panel->SetCurrentValueToUI();
  EXPECT_EQ(paperWidget->selectedIndex(), 1);
  EXPECT_TRUE(view.findByTag(kCopiesID)->isHidden());  // Thick hides the copies
  // A plain text field does not read its ticket back: it gets its default.
  EXPECT_EQ(view.outletAs<vq::ui::TextField>("name")->text(), "Guest");
  EXPECT_EQ(view.outletAs<vq::ui::Stepper>("copies")->value(), 10);
  EXPECT_EQ(view.outletAs<vq::ui::Radio>("sort")->state(), 1);
  EXPECT_EQ(stapleWidget->selectedIndex(), 0);
  EXPECT_EQ(view.outletAs<vq::ui::CheckBox>("fold")->state(), 1);  // PPD default True

  // User edits run the rules.
  ASSERT_TRUE(mem::Choose(view, kPaperID, 2));  // Film
  EXPECT_FALSE(view.findByTag(kCopiesID)->isHidden());
  EXPECT_FALSE(view.findByTag(kDuplexID)->isEnabled());
  EXPECT_FALSE(mem::Click(view, kDuplexID));  // disabled: the user cannot reach it
  ASSERT_TRUE(mem::Choose(view, kPaperID, 0));
  EXPECT_TRUE(view.findByTag(kDuplexID)->isEnabled());
  EXPECT_TRUE(view.findByTag(kCopiesID)->isEnabled());
  ASSERT_TRUE(mem::Click(view, kDuplexID));
  EXPECT_FALSE(view.findByTag(kCopiesID)->isEnabled());

  ASSERT_TRUE(mem::Type(view, kNameID, "Bob, Jr."));
  EXPECT_FALSE(mem::Type(view, kNameID, "ABCDEFGHIJK"));  // eleven: too wide
  EXPECT_EQ(toolkit_.beeps(), 1);
  ASSERT_TRUE(mem::Type(view, kPasswordID, "s3cret"));
  ASSERT_TRUE(mem::Click(view, kGroupID));
  EXPECT_EQ(view.outletAs<vq::ui::Radio>("sort")->state(), 0);
  EXPECT_TRUE(view.findByTag(kNameLabelID)->isHidden());

  ASSERT_TRUE(mem::Choose(view, kStapleID, 1));  // Front: 3 holes now conflict
  EXPECT_EQ(host_->markedChoice("VQStaple"), "Front");
  EXPECT_FALSE(punchWidget->isItemEnabled(2));
  EXPECT_TRUE(punchWidget->isItemEnabled(1));

  // The setup window: an invalid text keeps it open with the message, OK commits a valid one.
  auto* digitsField = panel->window->GetPanelView()->outletAs<vq::ui::TextField>("digits");
  toolkit_.script([&](vq::ui::Window& w) {
    EXPECT_EQ(w.title(), "Number Setup");
    EXPECT_EQ(digitsField->text(), "7");  // the default, shown at activation
    EXPECT_FALSE(mem::Type(w, kDigitsID, "12a"));
    digitsField->setText("9a");  // pasted past the formatter
    mem::Click(w, kOkID);
    EXPECT_TRUE(w.isRunningModal());
  });
  toolkit_.script([&](vq::ui::Window& w) {
    ASSERT_TRUE(mem::Type(w, kDigitsID, "0012"));
    mem::Click(w, kOkID);
  });
  ASSERT_TRUE(mem::Click(view, kSetupID));
  ASSERT_EQ(toolkit_.alerts().size(), 1u);
  EXPECT_EQ(toolkit_.alerts()[0].informativeText, "Enter digits only.");
  EXPECT_EQ(toolkit_.alerts()[0].buttons.at(0), "OK");  // the control's own (default) table
  EXPECT_EQ(toolkit_.alerts()[0].message, "");
  EXPECT_FALSE(panel->window->window()->isVisible());
  EXPECT_EQ(panel->window->digits->ControlText(), "0012");

  // Restore defaults shows the default; Cancel keeps the committed value.
  toolkit_.script([&](vq::ui::Window& w) {
    EXPECT_EQ(digitsField->text(), "0012");
    mem::Click(w, kRestoreID);
    EXPECT_EQ(digitsField->text(), "7");
    mem::Click(w, kCancelID);
  });
  ASSERT_TRUE(mem::Click(view, kSetupID));
  EXPECT_EQ(toolkit_.pendingSteps(), 0u);
  EXPECT_EQ(panel->window->digits->ControlText(), "0012");

  // Save: widgets to values, values to tickets, the password encrypted.
  panel->SetValueFromUIToControl();
  vq::ui::Widget* encrypt[] = {view.findByTag(kPasswordID)};
  panel->SetValueToTicket(host_->printSettings(), false, encrypt);
  EXPECT_EQ(Ticket(*host_, kPaperTicket), "1");
  EXPECT_EQ(Ticket(*host_, kDuplexTicket), "1");
  EXPECT_EQ(Ticket(*host_, kNameTicket), "/66/111/98/44/32/74/114/46");
  EXPECT_EQ(Ticket(*host_, kCopiesTicket), "10");
  EXPECT_EQ(Ticket(*host_, kSortTicket), "0");
  EXPECT_EQ(Ticket(*host_, kGroupTicket), "1");
  EXPECT_EQ(Ticket(*host_, kDigitsTicket), "0012");
  EXPECT_EQ(Ticket(*host_, kLevelTicket), "5");
  std::string cipher = Ticket(*host_, kPasswordTicket);
  EXPECT_NE(cipher, "s3cret");
  EXPECT_EQ(secblobenc::StorageDecryptText(cipher, secblobenc::BuiltinStorageSeeds()), "s3cret");
  EXPECT_FALSE(host_->printSettings()->GetValue("VQStaple"));  // the PPD carries it

  // Remembered values in the print settings: only the password reference is encrypted.
  EXPECT_EQ(panel->SetValueToPreferenceWithPrinterSettings(), 0);
  EXPECT_EQ(Ticket(*host_, kNameRef), "Bob, Jr.");
  std::string storedPassword = Ticket(*host_, kJBApasswordStr[0]);
  EXPECT_NE(storedPassword, "s3cret");
  EXPECT_EQ(secblobenc::StorageDecryptText(storedPassword, secblobenc::BuiltinStorageSeeds()),
            "s3cret");

  // Summary: contributions in registration order, windows last.
  auto summary = panel->CollectSummary();
  EXPECT_EQ(summary.order,
            (std::vector<std::string>{"Copies", "Staple", "Punch", "Fold", "Level"}));
  EXPECT_EQ(summary.entries["Copies"], "1.0");
  EXPECT_EQ(summary.entries["Staple"], "Front Corner");
  EXPECT_EQ(summary.entries["Punch"], "None");
  EXPECT_EQ(summary.entries["Fold"], "Fold");
  EXPECT_EQ(summary.entries["Level"], "0.5");

  // The next dialog remembers the values through the print settings.
  auto next = MakePanel();
  next->SetUIDataToIniData();
  next->GetValueFromPreferenceWithPrinterSettings();
  next->SetCurrentValueToUI();
  EXPECT_EQ(next->GetPanelView()->outletAs<vq::ui::TextField>("name")->text(), "Bob, Jr.");
  EXPECT_EQ(next->GetPanelView()->outletAs<vq::ui::TextField>("password")->text(), "s3cret");
  EXPECT_EQ(next->GetPanelView()->outletAs<vq::ui::CheckBox>("duplex")->state(), 1);
}

// Escape, the close box and a run the toolkit ended all take the Cancel path: the edit, valid or
// refused, is not committed, and the next activation shows the committed value again.
TEST_F(ControlsTest, SetupWindowLeftWithoutOKKeepsTheCommittedValue) {
  auto panel = MakePanel();
  panel->SetUIDataToIniData();
  panel->GetValueFromPreset();
  panel->SetCurrentValueToUI();
  SetupWindow& window = *panel->window;
  auto* digits = window.GetPanelView()->outletAs<vq::ui::TextField>("digits");
  using Leave = std::function<void(vq::ui::Window&)>;
  struct Case {
    const char* how;
    Leave leave;
  } cases[] = {
      {"escape", [](vq::ui::Window& w) { EXPECT_TRUE(mem::PressEscape(w)); }},
      {"close box", [](vq::ui::Window& w) { EXPECT_TRUE(mem::PressCloseBox(w)); }},
      {"cancel button", [](vq::ui::Window& w) { EXPECT_TRUE(mem::Click(w, kCancelID)); }},
      {"aborted run", nullptr},  // the script runs out: the toolkit ends the run
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const int cancelsBefore = window.cancels;
    // A pending edit, then a refused one (typed past the formatter), then leave.
    toolkit_.script([&](vq::ui::Window& w) {
      EXPECT_EQ(digits->text(), "7");
      ASSERT_TRUE(mem::Edit(w, kDigitsID, "42"));
      if (!c.leave) return;
      digits->setText("9a");
      mem::Click(w, kOkID);  // refused: the message, and the window stays
      EXPECT_TRUE(w.isRunningModal());
      c.leave(w);
    });
    if (c.leave) toolkit_.setAlertHandler([](const vq::ui::Alert&) { return 0; });
    EXPECT_EQ(window.ActivateWindow(), vq::ui::ModalResult::Cancel);
    EXPECT_EQ(window.cancels, cancelsBefore + 1);
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_EQ(window.digits->ControlText(), "7");
    EXPECT_EQ(toolkit_.pendingSteps(), 0u);
  }
  // OK answers OK and commits, without the Cancel path.
  const int cancelsBefore = window.cancels;
  toolkit_.script([&](vq::ui::Window& w) {
    ASSERT_TRUE(mem::Type(w, kDigitsID, "42"));
    mem::Click(w, kOkID);
  });
  EXPECT_EQ(window.ActivateWindow(), vq::ui::ModalResult::OK);
  EXPECT_EQ(window.cancels, cancelsBefore);
  EXPECT_EQ(window.digits->ControlText(), "42");
}

}  // namespace
// The string table a PPD names is used only when its name is a plain name: one that could reach
// outside the bundle's tables is ignored, and the window keeps the default table.
TEST_F(ControlsTest, ATableNameFromThePPDMustBeAPlainName) {
  std::ifstream in(kFixtures + "/controls-test.ppd");
  std::string ppd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string plain = "*VQLocalizableFileIndex: \"JA\"";
  ASSERT_NE(ppd.find(plain), std::string::npos);
  ppd.replace(ppd.find(plain), plain.size(), "*VQLocalizableFileIndex: \"JA/../../JA\"");
  std::ofstream(tmp_ + "/odd-table.ppd") << ppd;
  host_ = std::make_unique<vq::host::TestHost>(toolkit_, tmp_ + "/odd-table.ppd");
  ASSERT_TRUE(host_->hasPPD());
  auto panel = MakePanel();
  EXPECT_TRUE(panel->window->localizeTableName().empty());
  EXPECT_NE(panel->window->window()->title(), "Number Setup");
}

}  // namespace testpanel
