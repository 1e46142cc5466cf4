// The JBA panel and its information windows on the in-memory toolkit over real PPD files and the
// real storage encryption, and the client host identity written with every job.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ClientHostIdentity.h"
#include "JBAControls.h"
#include "JBAInfoWindow.h"
#include "JBAPDENT.h"
#include "account_fixture.h"
#include "pde/SystemAndUser.h"
#include "vq/prefs/prefs.h"
#include "vq/ui/memory.h"

namespace accounttest {
namespace {

using namespace vqpde;
using vq::ui::memory::Choose;
using vq::ui::memory::MemoryToolkit;
using vq::ui::memory::Type;

// ---- Client host identity
// ------------------------------------------------------------------------

TEST(ClientHostIdentityTest, CompactAddresses) {
  struct Case {
    const char* address;
    const char* compact;
  } cases[] = {
      {"192.168.1.10", "IC0A8010A"},
      {"10.0.0.1", "I0A000001"},
      {"10.0.0.1000", ""},
      {"10.0.0.256", ""},
      {"2001:db8::8:800:200c:417a", "620010db80000000000080800200c417a"},
      {"fe80::1%eth0", "6fe800000000000000000000000000001"},
      {"::1", "600000000000000000000000000000001"},
      {"1:2:3:4:5:6:7:8:9", ""},  // nine groups: not an address
      {"localhost", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetClientIPAddress(c.address), c.compact) << c.address;
}

TEST(ClientHostIdentityTest, ComputerNameFilter) {
  struct Case {
    std::string name;
    std::string stored;
  } cases[] = {
      {"Alice\xE2\x80\x99s Laptop", "Alice___s Laptop"},
      {"     ", ""},
      {std::string(40, 'a'), std::string(32, 'a')},
      {"tab\there", "tab_here"},
      // 11 three-byte characters are 33 bytes: the cut keeps 10 whole ones, never half of one.
      {std::string(11 * 3, 'x')
           .replace(0, 33,
                    [] {
                      std::string s;
                      for (int i = 0; i < 11; ++i) s += "\xE6\x97\xA5";
                      return s;
                    }()),
       [] {
         std::string s;
         for (int i = 0; i < 10; ++i) s += "\xE6\x97\xA5";
         return s;
       }()},
      {"bad\xFF"
       "byte",
       "bad_byte"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterComputerName(c.name, 0x20, 0xFE, 64), c.stored) << c.name;
}

TEST(ClientHostIdentityTest, WritesAllKeysAndClearsAStaleAddress) {
  vq::host::PrintSettings settings;
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "\xC3\xA9";  // 60 bytes of "é"
  ClientHostSources sources{longName, std::string(70, 'h'), "10.0.0.1"};
  ASSERT_TRUE(SetInformationToTicket(&settings, false, sources));
  EXPECT_EQ(Ticket(settings, "JBAMacHostNameStringTicket"), longName.substr(0, 32));
  EXPECT_EQ(Ticket(settings, "JBAHostNameStringTicket"), std::string(64, 'h'));
  EXPECT_EQ(Ticket(settings, "JBAIPAddressStringTicket"), "I0A000001");
  // The next job has no address: the key must not keep the previous job's.
  sources.address.reset();
  ASSERT_TRUE(SetInformationToTicket(&settings, false, sources));
  EXPECT_EQ(Ticket(settings, "JBAIPAddressStringTicket"), "");
}

// ---- Panel
// ----------------------------------------------------------------------------------------

const std::string kAccounting = "*VQXAccountingSettings: \"Default00-Default\"\n";
std::string SelectID(const std::string& choice) {
  return "*OpenUI *VQSelectID/User Prompt: PickOne\n*DefaultVQSelectID: " + choice +
         "\n*VQSelectID UserID_AccountID/User and account: \"\"\n*VQSelectID UserID/User: \"\"\n"
         "*VQSelectID AccountID/Account: \"\"\n*VQSelectID None/None: \"\"\n*CloseUI: "
         "*VQSelectID\n";
}

class JBAPanelTest : public AccountHostTest {
 protected:
  // `remembered` edits the print settings before the panel reads them, as a user editing his own
  // saved settings would.
  JBAPDENT* Open(const std::string& extra,
                 std::function<void(vq::host::PrintSettings&)> remembered = {}) {
    panels_.clear();
    panel_ = nullptr;
    NewHost(extra);
    if (remembered) remembered(*host_->printSettings());
    panels_ = factory_.PDEPanelsForType(vq::host::kPrintDialogPDEType, *host_);
    if (panels_.empty()) return nullptr;
    panel_ = dynamic_cast<JBAPDENT*>(panels_.front().get());
    if (!panel_) return nullptr;
    std::string error;
    EXPECT_TRUE(panel_->restoreValuesAndReturnError(error)) << error;
    return panel_;
  }
  vq::ui::Container& View() { return *panel_->GetPanelView(); }
  vq::ui::Container& UserWindow() { return *panel_->getjbaInfoWnd()->window(); }
  vq::host::PrintSettings& Settings() { return *host_->printSettings(); }
  // Types the user window's fields and commits them as its OK does.
  void FillUserWindow(const std::string& user, const std::string& password,
                      const std::string& billing, const std::string& billingPassword) {
    JBAInfoWindow* window = panel_->getjbaInfoWnd();
    window->SetCurrentValueToUI();
    Choose(UserWindow(), 3006, 1);  // typed user ID
    Type(UserWindow(), 3007, user);
    Type(UserWindow(), 3009, password);
    Type(UserWindow(), 3013, billing);
    Type(UserWindow(), 3014, billingPassword);
    window->SycValueFromUI();
    window->SetValueFromUIToControl();
  }

  std::vector<std::unique_ptr<vq::host::PrintPanel>> panels_;
  JBAPDENT* panel_ = nullptr;
};

TEST_F(JBAPanelTest, ComesFirstWithItsNameAndKind) {
  ASSERT_TRUE(Open(kAccounting + "*VQXPrintTypeSettings: \"Default00-Default\"\n"));
  ASSERT_EQ(panels_.size(), 2u);
  EXPECT_EQ(panel_->panelName(), "Job Authentication");
  EXPECT_EQ(panel_->panelKind(), "com.velmora.rk.pdf15.nt.pde.AccountKind");
  EXPECT_EQ(panel_->getAccountMode(), 1);
  EXPECT_FALSE(panel_->checkIsCustomizeUserPromptExist());
}

TEST_F(JBAPanelTest, CaseTable) {
  const int expected[4][3] = {{5, 9, 1}, {6, 9, 2}, {7, 9, 3}, {8, 9, 4}};
  for (int prompt = 0; prompt < 4; ++prompt) {
    ASSERT_TRUE(Open(kAccounting + SelectID(jbaSettingStr[static_cast<std::size_t>(prompt)])));
    EXPECT_EQ(panel_->getCustomizeUserPromptValue(), prompt);
    for (int info = 1; info <= 3; ++info) {
      Choose(View(), 1007, info - 1);
      EXPECT_EQ(panel_->getInfoSetMode(), expected[prompt][info - 1])
          << jbaSettingStr[static_cast<std::size_t>(prompt)] << " " << info;
      // Case 8 leaves nothing to choose: the mode list and the detail button are disabled.
      EXPECT_EQ(View().findByTag(1002)->isEnabled(), expected[prompt][info - 1] != 8);
    }
  }
  EXPECT_EQ(JBACaseFor(-1, 1), 1);
  EXPECT_EQ(JBACaseFor(0, 4), 1);
}

TEST_F(JBAPanelTest, WithoutPromptWritesZerosAndNeverBlanks) {
  ASSERT_TRUE(Open(kAccounting));
  EXPECT_TRUE(View().findByTag(1007)->isHidden());
  FillUserWindow("alice", "secret1", "B42", "1234");
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(panel_->getJobStatus(), 2001);
  EXPECT_EQ(Ticket(Settings(), "JBAInfoListTicketKey"), "0");
  EXPECT_EQ(Ticket(Settings(), "JBAInfoSetListTicketKey"), "0");
  EXPECT_EQ(Ticket(Settings(), "JBAManageTypeListTicketKey"), "2");
  EXPECT_EQ(Ticket(Settings(), "JBAUserIDTextEditTicket"), "alice");
  EXPECT_EQ(Ticket(Settings(), "JBAStorageIDTextEditTicket"), "B42");
  const auto seeds = TestSeeds();
  // Passwords leave only encrypted, in the ticket and in the remembered value.
  const std::string password = Ticket(Settings(), "JBAUserPasswordTextEditTicket");
  EXPECT_NE(password, "secret1");
  EXPECT_EQ(secblobenc::StorageDecryptText(password, seeds), "secret1");
  EXPECT_EQ(
      secblobenc::StorageDecryptText(Ticket(Settings(), "JBAStoragePasswordTextEditTicket"), seeds),
      "1234");
  EXPECT_EQ(
      secblobenc::StorageDecryptText(Ticket(Settings(), "JBAUserPasswordTextEditReference"), seeds),
      "secret1");
  EXPECT_NE(Ticket(Settings(), "JBAMacHostNameStringTicket"), "<absent>");
}

TEST_F(JBAPanelTest, BlankingAndUnknownUserFollowTheCase) {
  struct Case {
    const char* prompt;
    int info;
    const char* user;
    bool passwordBlank, billingBlank;
  } cases[] = {
      {"None", 1, "UnknownUser", true, true},          // case 8
      {"UserID", 2, "UnknownUser", true, false},       // case 9: information list 2
      {"UserID", 1, "alice", false, true},             // case 6
      {"UserID_AccountID", 3, "alice", false, false},  // case 1
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Open(kAccounting + SelectID(c.prompt)));
    Choose(View(), 1007, c.info - 1);
    FillUserWindow("alice", "secret1", "B42", "1234");
    ASSERT_TRUE(panel_->shouldPrint());
    SCOPED_TRACE(std::string(c.prompt) + " " + std::to_string(c.info));
    EXPECT_EQ(Ticket(Settings(), "JBAUserIDTextEditTicket"), c.user);
    EXPECT_EQ(Ticket(Settings(), "JBAUserPasswordTextEditTicket").empty(), c.passwordBlank);
    EXPECT_EQ(Ticket(Settings(), "JBAStorageIDTextEditTicket").empty(), c.billingBlank);
    EXPECT_EQ(Ticket(Settings(), "JBAStoragePasswordTextEditTicket").empty(), c.billingBlank);
    EXPECT_EQ(Ticket(Settings(), "JBAInfoListTicketKey"), std::to_string(c.info));
    // The summary lists only what the printer gets: no blanked field shows up empty.
    const auto summary = panel_->summaryInfo();
    EXPECT_EQ(summary.entries.count("Billing ID"), c.billingBlank ? 0u : 1u);
    EXPECT_EQ(summary.entries.count("Billing Password"), c.billingBlank ? 0u : 1u);
    EXPECT_EQ(summary.entries.count("Password"), c.passwordBlank ? 0u : 1u);
  }
}

TEST_F(JBAPanelTest, FilesAndPreviewsCarryNoJBAData) {
  for (auto destination : {vq::host::DestinationType::kFile, vq::host::DestinationType::kPreview}) {
    ASSERT_TRUE(Open(kAccounting));
    FillUserWindow("alice", "secret1", "B42", "1234");
    host_->printSession()->SetDestinationType(destination);
    EXPECT_TRUE(panel_->shouldPrint());
    std::string error;
    EXPECT_TRUE(panel_->saveValuesAndReturnError(error)) << error;
    EXPECT_EQ(Ticket(Settings(), "JBAUserIDTextEditTicket"), "<absent>");
    EXPECT_EQ(Ticket(Settings(), "JBAUserPasswordTextEditTicket"), "<absent>");
    EXPECT_EQ(Ticket(Settings(), "JBAMacHostNameStringTicket"), "<absent>");
  }
}

// ---- Input window
// --------------------------------------------------------------------------------

std::string FieldText(vq::ui::Container& root, int tag) {
  auto* field = dynamic_cast<vq::ui::TextField*>(root.findByTag(tag));
  return field ? field->text() : "<no field>";
}

// What a user sees of a widget of the input window: hidden, disabled or usable.
enum Seen { kHidden, kGreyed, kUsable };
Seen SeenOf(vq::ui::Container& root, int tag) {
  vq::ui::Widget* widget = root.findByTag(tag);
  if (!widget || widget->isHidden()) return kHidden;
  return widget->isEnabled() ? kUsable : kGreyed;
}

class JBAInputWindowTest : public JBAPanelTest {
 protected:
  // Chooses the per-job entry in the user window with the three check boxes as given.
  void PerJob(bool lastEntries, bool userFormat, bool accountFormat) {
    JBAInfoWindow* window = panel_->getjbaInfoWnd();
    window->SetCurrentValueToUI();
    ASSERT_TRUE(vq::ui::memory::Click(UserWindow(), 3000 + kWndJobInputRadio));
    auto set = [&](int number, bool on) {
      auto* box = dynamic_cast<vq::ui::StateButton*>(UserWindow().findByTag(3000 + number));
      ASSERT_NE(box, nullptr);
      if ((box->state() == 1) != on) {
        ASSERT_TRUE(vq::ui::memory::Click(UserWindow(), 3000 + number));
      }
    };
    set(kWndLastInput, lastEntries);
    set(kWndUserFormat, userFormat);
    set(kWndAccountFormat, accountFormat);
    window->SycValueFromUI();
    window->SetValueFromUIToControl();
    ASSERT_TRUE(panel_->getbInputWndVisible());
  }
  // The next modal run of the input window.
  void Then(std::function<void(vq::ui::Window&)> step) { toolkit_.script(std::move(step)); }
};

// OK prints only when every shown field passes; Cancel, Escape and the close box refuse the print
// and leave the dialog open, keeping nothing that was typed.
TEST_F(JBAInputWindowTest, OkCancelAndEscapeDecideThePrint) {
  ASSERT_TRUE(Open(kAccounting));
  ASSERT_NE(panel_->getjbaInputWnd(), nullptr);
  PerJob(false, false, false);

  // Default without the prompt: the user radio is on and the billing fields are hidden. An empty
  // user ID is refused ("Warning52") and the window stays open; an empty domain name passes.
  Then([&](vq::ui::Window& w) {
    EXPECT_EQ(SeenOf(w, 4006), kUsable);
    EXPECT_EQ(SeenOf(w, 4015), kHidden);  // the plain user ID shows: format check box off
    EXPECT_EQ(SeenOf(w, 4011), kHidden);
    EXPECT_EQ(SeenOf(w, 4013), kHidden);
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(vq::ui::memory::Type(w, 4006, "bob"));
    EXPECT_TRUE(vq::ui::memory::Type(w, 4008, "pass1"));
    EXPECT_TRUE(vq::ui::memory::Type(w, 4017, "A-7"));
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
  });
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(panel_->getJobStatus(), 2001);
  ASSERT_EQ(toolkit_.alerts().size(), 1u);
  EXPECT_NE(toolkit_.alerts()[0].informativeText.find("user ID of 1 to 63"), std::string::npos);
  EXPECT_EQ(Ticket(Settings(), "JBAInputUserIDTextEditTicket"), "bob");
  EXPECT_EQ(Ticket(Settings(), "JBAInputAccountIDTextEditTicket"), "A-7");
  EXPECT_EQ(Ticket(Settings(), "JBAInputAuthRadioBtnTicketKey"), "1");
  const std::string password = Ticket(Settings(), "JBAInputUserPasswordTextEditTicket");
  EXPECT_EQ(password.find("pass1"), std::string::npos);
  EXPECT_EQ(secblobenc::StorageDecryptText(password, TestSeeds()), "pass1");

  // Cancel, Escape and the close box: no print, and the next opening starts empty again.
  using Leave = std::function<bool(vq::ui::Window&)>;
  const Leave leaves[] = {[](vq::ui::Window& w) { return vq::ui::memory::Click(w, 4002); },
                          [](vq::ui::Window& w) { return vq::ui::memory::PressEscape(w); },
                          [](vq::ui::Window& w) { return vq::ui::memory::PressCloseBox(w); }};
  for (const Leave& leave : leaves) {
    Then([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, 4006), "");  // last entries are off
      EXPECT_TRUE(vq::ui::memory::Type(w, 4006, "mallory"));
      EXPECT_TRUE(leave(w));
    });
    EXPECT_FALSE(panel_->shouldPrint());
    EXPECT_EQ(panel_->getJobStatus(), 2002);
    EXPECT_EQ(toolkit_.pendingSteps(), 0u);
  }
  EXPECT_EQ(toolkit_.alerts().size(), 1u);  // Cancel refuses without a message
}

// The authentication kind cannot be switched away from a user ID of spaces; an empty one does
// not block the switch, and the billing fields then decide OK.
TEST_F(JBAInputWindowTest, SwitchingToBillingIDValidatesTheUserFields) {
  ASSERT_TRUE(Open(kAccounting + kMinDigitPasscode));
  PerJob(false, false, false);
  Then([&](vq::ui::Window& w) {
    EXPECT_TRUE(vq::ui::memory::Type(w, 4006, "   "));
    vq::ui::memory::Click(w, 4009);
    EXPECT_EQ(SeenOf(w, 4011), kHidden);  // refused: still authenticating by user
    EXPECT_EQ(SeenOf(w, 4006), kUsable);
    EXPECT_TRUE(vq::ui::memory::Type(w, 4006, ""));
    EXPECT_TRUE(vq::ui::memory::Click(w, 4009));
    EXPECT_EQ(SeenOf(w, 4006), kHidden);
    EXPECT_EQ(SeenOf(w, 4011), kUsable);
    EXPECT_TRUE(vq::ui::memory::Type(w, 4011, "B-9"));
    EXPECT_TRUE(vq::ui::memory::Type(w, 4013, "12"));
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));  // two digits: the alert names the minimum 4
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(vq::ui::memory::Type(w, 4013, "1234"));
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
  });
  ASSERT_TRUE(panel_->shouldPrint());
  ASSERT_EQ(toolkit_.alerts().size(), 2u);
  EXPECT_NE(toolkit_.alerts()[1].informativeText.find("4 to 12 digits"), std::string::npos);
  EXPECT_EQ(Ticket(Settings(), "JBAInputStrgRadioBtnTicketKey"), "1");
  EXPECT_EQ(Ticket(Settings(), "JBAInputStorageIDTextEditTicket"), "B-9");
  EXPECT_EQ(secblobenc::StorageDecryptText(
                Ticket(Settings(), "JBAInputStoragePasswordTextEditTicket"), TestSeeds()),
            "1234");
}

// The billing password's alert is its own, and names the digits the check asks of a typed
// password: at least one when the PPD sets no minimum, since an empty password passes.
TEST_F(JBAInputWindowTest, BillingPasswordAlertNamesTheEnforcedMinimum) {
  ASSERT_TRUE(Open(kAccounting));
  PerJob(false, false, false);
  Then([&](vq::ui::Window& w) {
    EXPECT_TRUE(vq::ui::memory::Click(w, 4009));
    EXPECT_TRUE(vq::ui::memory::Type(w, 4011, "B-9"));
    // As a remembered or pasted value would arrive: past the formatter that refuses it typed.
    auto* password = dynamic_cast<vq::ui::TextField*>(w.findByTag(4013));
    ASSERT_NE(password, nullptr);
    password->setText("12a");
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
    EXPECT_TRUE(w.isRunningModal());
    EXPECT_TRUE(vq::ui::memory::Type(w, 4013, ""));
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
  });
  ASSERT_TRUE(panel_->shouldPrint());
  ASSERT_EQ(toolkit_.alerts().size(), 1u);
  EXPECT_EQ(toolkit_.alerts()[0].informativeText,
            "The billing password must have 1 to 12 digits. Enter digits only.");
}

// What each case of the customized prompt shows of the window, and case 8, which never shows it.
TEST_F(JBAInputWindowTest, CaseTable) {
  struct Case {
    int number;
    const char* prompt;
    int info;
    Seen radios, userID, password, domain, account, billing;
  } cases[] = {
      {1, "UserID_AccountID", 3, kUsable, kUsable, kUsable, kUsable, kUsable, kHidden},
      {2, "UserID", 3, kUsable, kUsable, kUsable, kUsable, kHidden, kHidden},
      {3, "AccountID", 3, kUsable, kHidden, kHidden, kHidden, kUsable, kHidden},
      {4, "None", 3, kGreyed, kHidden, kHidden, kHidden, kHidden, kUsable},
      {5, "UserID_AccountID", 1, kHidden, kUsable, kUsable, kUsable, kUsable, kHidden},
      {6, "UserID", 1, kHidden, kUsable, kUsable, kUsable, kHidden, kHidden},
      {7, "AccountID", 1, kHidden, kHidden, kHidden, kHidden, kUsable, kHidden},
      {9, "UserID", 2, kHidden, kHidden, kHidden, kHidden, kHidden, kUsable},
  };
  auto PrintsEmpty = [](int number) { return number == 3 || number == 7; };
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(c.number));
    ASSERT_TRUE(Open(kAccounting + SelectID(c.prompt)));
    Choose(View(), 1007, c.info - 1);
    ASSERT_EQ(panel_->getInfoSetMode(), c.number);
    PerJob(false, true, true);  // the masked twins show
    Then([&](vq::ui::Window& w) {
      EXPECT_EQ(SeenOf(w, 4004), c.radios);
      EXPECT_EQ(SeenOf(w, 4009), c.radios);
      EXPECT_EQ(SeenOf(w, 4015), c.userID);
      EXPECT_EQ(SeenOf(w, 4008), c.password);
      // "Hide the user ID" leaves the domain name readable on this product.
      EXPECT_EQ(SeenOf(w, 4021), c.domain);
      EXPECT_EQ(SeenOf(w, 4018), c.account);
      EXPECT_EQ(SeenOf(w, 4014), c.billing);
      EXPECT_EQ(SeenOf(w, 4013), c.billing);
      for (int hidden : {4006, 4022, 4017, 4011}) EXPECT_EQ(SeenOf(w, hidden), kHidden) << hidden;
      // Cases 3 and 7 print with an empty account ID; the others need their identifier.
      EXPECT_EQ(vq::ui::memory::Click(w, 4001) && !w.isRunningModal(), PrintsEmpty(c.number));
      if (w.isRunningModal()) vq::ui::memory::Click(w, 4002);
    });
    EXPECT_EQ(panel_->shouldPrint(), PrintsEmpty(c.number));
    EXPECT_EQ(toolkit_.pendingSteps(), 0u);
  }

  // Case 8: nothing to ask. The window is never shown and the remembered entries go as they are.
  ASSERT_TRUE(Open(kAccounting + SelectID("None")));
  Choose(View(), 1007, 0);
  ASSERT_EQ(panel_->getInfoSetMode(), 8);
  PerJob(true, true, true);
  const int runs = toolkit_.modalRuns();
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(toolkit_.modalRuns(), runs);
  EXPECT_EQ(panel_->getJobStatus(), 2001);
  EXPECT_EQ(Ticket(Settings(), "JBAInputAuthRadioBtnTicketKey"), "1");
}

// The user ID format box hides the domain name only where its title says so ("Hide the user ID
// and domain name", the products Default03 and Default04); elsewhere it reads "Hide the user
// ID" and the domain stays readable. The job carries the domain typed in the field shown.
TEST_F(JBAInputWindowTest, HideTheUserIDHidesTheDomainOnlyWhereItSaysSo) {
  const struct {
    const char* product;
    const char* title;
    int shownDomain, hiddenDomain;
  } cases[] = {
      {"Default00", "Hide the user ID", 4021, 4022},
      {"Default02", "Hide the user ID", 4021, 4022},
      {"Default03", "Hide the user ID and domain name", 4022, 4021},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    ASSERT_TRUE(Open(std::string("*VQXAccountingSettings: \"") + c.product + "-Default\"\n"));
    PerJob(false, true, false);
    auto* box = dynamic_cast<vq::ui::StateButton*>(UserWindow().findByTag(3000 + kWndUserFormat));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), c.title);
    Then([&](vq::ui::Window& w) {
      EXPECT_EQ(SeenOf(w, 4006), kHidden);  // the user ID is hidden in every case
      EXPECT_EQ(SeenOf(w, c.shownDomain), kUsable);
      EXPECT_EQ(SeenOf(w, c.hiddenDomain), kHidden);
      EXPECT_TRUE(vq::ui::memory::Type(w, 4015, "carol"));
      EXPECT_TRUE(vq::ui::memory::Type(w, 4008, "s3cret!"));
      EXPECT_TRUE(vq::ui::memory::Type(w, c.shownDomain, "corp.example"));
      EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
      EXPECT_FALSE(w.isRunningModal());
    });
    ASSERT_TRUE(panel_->shouldPrint());
    EXPECT_EQ(Ticket(Settings(), "JBAInputDomainNameTextEditTicket"), "corp.example");
  }
}

// Last entries: remembered (the passwords only encrypted) and shown at the next print when the
// check box is on; with it off, nothing is stored and every print starts empty.
TEST_F(JBAInputWindowTest, RemembersTheLastEntriesOnlyWhenAsked) {
  for (bool remember : {true, false}) {
    SCOPED_TRACE(remember ? "remembered" : "not remembered");
    ASSERT_TRUE(Open(kAccounting));
    PerJob(remember, true, false);
    Then([&](vq::ui::Window& w) {
      EXPECT_EQ(SeenOf(w, 4006), kHidden);
      EXPECT_TRUE(vq::ui::memory::Type(w, 4015, "carol"));  // the masked twin
      EXPECT_TRUE(vq::ui::memory::Type(w, 4008, "s3cret!"));
      EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
      EXPECT_EQ(FieldText(w, 4006), "carol");  // its plain twin holds the same after OK
    });
    ASSERT_TRUE(panel_->shouldPrint());
    EXPECT_EQ(Ticket(Settings(), "JBAInputUserIDTextEditTicket"), "carol");
    const std::string stored = Ticket(Settings(), "JBAInputUserPasswordTextEditReference");
    if (remember) {
      EXPECT_EQ(stored.find("s3cret"), std::string::npos);
      EXPECT_EQ(secblobenc::StorageDecryptText(stored, TestSeeds()), "s3cret!");
      EXPECT_EQ(Ticket(Settings(), "JBAInputUserIDTextEditReference"), "carol");
    } else {
      EXPECT_EQ(stored, "<absent>");
      EXPECT_EQ(Ticket(Settings(), "JBAInputUserIDTextEditReference"), "<absent>");
    }
    Then([&](vq::ui::Window& w) {
      EXPECT_EQ(FieldText(w, 4015), remember ? "carol" : "");
      EXPECT_EQ(FieldText(w, 4008), remember ? "s3cret!" : "");
      vq::ui::memory::Click(w, 4002);
    });
    EXPECT_FALSE(panel_->shouldPrint());
  }
}

// In OPS PDF driver mode the domain name has one field on the screen, the plain one; the job
// carries what was typed there.
TEST_F(JBAInputWindowTest, OpsModeWritesTheDomainFieldTheUserSees) {
  ASSERT_TRUE(Open("*VQDeviceModel: \"Corvid\"\n*VQXAccountingSettings: \"Corvid00-OPS\"\n"));
  ASSERT_TRUE(panel_->getOPSPDFDriver());
  JBAInfoWindow* window = panel_->getjbaInfoWnd();
  window->SetCurrentValueToUI();
  ASSERT_TRUE(vq::ui::memory::Click(UserWindow(), 3000 + kWndJobInputRadio));
  window->SycValueFromUI();
  window->SetValueFromUIToControl();
  ASSERT_TRUE(panel_->getbInputWndVisible());
  Then([&](vq::ui::Window& w) {
    EXPECT_EQ(SeenOf(w, 4021), kUsable);
    EXPECT_EQ(SeenOf(w, 4022), kHidden);
    EXPECT_EQ(SeenOf(w, 4006), kUsable);
    EXPECT_TRUE(vq::ui::memory::Type(w, 4006, "opsuser"));
    EXPECT_TRUE(vq::ui::memory::Type(w, 4008, "pw1234"));
    EXPECT_TRUE(vq::ui::memory::Type(w, 4021, "corp.example"));
    EXPECT_TRUE(vq::ui::memory::Click(w, 4001));
    EXPECT_FALSE(w.isRunningModal());
  });
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(toolkit_.pendingSteps(), 0u);
  EXPECT_EQ(Ticket(Settings(), "JBAInputUserIDTextEditTicket"), "opsuser");
  EXPECT_EQ(Ticket(Settings(), "JBAInputDomainNameTextEditTicket"), "corp.example");
  EXPECT_TRUE(toolkit_.alerts().empty());
}

// Without its layout the window cannot be shown: a print that needs it is refused with a word.
TEST_F(JBAInputWindowTest, WithoutItsLayoutThePrintIsRefusedWithAMessage) {
  const std::filesystem::path bundles = env_.dir() + "/bundles";
  std::filesystem::copy(VQ_ACCOUNT_BUNDLES, bundles, std::filesystem::copy_options::recursive);
  std::filesystem::remove(bundles / "Account.bundle" / "JBAInputWnd.ui");
  setenv("VELMORA_PDFDRIVER_BUNDLES", bundles.c_str(), 1);
  ASSERT_TRUE(Open(kAccounting));
  ASSERT_EQ(panel_->getjbaInputWnd(), nullptr);
  PerJob(false, false, false);
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_EQ(panel_->getJobStatus(), 2002);
  ASSERT_EQ(toolkit_.alerts().size(), 1u);
  EXPECT_NE(toolkit_.alerts()[0].informativeText.find("cannot be opened"), std::string::npos);
  EXPECT_EQ(Ticket(Settings(), "JBAInputUserIDTextEditTicket"), "<absent>");
}

// ---- Administrator's values
// ---------------------------------------------------------------------

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value stored under the key ending in `name` in a preference file.
std::string StoredValue(const std::string& path, const std::string& name) {
  std::string error;
  const auto values = vq::prefs::PreferenceFile::ReadFile(path, error);
  if (!values) return "<unreadable: " + error + ">";
  for (const auto& [key, value] : *values)
    if (key.ends_with("." + name)) return value;
  return "<absent>";
}

const std::string kKeyPrefix = "com.velmora.rk.jt.printsettings.pdf.ww.";

// The administrator test is membership of the configuration's administrators' group: naming the
// test user's own primary group makes him one, naming a group that does not exist makes him none.
class JBAAdminTest : public JBAPanelTest {
 protected:
  void BeAdministrator(bool admin) {
    const group* own = getgrgid(getgid());
    ASSERT_NE(own, nullptr);
    env_.WriteConfig(admin ? own->gr_name : "nogroup-for-vq-tests");
    ASSERT_EQ(IsUserAdmin(), admin);
  }
  vq::ui::Container& AdminWindow() { return *panel_->getjbaInfoAdminWnd()->window(); }
  // An administrator chooses the account mode and, in the administrator window, a typed user ID
  // and password; then the dialog is saved.
  void AdministratorSets(int mode, const std::string& user, const std::string& password) {
    BeAdministrator(true);
    ASSERT_TRUE(Open(kAccounting));
    ASSERT_TRUE(Choose(View(), 1001, mode));
    ASSERT_EQ(panel_->getAccountMode(), mode);
    // The administrator's list is usable and says what its two modes do.
    EXPECT_EQ(View().findByTag(1001)->toolTip().rfind("Administrator settings for every user:", 0),
              0u);
    JBAInfoWindow* window = panel_->getjbaInfoAdminWnd();
    window->SetCurrentValueToUI();
    ASSERT_TRUE(Choose(AdminWindow(), 2006, 1));
    ASSERT_TRUE(Type(AdminWindow(), 2007, user));
    ASSERT_TRUE(Type(AdminWindow(), 2009, password));
    window->SycValueFromUI();
    window->SetValueFromUIToControl();
    std::string error;
    ASSERT_TRUE(panel_->saveValuesAndReturnError(error)) << error;
  }
};

// The administrator window's values live in the any-user store. A non-administrator sees them
// (disabled), prints with them, and can replace them neither through his own print settings, nor
// through his own preference file, nor by writing the any-user store himself.
TEST_F(JBAAdminTest, AdministratorValuesComeOnlyFromTheSharedStore) {
  AdministratorSets(kAccountModeAdmin, "shared-admin", "adminpw");
  const std::string anyUser = env_.AnyUserFile();
  EXPECT_EQ(StoredValue(anyUser, "JBAAdminUserIDTextEditReference"), "shared-admin");
  const std::string storedPassword = StoredValue(anyUser, "JBAAdminUserPasswordTextEditReference");
  EXPECT_EQ(storedPassword.find("adminpw"), std::string::npos);
  EXPECT_EQ(secblobenc::StorageDecryptText(storedPassword, TestSeeds()), "adminpw");
  // Never in the administrator's own print settings, where his user file would keep them.
  EXPECT_EQ(Ticket(Settings(), "JBAAdminUserIDTextEditReference"), "<absent>");
  EXPECT_EQ(Ticket(Settings(), "JBAManageTypeListReference"), "<absent>");

  BeAdministrator(false);
  // His own preference file says otherwise; so do the print settings he saved.
  {
    vq::prefs::LegacyPreferences own(vq::prefs::DefaultLocations(), [] { return IsUserAdmin(); });
    ASSERT_TRUE(Open(kAccounting));
    const std::string printer = panel_->GetCurrentPrinterString();
    own.SetValue(printer + kKeyPrefix + "JBAAdminUserIDTextEditReference", "mallory-file",
                 vq::prefs::Domain::CurrentUser);
    own.SetValue(printer + kKeyPrefix + "JBAManageTypeListReference", "2",
                 vq::prefs::Domain::CurrentUser);
    ASSERT_TRUE(own.Synchronize(vq::prefs::Domain::CurrentUser)) << own.lastError();
  }
  ASSERT_TRUE(Open(kAccounting, [](vq::host::PrintSettings& settings) {
    settings.SetValue(kKeyPrefix + "JBAAdminUserIDTextEditReference", "mallory-settings", false);
    settings.SetValue(kKeyPrefix + "JBAManageTypeListReference", "2", false);
  }));
  EXPECT_EQ(panel_->getAccountMode(), kAccountModeAdmin);
  EXPECT_FALSE(View().findByTag(1001)->isEnabled());
  EXPECT_EQ(View().findByTag(1001)->disabledReason(),
            "Only an administrator can change this setting.");
  toolkit_.script([&](vq::ui::Window& w) {
    EXPECT_EQ(FieldText(w, 2007), "shared-admin");
    EXPECT_EQ(SeenOf(w, 2007), kGreyed);
    EXPECT_EQ(w.findByTag(2007)->disabledReason(), "An administrator sets this for every user.");
    EXPECT_FALSE(Type(w, 2007, "mallory-typed"));
    EXPECT_TRUE(vq::ui::memory::Click(w, 2001));
  });
  ASSERT_TRUE(vq::ui::memory::Click(View(), 1002));
  EXPECT_EQ(toolkit_.pendingSteps(), 0u);
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(Ticket(Settings(), "JBAAdminUserIDTextEditTicket"), "shared-admin");
  EXPECT_EQ(secblobenc::StorageDecryptText(Ticket(Settings(), "JBAAdminUserPasswordTextEditTicket"),
                                           TestSeeds()),
            "adminpw");

  // His attempt at the store itself. Where the test runs as root, file permissions would not stop
  // it, so the file is handed to another owner and the refusal can only come from the store's own
  // administrator check; either way the file stays as it was.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(anyUser.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(anyUser.c_str(), &before), 0);
  const std::string bytes = FileText(anyUser);
  vq::prefs::LegacyPreferences* store = panel_->GetLegacyPreferences();
  ASSERT_NE(store, nullptr);
  const std::string key =
      panel_->GetCurrentPrinterString() + kKeyPrefix + "JBAAdminUserIDTextEditReference";
  store->SetValue(key, "mallory-store", vq::prefs::Domain::AnyUser);
  EXPECT_FALSE(store->Synchronize(vq::prefs::Domain::AnyUser));
  EXPECT_FALSE(store->lastError().empty());
  std::string error;
  EXPECT_TRUE(panel_->saveValuesAndReturnError(error)) << error;
  EXPECT_EQ(FileText(anyUser), bytes);
  struct stat after {};
  ASSERT_EQ(stat(anyUser.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // never replaced
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(StoredValue(anyUser, "JBAAdminUserIDTextEditReference"), "shared-admin");
}

// The administrator and user windows for an administrator and for someone who is not: which
// fields he can use, and where what he types ends up.
TEST_F(JBAAdminTest, WindowsForAnAdministratorAndAUser) {
  enum Store { kAnyUser, kPrintSettings };
  struct Row {
    const char* name;
    bool admin;
    int mode;
    Seen fields, restore;
    Store store;
  } rows[] = {
      {"administrator, administrator window", true, kAccountModeAdmin, kUsable, kUsable, kAnyUser},
      {"user, administrator window", false, kAccountModeAdmin, kGreyed, kGreyed, kAnyUser},
      {"administrator, user window", true, kAccountModeUser, kUsable, kUsable, kPrintSettings},
      {"user, user window", false, kAccountModeUser, kUsable, kUsable, kPrintSettings},
  };
  // The window's own fields of the common settings (its login name is always read-only).
  const int fields[] = {kWndCommonRadio,     kWndJobInputRadio, kWndUserIDList,
                        kWndUserID,          kWndUserPassword,  kWndStorageID,
                        kWndStoragePassword, kWndDomain,        kWndAccountID};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AdministratorSets(row.mode, "shared-admin", "adminpw");
    BeAdministrator(row.admin);
    ASSERT_TRUE(Open(kAccounting));
    ASSERT_EQ(panel_->getAccountMode(), row.mode);
    EXPECT_EQ(View().findByTag(1001)->isEnabled(), row.admin);
    const int base = row.mode == kAccountModeAdmin ? 2000 : 3000;
    const std::string typed = std::string("typed-") + (row.admin ? "a" : "u");
    toolkit_.script([&](vq::ui::Window& w) {
      if (row.fields == kUsable) {
        EXPECT_TRUE(Choose(w, base + kWndUserIDList, 1));
      }
      for (int field : fields) {
        EXPECT_EQ(SeenOf(w, base + field), row.fields) << base + field;
      }
      EXPECT_EQ(SeenOf(w, base + kWndLogin), kHidden);  // a typed user ID is chosen
      EXPECT_EQ(SeenOf(w, base + kWndRestore), row.restore);
      EXPECT_EQ(SeenOf(w, base + kWndOK), kUsable);
      EXPECT_EQ(SeenOf(w, base + kWndCancel), kUsable);
      EXPECT_EQ(Type(w, base + kWndUserID, typed), row.fields == kUsable);
      EXPECT_TRUE(vq::ui::memory::Click(w, base + kWndOK));
      EXPECT_FALSE(w.isRunningModal());
    });
    ASSERT_TRUE(vq::ui::memory::Click(View(), 1002));
    EXPECT_EQ(toolkit_.pendingSteps(), 0u);
    std::string error;
    ASSERT_TRUE(panel_->saveValuesAndReturnError(error)) << error;
    const bool written = row.fields == kUsable;
    const std::string shared = StoredValue(env_.AnyUserFile(), "JBAAdminUserIDTextEditReference");
    const std::string own = Ticket(Settings(), "JBAUserIDTextEditReference");
    if (row.store == kAnyUser) {
      EXPECT_EQ(shared, written ? typed : "shared-admin");
      EXPECT_EQ(Ticket(Settings(), "JBAAdminUserIDTextEditReference"), "<absent>");
      EXPECT_NE(own, typed);
    } else {
      EXPECT_EQ(own, typed);
      EXPECT_EQ(shared, "shared-admin");
    }
  }
}

TEST(JBALoginName, Filter) {
  EXPECT_EQ(FilteredLoginName("alice"), "alice");
  EXPECT_EQ(FilteredLoginName("\xD0\x96ohn"), "UnknownUser");  // Cyrillic
  EXPECT_EQ(FilteredLoginName(std::string(70, 'a')), std::string(63, 'a'));
  EXPECT_EQ(FilteredLoginName(""), "UnknownUser");
}

}  // namespace
}  // namespace accounttest
