// What the dialog writes besides jobs: job files made by running the filter as the scheduler
// does (here a stand-in filter script that reports what it was given), the PDF cut out of a job
// stream for the preview, and presets in an lpoptions file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cups/cups.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "vq/dialog/job_file.h"
#include "vq/dialog/presets.h"
#include "vq/dialog/remembered.h"

namespace vq::dialog {
namespace {

namespace fs = std::filesystem;
const std::string kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream is closed at the end of its statement, so the
// text is on disk before the mode is set and before a filter written this way is run. The explicit
// chmod makes the mode exact whatever the umask.
void Write(const fs::path& path, const std::string& text, unsigned mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// Gives the permission bits without the file type. The zeroed struct makes a path that does not
// exist read as 0, which matches none of the modes expected here.
unsigned Mode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Lets libcups undo the quoting, so the tests compare option values and not one particular way of
// escaping them. The strings are copied into the map before cupsFreeOptions releases them; the
// order of the options is lost.
std::map<std::string, std::string> Parse(const std::string& text) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &options);
  std::map<std::string, std::string> map;
  for (int i = 0; i < count; ++i) map[options[i].name] = options[i].value;
  cupsFreeOptions(count, options);
  return map;
}

// Gives each test a new, empty directory and removes it with everything in it afterwards. The
// aliases below reuse it under a suite name for each subject.
class Scratch : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vqdialog-files-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

using JobFile = Scratch;

// The stand-in filter prints one line per argument, the options it was handed through the
// descriptor its environment names, and the environment a filter reads.
constexpr const char* kReportingFilter = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done
eval "cat <&$VELMORA_JOB_OPTIONS_FD"; echo
printf 'PPD=%s\nCONTENT_TYPE=%s\nPRINTER=%s\n' "$PPD" "$CONTENT_TYPE" "$PRINTER"
test -d "$TMPDIR" && test "$TMPDIR" != /tmp && echo private-tmpdir
)";

TEST_F(JobFile, RunsTheFilterAsTheSchedulerDoesOncePerDocument) {
  Write(dir_ / "filter", kReportingFilter, 0755);
  Write(dir_ / "a.pdf", "%PDF-1.4\n");
  Write(dir_ / "b.txt", "plain text\n");
  // The last value mixes both kinds of quote, spaces and a backslash, so it survives only if the
  // options are escaped the way cupsParseOptions reads them.
  const OptionList options = {{"copies", "3"},
                              {"media", "A4"},
                              {kTicket + "DocumentNameTicketKey", "it's a \"name\" \\ x"}};
  const FilterJob job{(dir_ / "filter").string(),
                      "office",
                      "/x/office.ppd",
                      "alice",
                      "Q3 report",
                      options,
                      {(dir_ / "a.pdf").string(), (dir_ / "b.txt").string()}};
  std::string error;
  ASSERT_TRUE(WriteJobStream(job, (dir_ / "job.prn").string(), error)) << error;
  EXPECT_EQ(Mode(dir_ / "job.prn"), 0600u) << "a job stream holds passcodes";

  std::istringstream lines(ReadAll(dir_ / "job.prn"));
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  // Two runs of 11 lines: six arguments, one line of options, three environment values and the
  // private-tmpdir line. The second run therefore starts at got[11], which puts its file at 16,
  // its options at 17 and its content type at 19.
  ASSERT_EQ(got.size(), 22u);
  // job-id user title copies options file; the copies go to argv[4], not into the options, and
  // the options come through a descriptor, never on the command line (argv[5] stays empty).
  EXPECT_EQ(got[0], "1");
  EXPECT_EQ(got[1], "alice");
  EXPECT_EQ(got[2], "Q3 report");
  EXPECT_EQ(got[3], "3");
  EXPECT_EQ(got[4], "");
  EXPECT_EQ(got[5], (dir_ / "a.pdf").string());
  // The maps must be equal, so a "copies" entry left among the options would fail here too.
  EXPECT_EQ(Parse(got[6]),
            (std::map<std::string, std::string>{
                {"media", "A4"}, {kTicket + "DocumentNameTicketKey", options[2].second}}));
  EXPECT_EQ(got[7], "PPD=/x/office.ppd");
  EXPECT_EQ(got[8], "CONTENT_TYPE=application/pdf");
  EXPECT_EQ(got[9], "PRINTER=office");
  EXPECT_EQ(got[10], "private-tmpdir");
  EXPECT_EQ(got[16], (dir_ / "b.txt").string());
  // The script reads its descriptor to the end, so a read position shared between the runs would
  // leave this line empty.
  EXPECT_EQ(Parse(got[17]), Parse(got[6])) << "each run gets its own copy of the options";
  EXPECT_EQ(got[19], "CONTENT_TYPE=text/plain");
}

TEST_F(JobFile, AFailedRunLeavesTheChosenFileAsItWasAndSaysWhy) {
  // Only the text after "ERROR: " belongs in the message. The unprefixed line comes last, so
  // simply taking the final line of stderr would give the wrong reason.
  Write(dir_ / "filter",
        "#!/bin/sh\necho 'DEBUG: starting' >&2\n"
        "echo 'ERROR: invalid driver configuration: bad seed' >&2\n"
        "echo 'Process Data fail' >&2\nexit 1\n",
        0755);
  Write(dir_ / "a.pdf", "%PDF-1.4\n");
  Write(dir_ / "job.prn", "an older job");
  FilterJob job{(dir_ / "filter").string(), "office", "p.ppd", "u", "t", {},
                {(dir_ / "a.pdf").string()}};
  std::string error;
  EXPECT_FALSE(WriteJobStream(job, (dir_ / "job.prn").string(), error));
  EXPECT_EQ(error, "JobFilter failed with status 1: invalid driver configuration: bad seed");
  EXPECT_EQ(ReadAll(dir_ / "job.prn"), "an older job");

  // A filter that is not there, a document of a type the filter does not take, a folder that
  // cannot be written: each says so, and nothing is left behind.
  job.filter = (dir_ / "missing").string();
  EXPECT_FALSE(WriteJobStream(job, (dir_ / "job.prn").string(), error));
  EXPECT_NE(error.find("cannot run"), std::string::npos) << error;
  // The length is given because the literal contains zero bytes, at which a plain C string would
  // end.
  Write(dir_ / "image.bin", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  // The filter is put back so that the failure comes from the document's type and not from the
  // missing program.
  job.filter = (dir_ / "filter").string();
  job.documents = {(dir_ / "image.bin").string()};
  EXPECT_FALSE(WriteJobStream(job, (dir_ / "job.prn").string(), error));
  EXPECT_NE(error.find("is not a PDF, PostScript or text document"), std::string::npos) << error;
  // The job still names image.bin, so this also expects the unwritable folder to be reported ahead
  // of the document's type.
  EXPECT_FALSE(WriteJobStream(job, "/no/such/folder/job.prn", error));
  EXPECT_NE(error.find("cannot write in the folder"), std::string::npos) << error;
  // A temporary file left in the directory by any of the failed calls would raise this count above
  // four.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 4u) << "filter, a.pdf, job.prn, image.bin";
}

TEST(JobStream, ThePreviewIsThePdfBetweenTicketAndTrailer) {
  const std::string pdf = "%PDF-1.7\n1 0 obj <<>> endobj\n%%EOF\n";
  const std::string stream =
      std::string("\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=PDF\n") +
      "<?xml version=\"1.0\"?>\n<PwgPrintJobTicket>\n</PwgPrintJobTicket>\n" + pdf +
      "\x1b%-12345X@PJL EOJ\n";
  // The newline after %%EOF belongs to the PDF: the cut ends right at the escape character that
  // starts the trailer.
  EXPECT_EQ(PdfOfJobStream(stream), pdf);
  EXPECT_FALSE(PdfOfJobStream("%PDF-1.7 no job stream"));
  // This stream stops just before "%PDF", so it has the job header and the ticket but no document.
  EXPECT_FALSE(PdfOfJobStream(stream.substr(0, stream.find("%PDF"))));
}

using Presets = Scratch;

TEST(PresetNames, AreWhatLpoptionsTakesAsAnInstance) {
  std::string error;
  for (const char* good : {"booklet", "Two-Sided_A4", "会議"})
    EXPECT_TRUE(IsValidPresetName(good, error)) << good;
  // In an lpoptions line a slash separates the queue from the instance and white space ends the
  // name, so such characters would change what the line means.
  for (const char* bad : {"", "a b", "a/b", "a#b", "a\"b", "a'b", "a\\b", "a\nb", "a\tb"})
    EXPECT_FALSE(IsValidPresetName(bad, error)) << bad;
  // Each character is allowed here; the length alone is the reason for the refusal.
  EXPECT_FALSE(IsValidPresetName(std::string(128, 'x'), error));
}

// Page ranges, the page size array and the Reference entry are dropped in both cases. The flag
// decides only about the password options, and what stays keeps its order.
TEST(PresetOptions, KeepTheSettingsButNotWhatBelongsToOneJob) {
  const OptionList job = {{"Duplex", "DuplexTumble"},
                          {"page-ranges", "1-2"},
                          {kTicket + "PrintTypeTicketKey", "2"},
                          {kTicket + "PrintTypePasswordTicketKey", "4711"},
                          {kTicket + "JBAUserPasswordTextEditTicket", "c2VjcmV0"},
                          {kTicket + "PrintTypePasswordReference", "4711"},
                          {kTicket + "pageSizeArrayTicket", "A4"}};
  EXPECT_EQ(PresetOptions(job, false),
            (OptionList{{"Duplex", "DuplexTumble"}, {kTicket + "PrintTypeTicketKey", "2"}}));
  EXPECT_EQ(PresetOptions(job, true),
            (OptionList{{"Duplex", "DuplexTumble"},
                        {kTicket + "PrintTypeTicketKey", "2"},
                        {kTicket + "PrintTypePasswordTicketKey", "4711"},
                        {kTicket + "JBAUserPasswordTextEditTicket", "c2VjcmV0"}}));
}

TEST_F(Presets, ReplaceTheirOwnLineAndKeepEveryOther) {
  const fs::path file = dir_ / ".cups" / "lpoptions";
  fs::create_directories(file.parent_path());
  Write(file,
        "# kept\nDest office sides=one-sided\nDefault office/Booklet Duplex=None\n"
        "Dest other/booklet copies=2\n");
  const OptionList options = {{"Duplex", "DuplexTumble"},
                              {kTicket + "DocumentNameTicketKey", "it's \"Q3\" \\ done"},
                              {"job-sheets", ""}};
  std::string error;
  // "booklet" has to find the existing "Booklet" of office and rewrite it in place. Appending
  // would give five lines, and matching on the instance alone would touch the line of the other
  // queue.
  ASSERT_TRUE(SavePreset(file.string(), "office", "booklet", options, error)) << error;
  // Write created the file with mode 0644, so saving has to tighten an existing file as well.
  EXPECT_EQ(Mode(file), 0600u);
  const std::string text = ReadAll(file);
  std::istringstream lines(text);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 4u) << text;
  EXPECT_EQ(got[0], "# kept");
  EXPECT_EQ(got[1], "Dest office sides=one-sided");
  // The default instance stays the default; instance names compare as libcups compares them.
  ASSERT_EQ(got[2].rfind("Default office/booklet ", 0), 0u) << got[2];
  // The empty job-sheets value must be written with its equals sign, because cupsParseOptions
  // reads a bare name as a boolean.
  EXPECT_EQ(
      Parse(got[2].substr(std::string("Default office/booklet ").size())),
      (std::map<std::string, std::string>{{"Duplex", "DuplexTumble"},
                                          {kTicket + "DocumentNameTicketKey", options[1].second},
                                          {"job-sheets", ""}}));
  EXPECT_EQ(got[3], "Dest other/booklet copies=2");

  // A value that would end the line is refused, and the file stays as it was.
  EXPECT_FALSE(SavePreset(file.string(), "office", "x", {{"job-name", "a\nDest evil"}}, error));
  EXPECT_NE(error.find("job-name"), std::string::npos) << error;
  // SavePreset refuses a bad instance name itself, so a caller that skipped IsValidPresetName
  // still cannot write one.
  EXPECT_FALSE(SavePreset(file.string(), "office", "a b", {}, error));
  EXPECT_EQ(ReadAll(file), text);
}

TEST_F(Presets, MakeTheUsersCupsFolderPrivate) {
  std::string error;
  const fs::path file = dir_ / ".cups" / "lpoptions";
  // The .cups folder does not exist yet, so the save has to create it.
  ASSERT_TRUE(SavePreset(file.string(), "office", "draft", {{"VQColorMode", "Gray"}}, error))
      << error;
  EXPECT_EQ(Mode(dir_ / ".cups"), 0700u);
  // A new instance is written as Dest, not Default, so saving a preset does not change the user's
  // default printer.
  EXPECT_EQ(ReadAll(file), "Dest office/draft VQColorMode=Gray\n");
}

using RememberedFile = Scratch;

TEST_F(RememberedFile, KeepsTheLastDestinationAndHabitsForTheUserAlone) {
  const std::string path = (dir_ / "config" / "velmora" / "print-dialog").string();
  // A missing file counts as nothing remembered, which is the normal state on first use.
  EXPECT_TRUE(LoadRemembered(path).destination.empty()) << "nothing yet";
  StandardSettings standard;
  standard.copies = 5;
  standard.pageRanges = "2-3";
  standard.collate = false;
  standard.orientation = Orientation::kLandscape;
  std::string error;
  ASSERT_TRUE(SaveRemembered(path, "office/booklet", standard, error)) << error;
  EXPECT_EQ(Mode(path), 0600u);
  const Remembered back = LoadRemembered(path);
  EXPECT_EQ(back.destination, "office/booklet");
  // Copies and page ranges were set above but must not come back, or the next document would start
  // with 5 copies of pages 2-3. Landscape is stored as 4, its IPP orientation-requested value.
  EXPECT_EQ(back.standard, (OptionList{{"collate", "false"}, {"orientation-requested", "4"}}));

  ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  EXPECT_EQ(RememberedPath(), path);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vq::dialog
