// JobFilter's failure paths, signals and job copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "filter_run.h"
#include "inspect.h"

namespace filtertest {
namespace {

// Files other than the test's own that a run left in TMPDIR.
std::vector<std::string> Leftovers(const TempDir& dir) {
  // Names are compared exactly, so a test that puts a new file of its own in the folder and calls
  // this must add the name below. Directory order is unspecified, so callers check for a single
  // entry before they rely on front().
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename();
    if (name != "printer.ppd" && name != "pdfdriver.conf" && name != "stdout.bin" &&
        name != "stderr.txt" && name != "flag" && name != "other.convs" && name != "converting")
      names.push_back(name);
  }
  return names;
}

// Each case pairs a broken job with the messages it must leave on stderr. One loop at the end runs
// them all and demands exit status 1, empty stdout and no files left behind.
TEST(JobFailure, NoJobStreamAndExitOneWithAClearMessage) {
  // Converters that exist but cannot be started: no run bit, or an interpreter that is missing.
  TempDir bin;
  // The script would copy its input through if it ran, so only the missing run bit can make this
  // case fail. The system refuses to execute a file with no run bit at all, even for root.
  WriteFile(bin / "noexec", "#!/bin/sh\nexec cat \"${6:-/dev/stdin}\"\n");
  ::chmod((bin / "noexec").c_str(), 0644);
  WriteFile(bin / "nointerp", "#!/nonexistent/interpreter\n");
  ::chmod((bin / "nointerp").c_str(), 0755);
  // Writes a one-line table for the program and returns the configuration that selects it. For
  // "noexec" that is noexec.convs in the bin folder, with the same folder as converter_dir. The
  // folder must outlive the runs, since the jobs keep only its path.
  const auto converterIn = [&](const std::string& program) {
    WriteFile(bin / (program + ".convs"),
              "application/pdf application/vnd.apple-pdf 10 " + program + "\n");
    return "conversion_tables = " + (bin / (program + ".convs")) +
           "\nconverter_dir = " + bin.path() + "/\n";
  };

  struct Case {
    std::string name;
    Job job;
    // Listed in the order in which they must appear on stderr.
    std::vector<std::string> messages;
  };
  std::vector<Case> cases;
  {
    Job j;
    j.noPpd = true;
    cases.push_back({"no PPD", j, {"ppdOpenFile return NULL\n", "Process Data fail\n"}});
  }
  {
    Job j;
    j.ppd.withCupsFilter = false;
    cases.push_back(
        {"no source type",
         j,
         {"get srcFormat error\n", "access bestFilterPath error\n", "Process Data fail\n"}});
  }
  {
    Job j;
    // The last part of the expected "could not be started" message is left open, so the case does
    // not depend on the system's reason for refusing to execute a folder.
    j.configExtra = "conversion_tables = /nonexistent/a.convs:/nonexistent/b.convs\n";
    // No table names a program: the converter folder itself is "the converter" and exists.
    cases.push_back({"no table line",
                     j,
                     {"ERROR: no conversion table names a converter from application/pdf to "
                      "application/vnd.apple-pdf\n",
                      "ERROR: converter " + kFixtures + "/bin/ could not be started: ",
                      "Process Data fail\n"}});
  }
  {
    Job j;
    j.configExtra = converterIn("noexec");
    cases.push_back(
        {"converter without run bit",
         j,
         {"ERROR: converter " + (bin / "noexec") + " could not be started: Permission denied\n",
          "Process Data fail\n"}});
  }
  {
    Job j;
    j.configExtra = converterIn("nointerp");
    cases.push_back({"converter without interpreter",
                     j,
                     {"ERROR: converter " + (bin / "nointerp") +
                          " could not be started: No such file or directory\n",
                      "Process Data fail\n"}});
  }
  {
    Job j;
    j.env["TMPDIR"] = "/nonexistent/tmp";
    cases.push_back({"no temporary file",
                     j,
                     {"ERROR: cannot create a temporary file for the converted document in "
                      "/nonexistent/tmp: No such file or directory\n",
                      "Process Data fail\n"}});
  }
  {
    Job j;
    // The converter's own status, 3, shows up only in the message; the filter still exits with 1.
    j.env["FAKECONV_MODE"] = "fail";
    cases.push_back({"converter fails",
                     j,
                     {"ERROR: converter " + kFixtures + "/bin/fakeconv exited with status 3\n",
                      "Process Data fail\n"}});
  }
  {
    Job j;
    j.env["FAKECONV_MODE"] = "kill";
    // Only a fragment is matched here; signal 9 is SIGKILL, which a converter cannot catch.
    cases.push_back({"converter killed", j, {"killed by signal 9", "Process Data fail\n"}});
  }
  {
    Job j;
    j.configExtra = "storage_seed1 = not-hex\n";
    // The one case that does not also expect "Process Data fail".
    cases.push_back({"invalid configuration", j, {"ERROR: invalid driver configuration"}});
  }
  for (const auto& c : cases) {
    // A new folder for each case, so that anything found in it afterwards comes from that run
    // alone.
    TempDir dir;
    const JobRun run = RunFilter(dir, c.job);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    std::size_t at = 0;
    for (const auto& m : c.messages) {
      const std::size_t found = run.err.find(m, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << m << " in\n" << run.err;
      // The next search starts where this message was found, which enforces the order. After a
      // miss the position stays put, so one missing message does not make the later ones fail as
      // well.
      at = found == std::string::npos ? at : found;
    }
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(Leftovers(dir).empty()) << c.name << ": " << Leftovers(dir).front();
  }
}

// Each row is a complete table with a single line. The rows pin the cost limit (999 is accepted,
// 1000 is not), comment lines, tabs as separators, and that a longer program name is not taken for
// the "fakeconv" it begins with.
TEST(JobFailure, ConverterTableRules) {
  struct Case {
    std::string table;
    bool found;
  } cases[] = {
      {"application/pdf application/vnd.apple-pdf 1000 fakeconv\n", false},
      {"application/pdf application/vnd.apple-pdf 999 fakeconv\n", true},
      {"# application/pdf application/vnd.apple-pdf 10 fakeconv\n", false},
      {"application/pdf\tapplication/vnd.apple-pdf\t10\tfakeconv\n", true},
      {"application/pdf application/vnd.apple-pdf 10 fakeconverterprogram\n", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "other.convs", c.table);
    Job job;
    job.configExtra = "conversion_tables = " + (dir / "other.convs") + "\n";
    const JobRun run = RunFilter(dir, job);
    if (!c.found) {
      // Without a converter line there is no document, so no job goes out.
      EXPECT_EQ(run.status, 1) << c.table;
      EXPECT_EQ(run.out, "") << c.table;
      continue;
    }
    const auto result = jobstream::Inspect(run.out);
    // A failed ASSERT leaves the whole test, so the remaining rows are then not run.
    ASSERT_TRUE(result.ok) << c.table << result.defect << run.err;
    EXPECT_EQ(result.report.pdfPages, 2) << c.table;
  }
}

// The first table names a program that is not there and the fixture table comes second. Exit
// status 1 shows that the filter does not fall back to the later table when the first match is
// unusable.
TEST(JobFailure, FirstTableWithTheConversionWins) {
  TempDir dir;
  WriteFile(dir / "other.convs", "application/pdf application/vnd.apple-pdf 10 nosuchprog\n");
  Job job;
  // Tables are separated by a colon and searched from left to right.
  job.configExtra =
      "conversion_tables = " + (dir / "other.convs") + ":" + kFixtures + "/test.convs\n";
  const JobRun run = RunFilter(dir, job);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("access bestFilterPath error"), std::string::npos);
}

TEST(JobSignals, LostReaderStillRunsEveryStageAndExitsOne) {
  TempDir dir;
  // The flag file turns the job copy on, which gives the test a second view of the stream when
  // stdout has no reader.
  WriteFile(dir / "flag", "");
  Job job;
  job.closeStdout = true;
  job.configExtra = "job_copy_flag_path = " + (dir / "flag") + "\n";
  const JobRun run = RunFilter(dir, job);
  EXPECT_EQ(run.status, 1);
  // The job copy shows that the whole stream was produced.
  const auto left = Leftovers(dir);
  // Stops here unless there is exactly one file, because front() below needs it.
  ASSERT_EQ(left.size(), 1u);
  const std::string copy = ReadFile(dir / left.front());
  EXPECT_TRUE(jobstream::Inspect(copy).ok);
}

TEST(JobSignals, TerminationRequestDoesNotShortenTheJob) {
  TempDir dir;
  Job job;
  job.env["FAKECONV_MODE"] = "slow";
  // The same path is given to the converter and to the runner: the file's appearance marks the
  // conversion as under way, so the signal arrives in the middle of it and not before or after.
  job.env["FAKECONV_READY"] = dir / "converting";
  job.signalWhenExists = dir / "converting";
  const JobRun run = RunFilter(dir, job);
  EXPECT_EQ(run.status, 0) << run.err;
  const auto result = jobstream::Inspect(run.out);
  EXPECT_TRUE(result.ok) << result.defect;
  EXPECT_EQ(result.report.pdfPages, 2);
}

TEST(JobDocument, EditedDocumentIsSentAndBothTemporaryFilesAreRemoved) {
  // Two collated copies already in a two-page document: the printer gets one set.
  TempDir dir;
  Job job;
  job.copies = "2";
  // Two sides for two copies make one page per set, hence the single page expected below, with the
  // copy count of 2 left to the printer.
  job.options = Join({Opt("com.apple.print.PrintSettings.PMCopies..n.", "2"),
                      Opt("com.apple.print.PrintSettings.PMTotalSidesImaged..n.", "2"),
                      Opt("Collate", "true")});
  const JobRun run = RunFilter(dir, job);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto result = jobstream::Inspect(run.out);
  ASSERT_TRUE(result.ok) << result.defect;
  EXPECT_EQ(result.report.pdfPages, 1);
  EXPECT_EQ(result.report.Trailer("JOBCOPIES"), "2");
  EXPECT_TRUE(Leftovers(dir).empty());
}

// The bytes mix CR, CR LF and LF and end without a line end, so any rewriting of line ends or
// added newline would break the exact comparison below. Each row states separately whether the
// reader is called and whether the bytes go out unchanged, since a document can be read and still
// be sent as it is.
TEST(JobDocument, DocumentIsParsedOnlyWhenTheOptionsMayAskForAnEdit) {
  // Bytes no PDF reader opens, without a final line end: a parse shows as the reader's message.
  const std::string bytes = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\r\n1 0 obj << broken\rno line end";
  const std::string copies = "com.apple.print.PrintSettings.PMCopies..n.";
  const std::string sides = "com.apple.print.PrintSettings.PMTotalSidesImaged..n.";
  struct Case {
    const char* name;
    std::string options;
    bool parsed;
    bool sentAsItIs;
  } cases[] = {
      {"no options", "", false, true},
      {"one copy", Join({Opt(copies, "1"), Opt("Collate", "true")}), false, true},
      {"copies without a sides count", Join({Opt(copies, "3"), Opt("Collate", "true")}), false,
       true},
      {"turn not asked", Join({Opt("VQTurnPage", "false"), Opt("VQInputSlot", "BypassTray")}),
       false, true},
      // Copies with a sides count depend on the document's pages: it is read, found to hold none,
      // and sent as it is.
      {"copies with a sides count", Join({Opt(copies, "2"), Opt(sides, "4")}), true, true},
      // An edit replaces it by a valid document without pages.
      {"turn", Opt("VQTurnPage", "true"), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Job job;
    job.document = dir / "document.pdf";
    WriteFile(job.document, bytes);
    job.options = c.options;
    const JobRun run = RunFilter(dir, job);
    ASSERT_EQ(run.status, 0) << run.err;
    // The reader's error message stands for "was parsed": it must be present in the rows that
    // expect a parse and absent in the others.
    EXPECT_EQ(run.err.find("CGPDFDocumentCreateWithURL error") != std::string::npos, c.parsed)
        << run.err;
    // Ticket end, document and the escape sequence that follows are searched as one string, so
    // nothing may be inserted on either side of the document.
    const bool asItIs =
        run.out.find("</PwgPrintJobTicket>\n" + bytes +
                     "\x1b%-12345X@PJL COMMENT PRINTJOBINFO VERSION") != std::string::npos;
    EXPECT_EQ(asItIs, c.sentAsItIs);
    // Only the edited result can be inspected, because the raw bytes are not a readable PDF.
    if (!c.sentAsItIs) {
      EXPECT_TRUE(jobstream::Inspect(run.out).ok);
    }
  }
}

TEST(JobCopy, OneCopyWithTheStreamAndMessagesOwnerAndGroupOnly) {
  TempDir dir;
  WriteFile(dir / "flag", "");
  Job job;
  job.configExtra = "job_copy_flag_path = " + (dir / "flag") + "\n";
  job.title = "\xFF";  // invalid UTF-8: the conversion message goes into the copy as well
  const JobRun run = RunFilter(dir, job);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto left = Leftovers(dir);
  ASSERT_EQ(left.size(), 1u);
  // The 14 digits are a time stamp: four for the year and two each for month, day, hour, minute
  // and second.
  EXPECT_TRUE(std::regex_match(left.front(), std::regex("vq[0-9]{14}\\.job")));
  EXPECT_EQ(run.err, "CFStringCreateWithCString fail\n");
  // The copy holds the message first and then exactly the bytes of stdout, so both the order and
  // the content are fixed.
  EXPECT_EQ(ReadFile(dir / left.front()), "CFStringCreateWithCString fail\n" + run.out);
  struct stat st {};
  ASSERT_EQ(::stat((dir / left.front()).c_str(), &st), 0);
  // The mask keeps the set-id and sticky bits as well, so the check also fails if one of those is
  // set.
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST(JobCopy, NoFlagNoCopy) {
  TempDir dir;
  const JobRun run = RunFilter(dir, Job{});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(JobCopy, PlantedLinkIsNeverFollowed) {
  TempDir dir;
  TempDir elsewhere;
  // Without the flag no copy would be attempted, and the test would pass without touching a link.
  WriteFile(dir / "flag", "");
  const std::string target = elsewhere / "victim";
  WriteFile(target, "keep me");
  // Links for every second the run may start in.
  const std::time_t now = std::time(nullptr);
  // Five links cover the current second and the four after it. The names must follow the job
  // copy's own pattern in local time, or the filter would not meet them.
  for (int s = 0; s < 5; ++s) {
    const std::time_t t = now + s;
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    fs::create_symlink(target, dir / ("vq" + std::string(stamp) + ".job"));
  }
  Job job;
  job.configExtra = "job_copy_flag_path = " + (dir / "flag") + "\n";
  const JobRun run = RunFilter(dir, job);
  // A copy that cannot be made at the planted name must not cost the user the job: the status
  // stays 0 and the stream is complete.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(jobstream::Inspect(run.out).ok);
  EXPECT_EQ(ReadFile(target), "keep me");
}

}  // namespace
}  // namespace filtertest
