// Job streams from hostile inputs: the filter's options handed through a descriptor (as the dialog
// hands them) give the stream the scheduler's command line gives, and bad descriptors are refused
// with a message; jobstream-inspect refuses a ticket nested past its depth limit instead of
// running out of stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "filter_run.h"
#include "vq/dialog/job_file.h"

namespace filtertest {
namespace {

const std::string kOptionsVariable = vq::dialog::kOptionsDescriptorVariable;

// Options with every character the encoding escapes, and no secret (a passcode is encrypted
// afresh each run, so its stream would differ).
const vq::dialog::OptionList kOptions = {
    {kTicket + "JBAMacHostNameStringTicket", "studio 4"},
    {kTicket + "DocumentNameTicketKey", "it's a \"name\" \\ with\ttab"},
    {"Duplex", "DuplexNoTumble"},
};

TEST(OptionsThroughADescriptor, TheStreamIsTheOneTheCommandLineGives) {
  TempDir dir;
  Job job;
  job.options = vq::dialog::EncodeFilterOptions(kOptions);
  const JobRun scheduler = RunFilter(dir, job);
  ASSERT_EQ(scheduler.status, 0) << scheduler.err;

  // The dialog's own run of the filter: same PPD, configuration and document.
  ::setenv("VELMORA_PDFDRIVER_CONF", (dir / "pdfdriver.conf").c_str(), 1);
  const vq::dialog::FilterJob dialogJob{FilterPath(), "testqueue", dir / "printer.ppd", job.user,
                                        job.title,    kOptions,    {job.document}};
  std::string error;
  ASSERT_TRUE(vq::dialog::WriteJobStream(dialogJob, dir / "saved.prn", error)) << error;
  ::unsetenv("VELMORA_PDFDRIVER_CONF");
  const std::string saved = ReadFile(dir / "saved.prn");
  EXPECT_EQ(saved.size(), scheduler.out.size());
  EXPECT_TRUE(saved == scheduler.out) << "the stream differs from the scheduler's";
}

TEST(OptionsThroughADescriptor, BadDescriptorsAreRefusedBeforeAnyOutput) {
  struct Case {
    std::string variable;  // the descriptor variable's value
    std::string options;   // argv[5]
    std::string message;
  } cases[] = {
      {"three", "", "is not a descriptor number: 'three'"},
      {"1", "", "is not a descriptor number: '1'"},
      {"3x", "", "is not a descriptor number"},
      {"200", "", "cannot read the options from descriptor 200"},
      {"200", "media=A4", "options given both on the command line and in"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Job job;
    job.options = c.options;
    job.env[kOptionsVariable] = c.variable;
    const JobRun run = RunFilter(dir, job);
    EXPECT_EQ(run.status, 1) << c.variable;
    EXPECT_TRUE(run.out.empty()) << c.variable;
    EXPECT_NE(run.err.find("ERROR: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.variable << ": " << run.err;
  }
}

// The options never reach the filter's command line, where every user could read them: a
// stand-in filter reports its command line and what its descriptor held.
TEST(OptionsThroughADescriptor, APasscodeIsNotOnTheCommandLine) {
  TempDir dir;
  const std::string passcode = "73915";
  WriteFile(dir / "filter",
            "#!/bin/sh\ntr '\\0' '\\n' < /proc/$$/cmdline > \"$TMPDIR/../cmdline\"\n"
            "eval \"cat <&$" +
                kOptionsVariable + "\" > \"$TMPDIR/../options\"\n");
  ::chmod((dir / "filter").c_str(), 0755);
  WriteFile(dir / "doc.pdf", "%PDF-1.4\n");
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  const vq::dialog::FilterJob job{
      dir / "filter",   "office", "/x/office.ppd",
      "alice",          "t",      {{kTicket + "PrintTypePasswordTicketKey", passcode}},
      {dir / "doc.pdf"}};
  std::string error;
  const bool written = vq::dialog::WriteJobStream(job, dir / "job.prn", error);
  ::unsetenv("TMPDIR");
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(ReadFile(dir / "options"), kTicket + "PrintTypePasswordTicketKey=" + passcode);
  const std::string cmdline = ReadFile(dir / "cmdline");
  EXPECT_NE(cmdline.find("alice"), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find(passcode), std::string::npos) << cmdline;
}

// Runs the real jobstream-inspect on `stream`; its exit status, standard error in `err`.
int Inspect(const TempDir& dir, const std::string& stream, std::string& err) {
  WriteFile(dir / "job.prn", stream);
  const std::string command = std::string(JOBSTREAM_INSPECT_PATH) + " '" + (dir / "job.prn") +
                              "' 2>'" + (dir / "err") + "' >/dev/null";
  const int status = std::system(command.c_str());
  err = ReadFile(dir / "err");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostileTicket, DeepNestingIsRefusedWithItsLimit) {
  TempDir dir;
  Job job;
  const JobRun run = RunFilter(dir, job);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string anchor = "</JobDescription>";
  ASSERT_NE(run.out.find(anchor), std::string::npos);
  // Elements nested inside JobDescription (itself one below the root), one per line as the
  // ticket's line limit wants.
  const auto nested = [&](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<n>\n";
      close += "</n>\n";
    }
    std::string stream = run.out;
    return stream.insert(stream.find(anchor), open + "x" + close);
  };
  struct Case {
    int depth;
    int status;
    std::string message;
  } cases[] = {
      {63, 0, ""},
      {64, 1, "job ticket nested deeper than 64 elements"},
      {30000, 1, "job ticket nested deeper than 64 elements"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Inspect(dir, nested(c.depth), err), c.status) << c.depth << ": " << err;
    if (!c.message.empty()) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace filtertest
