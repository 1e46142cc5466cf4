// The dialog's modules without a window: command line, page ranges, PPD marks and conflicts,
// plug-in loading, the host's panel protocol and the job options a print sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <sys/stat.h>

#include "plugin_folder.h"
#include "vq/dialog/command_line.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/dialog_host.h"
#include "vq/dialog/dialog_session.h"
#include "vq/dialog/job_options.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/ppd_model.h"
#include "vq/dialog/preview_layout.h"
#include "vq/ui/memory.h"

namespace vq::dialog {
namespace {

const std::string kPpd = VQ_DIALOG_FIXTURES "/dialog-test.ppd";
const std::string kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";

// Lets a test look options up by name, whatever their order. A name sent twice collapses into one
// entry, so checks through this map cannot show duplicates. Using at() on a missing name throws,
// which also fails the test.
std::map<std::string, std::string> AsMap(const OptionList& list) {
  return {list.begin(), list.end()};
}

// Covers both spellings of -o, with the value apart or attached, and several options in one value.
// The destination keeps its instance after the slash, and "--" ends the options, so "-b.pdf"
// counts as a document.
TEST(CommandLine, ReadsWhatLpUsersType) {
  std::string error;
  auto line = ParseCommandLine({"-P", "office/duplex", "-o", "sides=one-sided copies=2",
                                "-oVQStaple=TopLeft", "a.pdf", "--", "-b.pdf"},
                               error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->destination, "office/duplex");
  // cupsParseOptions orders the options of one -o by name.
  EXPECT_EQ(line->options,
            (OptionList{{"copies", "2"}, {"sides", "one-sided"}, {"VQStaple", "TopLeft"}}));
  EXPECT_EQ(line->documents, (std::vector<std::string>{"a.pdf", "-b.pdf"}));
  // A PPD file alone is a complete command line: neither a destination nor a document is required.
  ASSERT_TRUE(ParseCommandLine({"--ppd=x.ppd"}, error));
  EXPECT_TRUE(ParseCommandLine({"--help"}, error)->help);
}

// The refused lines are options without their value, an option with no name before "=", an unknown
// letter, a lone "-", and a queue given together with a PPD file.
TEST(CommandLine, RefusesWhatItCannotRead) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-P"},
                                               {"-o"},
                                               {"-o", "="},
                                               {"--ppd"},
                                               {"-x"},
                                               {"-"},
                                               {"-P", "q", "--ppd", "f.ppd"}}) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, error)) << args.front();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// Pages count from 1, and each part must start after the one before it ends, so "1,1" and "5,2"
// fail while "7-7" is a range of one page. A range may leave out its end, as in "6-", but not its
// start, as in "-3". Spaces and empty parts are refused too.
TEST(PageRanges, AcceptsOnlyAscendingNumbersAndRanges) {
  for (const char* good : {"1", "1-3", "1-3,5", "2,4,6-", "7-7"})
    EXPECT_TRUE(IsValidPageRanges(good)) << good;
  for (const char* bad : {"", "0", "3-1", "1,1", "5,2", "1-3,", ",1", "a", "1--2", "-3", "1 2"})
    EXPECT_FALSE(IsValidPageRanges(bad)) << bad;
}

TEST(PpdModel, GroupsMarksAndConflicts) {
  std::string error;
  auto ppd = PpdModel::Open(kPpd, error);
  ASSERT_TRUE(ppd) << error;
  const auto groups = ppd->Groups();
  std::vector<std::string> titles;
  for (const auto& g : groups) titles.push_back(g.text);
  // libcups files a subgroup's options under its group.
  EXPECT_EQ(titles, (std::vector<std::string>{"General", "Finishing"}));
  EXPECT_EQ(groups[1].options.back().keyword, "VQStaple");
  // PageSize stands for the paper in the list, so PageRegion must not show up as a second paper
  // option beside it.
  for (const auto& o : groups[0].options) EXPECT_NE(o.keyword, "PageRegion");

  EXPECT_TRUE(ppd->Conflicts().empty()) << "the defaults agree";
}

TEST(PpdModel, ConflictsFollowTheMarks) {
  std::string error;
  auto ppd = PpdModel::Open(kPpd, error);
  ASSERT_TRUE(ppd);
  // An unknown choice or option is refused by the return value, and the earlier mark stays: Duplex
  // is still None afterwards.
  EXPECT_FALSE(ppd->Mark("Duplex", "Sideways"));
  EXPECT_FALSE(ppd->Mark("NoSuchOption", "None"));
  EXPECT_EQ(ppd->Marked("Duplex"), "None");

  // With Duplex at its default None, this one mark breaks a constraint. The conflict must then be
  // found from the Duplex side as well, while VQStaple, which has no part in it, reports none.
  ASSERT_TRUE(ppd->Mark("VQSignature", "LeftSig"));
  auto conflicts = ppd->Conflicts();
  ASSERT_EQ(conflicts.size(), 1u) << "a constraint stated both ways round is one conflict";
  EXPECT_EQ(ppd->Describe(conflicts[0]), "Booklet: Left Binding conflicts with Two-Sided: Off");
  EXPECT_EQ(ppd->ConflictsOf("Duplex").size(), 1u);
  EXPECT_TRUE(ppd->ConflictsOf("VQStaple").empty());

  // Changing the other side of the constraint settles it. Conflicts are worked out from the
  // current marks, so no earlier result may linger.
  ASSERT_TRUE(ppd->Mark("Duplex", "DuplexNoTumble"));
  EXPECT_TRUE(ppd->Conflicts().empty());
  // A constraint without a choice holds for any choice but the "off" ones.
  ASSERT_TRUE(ppd->Mark("MediaType", "Thick"));
  // VQStaple is still at None here, an "off" choice, so thick media alone is no conflict. Marking
  // TopLeft below is what brings the constraint into force.
  EXPECT_TRUE(ppd->Conflicts().empty());
  ASSERT_TRUE(ppd->Mark("VQStaple", "TopLeft"));
  EXPECT_EQ(ppd->Conflicts().size(), 1u);
}

// Two different failures need two different reasons: a path that does not exist gives the system's
// text, and a file that can be read but holds something else is named as not a PPD.
TEST(PpdModel, OpenSaysWhyInOneLine) {
  std::string error;
  EXPECT_FALSE(PpdModel::Open("/no/such.ppd", error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_FALSE(PpdModel::Open(VQ_DIALOG_FIXTURES "/../CMakeLists.txt", error));
  EXPECT_NE(error.find("not a PPD file"), std::string::npos) << error;
}

TEST(JobOptions, RememberedKeysNeverLeaveTheDialog) {
  std::string error;
  auto ppd = PpdModel::Open(kPpd, error);
  ASSERT_TRUE(ppd);
  host::PrintSettings settings;
  settings.SetValue(kTicket + "PrintTypePasswordTicketKey", "4711", false);
  settings.SetValue(kTicket + "PrintTypePasswordReference", "4711", false);
  // Remembered values can come in two ways, through the panels' settings above and through the
  // options already saved for the queue, so one is planted in each.
  const OptionList base = {{kTicket + "JBAUserPasswordReference", "x"}, {"job-sheets", "none"}};
  // Runs once with a PPD and once without, since the filter must hold for a queue that has no PPD
  // too.
  for (const PpdModel* model : std::vector<const PpdModel*>{ppd.get(), nullptr}) {
    const auto options = BuildJobOptions(base, model, {}, settings);
    for (const auto& [name, value] : options) EXPECT_FALSE(IsRememberedKey(name)) << name;
    const auto map = AsMap(options);
    // The filter must not go too far: the ticket key with the same password is part of the job and
    // has to arrive.
    EXPECT_EQ(map.at(kTicket + "PrintTypePasswordTicketKey"), "4711");
    EXPECT_EQ(map.at("job-sheets"), "none");
  }
}

TEST(JobOptions, SidesAndMediaSayWhatTheMarksSay) {
  std::string error;
  auto ppd = PpdModel::Open(kPpd, error);
  ASSERT_TRUE(ppd);
  // Saved options ask for duplex and Letter; the user then chose one-sided A4.
  const OptionList base = {{"sides", "two-sided-long-edge"}, {"media", "Letter"}};
  // Turns the standard names into PPD marks: two-sided-long-edge becomes DuplexNoTumble. The two
  // marks set below then override what the saved options asked for.
  ppd->MarkOptions(base);
  EXPECT_EQ(ppd->Marked("Duplex"), "DuplexNoTumble");
  ASSERT_TRUE(ppd->Mark("Duplex", "None"));
  ASSERT_TRUE(ppd->Mark("PageSize", "A4"));
  StandardSettings standard;
  standard.copies = 3;
  standard.collate = false;
  standard.pageRanges = "2-3";
  standard.orientation = Orientation::kLandscape;
  // The same base goes in again with its old sides and media. The result must follow the marks, or
  // the job would say two-sided in one option and None in another.
  const auto map = AsMap(BuildJobOptions(base, ppd.get(), standard, {}));
  EXPECT_EQ(map.at("sides"), "one-sided");
  EXPECT_EQ(map.at("Duplex"), "None");
  EXPECT_EQ(map.at("media"), "A4");
  EXPECT_EQ(map.at("PageSize"), "A4");
  // The paper goes as PageSize and media; a PageRegion beside them would name it a third time.
  EXPECT_EQ(map.count("PageRegion"), 0u);
  EXPECT_EQ(map.at("copies"), "3");
  EXPECT_EQ(map.at("collate"), "false");
  EXPECT_EQ(map.at("page-ranges"), "2-3");
  // In IPP, orientation-requested 3 is portrait and 4 is landscape.
  EXPECT_EQ(map.at("orientation-requested"), "4");
  // Options nobody touched are sent as well, with their default choice.
  EXPECT_EQ(map.at("VQStaple"), "None");
}

// The test printer's PPD with `more` added after its last line.
std::string TestPpdWith(const std::string& more) {
  // Stream buffer iterators copy each character, white space and line ends included, so the PPD
  // text reaches the new file unchanged.
  std::ifstream in(kPpd);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()} + more;
}

// Pages per sheet, page order, odd or even and scaling go as CUPS options only when they differ
// from the printer's own way, and not at all when the PPD has its own option: its choice goes.
TEST(JobOptions, PageLayoutGoesAsCupsOptionsUnlessThePpdHasItsOwn) {
  dialogtest::PluginFolder folder;
  folder.Write("order.ppd",
               TestPpdWith("*OpenUI *OutputOrder/Output Order: PickOne\n"
                           "*DefaultOutputOrder: Normal\n*OutputOrder Normal/Normal: \"\"\n"
                           "*OutputOrder Reverse/Reverse: \"\"\n*CloseUI: *OutputOrder\n"),
               0644);
  std::string error;
  auto plain = PpdModel::Open(kPpd, error);
  auto withOrder = PpdModel::Open(folder.path() / "order.ppd", error);
  ASSERT_TRUE(plain && withOrder) << error;
  // A claim depends on the PPD having the option at all. The plain PPD has no OutputOrder, the one
  // written above does, and the cases below use both.
  EXPECT_FALSE(PpdClaims(plain.get(), LayoutOption::kOutputOrder));
  EXPECT_TRUE(PpdClaims(withOrder.get(), LayoutOption::kOutputOrder));
  StandardSettings changed;
  changed.numberUp = 4;
  changed.reverseOrder = true;
  changed.pageSet = PageSet::kOdd;
  changed.fitToPage = true;
  // Stands for a name that is absent from the result, so that the table can also demand that an
  // option is not sent.
  const std::string none = "(none)";
  struct Case {
    const char* what;
    const PpdModel* ppd;
    StandardSettings standard;
    OptionList base;
    // Names the keys that are checked; other options in the result are ignored.
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"all changed",
       plain.get(),
       changed,
       {},
       {{"number-up", "4"},
        {"outputorder", "reverse"},
        {"page-set", "odd"},
        {"fit-to-page", "true"}}},
      {"set back to the printer's way",
       plain.get(),
       {},
       {{"number-up", "4"},
        {"outputorder", "reverse"},
        {"page-set", "even"},
        {"fit-to-page", "true"}},
       {{"number-up", none}, {"outputorder", none}, {"page-set", none}, {"fit-to-page", none}}},
      {"a saved normal order stays",
       plain.get(),
       {},
       {{"outputorder", "normal"}},
       {{"outputorder", "normal"}}},
      {"the PPD's own order",
       withOrder.get(),
       changed,
       {},
       {{"outputorder", none}, {"OutputOrder", "Normal"}, {"number-up", "4"}}},
      {"no PPD", nullptr, changed, {}, {{"number-up", "4"}, {"outputorder", "reverse"}}},
  };
  // A saved value that disagrees with the settings is dropped, as when number-up 4 meets one page
  // per sheet, but a saved "normal" order agrees and stays. With the PPD's own OutputOrder,
  // reverseOrder has no effect on the job: outputorder is left out and the marked Normal goes.
  for (const auto& c : cases) {
    const auto map = AsMap(BuildJobOptions(c.base, c.ppd, c.standard, {}));
    for (const auto& [key, value] : c.expected) {
      const auto found = map.find(key);
      EXPECT_EQ(found == map.end() ? none : found->second, value) << c.what << ": " << key;
    }
  }

  // Saved options and the command line read back into the same settings; others are ignored.
  StandardSettings read;
  // Here "yes" must count as "true" for fit-to-page. The settings are compared through the options
  // they build, so a value that was read wrongly shows up as a different job.
  ReadStandardSettings(
      {{"number-up", "4"}, {"outputorder", "reverse"}, {"page-set", "odd"}, {"fit-to-page", "yes"}},
      read);
  EXPECT_EQ(AsMap(BuildJobOptions({}, plain.get(), read, {})),
            AsMap(BuildJobOptions({}, plain.get(), changed, {})));
  // Bad values are treated in two ways. Three pages per sheet is not accepted and leaves the
  // earlier 4 in place, while an unknown page set falls back from odd to all pages.
  ReadStandardSettings({{"number-up", "3"}, {"page-set", "most"}}, read);
  EXPECT_EQ(read.numberUp, 4);
  EXPECT_EQ(read.pageSet, PageSet::kAll);
}

// The preview's first sheet: the pages the ranges name, as many as a sheet holds, the second
// side's for even sheets; and the grid that makes the pages largest.
TEST(Preview, TheFirstSheetHoldsThePagesThatPrintFirst) {
  // The page set counts sheet sides, not document pages. Five pages at four per side put 1 to 4 on
  // the first side and 5 on the second, so the even set starts with page 5. Ranges are applied
  // before that: "3-4,7-" of nine pages leaves 3, 4, 7, 8 and 9, of which the first four fit.
  struct Case {
    const char* ranges;
    PageSet set;
    // Pages per sheet, then the length of the document. Ranges are cut to that length, so "2-9" of
    // four pages gives 2, 3 and 4, and "9" gives nothing.
    int up, pages;
    std::vector<int> expected;
  } cases[] = {
      {"", PageSet::kAll, 1, 5, {1}},
      {"", PageSet::kAll, 4, 5, {1, 2, 3, 4}},
      {"", PageSet::kEven, 4, 5, {5}},
      {"", PageSet::kEven, 1, 1, {}},
      {"", PageSet::kAll, 1, 0, {}},
      {"3-4,7-", PageSet::kAll, 4, 9, {3, 4, 7, 8}},
      {"3-", PageSet::kOdd, 2, 4, {3, 4}},
      {"2-9", PageSet::kAll, 16, 4, {2, 3, 4}},
      {"9", PageSet::kAll, 1, 4, {}},
      {"4-2", PageSet::kAll, 2, 3, {1, 2}},  // refused by the tab: every page
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstSheetPages(c.ranges, c.set, c.up, c.pages), c.expected)
        << c.ranges << " up " << c.up << " of " << c.pages;

  const double w = 612, h = 792;  // a portrait page and sheet
  // The expected grid gives the largest scale. Two portrait pages on a portrait sheet fit at 0.5
  // upright, side by side or stacked. Stacked and turned, each gets a 612 x 396 cell for a 792 x
  // 612 page, and the scale is 396 / 612, about 0.65.
  struct Grid {
    int up;
    double sheetW, sheetH;
    int columns, rows;
    bool turned;
  } grids[] = {{1, w, h, 1, 1, false}, {1, h, w, 1, 1, true},  {2, w, h, 1, 2, true},
               {2, h, w, 2, 1, false}, {4, w, h, 2, 2, false}, {6, w, h, 2, 3, true},
               {9, w, h, 3, 3, false}, {16, h, w, 4, 4, true}};
  for (const auto& g : grids) {
    const SheetGrid grid = GridFor(g.up, g.sheetW, g.sheetH, w, h);
    EXPECT_EQ(std::tuple(grid.columns, grid.rows, grid.turned),
              std::tuple(g.columns, g.rows, g.turned))
        << g.up << " up on " << g.sheetW << "x" << g.sheetH;
  }
}

// The printer's state and location from the scheduler's destination, kept apart from the
// user's saved choices.
TEST(Destinations, ReadTheQueuesStateAndLocation) {
  // Zeroed, so the option list starts as a null pointer with a count of 0, which cupsAddOption
  // needs to begin a new array.
  cups_dest_t dest{};
  // CUPS declares the name as a plain char pointer. The literal must be neither written to nor
  // freed, which is why only the options are released below.
  dest.name = const_cast<char*>("office");
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, const char*>>{{"printer-state", "5"},
                                                        {"printer-is-accepting-jobs", "false"},
                                                        {"printer-location", "Room 3"},
                                                        {"printer-state-message", "Out of paper"},
                                                        {"printer-info", "Office printer"},
                                                        {"number-up", "2"}})
    dest.num_options = cupsAddOption(name, value, dest.num_options, &dest.options);
  const Destination read = DestinationFromCups(dest);
  // Freed before the checks on purpose of the order: the Destination must hold its own copies of
  // the strings, not pointers into the CUPS array.
  cupsFreeOptions(dest.num_options, dest.options);
  // In IPP, printer-state 3 is idle, 4 is processing and 5 is stopped.
  EXPECT_EQ(read.state, Destination::State::kPaused);
  EXPECT_FALSE(read.accepting);
  EXPECT_EQ(read.location, "Room 3");
  EXPECT_EQ(read.stateMessage, "Out of paper");
  EXPECT_EQ(read.info, "Office printer");
  // The printer-* attributes are taken out of the list. Left in, they would be sent with a job as
  // if the user had chosen them.
  EXPECT_EQ(read.options, (OptionList{{"number-up", "2"}}));

  // A queue that reports no attributes counts as idle and accepting, so missing data does not make
  // a printer look unusable.
  cups_dest_t idle{};
  idle.name = const_cast<char*>("idle");
  const Destination plain = DestinationFromCups(idle);
  EXPECT_EQ(plain.state, Destination::State::kIdle);
  EXPECT_TRUE(plain.accepting);
}

// The test printer with custom paper sizes up to 1000 x 1400 points.
std::string CustomSizePpd() {
  std::ifstream in(kPpd);
  std::stringstream text;
  text << in.rdbuf();
  std::string ppd = text.str();
  const std::string after = "*CloseUI: *PageRegion\n";
  const auto at = ppd.find(after);
  if (at == std::string::npos) return "";
  // The new lines go right after the PageRegion block, outside any open option. They allow widths
  // from 72 to 1000 points and heights from 72 to 1400, and the sizes asked for below stay within
  // that.
  ppd.insert(at + after.size(),
             "*VariablePaperSize: True\n*MaxMediaWidth: \"1000\"\n*MaxMediaHeight: \"1400\"\n"
             "*HWMargins: 0 0 0 0\n*CustomPageSize True: \"pop pop pop pop pop\"\n"
             "*ParamCustomPageSize Width: 1 points 72 1000\n"
             "*ParamCustomPageSize Height: 2 points 72 1400\n"
             "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
             "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
             "*ParamCustomPageSize Orientation: 5 int 0 0\n");
  const std::string path = testing::TempDir() + "/dialog-custom-size.ppd";
  // The unnamed stream closes at the end of this statement, so the file is complete before its
  // path is handed out.
  std::ofstream(path) << ppd;
  return path;
}

// "Custom.<w>x<h>" read back as points; {-1, -1} for anything else.
std::pair<double, double> CustomPoints(const std::string& name) {
  double w = -1, h = -1;
  char rest = 0;
  // The format asks for one more character after the height. "Custom.500x800" gives two
  // conversions and passes; "Custom.210x297mm" gives three, so a size that still has its unit is
  // refused. The 7 skips "Custom.".
  if (name.rfind("Custom.", 0) != 0 ||
      std::sscanf(name.c_str() + 7, "%lfx%lf%c", &w, &h, &rest) != 2)
    return {-1, -1};
  return {w, h};
}

TEST(JobOptions, ACustomPaperGoesWithItsSizeInPoints) {
  const std::string path = CustomSizePpd();
  ASSERT_NE(path, "");
  struct Case {
    const char* option;
    const char* asked;
    // Millimetres become points by 72 / 25.4, so 210 gives 595.2756. Inches are multiplied by 72,
    // so 8.5 gives 612, and a size without a unit is already in points.
    double width, height;  // points; 0: a named size, sent as it is
  } const cases[] = {
      {"PageSize", "Custom.210x297mm", 595.2756, 841.8898},
      {"media", "Custom.100x150mm", 283.4646, 425.1969},
      {"PageSize", "Custom.8.5x11in", 612, 792},
      {"PageSize", "Custom.500x800", 500, 800},
      {"media", "Custom.400x600pt", 400, 600},
      {"PageSize", "Letter", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    std::string error;
    // Opened anew for each case, so that no paper marked by one case carries over into the next.
    auto ppd = PpdModel::Open(path, error);
    ASSERT_TRUE(ppd) << error;
    const OptionList base = {{c.option, c.asked}};
    ppd->MarkOptions(base);
    const auto map = AsMap(BuildJobOptions(base, ppd.get(), {}, {}));
    // Whichever of the two names the request used, both must go out with the same size.
    EXPECT_EQ(map.at("media"), map.at("PageSize"));
    if (c.width == 0) {
      EXPECT_EQ(map.at("PageSize"), c.asked);
      continue;
    }
    const auto [w, h] = CustomPoints(map.at("PageSize"));
    EXPECT_NEAR(w, c.width, 0.001) << map.at("PageSize");
    EXPECT_NEAR(h, c.height, 0.001) << map.at("PageSize");
  }
}

// The messages come in order of file name, so they can be checked by index. Each bad file costs
// one message and does not stop the files after it from being tried.
TEST(PluginLoader, LoadsGoodPluginsAndSaysWhyOthersAreSkipped) {
  dialogtest::PluginFolder folder;
  folder.Add(VQ_TEST_PLUGIN, "a-test.so");
  folder.Add(VQ_NO_ENTRY_PLUGIN, "b-noentry.so");
  folder.Write("c-junk.so", "not a library", 0644);
  // The same library as a-test.so, which loads; what gets this copy refused is the mode 0777 set
  // on it next.
  folder.Add(VQ_TEST_PLUGIN, "d-shared.so");
  ::chmod((folder.path() / "d-shared.so").c_str(), 0777);
  folder.Write("readme.txt", "ignored", 0644);
  auto scan = LoadPlugins(PluginFolders());
  ASSERT_EQ(scan.plugins.size(), 1u);
  EXPECT_EQ(scan.plugins[0]->path().filename(), "a-test.so");
  // One plug-in and three messages account for the four .so files. The text file is passed over
  // without a message.
  ASSERT_EQ(scan.messages.size(), 3u);
  EXPECT_NE(scan.messages[0].find("b-noentry.so skipped: has no entry point VqPdeFactory"),
            std::string::npos);
  EXPECT_NE(scan.messages[1].find("c-junk.so skipped"), std::string::npos);
  EXPECT_NE(scan.messages[2].find("d-shared.so skipped: is writable by other users"),
            std::string::npos);
}

class HostWithPanel : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Add(VQ_TEST_PLUGIN, "test.so");
    folder_.Add(VQ_THROWING_PLUGIN, "throwing.so");
    scan_ = LoadPlugins({folder_.path()});
    // Both libraries load. The throwing one fails later, when AddPanels asks it for a panel, so
    // the tests start with two plug-ins and one panel.
    ASSERT_EQ(scan_.plugins.size(), 2u);
    std::string error;
    ppd_ = PpdModel::Open(kPpd, error);
    host_ = std::make_unique<DialogHost>(toolkit_, ppd_.get(), "vqtest",
                                         [this](const std::string& m) { log_.push_back(m); });
    host_->AddPanels(scan_.plugins);
  }

  dialogtest::PluginFolder folder_;
  PluginScan scan_;
  ui::memory::MemoryToolkit toolkit_;
  std::unique_ptr<PpdModel> ppd_;
  std::vector<std::string> log_;
  // Declared last so that it is destroyed first, while the plug-ins, the toolkit, the PPD and the
  // log it was given still exist. Keep it below them.
  std::unique_ptr<DialogHost> host_;
};

// A PPD declaring print-type or accounting settings without their panel says why: the plug-in
// is missing, the PPD turns them off, or the plug-in made no panel.
TEST(DialogSession, SaysWhyThePrintTypeAndAccountingPanelIsMissing) {
  const std::string declares = "*VQXPrintTypeSettings: \"Default00\"\n";
  // The cases also fix which reason wins. The throwing plug-in would give kNotStarted, but when
  // the PPD turns the settings off as well, that is what gets reported. Without the declaration a
  // missing plug-in is no absence at all.
  struct Case {
    const char* what;
    std::string ppdMore;
    const char* plugin;  // copied in as AccountPlugin.so
    AccountPanelAbsence expected;
  } cases[] = {
      {"no such settings", "", nullptr, AccountPanelAbsence::kNone},
      {"not installed", declares, nullptr, AccountPanelAbsence::kNotInstalled},
      {"made no panel", declares, VQ_THROWING_PLUGIN, AccountPanelAbsence::kNotStarted},
      {"turned off", declares + "*VQXEnablePrintType: False\n", VQ_THROWING_PLUGIN,
       AccountPanelAbsence::kTurnedOff},
      {"there", declares, VQ_TEST_PLUGIN, AccountPanelAbsence::kNone},
  };
  for (const auto& c : cases) {
    dialogtest::PluginFolder folder;
    folder.Write("printer.ppd", TestPpdWith(c.ppdMore), 0644);
    if (c.plugin) folder.Add(c.plugin, "AccountPlugin.so");
    // Declared before the session, so the plug-ins outlive the panels made from them.
    const PluginScan scan = LoadPlugins({folder.path()});
    ui::memory::MemoryToolkit toolkit;
    std::string error;
    auto session = DialogSession::ForPpdFile(
        folder.path() / "printer.ppd", {}, toolkit, scan.plugins, [](const std::string&) {}, error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->AccountPanelMissing(), c.expected) << c.what;
  }
}

TEST_F(HostWithPanel, APluginThatThrowsIsSkippedWithItsMessage) {
  ASSERT_EQ(host_->panels().size(), 1u);
  EXPECT_EQ(host_->panels()[0].name, "Test Panel");
  EXPECT_EQ(host_->PanelOptionKeys(), (std::vector<std::string>{"InputSlot"}));
  ASSERT_EQ(log_.size(), 1u);
  // The message names the file and passes on the text of the exception, here the outlet that the
  // layout lacks.
  EXPECT_NE(log_[0].find("throwing.so skipped: TestPanel.ui: no outlet \"allow\""),
            std::string::npos)
      << log_[0];
}

TEST_F(HostWithPanel, ChoicesMarkedByTheHostReachThePanelsAndThePaperArrays) {
  // Reads a ticket value, with "-" for a key that is not set.
  auto value = [&](const char* key) { return host_->printSettings()->GetValue(key).value_or("-"); };
  // The paper values are there before anything is marked: the host fills them from the PPD's
  // defaults.
  EXPECT_EQ(value(kPageSizeArrayKey), "A4");
  EXPECT_EQ(value(kMediaTypeArrayKey), "Plain");
  EXPECT_EQ(value(kMediaColorArrayKey), "-") << "the PPD has no VQMediaColor";

  std::vector<std::string> seen;
  host_->SetMarkObserver(
      [&](const std::string& o, const std::string& c) { seen.push_back(o + "=" + c); });
  // A refused choice must not reach the observer, so the list checked below holds Letter alone.
  EXPECT_FALSE(host_->MarkFromHost("PageSize", "Tabloid"));
  EXPECT_TRUE(host_->MarkFromHost("PageSize", "Letter"));
  EXPECT_EQ(value(kPageSizeArrayKey), "Letter");
  EXPECT_EQ(seen, (std::vector<std::string>{"PageSize=Letter"}));

  // The panel asks for a choice: marked, and the panel itself is not told about its own change.
  auto* slot = ui::Require<ui::PopUp>(host_->panels()[0].panel->panelView()->findByOutlet("slot"));
  host_->SetVisiblePanel(0);
  // Selecting the row and then running its action plays the part of a user's pick.
  slot->selectIndex(1);
  slot->performAction();
  EXPECT_EQ(ppd_->Marked("InputSlot"), "BypassTray");

  // "Changes seen" is 1 because the panel was told of Letter. The refused Tabloid and its own
  // InputSlot change do not count.
  const auto summary = host_->Summary();
  std::vector<std::string> lines;
  for (const auto& l : summary) lines.push_back(l.panel + "|" + l.title + "|" + l.value);
  EXPECT_EQ(lines, (std::vector<std::string>{"Test Panel|Print type|Secure",
                                             "Test Panel|Allow printing|Yes",
                                             "Test Panel|Changes seen|1"}));
}

TEST_F(HostWithPanel, ARefusedPrintSavesNothing) {
  auto* allow =
      ui::Require<ui::CheckBox>(host_->panels()[0].panel->panelView()->findByOutlet("allow"));
  allow->setState(0);
  const auto refused = host_->CheckAndSave();
  EXPECT_EQ(refused.check, PrintCheck::kRefused);
  EXPECT_EQ(refused.panel, "Test Panel");
  // The panels are checked before anything is written, so after a refusal the panel's ticket key
  // does not exist at all.
  EXPECT_FALSE(host_->printSettings()->GetValue(kTicket + "PrintTypeTicketKey"));
  ASSERT_EQ(toolkit_.alerts().size(), 1u) << "the panel told the user why";

  // The same host can be asked again once the user has corrected the panel; the refusal leaves
  // nothing behind that blocks the second try.
  allow->setState(1);
  EXPECT_EQ(host_->CheckAndSave().check, PrintCheck::kPrint);
  EXPECT_EQ(host_->printSettings()->GetValue(kTicket + "PrintTypeTicketKey"), "2");
}

}  // namespace
}  // namespace vq::dialog
