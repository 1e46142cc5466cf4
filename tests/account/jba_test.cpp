// The JBA panel and its information windows on the in-memory toolkit over real PPD files and the
// real storage encryption, and the client host identity written with every job.
#include <gtest/gtest.h>

#include <string>

#include "ClientHostIdentity.h"
#include "JBAControls.h"
#include "JBAInfoWindow.h"
#include "JBAPDENT.h"
#include "account_fixture.h"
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

class JBAPanelTest : public ::testing::Test {
 protected:
  JBAPDENT* Open(const std::string& extra) {
    host_ = std::make_unique<vq::host::TestHost>(toolkit_, env_.WritePPD(extra));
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

  AccountEnvironment env_;
  MemoryToolkit toolkit_;
  PrintAccountPDENTPlugIn factory_;
  std::unique_ptr<vq::host::TestHost> host_;
  std::vector<std::unique_ptr<vq::host::PrintPanel>> panels_;
  JBAPDENT* panel_ = nullptr;
};

TEST_F(JBAPanelTest, ComesFirstWithItsNameAndKind) {
  ASSERT_TRUE(Open(kAccounting + "*VQXPrintTypeSettings: \"Default00-Default\"\n"));
  ASSERT_EQ(panels_.size(), 2u);
  EXPECT_EQ(panel_->panelName(), "Job Authentication");
  EXPECT_EQ(panel_->panelKind(), "com.velmora.rk.pdf15.nt.pde.AccountKind");
  EXPECT_EQ(panel_->getAccountMode(), 1);
  EXPECT_FALSE(panel_->checkIsCostomizeUserPromptExist());
}

TEST_F(JBAPanelTest, CaseTable) {
  const int expected[4][3] = {{5, 9, 1}, {6, 9, 2}, {7, 9, 3}, {8, 9, 4}};
  for (int prompt = 0; prompt < 4; ++prompt) {
    ASSERT_TRUE(Open(kAccounting + SelectID(jbaSettingStr[static_cast<std::size_t>(prompt)])));
    EXPECT_EQ(panel_->getCostomizeUserPromptValue(), prompt);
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

// Entering the details for each job needs the input window, which is not built yet: such a
// print is refused with a message rather than sent without credentials.
TEST_F(JBAPanelTest, DetailsForEachJobRefuseThePrintUntilTheyCanBeEntered) {
  ASSERT_TRUE(Open(kAccounting));
  JBAInfoWindow* window = panel_->getjbaInfoWnd();
  window->SetCurrentValueToUI();
  ASSERT_TRUE(vq::ui::memory::Click(UserWindow(), 3000 + kWndJobInputRadio));
  window->SycValueFromUI();
  window->SetValueFromUIToControl();
  ASSERT_TRUE(panel_->getbInputWndVisible());
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_EQ(panel_->getJobStatus(), 2002);
  ASSERT_EQ(toolkit_.alerts().size(), 1u);
  EXPECT_NE(toolkit_.alerts()[0].informativeText.find("not available"), std::string::npos);
  EXPECT_EQ(Ticket(Settings(), "JBAUserIDTextEditTicket"), "<absent>");
}

TEST(JBALoginName, Filter) {
  EXPECT_EQ(FilteredLoginName("alice"), "alice");
  EXPECT_EQ(FilteredLoginName("\xD0\x96ohn"), "UnknownUser");  // Cyrillic
  EXPECT_EQ(FilteredLoginName(std::string(70, 'a')), std::string(63, 'a'));
  EXPECT_EQ(FilteredLoginName(""), "UnknownUser");
}

}  // namespace
}  // namespace accounttest
