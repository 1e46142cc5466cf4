// jobstream-inspect refuses every broken stream with the first defect named, and its command line
// reports well-formed streams as JSON or text.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "filter_run.h"
#include "inspect.h"

namespace filtertest {
namespace {

// The stream comes from a run of the filter itself, not from a stored sample. The edits below
// therefore look for text the filter writes, and a change to its output may need a change here.
std::string GoodStream() {
  TempDir dir;
  Job job;
  job.options = Tk("JBAMacHostNameStringTicket", "studio");
  const JobRun run = RunFilter(dir, job);
  return run.out;
}

TEST(JobstreamInspect, NamesTheFirstDefect) {
  const std::string good = GoodStream();
  // The cases are edits of this stream, so the test stops if it is not accepted as it stands;
  // otherwise a case could fail for a defect it did not make.
  ASSERT_TRUE(jobstream::Inspect(good).ok);
  // Each call edits a fresh copy, so defects do not add up. A text that is not found is reported
  // first, and s.replace then throws on npos.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    std::string stream, defect;
  } cases[] = {
      {good.substr(1), "does not begin with the UEL"},
      {replace("@PJL COMMENT Version:4.00\n", ""), "Version:4.00"},
      {replace("@CNAM=studio", "@CNAM=studiO"), "UCNA digest does not match CNAM"},
      {replace("@PJL SET JOBATTR=\"@JOEP=\"\n", ""), "missing job attribute JOEP"},
      {replace("@NLPP=1\"", "@NLPP=1"), "without closing quote"},
      {replace("@DAID=", "@DAID=\x1b%-12345X"), "escape character inside job attribute DAID"},
      {replace("RENDERMODE=COLOR", "RENDERMODE=BLUE"), "RENDERMODE"},
      {replace("</JobDescription>", "</JobDescriptio>"), "not well-formed XML"},
      {replace("/Root 1 0 R", "/Rot 1 0 R"), "PDF does not open"},
      {replace("DUPLEXTYPE=DUPLEX", "DUPLEXTYPE=BOTH"), "unknown DUPLEXTYPE"},
      {good + "\n", "does not end with @PJL EOJ"},
      {good.substr(0, good.size() - 2), "does not end with @PJL EOJ"},
  };
  for (const auto& c : cases) {
    const auto result = jobstream::Inspect(c.stream);
    EXPECT_FALSE(result.ok) << c.defect;
    // Only part of the message is compared, so its wording around the named item may change.
    EXPECT_NE(result.defect.find(c.defect), std::string::npos)
        << "wanted " << c.defect << ", got " << result.defect;
  }
}

TEST(JobstreamInspect, CommandLineJsonAndExitStatus) {
  TempDir dir;
  WriteFile(dir / "good.job", GoodStream());
  WriteFile(dir / "bad.job", "garbage");
  auto run = [](const std::string& args, int& status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(
        ::popen((std::string(JOBSTREAM_INSPECT_PATH) + " " + args + " 2>/dev/null").c_str(), "r"),
        ::pclose);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    // release() takes the stream from the pointer before pclose, so it is closed only once and the
    // exit status can be read.
    status = WEXITSTATUS(::pclose(p.release()));
    return out;
  };
  int status = -1;
  const std::string json = run("--json " + (dir / "good.job"), status);
  EXPECT_EQ(status, 0);
  // rfind with position 0 tests only the start of the text.
  EXPECT_EQ(json.rfind("{\"ok\":true", 0), 0u) << json;
  for (const char* part : {"\"CNAM\":\"studio\"", "\"UCNA\":{\"text\":\"studio\",\"digest\":",
                           "\"PwgPrintJobTicket/JobDescription/OrvantaMode\":\"5\"",
                           "\"pdf\":{\"length\":840,\"pages\":2}", "\"NUP\":\"1\""})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  // popen runs the command through the shell, so "<" feeds the file to standard input.
  const std::string text = run("< " + (dir / "good.job"), status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("Job stream is well-formed."), std::string::npos);
  run(dir / "bad.job", status);
  // The exit status tells a broken stream (1) from a file that cannot be read (2).
  EXPECT_EQ(status, 1);
  run(dir / "missing.job", status);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace filtertest
