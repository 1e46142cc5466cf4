// JobFilter end to end: the stream for a job, read back by the printer-side checker.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <regex>

#include "filter_run.h"
#include "inspect.h"
#include "secblobenc/secblobenc.h"

namespace filtertest {
namespace {

using jobstream::Report;

// Returns the digest as 64 upper-case hex digits, high nibble first. The length comes from the
// view, so embedded zero bytes count, and an empty input still yields a full digest: that is what
// the stream carries after the tab in an attribute whose text is empty.
std::string Sha(std::string_view bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  std::string hex;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : d) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

// Read from disk on each call. A missing file gives an empty string rather than an error here, so
// the problem shows up only in the checker's result.
std::string PrivateKey() { return ReadFile(kKeys + "/printer-test-private.pem"); }

// Runs the job and returns the checker's report; the stream must be well-formed.
Report Checked(const Job& job, JobRun* runOut = nullptr) {
  // The folder is removed on return. The output and error text are already copied into the run by
  // then, but the path in run.tmpdir no longer exists for the caller.
  TempDir dir;
  const JobRun run = RunFilter(dir, job);
  // EXPECT rather than ASSERT: a fatal assertion needs a function returning void. After a bad exit
  // status the checker therefore still runs, and its defect is printed along with the filter's
  // error text.
  EXPECT_EQ(run.status, 0) << run.err;
  const auto result = jobstream::Inspect(run.out, PrivateKey());
  EXPECT_TRUE(result.ok) << result.defect << "\n" << run.err;
  if (runOut) *runOut = run;
  return result.report;
}

// Gives a password the form in which the ticket options carry it, encrypted with the built-in
// storage seeds. The attribute tests put this into the options and expect the plaintext back from
// the record opened with the printer's private key.
std::string Stored(const std::string& password) {
  return *secblobenc::StorageEncryptText(password, secblobenc::BuiltinStorageSeeds());
}

// Pins the whole stream for one simple job, so any change to the order, spacing or line ends of
// header, ticket or trailer fails here. The other tests look up single values and would not notice
// such a change.
TEST(JobStream, PlainJobIsWrittenByteForByte) {
  Job job;
  // No PrintTypeProductTypeTicketKey is given. With the default SJIS encoding that leaves ACNA and
  // the text of UACN empty, which is why the title "Report" appears nowhere in the expected bytes
  // and UACN carries the digest of an empty string.
  job.options = Join({Tk("JBAMacHostNameStringTicket", "studio"), Tk("PrintTypeTicketKey", "1"),
                      Opt("media", "A4"), Opt("InputSlot", "1stTray"), Opt("sides", "one-sided")});
  TempDir dir;
  const JobRun run = RunFilter(dir, job);
  ASSERT_EQ(run.status, 0) << run.err;
  // The same bytes are spliced into the expected stream between ticket and trailer, so the
  // document must pass through unchanged. The fake converter's fixture directory is set in
  // RunFilter.
  const std::string pdf = ReadFile(kFixtures + "/two-pages.pdf");
  const std::string expected =
      "\x1b%-12345X@PJL SET STRINGCODESET=CP932\n@PJL JOB MODE=PRINTER\n"
      "@PJL COMMENT begin\n@PJL COMMENT Version:4.00\n"
      "@PJL SET JOBATTR=\"@CNAM=studio\"\n"
      "@PJL SET JOBATTR=\"@UCNA=studio\t" +
      Sha("studio") +
      "\"\n"
      "@PJL SET JOBATTR=\"@JOAU=alice\"\n"
      "@PJL SET JOBATTR=\"@UJAU=alice\t" +
      Sha("alice") +
      "\"\n"
      "@PJL SET JOBATTR=\"@ACNA=\"\n"
      "@PJL SET JOBATTR=\"@UACN=\t" +
      Sha("") +
      "\"\n"
      "@PJL SET JOBATTR=\"@JOEP=\"\n"
      "@PJL SET JOBATTR=\"@DAID=\"\n"
      "@PJL SET JOBATTR=\"@NLPP=1\"\n"
      "@PJL SET RENDERMODE=COLOR\n"
      "@PJL ENTER LANGUAGE=PDF\n"
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PwgPrintJobTicket>\n"
      "\t<JobDescription>\n\t\t<OrvantaMode>5</OrvantaMode>\n\t</JobDescription>\n"
      "\t<JobProcessing>\n\t</JobProcessing>\n"
      "\t<DocumentProcessing>\n"
      "\t\t<ColorEffectsType>Color</ColorEffectsType>\n"
      "\t\t<PrintQuality>Normal</PrintQuality>\n"
      "\t\t<Copies>1</Copies>\n"
      "\t\t<SheetCollate>Uncollated</SheetCollate>\n"
      "\t\t<Sides>OneSided</Sides>\n"
      "\t\t<ScalingFactor>\n\t\t\t<ScalingFactorX>100</ScalingFactorX>\n"
      "\t\t\t<ScalingFactorY>100</ScalingFactorY>\n\t\t</ScalingFactor>\n"
      "\t\t<MediaCol>\n\t\t\t<MediaSizeName>a4</MediaSizeName>\n"
      "\t\t\t<MediaLocations>\n\t\t\t\t<MediaLocation>Tray1</MediaLocation>\n"
      "\t\t\t</MediaLocations>\n\t\t</MediaCol>\n"
      "\t</DocumentProcessing>\n</PwgPrintJobTicket>\n" +
      pdf +
      "\x1b%-12345X@PJL COMMENT PRINTJOBINFO VERSION=1.3.0\n"
      "@PJL COMMENT PRINTJOBINFO BEGIN\n"
      "@PJL COMMENT PRINTJOBINFO PDLTYPE=PDL[PDF]:VERSION[0]\n"
      "@PJL COMMENT PRINTJOBINFO PAGECOPIES=1\n"
      "@PJL COMMENT PRINTJOBINFO JOBCOPIES=1\n"
      "@PJL COMMENT PRINTJOBINFO DUPLEXTYPE=SIMPLEX\n"
      "@PJL COMMENT PRINTJOBINFO COLORMODE=COLOR\n"
      "@PJL COMMENT PRINTJOBINFO NUP=1\n"
      "@PJL COMMENT PRINTJOBINFO PASSTHROUGH=OFF\n"
      "@PJL COMMENT PRINTJOBINFO END\n"
      "@PJL EOJ\n";
  // Compares the raw bytes before the checker runs, so this test does not depend on how the
  // checker parses the stream.
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  // No key is needed here: the job sets no password and JOEP is empty, so there is nothing to
  // open.
  const auto result = jobstream::Inspect(run.out);
  EXPECT_TRUE(result.ok) << result.defect;
  EXPECT_EQ(result.report.pdfPages, 2);
}

TEST(JobStream, DocumentOnStandardInputWithoutFinalLineEndArrivesWhole) {
  Job job;
  // With no file argument RunFilter opens the document as standard input and passes only five
  // arguments after the queue name.
  job.fileArgument = false;
  job.document = kFixtures + "/one-page-no-final-newline.pdf";
  JobRun run;
  const Report r = Checked(job, &run);
  const std::string pdf = ReadFile(job.document);
  // The length is checked apart from the search below: it tells whether the checker sees the end
  // of the document at the same byte as the fixture does.
  EXPECT_EQ(r.pdfLength, pdf.size());
  EXPECT_EQ(r.pdfPages, 1);
  // Searching for the document joined directly to the trailer's first bytes shows that nothing,
  // not even a line feed, was added between them to make up for the missing line end.
  EXPECT_NE(run.out.find(pdf + "\x1b%-12345X@PJL COMMENT PRINTJOBINFO VERSION"), std::string::npos);
}

// Through a pipe the document goes out by another path than into a file; the stream must not
// differ by a byte, the header before it and the trailer after it included.
TEST(JobStream, SameStreamThroughAPipeAsIntoAFile) {
  for (const char* document : {"/two-pages.pdf", "/one-page-no-final-newline.pdf"}) {
    SCOPED_TRACE(document);
    Job job;
    job.document = kFixtures + document;
    // Each run gets its own folder, because RunFilter uses fixed file names inside it and the
    // second run would overwrite the first one's files.
    TempDir fileDir;
    const JobRun intoFile = RunFilter(fileDir, job);
    // The same job object is used again with only this flag changed, so a difference in the output
    // can come only from the kind of standard output.
    job.pipeStdout = true;
    TempDir pipeDir;
    const JobRun throughPipe = RunFilter(pipeDir, job);
    ASSERT_EQ(throughPipe.status, 0) << throughPipe.err;
    // Equality alone would also hold if both runs had lost the document in the same way; finding
    // the fixture's bytes in one of them rules that out.
    EXPECT_NE(throughPipe.out.find(ReadFile(job.document)), std::string::npos);
    EXPECT_EQ(throughPipe.out, intoFile.out);
  }
}

// The expected first line is the number of arguments after argv[0]: job ID, user, title, copies
// and options make 5, the file name makes 6. Removing orientation-requested takes the space after
// it but not the one before, so "Collate=true orientation-requested=3" becomes "Collate=true "
// with its trailing space.
TEST(JobStream, ConverterGetsTheFilterArgumentsWithoutOrientation) {
  struct Case {
    bool file;
    std::string options, expectedOptions;
  } cases[] = {
      {true, "sides=one-sided orientation-requested=4 Collate=true",
       "sides=one-sided Collate=true"},
      {false, "Collate=true orientation-requested=3", "Collate=true "},
      {true, "Collate=true", "Collate=true"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Job job;
    job.fileArgument = c.file;
    job.options = c.options;
    // Names the file in which the fixture converter leaves its arguments. It lies in this case's
    // own folder, so a converter that never ran leaves no file and the comparison below fails
    // against an empty string.
    job.env["FAKECONV_ARGS"] = dir / "args.txt";
    const JobRun run = RunFilter(dir, job);
    ASSERT_EQ(run.status, 0) << run.err;
    // The std::string in the middle is required: both sides of the choice before it are character
    // arrays, and two of those cannot be added with +.
    std::string expected = (c.file ? "6\n" : "5\n") + std::string("42\nalice\nReport\n1\n") +
                           c.expectedOptions + "\n" + (c.file ? job.document + "\n" : "");
    EXPECT_EQ(ReadFile(dir / "args.txt"), expected) << c.options;
    EXPECT_TRUE(jobstream::Inspect(run.out).ok);
  }
}

// One row of a ticket table. Each expected path is compared with the complete list of values found
// there, so a surplus or reordered element fails too. An expected {""} means an element that is
// present but empty, whereas a path under absent must not occur at all.
struct TicketCase {
  std::string name;
  std::vector<std::string> options;
  std::vector<std::pair<std::string, std::vector<std::string>>> expected;  // path -> values
  std::vector<std::string> absent = {};
  // Put into the PPD in place of its page size marker. Only the row that tests a PPD without a
  // size command needs to change it.
  std::string pageSizeCommand = "True";
};

// The three prefixes end in a slash, so an element name or a deeper path such as
// "MediaCol/MediaType" is appended directly.
const std::string JD = "PwgPrintJobTicket/JobDescription/";
const std::string JP = "PwgPrintJobTicket/JobProcessing/";
const std::string DP = "PwgPrintJobTicket/DocumentProcessing/";

// Runs one row with the defaults of Job, so user "alice", title "Report" and one copy apply unless
// the options replace them. The checks are non-fatal, and the row's name in each message tells
// which of several failures belongs to which row.
void CheckTicket(const TicketCase& c) {
  Job job;
  job.options = Join(c.options);
  job.ppd.pageSizeCommand = c.pageSizeCommand;
  const Report r = Checked(job);
  for (const auto& [path, values] : c.expected)
    EXPECT_EQ(r.TicketAll(path), values) << c.name << ": " << path;
  for (const auto& path : c.absent) EXPECT_FALSE(r.HasTicket(path)) << c.name << ": " << path;
}

// The print type decides which name is used. Type 1 drops the user name given in the options,
// types 2 and 5 write it, and type 4 ignores it in favour of the job's user, "alice". Type 3
// without a name writes an empty element.
TEST(JobTicket, PrintTypes) {
  // DocumentNameTypeTicketKey 1 takes the job title and 2 takes DocumentNameTicketKey. A hold time
  // ending in "T" is completed to "T00:00". Type 3 collates even though Collate=false was asked
  // for. Values such as "ab&c" are listed unescaped, as they read after XML parsing.
  const TicketCase cases[] = {
      {"normal",
       {Tk("PrintTypeTicketKey", "1"), Tk("PrintTypeUserNameTicketKey", "x")},
       {{JD + "OrvantaMode", {"5"}}, {DP + "SheetCollate", {"Uncollated"}}},
       {JD + "RequestingUserName", JD + "JobName"}},
      {"secure",
       {Tk("PrintTypeTicketKey", "2"), Tk("PrintTypeUserNameTicketKey", "ab&c"),
        Tk("PrintTypePasswordTicketKey", "4711"), Tk("DocumentNameTypeTicketKey", "2"),
        Tk("DocumentNameTicketKey", "Plan<1>")},
       {{JD + "RequestingUserName", {"ab&c"}},
        {JD + "JobPassword", {"4711"}},
        {JD + "JobName", {"Plan<1>"}},
        {DP + "SheetCollate", {"Collated"}}}},
      {"secure without passcode",
       {Tk("PrintTypeTicketKey", "2"), Tk("PrintTypeUserNameTicketKey", "ab")},
       {{JD + "RequestingUserName", {"ab"}}},
       {JD + "JobPassword"}},
      {"sample",
       {Tk("PrintTypeTicketKey", "3"), Opt("Collate", "false")},
       {{JP + "ProofPrint/ProofPrintCopies", {"1"}},
        {JD + "RequestingUserName", {""}},
        {DP + "SheetCollate", {"Collated"}}}},
      {"delayed",
       {Tk("PrintTypeTicketKey", "4"), Tk("PrintTypeUserNameTicketKey", "other"),
        Tk("DelayPrintTicketKey", "2024-06-05T09:30:00")},
       {{JD + "RequestingUserName", {"alice"}}, {JP + "JobHoldUntilTime", {"2024-06-05T09:30:00"}}},
       {JD + "JobPassword"}},
      {"delayed without colon",
       {Tk("PrintTypeTicketKey", "4"), Tk("DelayPrintTicketKey", "2024-06-05T")},
       {{JP + "JobHoldUntilTime", {"2024-06-05T00:00"}}}},
      {"mailbox",
       {Tk("PrintTypeTicketKey", "5"), Tk("PrintTypeUserNameTicketKey", "mb"),
        Tk("DocumentNameTypeTicketKey", "1"), Tk("PrintTypeProductTypeTicketKey", "0")},
       {{JD + "RequestingUserName", {"mb"}}, {JD + "JobName", {"Report"}}}},
  };
  for (const auto& c : cases) CheckTicket(c);
}

// Custom sizes arrive in points and are expected in hundredths of a millimetre: 595.28 / 72 * 2540
// is about 21000.2, written as 21000, and 841.89 points give 29700.
TEST(JobTicket, PaperTrayTypeAndOutput) {
  // Unknown input mostly leaves an element out instead of failing the job: "Executive" yields no
  // size name. A missing InputSlot still writes AutoSelect, while MSI writes no location here
  // although the cover options accept it as ManualTray. Recycled paper goes into MediaKey, and
  // MediaType must then be absent.
  const TicketCase cases[] = {
      {"custom size",
       {Opt("media", "Custom.595.28x841.89")},
       {{DP + "MediaCol/MediaSize/XDimension", {"21000"}},
        {DP + "MediaCol/MediaSize/YDimension", {"29700"}}}},
      {"no size command",
       {Opt("media", "Custom.595.28x841.89")},
       {},
       {DP + "MediaCol/MediaSize/XDimension", DP + "MediaCol/MediaSizeName"},
       "False"},
      {"named sizes",
       {Opt("media", "JapanesePostcard")},
       {{DP + "MediaCol/MediaSizeName", {"hagaki"}}}},
      {"tabloid", {Opt("media", "Tabloid")}, {{DP + "MediaCol/MediaSizeName", {"ledger"}}}},
      {"unknown size", {Opt("media", "Executive")}, {}, {DP + "MediaCol/MediaSizeName"}},
      {"auto tray", {}, {{DP + "MediaCol/MediaLocations/MediaLocation", {"AutoSelect"}}}},
      {"bypass tray",
       {Opt("InputSlot", "BypassTray")},
       {{DP + "MediaCol/MediaLocations/MediaLocation", {"ManualTray"}}}},
      {"MSI is no paper tray",
       {Opt("InputSlot", "MSI")},
       {},
       {DP + "MediaCol/MediaLocations/MediaLocation"}},
      {"stationery",
       {Opt("MediaType", "Stationary")},
       {{DP + "MediaCol/MediaType", {"stationery"}}}},
      {"recycled",
       {Opt("MediaType", "RecyclePaper")},
       {{DP + "MediaCol/MediaKey", {"Recycled"}}},
       {DP + "MediaCol/MediaType"}},
      {"quality and colour",
       {Opt("VQOutputMode", "HighQuality"), Opt("VQColorMode", "Black"), Opt("Jog", "EndOfSet")},
       {{DP + "PrintQuality", {"High"}},
        {DP + "ColorEffectsType", {"MonochromeGrayscale"}},
        {JP + "JobOffset", {"OffsetSet"}}}},
  };
  for (const auto& c : cases) CheckTicket(c);
}

// A staple changes collation, a punch alone does not: "punch only" stays Uncollated and "staple
// and punch" becomes Collated. Without VQNumPunchHoles the punch has two holes, so Top gives
// Punch2HoleTop.
TEST(JobTicket, FinishingBookletAndCovers) {
  // A booklet overrides the requested sides: one-sided becomes TwoSidedShortEdge, with two pages
  // per side and no scaling element. The signature option supplies two finishings, the binding
  // edge from Left or Right and the maker or fold from its ending. The gutter creep appears only
  // in the row that turns the margin switch on.
  const TicketCase cases[] = {
      {"punch only",
       {Opt("VQStaple", "None"), Opt("VQPunch", "Left"), Opt("VQNumPunchHoles", "3Holes")},
       {{DP + "Finishings/Finishing", {"Punch3HoleLeft"}}, {DP + "SheetCollate", {"Uncollated"}}}},
      {"staple and punch",
       {Opt("VQStaple", "UpperLeftSinglePort"), Opt("VQPunch", "Top")},
       {{DP + "Finishings/Finishing", {"StapleTopLeft", "Punch2HoleTop"}},
        {DP + "SheetCollate", {"Collated"}}}},
      {"nothing set",
       {Opt("VQStaple", "None"), Opt("VQPunch", "None")},
       {},
       {DP + "Finishings/Finishing"}},
      {"booklet",
       {Opt("VQSignature", "LeftSigCenterStaple"), Opt("VQSigVol", "5Sheets"),
        Tk("BookletMarginSwitchTicket", "1"), Tk("BookletMarginMMShiftTicket", "7"),
        Opt("sides", "one-sided")},
       {{DP + "Sides", {"TwoSidedShortEdge"}},
        {DP + "NumberUp", {"2"}},
        {DP + "ImpositionTemplate", {"BookletSignature"}},
        {DP + "ImpositionGutterCreepX", {"300"}},
        {DP + "SheetsPerSubset", {"5"}},
        {DP + "Finishings/Finishing", {"BookletMaker", "BindLeftPortrait"}}},
       {DP + "ScalingFactor/ScalingFactorX"}},
      {"booklet auto subset",
       {Opt("VQSignature", "RightSigFold"), Opt("VQSigVol", "Auto")},
       {{DP + "SheetsPerSubset", {"Au"}},
        {DP + "Finishings/Finishing", {"BookletFold", "BindRightPortrait"}}},
       {DP + "ImpositionGutterCreepX"}},
      {"covers",
       {Opt("VQIntCoverSheet", "1stTray"), Opt("VQIntBackCoverSheet", "MSI")},
       {{DP + "CoverFront/CoverCol/CoverType", {"PrintNone"}},
        {DP + "CoverFront/CoverCol/MediaCol/MediaLocations/MediaLocation", {"Tray1"}},
        {DP + "CoverBack/CoverCol/MediaCol/MediaLocations/MediaLocation", {"ManualTray"}}}},
  };
  for (const auto& c : cases) CheckTicket(c);
}

// The expected numbers follow from halving the margin in whole numbers and multiplying by 100: 7
// gives 3, then 300, and -7 gives -300. The limit is a signed 32-bit integer: 42949673 gives
// 2147483600, which fits, while 42949674 would give 2147483700, above 2147483647, and counts as 0.
TEST(JobTicket, BookletMarginOutsideTheTicketsIntegerCountsAsNone) {
  // The large values cover different overflows. 1e18 still fits a 64-bit integer but not once
  // scaled, and -9.3e18 lies already below the smallest one. Infinity, NaN and plain text must end
  // as "0" as well, with the element still written.
  const struct {
    std::string margin, creep;
  } cases[] = {
      {"7", "300"},      {"-7", "-300"}, {"42949673", "2147483600"},
      {"42949674", "0"}, {"1e18", "0"},  {"-9.3e18", "0"},
      {"inf", "0"},      {"nan", "0"},   {"abc", "0"},
  };
  for (const auto& c : cases) {
    // The signature and the switch are both set because the creep is written only for a booklet
    // with its margin turned on. The members left out of the braces take their defaults: nothing
    // is required absent, and the PPD has a size command.
    CheckTicket({"margin " + c.margin,
                 {Opt("VQSignature", "LeftSig"), Tk("BookletMarginSwitchTicket", "1"),
                  Tk("BookletMarginMMShiftTicket", c.margin)},
                 {{DP + "ImpositionGutterCreepX", {c.creep}}}});
  }
}

// The job ticket of a stream, as its own XML document.
std::string TicketOf(const std::string& stream) {
  // The ticket must begin exactly at the XML declaration, since XML allows nothing in front of it;
  // with the PJL header left on, a parser would reject every ticket.
  const std::size_t start = stream.find("<?xml");
  const std::string end = "</PwgPrintJobTicket>\n";
  const std::size_t stop = stream.find(end, start);
  // Checking both positions after the searches is enough: a search that starts at npos simply
  // returns npos. The empty result then makes the XML check fail instead of cutting out a wrong
  // range.
  if (start == std::string::npos || stop == std::string::npos) return {};
  return stream.substr(start, stop + end.size() - start);
}

TEST(JobTicket, CharactersXmlDoesNotAllowAreLeftOut) {
  // Valid UTF-8 that XML 1.0 forbids (U+FFFE, U+FFFF, C0 controls) or that is no text (the other
  // non-characters: U+FDD0, U+1FFFF, U+10FFFE), around letters that must stay.
  const std::string bad =
      "\xEF\xBF\xBF\x01\xEF\xBF\xBE\x1F\xEF\xB7\x90\xF0\x9F\xBF\xBF\xF4\x8F\xBF\xBE";
  // Inserts the forbidden characters after the first byte, so "Plan" becomes "P", the bad
  // characters, "lan". The text must be non-empty and begin with a one-byte character, or the
  // insertion would split a letter and test something else.
  const auto with = [&](const std::string& text) {
    return text.substr(0, 1) + bad + text.substr(1);
  };
  // Two jobs are needed to reach both sources of each name: the secure job takes its document name
  // from the title and its user from the options, the delayed job the other way round.
  struct Case {
    std::string name;
    Job job;
    std::vector<std::pair<std::string, std::string>> expected;  // path -> value
  };
  Case secure{"secure print", {}, {}};
  // Reaches JobName because DocumentNameTypeTicketKey is 1 below.
  secure.job.title = with("Plan");
  secure.job.copies = with("2");
  secure.job.options =
      Join({Tk("PrintTypeTicketKey", "2"), Tk("DocumentNameTypeTicketKey", "1"),
            Tk("PrintTypeProductTypeTicketKey", "0"), Tk("PrintTypeUserNameTicketKey", with("bob")),
            Tk("PrintTypePasswordTicketKey", with("4711")), Opt("VQSignature", "LeftSig"),
            Opt("VQSigVol", with("5Sheets"))});
  // Each value must come back as it was before the insertion. For the subset "5Sheets" that is the
  // bare number, so the inserted characters must not hinder the removal of its suffix either.
  secure.expected = {{JD + "JobName", "Plan"},
                     {JD + "RequestingUserName", "bob"},
                     {JD + "JobPassword", "4711"},
                     {DP + "Copies", "2"},
                     {DP + "SheetsPerSubset", "5"}};
  Case delayed{"delayed print", {}, {}};
  // Type 4 takes the requesting user from the job's user argument, so the bad characters have to
  // go in there; a user name in the options would not reach the ticket.
  delayed.job.user = with("carol");
  delayed.job.options = Join({Tk("PrintTypeTicketKey", "4"), Tk("DocumentNameTypeTicketKey", "2"),
                              Tk("DocumentNameTicketKey", with("Memo"))});
  delayed.expected = {{JD + "JobName", "Memo"}, {JD + "RequestingUserName", "carol"}};

  for (const auto& c : {secure, delayed}) {
    TempDir dir;
    const JobRun run = RunFilter(dir, c.job);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    // Written to a file so that an independent XML parser can judge it. The checker's own reading
    // further down is then used for the values only.
    WriteFile(dir / "ticket.xml", TicketOf(run.out));
    // Needs xmllint on the PATH of the test process, not the short PATH given to the filter. If it
    // is missing the shell returns a non-zero status, so the test fails rather than passing
    // unchecked, and lint.txt holds the shell's message.
    const std::string lint = "xmllint --noout " + (dir / "ticket.xml") + " 2>" + (dir / "lint.txt");
    EXPECT_EQ(std::system(lint.c_str()), 0) << c.name << ": " << ReadFile(dir / "lint.txt");
    const auto result = jobstream::Inspect(run.out, PrivateKey());
    // Fatal, because the values below are meaningless when the stream could not be read.
    ASSERT_TRUE(result.ok) << c.name << ": " << result.defect;
    for (const auto& [path, value] : c.expected)
      EXPECT_EQ(result.report.Ticket(path), value) << c.name << ": " << path;
  }
}

// Collation decides which counter carries the copies: three collated copies are 1 page copy and 3
// job copies, three uncollated ones are 3 and 1. A layout of 2 rows and 2 columns gives N4 just as
// number-up=4 does, but a single page per side is written "1", not "N1".
TEST(JobTrailer, CopiesDuplexColourAndNumberUp) {
  // With no sides option the job is duplex along the long edge. PMDuplexing 2 wins over
  // sides=one-sided when both are given, and an unknown colour mode such as "Sepia" falls back to
  // COLOR.
  struct Case {
    std::string copies;
    std::vector<std::string> options;
    std::map<std::string, std::string> trailer;
    std::string sides = {};  // the ticket's Sides
  } cases[] = {
      {"3", {Opt("Collate", "true")}, {{"PAGECOPIES", "1"}, {"JOBCOPIES", "3"}}},
      {"3", {}, {{"PAGECOPIES", "3"}, {"JOBCOPIES", "1"}}},
      {"1",
       {},
       {{"DUPLEXTYPE", "DUPLEX"}, {"COLORMODE", "COLOR"}, {"NUP", "1"}},
       "TwoSidedLongEdge"},
      {"1", {Opt("sides", "one-sided")}, {{"DUPLEXTYPE", "SIMPLEX"}}, "OneSided"},
      {"1",
       {Opt("sides", "two-sided-short-edge")},
       {{"DUPLEXTYPE", "TUMBLE"}},
       "TwoSidedShortEdge"},
      {"1", {Opt("Duplex", "None")}, {{"DUPLEXTYPE", "SIMPLEX"}}, "OneSided"},
      {"1",
       {Opt("com.apple.print.PrintSettings.PMDuplexing..n.", "2"), Opt("sides", "one-sided")},
       {{"DUPLEXTYPE", "DUPLEX"}},
       "TwoSidedLongEdge"},
      {"1", {Opt("VQColorMode", "Black")}, {{"COLORMODE", "GRAYSCALE"}}},
      {"1", {Opt("VQColorMode", "Sepia")}, {{"COLORMODE", "COLOR"}}},
      {"1", {Opt("number-up", "4")}, {{"NUP", "N4"}}},
      {"1",
       {Opt("com.apple.print.PrintSettings.PMLayoutRows..n.", "2"),
        Opt("com.apple.print.PrintSettings.PMLayoutColumns..n.", "2")},
       {{"NUP", "N4"}}},
      {"1",
       {Opt("com.apple.print.PrintSettings.PMLayoutRows..n.", "1"),
        Opt("com.apple.print.PrintSettings.PMLayoutColumns..n.", "1")},
       {{"NUP", "1"}}},
  };
  for (const auto& c : cases) {
    Job job;
    job.copies = c.copies;
    job.options = Join(c.options);
    const Report r = Checked(job);
    // Only the fields a row names are compared, so each row can stay limited to the rule it shows.
    for (const auto& [name, value] : c.trailer)
      EXPECT_EQ(r.Trailer(name), value) << job.options << ": " << name;
    // An empty sides string means the row makes no statement about the ticket, not that the
    // element has to be empty.
    if (!c.sides.empty()) {
      EXPECT_EQ(r.Ticket(DP + "Sides"), c.sides) << job.options;
    }
    // The pages per side, the copies and the colour mode each appear in two places of the stream.
    // These checks run for every row, so header, ticket and trailer cannot drift apart even where
    // a row does not mention them.
    EXPECT_EQ(r.Attr("NLPP"), r.Trailer("NUP"));
    EXPECT_EQ(r.Ticket(DP + "Copies"), c.copies);
    EXPECT_EQ(r.renderMode, r.Trailer("COLORMODE") == "GRAYSCALE" ? "GRAYSCALE" : "COLOR");
  }
}

// Several groups are often passed at once so that the unused one acts as a decoy: its values must
// not leak into the record. For instance, "user group, entered user ID" also carries the
// administrator's storage ID, yet ACID must be absent.
TEST(JobAttributes, OwnerRulesAndPasswordsForThePrinter) {
  // Used with JBAManageTypeListTicketKey 2, and the next group with 1. Every group has its own
  // distinct values, so a wrong choice shows in the result.
  const std::vector<std::string> userGroup = {
      Tk("JBAUserIDTextEditTicket", "u123"), Tk("JBAUserPasswordTextEditTicket", Stored("userpw")),
      Tk("JBAAccountIDTextEditTicket", "acc9"), Tk("JBADomainNameTextEditTicket", "corp")};
  const std::vector<std::string> adminGroup = {
      Tk("JBAAdminUserPasswordTextEditTicket", Stored("adminpw")),
      Tk("JBAAdminAccountIDTextEditTicket", "adm1"),
      Tk("JBAAdminDomainNameTextEditTicket", "hq"),
      Tk("JBAAdminStorageIDTextEditTicket", "s1"),
      Tk("JBAAdminStoragePasswordTextEditTicket", Stored("s1pw")),
      Tk("JBALoginTextEditTicket", "bob")};
  // Values entered at print time. With type 2 they replace the user, password, account and domain.
  // With type 1 they replace the user ID only: the record has "in1" but keeps "adm1", "hq" and the
  // administrator's password.
  const std::vector<std::string> inputGroup = {
      Tk("JBAInputUserIDTextEditTicket", "in1"),
      Tk("JBAInputUserPasswordTextEditTicket", Stored("inpw")),
      Tk("JBAInputAccountIDTextEditTicket", "inacc"),
      Tk("JBAInputDomainNameTextEditTicket", "ind"),
      Tk("JBAInputStorageIDTextEditTicket", "st77"),
      Tk("JBAInputStoragePasswordTextEditTicket", Stored("stpw"))};
  // Takes the first list by value, so the shared groups stay unchanged from row to row. Calls can
  // be nested to join three lists.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Storage entered at print time supplies only ACID and its password, so JOAU is "UnknownUser"
  // although "in1" is among the options. In the last row a password that cannot be decrypted
  // leaves JOEP empty and the job still has to succeed.
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::map<std::string, std::string> attrs;         // code -> value ("-" for absent)
    std::map<std::string, std::string> secrets = {};  // code -> password the printer opens
  } cases[] = {
      {"no settings",
       {},
       {{"JOAU", "alice"}, {"JOEP", ""}, {"DAID", ""}, {"JOAD", "-"}, {"ACID", "-"}}},
      {"user group, entered user ID",
       with(with({Tk("JBAManageTypeListTicketKey", "2"), Tk("JBAUserIDListCtrlTicket", "2")},
                 userGroup),
            adminGroup),
       {{"JOAU", "u123"}, {"DAID", "acc9"}, {"JOAD", "corp"}, {"ACID", "-"}},
       {{"JOEP", "userpw"}}},
      {"storage entered at print time",
       with({Tk("JBAManageTypeListTicketKey", "1"), Tk("JBAUserInputRadioBtnTicket", "1"),
             Tk("JBAInputStrgRadioBtnTicketKey", "1")},
            inputGroup),
       {{"JOAU", "UnknownUser"}, {"ACID", "st77"}, {"JOEP", ""}},
       {{"ACEP", "stpw"}}},
      {"administrator group, login name",
       with({Tk("JBAManageTypeListTicketKey", "1"), Tk("JBAUserIDListCtrlTicket", "1")},
            adminGroup),
       {{"JOAU", "bob"}, {"DAID", "adm1"}, {"JOAD", "hq"}, {"ACID", "s1"}},
       {{"JOEP", "adminpw"}, {"ACEP", "s1pw"}}},
      {"administrator group, user entered at print time",
       with(with({Tk("JBAManageTypeListTicketKey", "1"), Tk("JBAUserInputRadioBtnTicket", "1"),
                  Tk("JBAInputStrgRadioBtnTicketKey", "0")},
                 inputGroup),
            adminGroup),
       {{"JOAU", "in1"}, {"DAID", "adm1"}, {"JOAD", "hq"}, {"ACID", "s1"}},
       {{"JOEP", "adminpw"}}},
      {"user group, user entered at print time",
       with(with({Tk("JBAManageTypeListTicketKey", "2"), Tk("JBAUserInputRadioBtnTicket", "1"),
                  Tk("JBAInputStrgRadioBtnTicketKey", "0")},
                 inputGroup),
            userGroup),
       {{"JOAU", "in1"}, {"DAID", "inacc"}, {"JOAD", "ind"}, {"ACID", "-"}},
       {{"JOEP", "inpw"}}},
      {"undecryptable password",
       {Tk("JBAManageTypeListTicketKey", "2"), Tk("JBAUserIDListCtrlTicket", "2"),
        Tk("JBAUserIDTextEditTicket", "u1"), Tk("JBAUserPasswordTextEditTicket", "bm90IGl0")},
       {{"JOAU", "u1"}, {"JOEP", ""}}},
  };
  for (const auto& c : cases) {
    Job job;
    job.options = Join(c.options);
    JobRun run;
    const Report r = Checked(job, &run);
    for (const auto& [code, value] : c.attrs) {
      // Absent and empty differ: "-" demands that the attribute was not sent at all, while an
      // empty expected value demands that it was sent with nothing in it.
      if (value == "-") {
        EXPECT_FALSE(r.Has(code)) << c.name << ": " << code;
      } else {
        EXPECT_EQ(r.Attr(code), value) << c.name << ": " << code;
      }
    }
    for (const auto& [code, secret] : c.secrets) {
      // The count guards the lookup, since at() throws for a missing code and would end the test;
      // "(none)" gives a readable mismatch instead.
      EXPECT_EQ(r.secrets.count(code) ? r.secrets.at(code) : "(none)", secret)
          << c.name << ": " << code;
      // Never the plaintext, anywhere in the stream.
      EXPECT_EQ(run.out.find(secret), std::string::npos) << c.name;
    }
  }
}

// In SJIS mode product type 2 cuts the title to 12 bytes and leaves ACNA empty for Japanese text,
// while UACN keeps that text in UTF-8. Type 0 converts ACNA to Shift_JIS. A title with a line feed
// empties both, and an empty title drops both attributes.
TEST(JobAttributes, DocumentNamesPerProductTypeAndMode) {
  // In UTF-8 mode ACNA is filled even without a product type, but the text of UACN then stays
  // empty. With type 3 both are cut to 64 characters, as the title of 70 shows.
  struct Case {
    std::string encoding, productType, title;
    std::string acna, uacnText;  // acna in the bytes sent; "-" when ACNA/UACN are absent
  } cases[] = {
      {"SJIS", "2", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"SJIS", "2", "\xE3\x81\x82\xE3\x81\x84", "", "\xE3\x81\x82\xE3\x81\x84"},
      {"SJIS", "", "Report", "", ""},
      {"SJIS", "0", "Report", "Report", "Report"},
      {"SJIS", "0", "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"SJIS", "0", "Line\nBreak", "", ""},
      {"SJIS", "0", "", "-", "-"},
      {"UTF-8", "", "Report", "Report", ""},
      {"UTF-8", "3", std::string(70, 'x'), std::string(64, 'x'), std::string(64, 'x')},
  };
  for (const auto& c : cases) {
    Job job;
    job.ppd.encoding = c.encoding;
    job.title = c.title;
    // An empty product type means that the key is missing from the options, which is a different
    // case from a key with an empty value.
    if (!c.productType.empty()) job.options = Tk("PrintTypeProductTypeTicketKey", c.productType);
    const Report r = Checked(job);
    const std::string label = c.encoding + " P=" + c.productType + " " + c.title;
    if (c.acna == "-") {
      EXPECT_FALSE(r.Has("ACNA")) << label;
      EXPECT_FALSE(r.Has("UACN")) << label;
      // Without the attributes there is no value to compare, so the remaining checks are skipped
      // for this row.
      continue;
    }
    EXPECT_EQ(r.Attr("ACNA"), c.acna) << label;
    // UText is compared with the text alone, without the tab and digest that follow it in the
    // stream.
    EXPECT_EQ(r.UText("UACN"), c.uacnText) << label;
  }
}

TEST(JobAttributes, OwnerNameRulesOfThePrinterEncoding) {
  // A name of blanks only counts as no name in SJIS mode. The wide space U+3000 becomes the two
  // bytes 81 40 and is kept, so that name is not blank. An empty name becomes "UnknownUser" in
  // SJIS but stays empty in UTF-8. 70 letters are cut to 63, and Japanese letters are sent as
  // Shift_JIS in both modes.
  struct Case {
    std::string encoding, user, joau;
  } cases[] = {
      {"SJIS", "   ", "UnknownUser"},
      {"SJIS", "\xE3\x80\x80 ", "\x81\x40 "},  // only Shift_JIS bytes count as spaces here
      {"SJIS", "", "UnknownUser"},
      {"UTF-8", "", ""},
      {"SJIS", std::string(70, 'n'), std::string(63, 'n')},
      {"SJIS", "\xE3\x81\x82", "\x82\xA0"},
      {"UTF-8", "\xE3\x81\x82", "\x82\xA0"},
  };
  for (const auto& c : cases) {
    Job job;
    job.ppd.encoding = c.encoding;
    job.user = c.user;
    const Report r = Checked(job);
    EXPECT_EQ(r.Attr("JOAU"), c.joau) << c.encoding << " '" << c.user << "'";
  }
}

TEST(JobAttributes, LineBreakingValuesNeverReachThePrinterAsWritten) {
  // Numeric escapes can carry any byte: a quote and a line feed inside a user ID, a quote in the
  // title, a line end in the copies text.
  Job job;
  job.title = "Re\"port";
  job.copies = "2\n@PJL";
  // The numbers after the slashes are decimal character codes. "/100/13/10/111" is d, carriage
  // return, line feed, o, and has to arrive as "do": the forbidden characters are dropped and the
  // rest of the value is kept.
  job.options = Join({Tk("JBAManageTypeListTicketKey", "2"), Tk("JBAUserIDListCtrlTicket", "2"),
                      Tk("JBAUserIDTextEditTicket", "/97/34/10/64/80/74/76/98"),
                      Tk("JBADomainNameTextEditTicket", "/100/13/10/111"),
                      Tk("JBAAccountIDTextEditTicket", "/27/37/45/49/50/51/52/53/88/65"),
                      Tk("PrintTypeProductTypeTicketKey", "0")});
  JobRun run;
  const Report r = Checked(job, &run);
  EXPECT_EQ(r.Attr("JOAU"), "a@PJLb");
  EXPECT_EQ(r.UText("UJAU"), "a@PJLb");
  EXPECT_EQ(r.Attr("JOAD"), "do");
  EXPECT_EQ(r.Attr("DAID"), "%-12345XA");  // no Universal Exit Language inside a value
  EXPECT_EQ(r.Attr("ACNA"), "Report");
  // The copies text goes unchecked as a number, so its line feed must be removed in the trailer as
  // well as in the ticket; without collation it lands in PAGECOPIES.
  EXPECT_EQ(r.Trailer("PAGECOPIES"), "2@PJL");
  EXPECT_EQ(r.Ticket(DP + "Copies"), "2@PJL");
  // Every PJL line of the opening is one of the known forms.
  const std::string opening = run.out.substr(0, run.out.find("<?xml"));
  // Skips the 9 bytes of the Universal Exit Language sequence, the escape character and
  // "%-12345X", which stand directly before the first @PJL on the same line.
  std::istringstream lines(opening.substr(9));
  // Each line has to match as a whole: a known verb and at most one quoted value at the end. A
  // value that broke out of its quotes or started a line of its own would leave a stray quote or
  // an unknown beginning.
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(
        std::regex_match(line, std::regex("@PJL (SET|JOB|COMMENT|ENTER) [^\"]*(\"[^\"]*\")?")))
        << line;
}

TEST(JobTicket, LongEscapedValuesStayWellFormedLines) {
  // Parentheses matter here: with braces the two arguments would be read as a list of characters.
  // Each & takes five bytes once escaped, so 190 of them need 950 bytes and cannot fit a line of
  // 254.
  std::string manyAmps(190, '&');
  std::string japanese;
  for (int i = 0; i < 100; ++i) japanese += "\xE3\x81\x82";  // 300 bytes, cut at 193 in the record
  for (const auto& name : {manyAmps, japanese}) {
    Job job;
    job.options = Join({Tk("PrintTypeTicketKey", "2"), Tk("DocumentNameTypeTicketKey", "2"),
                        Tk("DocumentNameTicketKey", name), Tk("PrintTypeUserNameTicketKey", name)});
    const Report r = Checked(job);  // the checker holds every line to 254 bytes and parses the XML
    const std::string jobName = r.Ticket(JD + "JobName");
    // Needed beside the prefix check, because an empty name is a prefix of everything.
    EXPECT_FALSE(jobName.empty());
    // The name may be shortened but not altered: what remains must equal the beginning of the
    // original. An escape cut in half, or a letter replaced, would fail here or in the XML parsing
    // before.
    EXPECT_EQ(name.compare(0, jobName.size(), jobName), 0);
  }
}

}  // namespace
}  // namespace filtertest
