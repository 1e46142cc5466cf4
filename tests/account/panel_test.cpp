// The factory, the print type menu, the shared values and the ticket of the Print Type panel, on
// the in-memory toolkit over real PPD files and the real storage encryption.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ClockControl.h"
#include "CompanionWindows.h"
#include "DelayPrintDate.h"
#include "PrintTypeControls.h"
#include "PrintTypeFields.h"
#include "PrintTypeText.h"
#include "PrintTypeWindows.h"
#include "account_fixture.h"
#include "vq/bundle.h"
#include "vq/ui/memory.h"

namespace accounttest {
namespace {

using namespace vqpde;
using vq::ui::memory::Choose;
using vq::ui::memory::Click;
using vq::ui::memory::MemoryToolkit;
using vq::ui::memory::Type;

// The value is a layout name, a hyphen and a help page name. Here that is layout Default00 with
// page Default; the factory test below refuses the panel when either part has no match or carries
// a path.
const std::string kPrintType = "*VQXPrintTypeSettings: \"Default00-Default\"\n";
const std::string kMailBox = "*VQXMailBoxSettings: \"100\"\n";
// Both lines are needed for OPS PDF driver mode. The Corvid00 product on another model still gives
// type 4, but getOPSPDFDriver() is then false.
const std::string kCorvid = "*VQDeviceModel: \"Corvid\"\n*VQXPrintTypeSettings: \"Corvid00-OPS\"\n";

// Host, toolkit and factory come from the base class, and the panel is held here. Members of the
// derived class are destroyed first, so at the end of a test the panel goes before the host it was
// made for.
class AccountPanelTest : public AccountHostTest {
 protected:
  // A host on a PPD of the base lines plus `extra`.
  vq::host::TestHost& Host(const std::string& extra) {
    vq::host::TestHost& host = NewHost(extra);
    EXPECT_TRUE(host.hasPPD());
    return host;
  }
  // The factory's panel for the host, opened as the dialog opens it.
  PrintTypePDENT* Open(const std::string& extra) {
    Host(extra);
    panel_ = MakePanel(factory_, *host_);
    // The null result lets a caller's ASSERT_TRUE(Open(...)) end the test. The checks after it are
    // EXPECTs, so a failed restore is reported but still returns the panel.
    if (!panel_) return nullptr;
    // The view is requested before the values are restored, and tests that call Open rely on both
    // having happened: they read the menu and press its items straight away.
    EXPECT_NE(panel_->panelView(), nullptr);
    std::string error;
    EXPECT_TRUE(panel_->restoreValuesAndReturnError(error)) << error;
    return panel_.get();
  }
  vq::ui::Container& View() { return *panel_->GetPanelView(); }
  // Tag 101 is the print type menu. The cast result is dereferenced unchecked, so call this, and
  // Items() which uses it, only once panel_ holds an opened panel.
  vq::ui::PopUp& List() { return *dynamic_cast<vq::ui::PopUp*>(View().findByTag(101)); }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    // Disabled items get " (off)" appended, so comparing one vector checks the titles, their order
    // and their enabled state together.
    for (int i = 0; i < List().itemCount(); ++i)
      items.push_back(List().itemObject(i) + (List().isItemEnabled(i) ? "" : " (off)"));
    return items;
  }

  std::unique_ptr<PrintTypePDENT> panel_;
};

// ---- Factory
// -------------------------------------------------------------------------------------

TEST_F(AccountPanelTest, FactoryOffersThePanelByDeviceModelAndAttributes) {
  // pdeType and ops are compared only for rows with offered true. The refused rows carry 0 and
  // false as fillers, because the loop moves on before reading them.
  struct Case {
    const char* name;
    std::string ppd;
    bool offered;
    int pdeType;
    bool ops;
  } cases[] = {
      {"no print type attribute", "", false, 0, false},
      {"Default00", kPrintType, true, 0, false},
      {"Default02", "*VQXPrintTypeSettings: \"Default02-Default\"\n", true, 2, false},
      {"Default03", "*VQXPrintTypeSettings: \"Default03-Default\"\n", true, 3, false},
      {"Corvid printer", kCorvid, true, 4, true},
      {"Corvid, print type off", kCorvid + "*VQXEnablePrintType: \"False\"\n", false, 0, false},
      {"Corvid, accounting off", kCorvid + "*VQXEnableAccounting: \"False\"\n", false, 0, false},
      {"Corvid, print type on", kCorvid + "*VQXEnablePrintType: \"True\"\n", true, 4, true},
      {"Corvid, not exactly False", kCorvid + "*VQXEnablePrintType: \"false\"\n", true, 4, true},
      {"other model, print type off",
       kPrintType + "*VQDeviceModel: \"Office\"\n*VQXEnablePrintType: \"False\"\n", true, 0, false},
      {"Corvid00 product on another model", "*VQXPrintTypeSettings: \"Corvid00-OPS\"\n", true, 4,
       false},
      {"product outside the table", "*VQXPrintTypeSettings: \"Default04-Default\"\n", true, 0,
       false},
      {"no help page", "*VQXPrintTypeSettings: \"Default00-Missing\"\n", false, 0, false},
      {"no layout", "*VQXPrintTypeSettings: \"Default09-Default\"\n", false, 0, false},
      {"path in the layout name", "*VQXPrintTypeSettings: \"../../x-Default\"\n", false, 0, false},
      {"path in the help name", "*VQXPrintTypeSettings: \"Default00-../Default\"\n", false, 0,
       false},
      {"no hyphen", "*VQXPrintTypeSettings: \"Default00\"\n", false, 0, false},
  };
  // A refusal must come from the one attribute that a row changes: the print type and accounting
  // switches count on a Corvid only, and only with the exact text "False". The row with "false"
  // and the row for the Office model are therefore both offered.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host(c.ppd);
    // The panel is a local here, not panel_, so each one is destroyed at the end of its turn,
    // before Host() is called for the next row.
    auto panel = MakePanel(factory_, *host_);
    ASSERT_EQ(panel != nullptr, c.offered);
    if (!panel) continue;
    EXPECT_EQ(panel->getPDEType(), c.pdeType);
    EXPECT_EQ(panel->getOPSPDFDriver(), c.ops);
    EXPECT_EQ(panel->panelKind(), "com.velmora.rk.pdf15.nt.pde.PrintTypeKind");
  }
}

// Three separate reasons for an empty list: a panel type the factory does not serve, a host
// without a PPD, and a configuration whose seed cannot be read. None of them may crash or yield a
// half-made panel.
TEST_F(AccountPanelTest, FactoryOffersNothingForOtherTypesWithoutAPPDOrWithABadConfiguration) {
  Host(kPrintType);
  EXPECT_TRUE(factory_.PDEPanelsForType("another panel type", *host_).empty());
  vq::host::TestHost noPPD(toolkit_);
  EXPECT_TRUE(factory_.PDEPanelsForType(vq::host::kPrintDialogPDEType, noPPD).empty());
  // Passcodes must never be encrypted under key material the other deliverables do not share.
  std::ofstream(env_.dir() + "/driver.conf") << "storage_seed1 = not-hex\n";
  // The file stream above is a temporary, so the file is written and closed before this call. The
  // PPD is one the factory accepts in the test before, which leaves the bad seed as the reason for
  // the empty result.
  EXPECT_TRUE(factory_.PDEPanelsForType(vq::host::kPrintDialogPDEType, *host_).empty());
}

TEST_F(AccountPanelTest, PanelNameComesFromTheBundle) {
  ASSERT_TRUE(Open(kPrintType + kMailBox));
  EXPECT_EQ(panel_->panelName(), "Print Type");
  // A table name from the PPD that is not a plain name, or a table the bundle lacks, falls back
  // to the default table.
  for (const char* index : {"/../../etc/passwd", "XX"}) {
    // The first index would lead out of the bundle if it were used as part of a path; the second
    // is a plain name without a table. Both must end in the same readable name.
    SCOPED_TRACE(index);
    ASSERT_TRUE(Open(kPrintType + "*VQLocalizableFileIndex: \"" + index + "\"\n"));
    EXPECT_EQ(panel_->panelName(), "Print Type");
  }
}

TEST_F(AccountPanelTest, SamplePPDOffersEveryPrintType) {
  // The host is built straight from the sample file instead of through NewHost, so the shipped PPD
  // is tested as it stands, without the base lines of the fixture.
  host_ =
      std::make_unique<vq::host::TestHost>(toolkit_, VQ_SOURCE_DIR "/samples/velmora-account.ppd");
  ASSERT_TRUE(host_->hasPPD());
  panel_ = MakePanel(factory_, *host_);
  ASSERT_TRUE(panel_);
  std::string error;
  ASSERT_TRUE(panel_->restoreValuesAndReturnError(error)) << error;
  EXPECT_EQ(Items(),
            (std::vector<std::string>{"Job Type None", "Job Type Secure", "Job Type Sample",
                                      "Job Type Time", "Job Type MBN"}));
  EXPECT_TRUE(panel_->IsPPDkeyPassCodeExist());
  EXPECT_EQ(panel_->getMailBoxPrintWndPtr()->mailboxNumber()->maximumMailbox(), 100);
  // The box number field is as wide as the largest number, not its column.
  auto* number = panel_->getMailBoxPrintWndPtr()->mailboxNumber()->GetControlPtr();
  ASSERT_TRUE(number);
  // The largest number is 100, which has three digits, so the width is measured on three zeros.
  EXPECT_EQ(number->sizeLimits().widthText, "000");
}

// ---- Menu --------------------------------------------------------------------------------------

TEST_F(AccountPanelTest, MenuFollowsModeMailboxAndStorage) {
  // Comparing with this list also fixes the order, which other tests depend on: they choose by
  // position, 1 for secure print and 4 for mailbox print.
  const std::vector<std::string> all = {"Job Type None", "Job Type Secure", "Job Type Sample",
                                        "Job Type Time", "Job Type MBN"};
  // Storage never removes an item, it only disables it. Normal print stays enabled in each case,
  // so there is always something to fall back to.
  const std::vector<std::string> noneOnly = {"Job Type None", "Job Type Secure (off)",
                                             "Job Type Sample (off)", "Job Type Time (off)",
                                             "Job Type MBN (off)"};
  // Two independent rules meet in this table. The mode and the mailbox attribute decide which
  // items exist, and storage decides which of them are enabled. The last row combines them: three
  // items from the Corvid mode, the last two off for want of storage.
  struct Case {
    const char* name;
    std::string ppd;
    std::vector<std::string> items;
  } cases[] = {
      {"no storage option", kPrintType + kMailBox, all},
      // Storage device table, every row, and a choice it does not list.
      {"storage None", kPrintType + kMailBox + With(kHardDiskPickOne, "None"), noneOnly},
      {"storage HardDisk", kPrintType + kMailBox + With(kHardDiskPickOne, "HardDisk"), all},
      {"storage RAMDisk", kPrintType + kMailBox + With(kHardDiskPickOne, "RAMDisk"), all},
      {"storage not in the table", kPrintType + kMailBox + With(kHardDiskPickOne, "Flash"), all},
      // External memory table, every row, reached through a boolean hard disk marked False.
      {"hard disk installed", kPrintType + kMailBox + With(kHardDiskBoolean, "True"), all},
      {"no hard disk, RAM disk unmarked", kPrintType + kMailBox + With(kHardDiskBoolean, "False"),
       noneOnly},
      {"no hard disk, RAM disk True",
       kPrintType + kMailBox + With(kHardDiskBoolean, "False") + With(kRAMDiskBoolean, "True"),
       all},
      {"no hard disk, RAM disk False",
       kPrintType + kMailBox + With(kHardDiskBoolean, "False") + With(kRAMDiskBoolean, "False"),
       noneOnly},
      {"secure print default overrides storage",
       kPrintType + kMailBox + With(kHardDiskPickOne, "None") +
           "*VQPTSecurePrintDefault: \"True\"\n",
       all},
      {"no mailbox attribute",
       kPrintType,
       {"Job Type None", "Job Type Secure", "Job Type Sample", "Job Type Time"}},
      {"OPS PDF driver mode",
       kCorvid + kMailBox,
       {"Job Type None", "Job Type Secure", "Job Type Sample"}},
      {"Default04 product",
       "*VQXPrintTypeSettings: \"Default04-Default\"\n" + kMailBox,
       {"Job Type None", "Job Type Secure", "Job Type Sample"}},
      {"short menu and no storage",
       kCorvid + With(kHardDiskBoolean, "False") + With(kRAMDiskBoolean, "False"),
       {"Job Type None", "Job Type Secure (off)", "Job Type Sample (off)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(c.ppd));
    EXPECT_EQ(Items(), c.items);
  }
}

TEST_F(AccountPanelTest, RememberedPrintTypeOutsideTheMenuShowsNormalPrint) {
  struct Case {
    const char* name;
    std::string ppd;
    const char* remembered;
    // The number counts from one, as in the ticket, while the menu index counts from zero. A
    // remembered "4" would be index 3, which the three-item Corvid menu lacks, so 1 is shown.
    int shown;
  } cases[] = {
      {"delayed against the short menu", kCorvid + kMailBox, "4", 1},
      {"mailbox against the short menu", kCorvid + kMailBox, "5", 1},
      {"mailbox without a mailbox", kPrintType, "5", 1},
      {"secure while storage allows only normal print",
       kPrintType + kMailBox + With(kHardDiskPickOne, "None"), "2", 1},
      {"zero", kPrintType + kMailBox, "0", 1},
      {"negative", kPrintType + kMailBox, "-3", 1},
      {"beyond every menu", kPrintType + kMailBox, "9", 1},
      {"sample kept", kCorvid + kMailBox, "3", 3},
      {"mailbox kept", kPrintType + kMailBox, "5", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host(c.ppd);
    // The remembered value has to be in the settings before the restore reads it. Open() restores
    // at once, so the steps are spelled out here instead.
    host_->printSettings()->SetValue(kPrintTypeReference, c.remembered, false);
    panel_ = MakePanel(factory_, *host_);
    ASSERT_TRUE(panel_);
    std::string error;
    ASSERT_TRUE(panel_->restoreValuesAndReturnError(error));
    EXPECT_EQ(List().selectedIndex() + 1, c.shown);
    // The Setup button follows what is shown.
    EXPECT_EQ(View().findByTag(103)->isEnabled(), c.shown != 1);
    // The ticket must carry the type that is shown, not the remembered one. With "5" remembered
    // and no mailbox, the user sees normal print and 1 is written.
    ASSERT_TRUE(panel_->shouldPrint());
    EXPECT_EQ(Ticket(*host_->printSettings(), "PrintTypeTicketKey"), std::to_string(c.shown));
  }
}

// ---- Shared values, ticket and summary ----------------------------------------------------------

TEST_F(AccountPanelTest, SharedValuesAreWrittenEscapedAsTheFilterReadsThem) {
  // A text that needs escaping is escaped whole, each byte as a slash and its decimal value. In
  // "Q1, draft" the comma is the cause, yet Q becomes /81 and 1 becomes /49 as well. The accented
  // letter counts as its two UTF-8 bytes, 195 and 169.
  struct Case {
    const char* name;
    std::string value;
    std::string written;
  } cases[] = {
      {"comma", "Q1, draft", "/81/49/44/32/100/114/97/102/116"},
      {"plain", "Q1 draft", "Q1 draft"},
      {"leading slash", "/x", "/47/120"},
      {"apostrophe", "it's", "/105/116/39/115"},
      {"backslash and UTF-8", "\xC3\xA9\\", "/195/169/92"},
      {"empty", "", ""},
  };
  // One panel serves all rows; each save has to overwrite what the row before it wrote. The last
  // row shows that an empty text replaces an earlier one.
  ASSERT_TRUE(Open(kPrintType + kMailBox));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The getters return references to the panel's data blocks, so the assignment changes the
    // value directly, with no window and no input check in between.
    panel_->getPrintTypeDocumentNameDataBlk() = c.value;
    panel_->getPrintTypeUserNameDataBlk() = c.value;
    std::string error;
    ASSERT_TRUE(panel_->saveValuesAndReturnError(error)) << error;
    EXPECT_EQ(Ticket(*host_->printSettings(), "DocumentNameTicketKey"), c.written);
    EXPECT_EQ(Ticket(*host_->printSettings(), "PrintTypeUserNameTicketKey"), c.written);
    // The remembered value keeps the text itself.
    EXPECT_EQ(host_->printSettings()->GetValue(kDocumentNameReference), c.value);
  }
}

// Nothing is chosen before printing here, so these are the values of a plain normal print. They
// are written all the same, including a start time that normal print does not use.
TEST_F(AccountPanelTest, ProductAndDocumentNameTypeAreWrittenOnEveryPrint) {
  struct Case {
    // The product written is not always the number in the layout name: Default02 gives 2 and
    // Corvid00 gives 4, but Default04 gives 0. The document name type is 1 for product 0 and 2 for
    // the others in this table.
    std::string ppd;
    const char* product;
    const char* documentType;
  } cases[] = {
      {kPrintType, "0", "1"},
      {"*VQXPrintTypeSettings: \"Default02-Default\"\n", "2", "2"},
      {"*VQXPrintTypeSettings: \"Default04-Default\"\n", "0", "1"},
      {kCorvid, "4", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppd);
    ASSERT_TRUE(Open(c.ppd));
    ASSERT_TRUE(panel_->shouldPrint());
    auto& settings = *host_->printSettings();
    EXPECT_EQ(Ticket(settings, "PrintTypeProductTypeTicketKey"), c.product);
    EXPECT_EQ(Ticket(settings, "DocumentNameTypeTicketKey"), c.documentType);
    EXPECT_EQ(Ticket(settings, "PrintTypeTicketKey"), "1");
    // Nineteen characters is the length of the full date and time form, for example
    // 2015-03-09T23:59:00. The value depends on the clock, so only its length is checked.
    EXPECT_EQ(Ticket(settings, "DelayPrintTicketKey").size(), 19u);
  }
}

TEST_F(AccountPanelTest, RememberedDocumentNameTypeIsOneOfTheListValues) {
  struct Case {
    const char* stored;
    // This is the value in the block before the read. The refused texts are tried with 1 and with
    // 2 in the block, to show that the old value is kept and not replaced by a fixed default.
    std::int32_t before;
    std::int32_t after;
  } cases[] = {
      {"2", 1, 2}, {"letters", 1, 1}, {"letters", 2, 2}, {"7", 1, 1}, {"-1", 2, 2}, {" 2", 1, 2},
  };
  ASSERT_TRUE(Open(kPrintType));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    host_->printSettings()->SetValue(kDocumentNameTypeReference, c.stored, false);
    // The block is set again in each turn, since a refused text leaves it alone and the result of
    // the row before would otherwise show through.
    panel_->getPrintTypeDocumentListDataBlk() = c.before;
    panel_->GetValueFromPreference();
    EXPECT_EQ(panel_->getPrintTypeDocumentListDataBlk(), c.after);
  }
  // A stored name too long for its block leaves the block as it was; none gives empty text.
  panel_->getPrintTypeUserNameDataBlk() = "kept";
  // A name of 256 characters is refused as a whole rather than cut to fit, so a user never prints
  // under a shortened name.
  host_->printSettings()->SetValue(kUserNameReference, std::string(256, 'a'), false);
  panel_->GetValueFromPreference();
  EXPECT_EQ(panel_->getPrintTypeUserNameDataBlk(), "kept");
  host_->printSettings()->Remove(kUserNameReference);
  panel_->GetValueFromPreference();
  EXPECT_EQ(panel_->getPrintTypeUserNameDataBlk(), "");
}

// Secure print through its window: the passcode is written plain outside OPS PDF driver mode and
// encrypted in it; the remembered passcode and the mailbox passcode are always encrypted. Every
// ciphertext is opened again with the seeds of the configuration.
TEST_F(AccountPanelTest, PasscodesAreEncryptedWithTheConfiguredSeeds) {
  // These are the seeds of the test configuration. They must differ from the built-in ones, or the
  // check with BuiltinStorageSeeds() below could not tell which were used.
  const auto seeds = TestSeeds();
  for (bool ops : {false, true}) {
    SCOPED_TRACE(ops ? "OPS PDF driver mode" : "normal printer");
    ASSERT_TRUE(Open(ops ? kCorvid + kMailBox : kPrintType + kMailBox));
    // The script is queued first because Choose opens the setup window, and the steps are run
    // against that window while it is modal.
    toolkit_.script([](vq::ui::Window& w) {
      EXPECT_TRUE(Type(w, SecureUserNameTag, "alice"));
      EXPECT_TRUE(Type(w, SecurePasscodeTag, "123456"));
      // The argument is neither the menu index nor the ticket number in general. Secure print uses
      // 2 with index 1 and ticket 2; mailbox print uses 4 with index 4 and ticket 5.
      EXPECT_TRUE(Click(w, SetupOKTag(2)));
    });
    ASSERT_TRUE(Choose(View(), 101, 1));
    EXPECT_EQ(List().selectedIndex(), 1);
    ASSERT_TRUE(panel_->shouldPrint());
    auto& settings = *host_->printSettings();
    EXPECT_EQ(Ticket(settings, "PrintTypeTicketKey"), "2");
    EXPECT_EQ(Ticket(settings, "PrintTypeUserNameTicketKey"), "alice");
    std::string passcode = Ticket(settings, "PrintTypePasswordTicketKey");
    if (ops) {
      EXPECT_NE(passcode, "123456");
      // A ciphertext beginning with "/" is escaped so that the filter reads it back whole.
      if (passcode.front() == '/') {
        std::string decoded;
        // The start at 1 skips the leading slash, and each turn takes the digits up to the next
        // one. For "/49/50", 49 gives '1' and at becomes 4; then no slash is found, the rest "50"
        // gives '2', and at is set to the size, which ends the loop.
        for (std::size_t at = 1; at < passcode.size();) {
          std::size_t next = passcode.find('/', at);
          decoded += static_cast<char>(std::stoi(passcode.substr(at, next - at)));
          at = next == std::string::npos ? passcode.size() : next + 1;
        }
        passcode = decoded;
      }
      EXPECT_EQ(secblobenc::StorageDecryptText(passcode, seeds), "123456");
    } else {
      EXPECT_EQ(passcode, "123456");
    }
    auto remembered = settings.GetValue(kPasswordReference);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(secblobenc::StorageDecryptText(*remembered, seeds), "123456");
    // Opening with the built-in seeds has to fail. Without this check the test would also pass if
    // the configured seeds were ignored on both sides.
    EXPECT_FALSE(secblobenc::StorageDecryptText(*remembered, secblobenc::BuiltinStorageSeeds()));
  }

  // Mailbox print: the mailbox passcode is always encrypted, the number written plain.
  ASSERT_TRUE(Open(kPrintType + kMailBox));
  toolkit_.script([](vq::ui::Window& w) {
    // The number is typed with leading zeros and is expected as "7" in both the ticket and the
    // remembered value, so it is normalised before it is stored.
    EXPECT_TRUE(Type(w, MBNNumberTag, "007"));
    EXPECT_TRUE(Type(w, MBNPasswordTag, "2468"));
    EXPECT_TRUE(Click(w, SetupOKTag(4)));
  });
  ASSERT_TRUE(Choose(View(), 101, 4));
  ASSERT_TRUE(panel_->shouldPrint());
  auto& settings = *host_->printSettings();
  EXPECT_EQ(Ticket(settings, "PrintTypeTicketKey"), "5");
  EXPECT_EQ(Ticket(settings, "PrintTypeMBNTicketKey"), "7");
  EXPECT_EQ(settings.GetValue(kMBNReference), "7");
  EXPECT_EQ(
      secblobenc::StorageDecryptText(Ticket(settings, "PrintTypeMBNPasswordTicketKey"), seeds),
      "2468");
  EXPECT_EQ(secblobenc::StorageDecryptText(*settings.GetValue(kMBNPasswordReference), seeds),
            "2468");
  // An empty mailbox passcode is written empty, never as the encryption of nothing.
  panel_->getMailBoxPrintWndPtr()->mailboxPasscode()->ConvertFromPreferenceString("");
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(Ticket(settings, "PrintTypeMBNPasswordTicketKey"), "");
}

// The passcode label, the summary, the message and the check name one minimum, whatever the PPD
// declares: a passcode shorter than the label says never closes the window.
TEST_F(AccountPanelTest, ThePasscodeMinimumShownIsTheMinimumEnforced) {
  // Builds a complete option block whose only choice is also its default, so the declared minimum
  // is the number at the front of the choice name, such as 8 in "8Digits".
  auto minDigits = [](const std::string& choice) {
    return "*OpenUI *VQMinDigitPasscode/Minimum Passcode: PickOne\n*DefaultVQMinDigitPasscode: " +
           choice + "\n*VQMinDigitPasscode " + choice + "/" + choice +
           ": \"\"\n*CloseUI: *VQMinDigitPasscode\n";
  };
  // The expected minimum is the declared one held between 1 and 12: 20 becomes 12 and 0 becomes 1.
  // The last row declares it through a different attribute, in the Corvid mode.
  const struct {
    std::string ppd;
    int minimum;
  } cases[] = {
      {kPrintType, 1},  // no option: one digit, as before
      {kPrintType + kMinDigitPasscode, 4},
      {kPrintType + minDigits("8Digits"), 8},
      {kPrintType + minDigits("20Digits"), 12},  // more than the field holds
      {kPrintType + minDigits("0Digits"), 1},
      {kCorvid + "*VQPTPasswdLimitDigits: \"6\"\n", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppd);
    ASSERT_TRUE(Open(c.ppd));
    const std::string n = std::to_string(c.minimum);
    // The toolkit keeps its alerts for the whole test, so each row counts from the number present
    // when it starts.
    const std::size_t alertsBefore = toolkit_.alerts().size();
    // Capturing by reference works because the script runs inside Choose below, while n and c are
    // still alive.
    toolkit_.script([&](vq::ui::Window& w) {
      auto* label = dynamic_cast<vq::ui::Label*>(w.findByTag(SecurePasscodeLabelTag));
      ASSERT_TRUE(label);
      EXPECT_EQ(label->text(), "Passcode (" + n + " to 12 digits):");
      if (w.findByTag(SecureUserNameTag)) {
        EXPECT_TRUE(Type(w, SecureUserNameTag, "bob"));
      }
      // With a minimum of one digit, one fewer would be an empty passcode, which is a different
      // case, so the too-short attempt is left out.
      if (c.minimum > 1) {
        EXPECT_TRUE(Type(w, SecurePasscodeTag, std::string(c.minimum - 1, '7')));
        EXPECT_TRUE(Click(w, SetupOKTag(2)));
        // For a minimum of 8, seven digits were entered and OK was pressed. The window must still
        // be open, so that the correct passcode can be typed into the same window next.
        EXPECT_TRUE(w.isRunningModal());
      }
      EXPECT_TRUE(Type(w, SecurePasscodeTag, std::string(c.minimum, '7')));
      EXPECT_TRUE(Click(w, SetupOKTag(2)));
    });
    ASSERT_TRUE(Choose(View(), 101, 1));
    // No step left over proves that the window opened and the script ran; otherwise the checks
    // inside it would be skipped without notice.
    EXPECT_EQ(toolkit_.pendingSteps(), 0u);
    ASSERT_EQ(toolkit_.alerts().size(), alertsBefore + (c.minimum > 1 ? 1 : 0));
    if (c.minimum > 1) {
      EXPECT_EQ(toolkit_.alerts().back().informativeText,
                "The passcode must have " + n + " to 12 digits. Enter digits only.");
    }
    EXPECT_EQ(panel_->summaryInfo().entries.count("Passcode (" + n + " to 12 digits)"), 1u);
    ASSERT_TRUE(panel_->shouldPrint());
    EXPECT_EQ(Ticket(*host_->printSettings(), "PrintTypeTicketKey"), "2");
  }
}

TEST_F(AccountPanelTest, SummaryShowsTheChosenTypeAndMasksPasscodes) {
  ASSERT_TRUE(Open(kPrintType + kMailBox + kMinDigitPasscode));
  toolkit_.script([](vq::ui::Window& w) {
    EXPECT_TRUE(Type(w, SecureUserNameTag, "bob"));
    EXPECT_TRUE(Type(w, SecurePasscodeTag, "98765"));
    EXPECT_TRUE(Click(w, SetupOKTag(2)));
  });
  ASSERT_TRUE(Choose(View(), 101, 1));
  // Reading with [] adds a missing key with an empty value, so an absent entry fails its
  // comparison. The check for an entry that must not exist uses count, which adds nothing.
  auto summary = panel_->summaryInfo();
  EXPECT_EQ(summary.entries["Print Type"], "Secure Print");
  EXPECT_EQ(summary.entries["User ID"], "bob");
  // Five halfwidth middle dots, three bytes each, one for each digit of 98765. The mask therefore
  // shows the length of the passcode but none of its digits.
  EXPECT_EQ(summary.entries["Passcode (4 to 12 digits)"],
            "\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5");
  EXPECT_EQ(summary.entries["Document Name"], "Use the document's name");
  for (const auto& [key, value] : summary.entries)
    EXPECT_EQ(value.find("98765"), std::string::npos);
  // Only the window of the chosen print type contributes.
  EXPECT_EQ(summary.entries.count("Mailbox Number"), 0u);
  EXPECT_EQ(summary.order.front(), "Print Type");
}

// ---- Start time ---------------------------------------------------------------------------------

class ScopedTimeZone {
 public:
  // The old value is copied into a string, because the pointer from getenv may no longer be valid
  // after setenv. tzset makes the C library's local time functions take up the new zone.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // A variable that was not set is removed again rather than set to an empty text, which would be
  // a different state for the tests that follow.
  ~ScopedTimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Reads the fields as local time in the zone in force at the call, so a ScopedTimeZone has to be
// alive already. struct tm counts years from 1900 and months from zero, hence the two
// subtractions.
std::time_t Local(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value makes mktime work out whether daylight saving applies on that date. A fixed 0
  // or 1 would move the times on one side of a clock change by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(DelayPrintDate, DatedByCalendarDayWhenTheTicketIsWritten) {
  struct Case {
    const char* name;
    // The zones are POSIX rule strings, so the result does not depend on the zone files installed.
    // The long one is one hour ahead of UTC, with summer time from the last Sunday in March to the
    // last Sunday in October.
    const char* tz;
    int now[6];
    // The time is compared by hour and minute only. At 07:05:40 a choice of 07:05 still means
    // today, although that minute began 40 seconds ago; 09:59 chosen at 10:00 means tomorrow.
    TimeOfDay chosen;
    const char* ticket;
  } cases[] = {
      {"later today", "UTC", {2015, 3, 9, 10, 0, 0}, {23, 59}, "2015-03-09T23:59:00"},
      {"earlier: tomorrow", "UTC", {2015, 3, 9, 10, 0, 0}, {9, 59}, "2015-03-10T09:59:00"},
      {"this very minute", "UTC", {2015, 3, 9, 7, 5, 40}, {7, 5}, "2015-03-09T07:05:00"},
      {"across the year's end", "UTC", {2024, 12, 31, 23, 59, 30}, {0, 0}, "2025-01-01T00:00:00"},
      {"leap day", "UTC", {2024, 2, 28, 12, 0, 0}, {6, 0}, "2024-02-29T06:00:00"},
      // The night the clocks go forward has 23 hours: now + 24 h would skip a day.
      {"spring forward",
       "CET-1CEST,M3.5.0,M10.5.0/3",
       {2024, 3, 30, 23, 30, 0},
       {1, 0},
       "2024-03-31T01:00:00"},
      // The night the clocks go back has 25 hours: now + 24 h would stay on the same day.
      {"fall back",
       "CET-1CEST,M3.5.0,M10.5.0/3",
       {2024, 10, 27, 0, 30, 0},
       {0, 10},
       "2024-10-28T00:10:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before now, so that both the conversion and the ticket text use this zone. It is
    // restored at the end of each turn.
    ScopedTimeZone tz(c.tz);
    const std::time_t now = Local(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4], c.now[5]);
    // In the spring row, 24 hours after 23:30 on 30 March is 00:30 on 1 April, two dates on. In
    // the autumn row, 24 hours after 00:30 on 27 October is 23:30 on the same date. Only stepping
    // the calendar day gives the expected tickets.
    EXPECT_EQ(DelayPrintTicketText(c.chosen, now), c.ticket);
  }
  // An hour of 24 is outside the day and gives empty text, whatever the current time is.
  EXPECT_EQ(DelayPrintTicketText({24, 0}, std::time(nullptr)), "");
}

// The format is strict: two digits, a colon, two digits, with the hour up to 23 and the minute up
// to 59. "7:05" is refused even though its meaning is clear, and formatting always pads, so
// written times can be read back.
TEST(DelayPrintDate, RememberedTimesOutsideTheDayAreRefused) {
  EXPECT_EQ(ParseTimeOfDay("07:05"), (TimeOfDay{7, 5}));
  EXPECT_EQ(ParseTimeOfDay("23:59"), (TimeOfDay{23, 59}));
  for (const char* text : {"24:00", "12:60", "7:05", "07:5", "ab:cd", "-1:00", "07-05", ""})
    EXPECT_FALSE(ParseTimeOfDay(text)) << text;
  EXPECT_EQ(FormatTimeOfDay({7, 5}), "07:05");
}

// ---- Helpers ------------------------------------------------------------------------------------

// Every text of both plug-ins' English tables has its Japanese, and each translation keeps the
// placeholders the code fills ("[n]", "%@", "%1$@"): a lost "[n]" would silence its alert.
TEST(StringTables, EveryTextIsTranslatedWithItsPlaceholders) {
  namespace fs = std::filesystem;
  // Only lines of the exact form "key" = "text"; are taken, and comments and blank lines are
  // passed over. A file that cannot be opened gives an empty table, which fails the checks below.
  auto read = [](const fs::path& path) {
    std::map<std::string, std::string> table;
    std::ifstream in(path);
    const std::regex line(R"re(^"(.*)" = "(.*)";$)re");
    std::smatch m;
    for (std::string text; std::getline(in, text);)
      if (std::regex_match(text, m, line)) table[m[1]] = m[2];
    return table;
  };
  // A multiset ignores order but keeps counts. A translation may move its placeholders to suit the
  // sentence, but it may not drop or repeat one.
  auto placeholders = [](const std::string& text) {
    static const std::regex token(R"(\[n\]|%[1-9]\$@|%@)");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token);
         it != std::sregex_iterator(); ++it)
      found.insert(it->str());
    return found;
  };
  int tables = 0;
  for (const fs::path& bundle : {fs::path(VQ_ACCOUNT_BUNDLES) / "Account.bundle",
                                 fs::path(VQ_FEATURES_BUNDLE_SOURCE) / "Features.bundle"}) {
    for (const auto& entry : fs::directory_iterator(bundle / "en.lproj")) {
      SCOPED_TRACE(entry.path().string());
      const auto en = read(entry.path());
      const auto ja = read(bundle / "ja.lproj" / entry.path().filename());
      ASSERT_FALSE(en.empty());
      ++tables;
      for (const auto& [key, text] : en) {
        auto found = ja.find(key);
        ASSERT_NE(found, ja.end()) << key;
        EXPECT_EQ(placeholders(found->second), placeholders(text)) << key;
      }
      // Every English key was found above, so equal sizes mean that the Japanese table has no
      // extra keys left from texts that are gone.
      EXPECT_EQ(ja.size(), en.size());
    }
  }
  // A fixed count catches a table that has disappeared from its folder, which the loops alone
  // would pass over. Adding a table means raising this number.
  EXPECT_EQ(tables, 3);
}

// Every English help page of both bundles has its Japanese page, marked as Japanese, whose links
// stay within the Japanese book; a Japanese user's help button opens it.
TEST(HelpPages, EveryPageHasItsJapanesePage) {
  namespace fs = std::filesystem;
  // A page that does not exist reads as empty text, so the check for emptiness below also reports
  // a missing translation.
  auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  int pages = 0;
  for (const fs::path& bundle : {fs::path(VQ_ACCOUNT_BUNDLES) / "Account.bundle",
                                 fs::path(VQ_FEATURES_BUNDLE_SOURCE) / "Features.bundle"}) {
    const fs::path japanese = bundle / "ja.lproj" / "Help";
    for (const auto& entry : fs::directory_iterator(bundle / "Help")) {
      SCOPED_TRACE(entry.path().string());
      const std::string page = read(japanese / entry.path().filename());
      ASSERT_FALSE(page.empty());
      EXPECT_NE(page.find("<html lang=\"ja\">"), std::string::npos);
      // The capture stops at a quote, a hash or a colon. "page.html#part" is checked as page.html,
      // and a link of only "#part" does not match. A web link would be captured as its scheme,
      // which is no file in the folder, and so fails.
      static const std::regex link(R"re(href="([^"#:]+))re");
      for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
           it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(fs::is_regular_file(japanese / (*it)[1].str())) << (*it)[1];
      ++pages;
    }
    auto opened = vq::bundle::Bundle::Open(bundle);
    ASSERT_TRUE(opened);
    // The language has to be set before HelpFolder is called, since the Japanese folder is
    // expected as the answer to it.
    setenv("LANG", "ja_JP.UTF-8", 1);
    const auto page = fs::directory_iterator(bundle / "Help")->path().filename().string();
    EXPECT_EQ(opened->HelpFolder(page), japanese);
    unsetenv("LANG");
  }
  // Without this, two empty help folders would pass, because the loop would have nothing to check.
  EXPECT_GT(pages, 0);
}

// The flag decides how a letter such as e acute is counted: one column when it is true, two when
// it is false. ASCII and halfwidth katakana take one column each, hiragana two.
TEST(PrintTypeText, WidthAsThePrinterCounts) {
  EXPECT_EQ(PrinterTextWidth("abc", false), 3);
  EXPECT_EQ(PrinterTextWidth("\xEF\xBD\xB1", false), 1);  // halfwidth katakana
  EXPECT_EQ(PrinterTextWidth("\xE3\x81\x82", false), 2);  // hiragana
  EXPECT_EQ(PrinterTextWidth("\xC3\xA9", true), 1);       // e acute in Latin-1
  EXPECT_EQ(PrinterTextWidth("\xC3\xA9", false), 2);
  EXPECT_GT(PrinterTextWidth("\xC3", false), 255);  // invalid UTF-8 never passes a limit
  // The text goes in exactly as given. The blank before "boxes" comes from the argument "99 ", not
  // from the function.
  EXPECT_EQ(ReplacePlaceholder("from 1 to [n]boxes", "99 "), "from 1 to 99 boxes");
  // A text without "[n]" gives no result, so the caller can tell that there was no place for the
  // number. Printf marks do not count as a place.
  EXPECT_FALSE(ReplacePlaceholder("%d %s", "1"));
  // The word Build is replaced by a dot that joins the number to the version. With false the label
  // also ends in a dot.
  EXPECT_EQ(VersionLabelText("2.0 Build 15", true), "Ver.2.0.15");
  EXPECT_EQ(VersionLabelText("1.2 Build 3", false), "Ver.1.2.3.");
}

}  // namespace
}  // namespace accounttest
