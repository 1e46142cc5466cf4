// The extended constraint table: builders, conflict test, conflict rows, the cache file and the
// xppd-cache tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

#include "pde/CQuickXPPD.h"
#include "pde/ProductModes.h"
#include "pde/XPPD.h"
#include "support.h"
#include "vq/host/host_services.h"

using namespace vqpde;

namespace {

using Entry = std::pair<std::string, x_constraints>;

// Checks how UIConstraints lines become table entries, how marked choices turn those entries into
// conflicts, and how the table survives a trip through the cache file. An entry's key is the
// blocked "option:choice", and its value is the position in the PPD of the choice that blocks it.
// The same CQuickXPPD class is read into with >> and written out with <<, so the tests can feed
// one side to the other. The tool tests run xppd-cache as a separate process and compare its
// output with a table built directly from the same PPD. Since the table is hashed, its contents
// are compared as vectors, sorted where order could matter.
std::vector<Entry> Entries(const XConstraintTable& table, const std::string& key) {
  std::vector<Entry> out;
  auto [first, last] = table.equal_range(key);
  for (auto it = first; it != last; ++it) out.emplace_back(it->first, it->second);
  return out;
}

std::vector<Entry> Sorted(const XConstraintTable& table) {
  std::vector<Entry> out(table.begin(), table.end());
  // Ordering by key and then by all three position fields leaves no ties between different
  // entries, so two tables with the same contents, duplicates included, give equal vectors.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.first, a.second.group, a.second.option, a.second.choice) <
           std::tie(b.first, b.second.group, b.second.option, b.second.choice);
  });
  return out;
}

class ConstraintTable : public ::testing::Test {
 protected:
  vqtest::PPDPtr ppd = vqtest::OpenFixture("vq-utility.ppd");
  // The bucket hint only presizes the table; other tests start from a default one and expect the
  // same kind of entries.
  XConstraintTable table{kXConstraintBucketHint};
  const std::vector<std::string> features = {"VQStaple",  "VQPunch",     "VQHoles",     "VQFold",
                                             "VQBooklet", "VQColorMode", "VQTonerSaver"};
  void SetUp() override {
    ASSERT_TRUE(ppd);
    // The entries hold positions, not marks, so the table is filled once here and the tests may
    // change marks afterwards without refilling it.
    FillXConstraintTable(ppd.get(), &table, features);
  }
  bool Conflicted(const char* option, const char* choice) {
    // Keeps the option under test and its choice in view; the other side of the conflict comes
    // from whatever is marked in ppd at the time of the call.
    return IsPPDChoiceConflicted(ppd.get(), &table, option, choice);
  }
};

TEST_F(ConstraintTable, OmittedChoiceSkipsFirstAndNotSetChoices) {
  // Front staple against any punch: None is first and skipped anyway.
  EXPECT_EQ(Entries(table, "VQPunch:None").size(), 0u);
  // {1, 0, 1} reads as group 1, option 0, choice 1, counted from zero: the Front choice of
  // VQStaple. The key names what is blocked, the value what blocks it.
  EXPECT_EQ(Entries(table, "VQPunch:2Hole"), (std::vector<Entry>{{"VQPunch:2Hole", {1, 0, 1}}}));
  // Back staple against VQHoles (2Hole, None, 3Hole): the first choice is skipped whatever it is.
  EXPECT_EQ(Entries(table, "VQHoles:2Hole").size(), 0u);
  // None is not the first choice here but is dropped as a not-set word, while 2Hole is dropped
  // just for being first. That leaves 3Hole alone.
  EXPECT_EQ(Entries(table, "VQHoles:None").size(), 0u);
  EXPECT_EQ(Entries(table, "VQHoles:3Hole"), (std::vector<Entry>{{"VQHoles:3Hole", {1, 0, 2}}}));
  // Any fold against the booklet: Off is first, "false" is skipped ignoring case.
  auto booklet = Entries(table, "VQBooklet:True");
  // Entries with equal keys come out of the hash table in no promised order, so they are sorted by
  // choice before the comparison.
  std::sort(booklet.begin(), booklet.end(),
            [](auto& a, auto& b) { return a.second.choice < b.second.choice; });
  // VQFold has four choices. Off at index 0 is first and "false" counts as not set, so the fold
  // choices 1 and 2 each give an entry.
  EXPECT_EQ(booklet,
            (std::vector<Entry>{{"VQBooklet:True", {1, 3, 1}}, {"VQBooklet:True", {1, 3, 2}}}));
  // Both omitted: every kept booklet choice against every kept staple choice.
  EXPECT_EQ(Entries(table, "VQStaple:Front"), (std::vector<Entry>{{"VQStaple:Front", {1, 4, 1}}}));
  // Staple keeps Front and Back, and the booklet keeps only True at {1, 4, 1}. Two kept choices
  // times one make two entries, one under each staple key.
  EXPECT_EQ(Entries(table, "VQStaple:Back"), (std::vector<Entry>{{"VQStaple:Back", {1, 4, 1}}}));
  EXPECT_EQ(Entries(table, "VQStaple:Off").size(), 0u);
  // Both given.
  EXPECT_EQ(Entries(table, "VQTonerSaver:True"),
            (std::vector<Entry>{{"VQTonerSaver:True", {2, 0, 1}}}));
}

TEST_F(ConstraintTable, OnlyLinesTouchingTheListedOptionsAreEntered) {
  EXPECT_EQ(Entries(table, "VQPinLength:4to8").size(), 0u);
  XConstraintTable withPageSize;
  FillXConstraintTable(ppd.get(), &withPageSize, std::vector<std::string>{"PageSize"});
  // The line between PageSize and VQPinLength was left out above because neither is in the
  // fixture's list. Listing just one of the two is enough to enter it, and the key still names the
  // blocked VQPinLength choice.
  EXPECT_EQ(Sorted(withPageSize), (std::vector<Entry>{{"VQPinLength:4to8", {0, 0, 1}}}));
  XConstraintTable none;
  FillXConstraintTable(ppd.get(), &none, std::vector<std::string>{"pagesize"});  // exact match
  EXPECT_TRUE(none.empty());
}

TEST_F(ConstraintTable, ConflictFollowsMarksOneDirectionOnly) {
  EXPECT_FALSE(Conflicted("VQPunch", "3Hole"));  // defaults: staple Off, fold Off
  ppdMarkOption(ppd.get(), "VQStaple", "Front");
  EXPECT_TRUE(Conflicted("VQPunch", "3Hole"));
  EXPECT_TRUE(Conflicted("VQPunch", "2Hole"));
  // The staple lines make Front block the punch choices, and no line says the reverse. A user
  // interface that wants both directions must ask about both options.
  EXPECT_FALSE(Conflicted("VQStaple", "Front"));  // the other direction is not declared
  ppdMarkOption(ppd.get(), "VQStaple", "Back");
  // Marking Back takes the mark from Front, so the entry that blocked VQPunch no longer applies,
  // while the one on VQHoles now does.
  EXPECT_FALSE(Conflicted("VQPunch", "3Hole"));
  EXPECT_TRUE(Conflicted("VQHoles", "3Hole"));
  // Two lines on VQPunch 3Hole: either marked constraining choice is enough.
  ppdMarkOption(ppd.get(), "VQFold", "ZFold");
  EXPECT_TRUE(Conflicted("VQPunch", "3Hole"));
  // 2Hole is blocked only by the Front staple, which is no longer marked; the fold entry exists
  // for 3Hole alone.
  EXPECT_FALSE(Conflicted("VQPunch", "2Hole"));
  EXPECT_TRUE(Conflicted("VQBooklet", "True"));
  ppdMarkOption(ppd.get(), "VQFold", "false");
  // "false" was skipped when the table was built, so no entry points at it and marking it frees
  // the booklet again.
  EXPECT_FALSE(Conflicted("VQBooklet", "True"));

  EXPECT_FALSE(IsPPDChoiceConflicted(nullptr, &table, "VQPunch", "3Hole"));
  EXPECT_FALSE(IsPPDChoiceConflicted(ppd.get(), nullptr, "VQPunch", "3Hole"));
  // Null arguments and unknown options all read as "no conflict", so a caller gets no sign that
  // the question itself was wrong.
  EXPECT_FALSE(Conflicted("VQNoSuchOption", "X"));
}

TEST_F(ConstraintTable, PopupTestResolvesRecordedPosition) {
  // The constraining choice is passed in rather than taken from the marks: staple is still at its
  // default Off, yet Front gives a conflict. The PPD serves to turn the recorded {1, 0, 1} back
  // into an option and a choice.
  EXPECT_TRUE(IsChoiceConflictedWithKey(&table, "VQPunch:2Hole", "VQStaple", "Front", ppd.get()));
  EXPECT_FALSE(IsChoiceConflictedWithKey(&table, "VQPunch:2Hole", "VQStaple", "Back", ppd.get()));
  EXPECT_FALSE(IsChoiceConflictedWithKey(&table, "VQPunch:2Hole", "VQStaple", "Front", nullptr));
  EXPECT_FALSE(IsChoiceConflictedWithKey(nullptr, "VQPunch:2Hole", "VQStaple", "Front", ppd.get()));
}

TEST_F(ConstraintTable, ConflictRowsPerChoice) {
  ppdMarkOption(ppd.get(), "VQColorMode", "Gray");
  std::vector<ConflictRow> rows;
  // A start value other than zero shows that the counter is advanced, not set: two rows take it
  // from 5 to 7.
  int counter = 5;
  EXPECT_EQ(GetUIListFromPPD(ppd.get(), &table, "VQTonerSaver", &rows, counter), 0);
  EXPECT_EQ(counter, 7);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (ConflictRow{"VQTonerSaver", "False", "Off", "ConflictFalse"}));
  // Gray is marked, and it blocks VQTonerSaver True. A row holds the keyword, the choice, the
  // title to show, and the state built from "Conflict" and the answer.
  EXPECT_EQ(rows[1], (ConflictRow{"VQTonerSaver", "True", "On", "ConflictTrue"}));

  GetUIListFromPPD(ppd.get(), &table, "VQNoSuchOption", &rows, counter);
  GetUIListFromPPD(ppd.get(), &table, "VQTonerSaver", nullptr, counter);
  // An unknown option adds no rows, and a null row list is accepted.
  EXPECT_EQ(rows.size(), 2u);

  std::vector<ConflictRow> color;
  EXPECT_TRUE(InitializeValueFromPPD(ppd.get(), &table, &color, "VQColorMode"));
  ASSERT_EQ(color.size(), 2u);
  EXPECT_EQ(color[1][2], "Gris \xC3\xA9tendu");  // title decoded to UTF-8
  // The result is true even for an option the PPD does not have, so only the unchanged row count
  // shows that nothing was found.
  EXPECT_TRUE(InitializeValueFromPPD(ppd.get(), &table, &color, "VQNoSuchOption"));
  EXPECT_EQ(color.size(), 2u);
}

TEST(ConstraintTableScratch, LetterCaseOfLines) {
  vqtest::ScratchDir dir;
  vqtest::WriteFile(dir / "case.ppd",
                    vqtest::MinimalPPD("*OpenUI *VQStaple/Staple: PickOne\n*DefaultVQStaple: Off\n"
                                       "*VQStaple Off/Off: \"\"\n*VQStaple Front/Front: \"\"\n"
                                       "*CloseUI: *VQStaple\n"
                                       "*OpenUI *VQPunch/Punch: PickOne\n*DefaultVQPunch: None\n"
                                       "*VQPunch None/None: \"\"\n*VQPunch 2Hole/2: \"\"\n"
                                       "*CloseUI: *VQPunch\n"
                                       "*UIConstraints: *vqstaple front *vqpunch 2hole\n"
                                       "*UIConstraints: *VQPunch 2Hole *vqstaple\n"));
  auto ppd = vqtest::OpenPPD(dir / "case.ppd");
  ASSERT_TRUE(ppd);
  XConstraintTable table;
  // The first line names neither listed keyword exactly; the second names VQPunch.
  FillXConstraintTable(ppd.get(), &table, std::vector<std::string>{"VQPunch", "VQStaple"});
  // The second line blocks staple by punch 2Hole, which is option 1, choice 1 of group 0. As the
  // line omits the staple choice, the key is built from the PPD and reads VQStaple, not the line's
  // "vqstaple".
  EXPECT_EQ(Sorted(table), (std::vector<Entry>{{"VQStaple:Front", {0, 1, 1}}}));

  table.clear();
  xConst2Hash_O1C1O2C2(ppd.get(), &table, 0);
  // The option and choice are found ignoring case; the key keeps the line's spelling.
  EXPECT_EQ(Sorted(table), (std::vector<Entry>{{"vqpunch:2hole", {0, 0, 1}}}));
  ppdMarkOption(ppd.get(), "VQStaple", "Front");
  // Lookup compares keys exactly. An entry keyed in the line's lower case is therefore not found
  // under the PPD's own spelling, even with the blocking choice marked.
  EXPECT_FALSE(IsPPDChoiceConflicted(ppd.get(), &table, "VQPunch", "2Hole"));
  EXPECT_TRUE(IsPPDChoiceConflicted(ppd.get(), &table, "vqpunch", "2hole"));

  // Out-of-range constraint numbers and null arguments add nothing.
  xConst2Hash_O1O2(ppd.get(), &table, 99);
  xConst2Hash_O1O2(ppd.get(), &table, -1);
  xConst2Hash_O1O2(nullptr, &table, 0);
  xConst2Hash_O1O2(ppd.get(), nullptr, 0);
  EXPECT_EQ(table.size(), 1u);
}

// ---- Cache file ----------------------------------------------------------------------------

XConstraintTable ReadSection(const std::string& text, const std::string& section) {
  XConstraintTable table;
  std::istringstream in(text);
  // The reader is given the address of the table and fills it during the extraction that follows,
  // so the table must outlive the reader.
  CQuickXPPD reader(&table, section);
  in >> reader;
  return table;
}

TEST(CacheFileReader, ReadsOnlyTheNamedSection) {
  // A section is a name on its own line followed by a single line of records, and a record is a
  // key and three numbers, each ended by "@". The stamp line closes the file.
  const std::string file =
      "ImageOptionPDETiger\nVQColorMode:Gray@2@0@1@\n"
      "PrintFeaturePDETiger\nVQPunch:3Hole@2@5@1@VQPunch:2Hole@2@5@1@\n"
      "PrintFeaturePDEPanther\nVQOther:X@1@1@1@\n*% Last Edit Date: today";
  EXPECT_EQ(Sorted(ReadSection(file, "PrintFeaturePDETiger")),
            (std::vector<Entry>{{"VQPunch:2Hole", {2, 5, 1}}, {"VQPunch:3Hole", {2, 5, 1}}}));
  EXPECT_TRUE(ReadSection(file, "ImageOptionPDEPanther").empty());
  EXPECT_TRUE(ReadSection(file, "PrintFeaturePDE").empty());  // whole lines only
}

TEST(CacheFileReader, SurvivesMalformedRecords) {
  // Out-of-range numbers are clamped, not wrapped: 70000 becomes 65535 rather than 70000 - 65536 =
  // 4464, and -1 becomes 65535 too. A blank key still uses up its three numbers, so reading picks
  // up at the next record instead of slipping out of step. A record that lacks its last "@" is
  // dropped.
  const struct {
    const char* name;
    std::string records;
    std::vector<Entry> expected;
  } cases[] = {
      {"one entry", "VQPunch:3Hole@2@5@1@", {{"VQPunch:3Hole", {2, 5, 1}}}},
      {"empty records line", "", {}},
      {"non-numeric fields read as 0", "K:a@x@@-@", {{"K:a", {0, 0, 0}}}},
      {"out of 16-bit range", "K:a@70000@-1@65535@", {{"K:a", {65535, 65535, 65535}}}},
      {"blank key skipped", "@1@2@3@K:b@4@5@6@", {{"K:b", {4, 5, 6}}}},
      {"trailing partial entry ignored", "K:a@1@2@3@K:b@4@5", {{"K:a", {1, 2, 3}}}},
      {"no separator at all", "garbage", {}},
      {"a trailing carriage return is ignored", "K:a@1@2@3@\r", {{"K:a", {1, 2, 3}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sorted(ReadSection("S\n" + c.records + "\n", "S")), c.expected) << c.name;
  }
  // A very long line is read whole.
  std::string many;
  // This makes one line of more than 260,000 characters with distinct keys, so a fixed line buffer
  // would show up as a lower count. The line also ends at the end of the text, without a newline.
  for (int i = 0; i < 20000; ++i) many += "K:" + std::to_string(i) + "@1@2@3@";
  EXPECT_EQ(ReadSection("S\n" + many, "S").size(), 20000u);
  // A section name at the very end with no records line.
  EXPECT_TRUE(ReadSection("S", "S").empty());
}

TEST(CacheFileReader, PositionsBeyondThePPDAreSkippedWhenUsed) {
  auto ppd = vqtest::OpenFixture("vq-utility.ppd");
  ASSERT_TRUE(ppd);
  ppdMarkOption(ppd.get(), "VQStaple", "Front");
  // The four records fail at different levels: no group 9, no option 99 in group 1, no choice 7 in
  // VQStaple, and finally the largest 16-bit values throughout.
  auto table = ReadSection(
      "S\nVQPunch:2Hole@9@0@0@VQPunch:2Hole@1@99@0@VQPunch:2Hole@1@0@7@"
      "VQPunch:2Hole@65535@65535@65535@\n",
      "S");
  // The reader has no PPD to check against and keeps all four. The range check happens on lookup,
  // which matters because a cache file may not fit the PPD it is used with.
  EXPECT_EQ(table.size(), 4u);
  EXPECT_FALSE(IsPPDChoiceConflicted(ppd.get(), &table, "VQPunch", "2Hole"));
  table.emplace("VQPunch:2Hole", x_constraints{1, 0, 1});
  // Positions that cannot be resolved are passed over, so one good entry under the same key still
  // gives a conflict.
  EXPECT_TRUE(IsPPDChoiceConflicted(ppd.get(), &table, "VQPunch", "2Hole"));
  EXPECT_FALSE(IsChoiceConflictedWithKey(&table, "VQPunch:2Hole", "VQStaple", "Back", ppd.get()));
}

TEST(CacheFileReader, GetXPPDReadsTheHostSectionAndReportsUnopenableFile) {
  vqtest::ScratchDir dir;
  vqtest::WriteFile(dir / "c.xppd",
                    "PrintFeaturePDETiger\nT:t@1@0@1@\nPrintFeaturePDEPanther\nP:p@1@0@1@\n");
  // The attribute's value is the path of the cache file, and GetXPPD finds the file through it.
  vqtest::WriteFile(
      dir / "with.ppd",
      vqtest::MinimalPPD("", "*VQXCDFSetting: \"" + (dir / "c.xppd").string() + "\"\n"));
  vqtest::WriteFile(
      dir / "missing.ppd",
      vqtest::MinimalPPD("", "*VQXCDFSetting: \"" + (dir / "none").string() + "\"\n"));
  auto with = vqtest::OpenPPD(dir / "with.ppd");
  auto missing = vqtest::OpenPPD(dir / "missing.ppd");
  ASSERT_TRUE(with && missing);

  // Only the section the host's profile names is read: the Linux host's, or another host's.
  auto read = [&] {
    XConstraintTable table;
    // The caller passes only the base name. The host profile supplies the ending, so on the
    // default host the section looked up is PrintFeaturePDETiger.
    EXPECT_EQ(GetXPPD(with.get(), &table, u"PrintFeaturePDE", u"VQXCDFSetting"), 0);
    return table;
  };
  const auto linuxTable = read();
  EXPECT_EQ(linuxTable.size(), 1u);
  EXPECT_EQ(linuxTable.count("T:t"), 1u);
  {
    vq::host::RecordingHost other;
    // Changing only the suffix moves the lookup to the other section of the same file; the scoped
    // host is withdrawn at the end of the block.
    other.profile.constraintSectionSuffix = "Panther";
    vq::host::ScopedHost scoped(other);
    const auto otherTable = read();
    EXPECT_EQ(otherTable.size(), 1u);
    EXPECT_EQ(otherTable.count("P:p"), 1u);
  }

  XConstraintTable table;
  // The seeded entry shows that failed calls neither clear the table nor add to it. A caller that
  // gets 1 still holds what it had before.
  table.emplace("kept", x_constraints{});
  EXPECT_EQ(GetXPPD(missing.get(), &table, u"PrintFeaturePDE", u"VQXCDFSetting"), 1);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(GetXPPD(with.get(), &table, u"PrintFeaturePDE", u"VQXCDFSettingTooLong"), 1);
  EXPECT_EQ(GetXPPD(with.get(), &table, u"PrintFeaturePDE", u"VQNoSuchAttribute"), 1);
  EXPECT_EQ(GetXPPD(with.get(), &table, u"PrintFeaturePDEPanelName", u"VQXCDFSetting"), 1);
  EXPECT_EQ(GetXPPD(with.get(), &table, u"PrintFeaturePDE", u""), 1);
  EXPECT_EQ(table.size(), 1u);
}

TEST(CacheFileWriter, SectionsInOrderThenStamp) {
  auto ppd = vqtest::OpenFixture("vq-utility.ppd");
  ASSERT_TRUE(ppd);
  const std::vector<std::string> staple = {"VQStaple"}, toner = {"VQTonerSaver"};
  // The writer receives no count, so the empty last element marks the end of the list. The
  // sections point at the keyword vectors, which must stay alive until the writing is done.
  const x_PDEConstr sections[] = {{"First", &toner}, {"Second", &staple}, {}};
  XConstraintTable table;
  CQuickXPPD writer(ppd.get(), &table, sections, vqtest::FixturePath("vq-utility.ppd"));
  std::ostringstream out;
  out << writer;
  const std::string text = out.str();
  // The keyword list selects lines that touch VQTonerSaver on either side; the entry is keyed by
  // the blocked True and points at Gray, {2, 0, 1}.
  EXPECT_EQ(text.substr(0, text.find("Second")), "First\nVQTonerSaver:True@2@0@1@\n");
  EXPECT_TRUE(text.ends_with("\n*% Last Edit Date: 2026/12/16 10:00:00")) << text;
  EXPECT_TRUE(table.empty());  // the writer leaves the table empty
  // Five entries touch VQStaple: punch 2Hole and 3Hole blocked by Front, VQHoles 3Hole blocked by
  // Back, and Front and Back blocked by the booklet.
  EXPECT_EQ(Sorted(ReadSection(text, "Second")).size(), 5u);

  // No sections: only the stamp. No path: no stamp.
  const x_PDEConstr empty[] = {{}};
  CQuickXPPD stampOnly(ppd.get(), &table, empty, vqtest::FixturePath("vq-utility.ppd"));
  std::ostringstream stamp;
  stamp << stampOnly;
  EXPECT_EQ(stamp.str(), "*% Last Edit Date: 2026/12/16 10:00:00");
  CQuickXPPD noPath(ppd.get(), &table, sections, "");
  std::ostringstream bare;
  bare << noPath;
  // With an empty path there is no stamp to copy, and the output ends with the newline of the last
  // records line.
  EXPECT_TRUE(bare.str().ends_with("\n")) << bare.str();
}

TEST(CacheFileWriter, StampFromCarriageReturnFiles) {
  vqtest::ScratchDir dir;
  // The lines end in a bare carriage return. The stamp must still be found and must stop before
  // "*Other", rather than the whole text being taken as one line.
  vqtest::WriteFile(dir / "cr.ppd", "*PPD-Adobe: \"4.3\"\r*% Last Edit Date: 1999\r*Other: x\r");
  vqtest::WriteFile(dir / "none.ppd", "*PPD-Adobe: \"4.3\"\n");
  const x_PDEConstr empty[] = {{}};
  for (const auto& [file, expected] : std::vector<std::pair<std::string, std::string>>{
           {"cr.ppd", "*% Last Edit Date: 1999"}, {"none.ppd", ""}}) {
    // With no sections to build, neither a PPD nor a table is needed, so both may be null; only
    // the path is used.
    CQuickXPPD writer(nullptr, nullptr, empty, (dir / file).string());
    std::ostringstream out;
    out << writer;
    EXPECT_EQ(out.str(), expected) << file;
  }
}

TEST(CacheFileWriter, GetOneLine) {
  std::string source = "key@rest@", destination = "pre-";
  // The text before the delimiter is appended to the destination, and the delimiter itself is
  // removed with it. "key@rest@" leaves "rest@" and turns "pre-" into "pre-key".
  CQuickXPPD::getoneline(source, destination, '@');
  EXPECT_EQ(destination, "pre-key");
  EXPECT_EQ(source, "rest@");
  source = "nodelimiter";
  CQuickXPPD::getoneline(source, destination, '@');
  // Without a delimiter neither string changes, so a caller looping over records can see that
  // nothing was taken.
  EXPECT_EQ(source, "nodelimiter");
  EXPECT_EQ(destination, "pre-key");
}

// ---- xppd-cache ----------------------------------------------------------------------------

int RunTool(const std::vector<std::string>& args, std::string* errors = nullptr) {
  std::string command = XPPD_CACHE_TOOL;
  // Single quotes keep the shell from splitting paths or expanding characters in them; an argument
  // must not contain a single quote itself.
  for (const auto& arg : args) command += " '" + arg + "'";
  // popen delivers only standard output, so the tool's error messages are joined to it to make
  // them available to the tests.
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose returns a wait status, not the exit code, and has to be decoded. A tool ended by a
  // signal is reported as -1, which equals none of the codes the tests expect.
  const int status = pclose(pipe);
  if (errors != nullptr) *errors = output;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(XppdCacheTool, CacheAnswersLikeTheTableBuiltFromThePPD) {
  vqtest::ScratchDir dir;
  const auto ppdPath = vqtest::FixturePath("vq-utility.ppd");
  ASSERT_EQ(RunTool({ppdPath.string(), (dir / "vq.xppd").string()}), 0);
  // The cache is attached by adding the attribute to a copy of the PPD, so the shared fixture
  // stays as it is.
  vqtest::WriteFile(dir / "installed.ppd", vqtest::ReadFile(ppdPath) + "*VQXCDFSetting: \"" +
                                               (dir / "vq.xppd").string() + "\"\n");
  auto ppd = vqtest::OpenPPD(dir / "installed.ppd");
  ASSERT_TRUE(ppd);

  XConstraintTable fromFile, built;
  ASSERT_EQ(GetXPPD(ppd.get(), &fromFile, u"PrintFeaturePDE", u"VQXCDFSetting"), 0);
  const auto mode = KeyListForProductMode("Default02");
  FillXConstraintTable(ppd.get(), &built, std::vector<std::string>(mode->begin(), mode->end()));
  EXPECT_FALSE(built.empty());
  // The tool was run without --section. Equal tables show that the section it wrote holds what the
  // key list of mode Default02 gives.
  EXPECT_EQ(Sorted(fromFile), Sorted(built));

  // Same answers for every choice, under several sets of marks.
  const std::vector<std::pair<const char*, const char*>> marks = {{"VQStaple", "Front"},
                                                                  {"VQStaple", "Back"},
                                                                  {"VQFold", "ZFold"},
                                                                  {"VQColorMode", "Gray"},
                                                                  {"VQBooklet", "True"}};
  for (const auto& [option, choice] : marks) {
    // Marks are not reset between rounds, so later rounds ask the questions with several options
    // marked at once.
    ppdMarkOption(ppd.get(), option, choice);
    for (int g = 0; g < ppd->num_groups; ++g) {
      for (int o = 0; o < ppd->groups[g].num_options; ++o) {
        const ppd_option_t& opt = ppd->groups[g].options[o];
        for (int c = 0; c < opt.num_choices; ++c) {
          EXPECT_EQ(IsPPDChoiceConflicted(ppd.get(), &fromFile, opt.keyword, opt.choices[c].choice),
                    IsPPDChoiceConflicted(ppd.get(), &built, opt.keyword, opt.choices[c].choice))
              << opt.keyword << ":" << opt.choices[c].choice << " after " << option << "="
              << choice;
        }
      }
    }
  }
  const auto text = vqtest::ReadFile(dir / "vq.xppd");
  // The file carries a section for the other host suffix as well, so one cache serves both
  // profiles.
  EXPECT_NE(text.find("PrintFeaturePDEPanther\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((dir / "vq.xppd").c_str(), &st), 0);
  // The mask removes the file-type bits. Mode 0644 lets other users read the cache while only its
  // owner may change it.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(XppdCacheTool, LargePPDRoundTripOfEveryForm) {
  vqtest::ScratchDir dir;
  const auto ppdPath = vqtest::FixturePath("vq-large.ppd");
  auto ppd = vqtest::OpenPPD(ppdPath);
  ASSERT_TRUE(ppd);
  std::vector<std::string> all;
  std::string list;
  for (int g = 0; g < ppd->num_groups; ++g) {
    for (int o = 0; o < ppd->groups[g].num_options; ++o) {
      // Listing all the keywords means no constraint line is filtered out, which makes the result
      // comparable with the unfiltered builders below.
      all.emplace_back(ppd->groups[g].options[o].keyword);
      list += (list.empty() ? "" : ",") + all.back();
    }
  }
  ASSERT_EQ(RunTool({"--section", "All=" + list, ppdPath.string(), (dir / "large.xppd").string()}),
            0);
  XConstraintTable built;
  FillXConstraintTable(ppd.get(), &built, all);
  EXPECT_GT(built.size(), 10000u);

  // Filling a whole table gives what the four per-line builders give one line at a time.
  XConstraintTable lineByLine;
  for (int n = 0; n < ppd->num_consts; ++n) {
    const ppd_const_t& line = ppd->consts[n];
    // libcups leaves the choice string empty when a line omits it. The two flags pick the builder:
    // "*A x *B", for example, has only the first choice and goes to xConst2Hash_O1C1O2.
    const bool c1 = line.choice1[0] != '\0', c2 = line.choice2[0] != '\0';
    if (c1 && c2) {
      xConst2Hash_O1C1O2C2(ppd.get(), &lineByLine, n);
    } else if (c1) {
      xConst2Hash_O1C1O2(ppd.get(), &lineByLine, n);
    } else if (c2) {
      xConst2Hash_O1O2C2(ppd.get(), &lineByLine, n);
    } else {
      xConst2Hash_O1O2(ppd.get(), &lineByLine, n);
    }
  }
  EXPECT_EQ(Sorted(lineByLine), Sorted(built));
  // The file is compared with the same table as the line-by-line result, so all three ways of
  // getting the entries must agree, duplicates included.
  EXPECT_EQ(Sorted(ReadSection(vqtest::ReadFile(dir / "large.xppd"), "All")), Sorted(built));
}

TEST(XppdCacheTool, ExplicitSections) {
  vqtest::ScratchDir dir;
  ASSERT_EQ(
      RunTool({"--section", "ImageOptionPDETiger=VQColorMode", "--section=Extra=VQStaple,VQFold",
               vqtest::FixturePath("vq-utility.ppd").string(), (dir / "out").string()}),
      0);
  const auto text = vqtest::ReadFile(dir / "out");
  // The section lists VQColorMode, yet its record is keyed by VQTonerSaver, because the listed
  // option may be the blocking side of a line.
  EXPECT_TRUE(text.starts_with("ImageOptionPDETiger\nVQTonerSaver:True@2@0@1@\nExtra\n")) << text;
  EXPECT_EQ(text.find("PrintFeaturePDETiger"), std::string::npos);
}

TEST(XppdCacheTool, ClearErrorsAndNoPartialFile) {
  vqtest::ScratchDir dir;
  const auto ppd = vqtest::FixturePath("vq-utility.ppd").string();
  vqtest::WriteFile(dir / "nomode.ppd", vqtest::MinimalPPD(""));
  vqtest::WriteFile(dir / "old", "previous contents");
  std::string errors;

  EXPECT_EQ(RunTool({(dir / "absent.ppd").string(), (dir / "old").string()}, &errors), 1);
  EXPECT_NE(errors.find("cannot read PPD"), std::string::npos) << errors;
  vqtest::WriteFile(dir / "broken.ppd", "not a PPD\n");
  EXPECT_EQ(RunTool({(dir / "broken.ppd").string(), (dir / "old").string()}, &errors), 1);
  EXPECT_NE(errors.find("cannot read PPD"), std::string::npos) << errors;
  EXPECT_EQ(RunTool({(dir / "nomode.ppd").string(), (dir / "old").string()}, &errors), 1);
  // A PPD that names no mode leaves the tool without a key list, and the message points to the
  // option that can supply one.
  EXPECT_NE(errors.find("--section"), std::string::npos) << errors;
  EXPECT_EQ(RunTool({ppd, (dir / "no-such-folder" / "out").string()}, &errors), 1);
  EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
  EXPECT_EQ(RunTool({"--section", "NoKeys=", ppd, (dir / "old").string()}, &errors), 1);
  EXPECT_EQ(RunTool({ppd}, &errors), 1);
  // Several failing runs above were given "old" as their output. It still has its former text, so
  // the tool leaves an existing file alone until it has something complete to write.
  EXPECT_EQ(vqtest::ReadFile(dir / "old"), "previous contents");

  // A folder that cannot be written (not for root, who may write anywhere).
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir / "ro");
    // Mode 0555 lets the folder be entered and listed but allows no new files in it.
    chmod((dir / "ro").c_str(), 0555);
    EXPECT_EQ(RunTool({ppd, (dir / "ro" / "out").string()}), 1);
  }
  // Nothing but the files the test wrote.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  // The three are nomode.ppd, old and broken.ppd. A temporary file left behind by a failed run
  // would raise the count; the read-only folder is not a regular file.
  EXPECT_EQ(files, 3u);
}

TEST(ProductModes, KeyListsPerMode) {
  const struct {
    const char* mode;
    std::size_t size;
    const char* first;
  } cases[] = {{"Default00", 85, "VQSignature"},
               {"Default01", 90, "VQOutputMode"},
               {"Default02", 79, "MediaType"},
               {"Default03", 85, "VQOutputMode"}};
  for (const auto& c : cases) {
    const auto keys = KeyListForProductMode(c.mode);
    // The modes tested here have a list; the fatal check protects the dereferences that follow.
    ASSERT_TRUE(keys) << c.mode;
    EXPECT_EQ(keys->size(), c.size) << c.mode;
    EXPECT_STREQ(keys->front(), c.first) << c.mode;
    EXPECT_STREQ(keys->back(), "VQTurnPage") << c.mode;
  }
  // An unknown mode gives an empty optional rather than an empty list, so a caller can tell the
  // two apart.
  EXPECT_FALSE(KeyListForProductMode("Disabled"));
  EXPECT_FALSE(KeyListForProductMode("Default04"));
  // VQSharpness stands twice in this list, and the size of 85 counts both, so the list must not be
  // treated as a set of unique names.
  EXPECT_EQ(std::count_if(ppdKeyArrayByMode00.begin(), ppdKeyArrayByMode00.end(),
                          [](const char* k) { return std::string_view(k) == "VQSharpness"; }),
            2);
}

}  // namespace
