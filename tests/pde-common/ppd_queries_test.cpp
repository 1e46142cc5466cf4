// PPD queries, print-settings writers, printer identity, the OS version and the user tests.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>

#include <cstring>

#include "pde/PPDQueries.h"
#include "pde/SettingsAndSession.h"
#include "pde/SystemAndUser.h"
#include "support.h"
#include "vq/host/host_services.h"
#include "vq/identity.h"

using namespace vqpde;

namespace {

// Checks the PPD lookups, the print-settings writers, the session and printer-key helpers, the
// version selectors and the group tests against fixed expected values. The fixture tests share one
// utility PPD, but open it afresh with its defaults marked; cases it does not contain are built as
// small PPDs in scratch folders. The version tests swap in a recording host and must reset the
// version cache before reading, because the first value read is kept. The user tests run against
// the real account database and steer the administrators' group through an environment variable.
class PPDQueries : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so a choice marked in one test is not
  // seen by the next.
  vqtest::PPDPtr ppd = vqtest::OpenFixture("vq-utility.ppd");
  // A fatal failure here keeps the test body from running, so the bodies can use ppd.get() without
  // checking it.
  void SetUp() override { ASSERT_TRUE(ppd); }
};

TEST_F(PPDQueries, OptionPresenceAndChoiceCounts) {
  EXPECT_TRUE(CheckPPDKeyIsExist(ppd.get(), "VQPunch"));
  EXPECT_FALSE(CheckPPDKeyIsExist(ppd.get(), "VQNoSuchOption"));
  EXPECT_FALSE(CheckPPDKeyIsExist(nullptr, "VQPunch"));
  EXPECT_FALSE(CheckPPDKeyIsExist(ppd.get(), nullptr));
  EXPECT_EQ(GetPPDKeyOptionCount(ppd.get(), "VQFold"), 4);
  EXPECT_EQ(GetPPDKeyOptionCount(ppd.get(), "VQNoSuchOption"), 0);
  EXPECT_EQ(GetPPDKeyOptionCount(nullptr, "VQFold"), 0);
}

TEST_F(PPDQueries, ChoiceByIndexLeavesBufferOutsideRange) {
  char buffer[kPPDKeywordBufferSize] = "untouched";
  GetValueFromPPDByIndex(ppd.get(), "VQPunch", buffer, 2);
  EXPECT_STREQ(buffer, "3Hole");
  // VQPunch has the choices None, 2Hole and 3Hole, so 3 is the first index past the end and -1
  // lies below the start. The buffer is refilled on each pass because it would otherwise still
  // hold earlier text.
  for (int index : {3, -1}) {
    std::strcpy(buffer, "untouched");
    GetValueFromPPDByIndex(ppd.get(), "VQPunch", buffer, index);
    EXPECT_STREQ(buffer, "untouched") << index;
  }
  GetValueFromPPDByIndex(ppd.get(), "VQNoSuchOption", buffer, 0);
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(PPDQueries, ChoiceIndexNotFoundConventionsDiffer) {
  const ppd_option_t* punch = ppdFindOption(ppd.get(), "VQPunch");
  EXPECT_EQ(GetIndexFromPPDByKeyword(punch, "3Hole"), 2);
  EXPECT_EQ(GetIndexFromPPDByKeyword(punch, "4Hole"), 0);  // absent reads as the first choice
  EXPECT_EQ(GetIndexFromPPDByKeyword(punch, "3hole"), 0);  // case-sensitive
  EXPECT_EQ(GetIndexFromPPDByKeyword(nullptr, "3Hole"), 0);

  EXPECT_EQ(GetChoiceIndex(ppd.get(), "VQPunch", "3Hole"), 2);
  EXPECT_EQ(GetChoiceIndex(ppd.get(), "VQPunch", "4Hole"), 3);  // the choice count
  // For an unknown option the choice count is 0, so "not found" looks the same as a match on the
  // first choice. A caller that cares must check the option itself.
  EXPECT_EQ(GetChoiceIndex(ppd.get(), "VQNoSuchOption", "4Hole"), 0);
}

TEST_F(PPDQueries, DefaultsAndTitles) {
  const std::string names[] = {"Back", "Off", "Front"};
  // The result is a position in the caller's names, not in the PPD: the default Off is the first
  // choice in the PPD but stands at index 1 here.
  EXPECT_EQ(GetValueFromPPD(ppd.get(), "VQStaple", names), 1);
  // The default of VQPunch is not among the names, which gives the same -1 as an option that does
  // not exist.
  EXPECT_EQ(GetValueFromPPD(ppd.get(), "VQPunch", names), -1);
  EXPECT_EQ(GetValueFromPPD(ppd.get(), "VQNoSuchOption", names), -1);

  // Starting from "stale" shows that the call replaces the value. For a missing option the return
  // code is still 0 and only the emptied optional tells the caller.
  std::optional<std::string> out = "stale";
  EXPECT_EQ(GetUIDefaultFromPPD(ppd.get(), "VQHoles", out), 0);
  EXPECT_EQ(out, "2Hole");
  EXPECT_EQ(GetUIDefaultFromPPD(ppd.get(), "VQNoSuchOption", out), 0);
  EXPECT_FALSE(out);

  EXPECT_EQ(GetUIDefaultValueFromPPD(ppd.get(), "VQHoles"), 0);
  EXPECT_EQ(GetUIDefaultValueFromPPD(ppd.get(), "VQColorMode"), 0);
  // Unlike GetUIDefaultFromPPD, this query reports a missing option through its return value, so 0
  // really means the first choice.
  EXPECT_EQ(GetUIDefaultValueFromPPD(ppd.get(), "VQNoSuchOption"), -1);

  // Titles come back as UTF-8 from the PPD's Latin-1 text.
  EXPECT_EQ(GetUITitleFromPPD(ppd.get(), "VQTonerSaver", out), 0);
  // The two bytes are the UTF-8 form of the accented capital E. The literal is split because the
  // "c" that follows would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(out,
            "\xC3\x89"
            "conomie");
  GetUITitleFromPPD(ppd.get(), "VQNoSuchOption", out);
  EXPECT_FALSE(out);
}

TEST(PPDQueriesScratch, DefaultNamingNoChoice) {
  vqtest::ScratchDir dir;
  vqtest::WriteFile(dir / "p.ppd", vqtest::MinimalPPD("*OpenUI *VQX/X: PickOne\n*DefaultVQX: Gone\n"
                                                      "*VQX One/One: \"\"\n*VQX Two/Two: \"\"\n"
                                                      "*CloseUI: *VQX\n"));
  auto ppd = vqtest::OpenPPD(dir / "p.ppd");
  ASSERT_TRUE(ppd);
  // The PPD names "Gone" as its default but offers only One and Two, so the default has no index
  // even though the option exists.
  EXPECT_EQ(GetUIDefaultValueFromPPD(ppd.get(), "VQX"), -1);
  ppd_option_t* option = ppdFindOption(ppd.get(), "VQX");
  ppdMarkOption(ppd.get(), "VQX", "Two");
  // A marked choice is found although the default resolves to nothing: Two is the second choice,
  // hence 1.
  EXPECT_EQ(GetIndexOfMarkedOptionWithKey(option, ppd.get(), "VQX"), 1);
}

TEST_F(PPDQueries, MarkedChoiceFallsBackToDefault) {
  ppd_option_t* holes = ppdFindOption(ppd.get(), "VQHoles");
  // OpenPPD has already marked the defaults, so the answer is 2Hole at index 0. Marking 3Hole then
  // gives 2, as the choices run 2Hole, None, 3Hole.
  EXPECT_EQ(GetIndexOfMarkedOptionWithKey(holes, ppd.get(), "VQHoles"), 0);
  ppdMarkOption(ppd.get(), "VQHoles", "3Hole");
  EXPECT_EQ(GetIndexOfMarkedOptionWithKey(holes, ppd.get(), "VQHoles"), 2);
  EXPECT_EQ(GetIndexOfMarkedOptionWithKey(nullptr, nullptr, "VQHoles"), -1);
}

TEST_F(PPDQueries, KeyPairsAndDigitsOfDefault) {
  const std::pair<std::string, std::string> pairs[] = {{"A", "1"}, {"B", "2"}, {"B", "3"}};
  // Both halves must match. "B" alone would stop at index 1, but its value there is "2", so the
  // search goes on to index 2.
  EXPECT_EQ(FindPPDKeyPairsMatch(pairs, "B", "3"), 2);
  EXPECT_EQ(FindPPDKeyPairsMatch(pairs, "B", "4"), -1);
  // The digits of the default choice are joined across the letters between them: 8, 3 and 2 become
  // 832, not 8 or 32.
  EXPECT_EQ(GetPWMiniIntValueFromPPD(ppd.get(), "VQPinLength"), 832);  // 8to32
  EXPECT_EQ(GetPWMiniIntValueFromPPD(ppd.get(), "VQStaple"), 0);       // Off: no digits
  EXPECT_EQ(GetPWMiniIntValueFromPPD(ppd.get(), "VQNoSuchOption"), -1);
}

TEST_F(PPDQueries, AttributeSearchMatchesPrefixInFileOrder) {
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd.get(), "VQLocalizableFileIndex", nullptr);
  ASSERT_NE(attr, nullptr);
  // A longer name that begins with the searched one counts as a match, so a caller that needs the
  // exact attribute has to compare attr->name itself.
  EXPECT_STREQ(attr->name, "VQLocalizableFileIndexEx");  // comes first in the file
  EXPECT_EQ(ppdFindAttr_ALT(ppd.get(), "VQNoSuchAttribute", nullptr), nullptr);
  EXPECT_EQ(ppdFindAttr_ALT(nullptr, "VQMailboxMax", nullptr), nullptr);

  attr = ppdFindAttr_ALT_SPEC(ppd.get(), "VQOptionSet", "Ext");
  ASSERT_NE(attr, nullptr);
  EXPECT_STREQ(attr->value, "set-extended");
  // The main keyword exists, but a spec that fits none of its entries gives null rather than the
  // first entry.
  EXPECT_EQ(ppdFindAttr_ALT_SPEC(ppd.get(), "VQOptionSet", "Other"), nullptr);

  EXPECT_TRUE(CDFKeyExist(ppd.get(), u"VQMailboxMax"));
  // The prefix search above does find this name, so false from CDFKeyExist can mean a name over
  // its length limit as well as an absent attribute.
  EXPECT_FALSE(CDFKeyExist(ppd.get(), u"VQLocalizableFileIndex"));  // 22 bytes: too long
  EXPECT_TRUE(CheckIfPPDKeywordSupported(ppd.get(), "VQXFeaturesSettings", "Default"));
  EXPECT_FALSE(CheckIfPPDKeywordSupported(ppd.get(), "VQXFeaturesSettings", "Disabled"));
}

TEST_F(PPDQueries, NumbersFromAttributeValues) {
  EXPECT_EQ(GetCorvidPWMiniIntValueFromPPD(ppd.get(), "VQCorvidPWMin"), 4);
  EXPECT_EQ(GetCorvidPWMiniIntValueFromPPD(ppd.get(), "VQNoNumber"), -1);
  EXPECT_EQ(GetCorvidPWMiniIntValueFromPPD(ppd.get(), "VQNoSuchAttribute"), -1);
  EXPECT_EQ(GetMBMaxNumberFromPPD(ppd.get(), "VQMailboxMax"), 20);
  // A missing attribute reads as 0 here but as -1 from GetCorvidPWMiniIntValueFromPPD, so one
  // not-found test cannot serve both.
  EXPECT_EQ(GetMBMaxNumberFromPPD(ppd.get(), "VQNoSuchAttribute"), 0);
  // Only the first five characters, "a1b2c", are looked at. Their digits 1 and 2 make 12; the 3
  // and the 4 lie beyond the given length.
  EXPECT_EQ(getIntFromString("a1b2c3d4", 5), 12);
  EXPECT_EQ(getIntFromString("xyz", 3), 0);
  EXPECT_EQ(getIntFromString("99999999999999999999", 20), INT_MAX);  // saturates
}

TEST(PPDQueriesScratch, EncodingTable) {
  // libcups re-encodes every PPD to UTF-8 and says so; the table itself is checked by hand.
  ppd_file_t fake{};
  // Names are compared with case: "UTF-8" and "UTF8" are known, while "utf-8" falls through to
  // MacRoman, as a null name does.
  const struct {
    const char* name;
    vq::text::Encoding expected;
  } cases[] = {{"ISOLatin1", vq::text::Encoding::kISOLatin1},
               {"WindowsANSI", vq::text::Encoding::kWindowsLatin1},
               {"JIS83-RKSJ", vq::text::Encoding::kMacJapanese},
               {"UTF-8", vq::text::Encoding::kUTF8},
               {"UTF8", vq::text::Encoding::kUTF8},
               {"utf-8", vq::text::Encoding::kMacRoman},
               {nullptr, vq::text::Encoding::kMacRoman}};
  for (const auto& c : cases) {
    // The structure lives on the stack and borrows a literal, so it must not be handed to
    // ppdClose, which frees what it is given.
    fake.lang_encoding = const_cast<char*>(c.name);
    vq::text::Encoding out{};
    // The fallback to MacRoman also returns 0, so the code does not tell a known encoding from an
    // unknown one.
    EXPECT_EQ(GetCFStringEncodingFromPPD(&fake, out), 0);
    EXPECT_EQ(out, c.expected) << (c.name ? c.name : "null");
  }
}

TEST_F(PPDQueries, VendorPrefixFixedOnlyForVendorPPD) {
  EXPECT_EQ(FixPPDKeywordAccordingToType(ppd.get(), "vqStaple"), "VQStaple");
  // Two letters are enough for the prefix to be recognised in mixed case; a lone "v" is too short
  // and comes back as it was.
  EXPECT_EQ(FixPPDKeywordAccordingToType(ppd.get(), "Vq"), "VQ");
  EXPECT_EQ(FixPPDKeywordAccordingToType(ppd.get(), "MediaType"), "MediaType");
  EXPECT_EQ(FixPPDKeywordAccordingToType(ppd.get(), "v"), "v");

  char small[6] = {};
  FixPPDKeywordAccordingToType(ppd.get(), "vqStaple", small);
  EXPECT_STREQ(small, "VQSta");  // cut to the buffer, terminated

  vqtest::ScratchDir dir;
  // The manufacturer line goes in through the head argument. With another manufacturer, or with no
  // PPD at all, the keyword is returned unchanged.
  vqtest::WriteFile(dir / "other.ppd", vqtest::MinimalPPD("", "*Manufacturer: \"Other\"\n"));
  auto other = vqtest::OpenPPD(dir / "other.ppd");
  ASSERT_TRUE(other);
  EXPECT_EQ(FixPPDKeywordAccordingToType(other.get(), "vqStaple"), "vqStaple");
  EXPECT_EQ(FixPPDKeywordAccordingToType(nullptr, "vqStaple"), "vqStaple");
}

TEST(PrintSettingsWriters, StoresTextWithBrokenBarReplaced) {
  vq::host::PrintSettings settings;
  // The bytes EF BF A4 encode U+FFE4, the fullwidth broken bar, and both occurrences become "|".
  // The literal is split so that the "b" is not taken into the hex escape.
  EXPECT_EQ(SetValueToSettingsWithTicketKeyAndLock("a\xEF\xBF\xA4"
                                                   "b\xEF\xBF\xA4",
                                                   &settings, "k", false),
            0);
  EXPECT_EQ(settings.GetValue("k"), "a|b|");
  // C3 opens a two-byte UTF-8 sequence and 28 cannot continue it. The text is refused and no entry
  // is created under the key.
  EXPECT_EQ(SetValueToSettingsWithTicketKeyAndLock("\xC3\x28", &settings, "bad", false), -108);
  EXPECT_FALSE(settings.GetValue("bad"));
  EXPECT_EQ(SetValueToSettingsWithTicketKeyAndLock(nullptr, &settings, "k", false), -50);
  EXPECT_EQ(SetValueToSettingsWithTicketKeyAndLock("v", nullptr, "k", false), -50);
  EXPECT_EQ(SetValueToSettingsWithTicketKeyAndLock("v", &settings, nullptr, false), -50);

  // The number is stored as decimal text, and the last argument locks the entry. The later write
  // of 7 therefore fails and leaves "-42" in place.
  EXPECT_EQ(SetIntegerValueToSettings(-42, &settings, "n", true), 0);
  EXPECT_EQ(settings.GetValue("n"), "-42");
  EXPECT_TRUE(settings.IsLocked("n"));
  EXPECT_NE(SetIntegerValueToSettings(7, &settings, "n", false), 0);  // a locked value stays
  EXPECT_EQ(settings.GetValue("n"), "-42");
}

TEST(PrintSettingsWriters, CStringOverBufferBecomesEmpty) {
  vq::host::PrintSettings settings;
  EXPECT_TRUE(SetCStringToTicket(&settings, std::string(255, 'x').c_str(), "fits", false));
  EXPECT_EQ(settings.GetValue("fits")->size(), 255u);
  // Text of 300 characters does not fit, yet the call returns true and stores an empty string.
  // Success here does not mean that the text arrived.
  EXPECT_TRUE(SetCStringToTicket(&settings, std::string(300, 'x').c_str(), "long", false));
  EXPECT_EQ(settings.GetValue("long"), "");
  // FF never occurs in UTF-8. This writer stores an empty string for it, whereas
  // SetValueToSettingsWithTicketKeyAndLock returns an error and stores nothing.
  EXPECT_TRUE(SetCStringToTicket(&settings, "\xFF", "invalid", false));
  EXPECT_EQ(settings.GetValue("invalid"), "");
  EXPECT_FALSE(SetCStringToTicket(nullptr, "v", "k", false));
}

TEST(SessionAndPrinter, PPDHandleTicketsAndPrinterKeys) {
  vq::host::PrintSession session;
  // The odd start value is never dereferenced; it makes visible that a failed call sets the
  // pointer to null.
  ppd_file_t* out = reinterpret_cast<ppd_file_t*>(0x1);
  EXPECT_EQ(GetPPDRefFromSession(&session, out), -30891);
  EXPECT_EQ(out, nullptr);
  auto ppd = vqtest::OpenFixture("vq-utility.ppd");
  session.SetPPD(ppd.get());
  EXPECT_EQ(GetPPDRefFromSession(&session, out), 0);
  EXPECT_EQ(out, ppd.get());

  std::int32_t ticket = 5;
  EXPECT_EQ(GetTicketFromSession(&session, "copies", ticket), -30891);
  // A missing ticket leaves the output alone, unlike a missing PPD, which clears it. A default set
  // beforehand therefore survives.
  EXPECT_EQ(ticket, 5);
  session.SetDataItem("copies", std::int64_t{3});
  EXPECT_EQ(GetTicketFromSession(&session, "copies", ticket), 0);
  EXPECT_EQ(ticket, 3);
  session.SetDataItem("text", std::string("3"));
  // Text is not parsed as a number: "3" gives the same code as an item that is not there.
  EXPECT_EQ(GetTicketFromSession(&session, "text", ticket), -30891);

  std::string key;
  // This function returns 0 for success and 1 for failure, while CreateKeyWithCurrentPrinter below
  // returns true for success.
  EXPECT_EQ(SetPrinterString(&session, &key), 1);  // no printer chosen
  session.SetCurrentPrinterID("office_queue");
  EXPECT_EQ(SetPrinterString(&session, &key), 0);
  EXPECT_EQ(SetPrinterString(&session, nullptr), 1);
  std::string pref;
  EXPECT_TRUE(CreateKeyWithCurrentPrinter("UserIDReference", key.c_str(), &pref));
  EXPECT_EQ(pref, "office_queueUserIDReference");
  EXPECT_FALSE(CreateKeyWithCurrentPrinter(nullptr, key.c_str(), &pref));
}

TEST(OperatingSystemVersion, ReleaseStringsAndSelectors) {
  const struct {
    const char* release;
    // The packed form puts the major version in its upper byte as decimal digits and gives the
    // other two parts four bits each. Release 19.6.0 is 10.15.6, since 19 - 4 = 15, and packs to
    // 0x10F6; release 20.1.0 is 11.0.1 and packs to 0x1101. Absent or unreadable parts count as 0.
    std::int32_t packed, major, minor, third;
  } cases[] = {
      {"19.6.0", 0x10F6, 10, 15, 6}, {"17.7.0", 0x10D7, 10, 13, 7}, {"7.9.0", 0x1039, 10, 3, 9},
      {"20.1.0", 0x1101, 11, 0, 1},  {"", 0x1000, 10, 0, 0},        {"garbage", 0x1000, 10, 0, 0},
      {"18", 0x10E0, 10, 14, 0},
  };
  vq::host::RecordingHost host;
  vq::host::ScopedHost scoped(host);
  for (const auto& c : cases) {
    host.release = c.release;
    // Without the reset, the second case would still see the value kept from the first.
    ResetGestaltCacheForTesting();
    std::int32_t out = -7;
    EXPECT_EQ(Gestalt_ALT(gestaltSystemVersion, out), 0);
    EXPECT_EQ(out, c.packed) << c.release;
    Gestalt_ALT(gestaltSystemVersionMajor, out);
    EXPECT_EQ(out, c.major) << c.release;
    Gestalt_ALT(gestaltSystemVersionMinor, out);
    EXPECT_EQ(out, c.minor) << c.release;
    Gestalt_ALT(gestaltSystemVersionBugFix, out);
    EXPECT_EQ(out, c.third) << c.release;
  }
  // The value is read once: a later change of the host is not seen.
  host.release = "17.7.0";
  std::int32_t out = 0;
  Gestalt_ALT(gestaltSystemVersion, out);
  // 0x10E0 belongs to "18", the last table entry; a fresh read of 17.7.0 would give 0x10D7.
  EXPECT_EQ(out, 0x10E0);

  testing::internal::CaptureStderr();
  out = 99;
  EXPECT_EQ(Gestalt_ALT(FourCharCode("abcd"), out), -1);
  EXPECT_EQ(Gestalt_ALT(FourCharCode("abcd"), out), -1);
  // The selector is printed as the hex codes of its four characters, a = 61 to d = 64. The message
  // appears on both calls, and the output keeps its 99.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Gestalt_ALT : selector '61626364' not supported.\n"
            "Gestalt_ALT : selector '61626364' not supported.\n");
  EXPECT_EQ(out, 99);
  // The cache outlives the scoped host, so a value left here would reach later tests.
  ResetGestaltCacheForTesting();
}

TEST(OperatingSystemVersion, LinuxHostRunsModernBranches) {
  ResetGestaltCacheForTesting();
  std::int32_t minor = 0;
  EXPECT_EQ(Gestalt_ALT(gestaltSystemVersionMinor, minor), 0);
  EXPECT_EQ(minor, 15);
  ResetGestaltCacheForTesting();
}

// Writes a configuration naming `group` as the administrators' group for the test's lifetime.
class AdminGroupConfig {
 public:
  explicit AdminGroupConfig(const std::string& group) {
    vqtest::WriteFile(dir_ / "pdfdriver.conf", "admin_group = " + group + "\n");
    // The variable leads the configuration lookup to the scratch file, so the machine's own
    // settings play no part.
    setenv("VELMORA_PDFDRIVER_CONF", (dir_ / "pdfdriver.conf").c_str(), 1);
  }
  // The destructor body runs before dir_ is destroyed, so the variable is gone before the file it
  // names.
  ~AdminGroupConfig() { unsetenv("VELMORA_PDFDRIVER_CONF"); }

 private:
  vqtest::ScratchDir dir_;
};

std::string PrimaryGroupName() {
  // getgrgid returns static storage that a later lookup may overwrite, so the name is copied out.
  // A group id without an entry gives an empty name.
  const group* g = getgrgid(getgid());
  return g ? g->gr_name : "";
}

TEST(UserTests, AdministratorIsMemberOfConfiguredGroup) {
  const auto user = vq::identity::RealUserName();
  ASSERT_TRUE(user);
  {
    // Naming the group the test process runs under lets the positive case work without preparing
    // accounts on the machine.
    AdminGroupConfig config(PrimaryGroupName());
    EXPECT_TRUE(checkIfAdminUser(user->c_str()));
    EXPECT_TRUE(IsUserAdmin());
    EXPECT_FALSE(checkIfAdminUser("vq-no-such-user"));
    EXPECT_FALSE(checkIfAdminUser(nullptr));
  }
  {
    AdminGroupConfig config("vq-no-such-group");
    EXPECT_FALSE(IsUserAdmin());
  }
  {
    // A broken setting never grants the right.
    AdminGroupConfig config("");
    vqtest::ScratchDir dir;
    vqtest::WriteFile(dir / "bad.conf", "admin_group\n");
    // This redirects the variable to a file whose line has no "=". The destructor of the
    // surrounding config object still unsets it at the end of the block.
    setenv("VELMORA_PDFDRIVER_CONF", (dir / "bad.conf").c_str(), 1);
    if (!vq::identity::AdminGroup()) {
      EXPECT_FALSE(IsUserAdmin());
    }
  }
}

TEST(UserTests, GroupsByPrimaryGroupAndMemberList) {
  const auto user = vq::identity::RealUserName();
  ASSERT_TRUE(user);
  EXPECT_TRUE(CheckUserGroups(user->c_str(), PrimaryGroupName().c_str()));
  EXPECT_FALSE(CheckUserGroups(user->c_str(), "vq-no-such-group"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CheckUserGroups("vq-no-such-user", "root"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "groups: no such user.\n");

  // Membership through a group's member list: any listed member of any group will do.
  setgrent();
  while (const group* g = getgrent()) {
    // Groups without listed members are passed over, as are those whose first member has no
    // account, because CheckUserGroups rejects an unknown user.
    if (g->gr_mem && g->gr_mem[0] && getpwnam(g->gr_mem[0])) {
      // The names are copied because the group entry is static storage, which the lookups inside
      // the tested call may overwrite.
      const std::string name = g->gr_name, member = g->gr_mem[0];
      endgrent();
      EXPECT_TRUE(CheckUserGroups(member.c_str(), name.c_str())) << member << " in " << name;
      return;
    }
  }
  // On a machine where no group lists a usable member, the loop ends here and this part of the
  // test checks nothing.
  endgrent();
}

}  // namespace
