// CUPS's own ipptool conformance files run against the application on a loopback port, its
// printer an AppSocket listener. Every failed expectation must be one of the limits named below,
// each with the reason the application cannot do better; anything else fails the test.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "printer_app_harness.h"
#include "socket_listener.h"
#include "test_documents.h"

namespace printerapptest {
namespace {

const std::string kIppToolFiles = "/usr/share/cups/ipptool/";

struct Limit {
  std::regex failure;  // matched against "FILE: TEST: REASON"
  const char* why;
};

// What the standard files ask that the application does not give, and why.
const std::vector<Limit>& Limits() {
  static const std::vector<Limit> limits = {
      {std::regex("orientation-requested-default"),
       "the default is none (7), so that pictures turn to fit the paper; the IPP/1.1 and IPP/2.0 "
       "files predate none and want portrait or landscape"},
      {std::regex("printer-up-time"),
       "PAPPL 1.3.1 counts whole seconds from its start: 0 during the first second"},
      {std::regex("SAME-COUNT-AS (uri-security|uri-authentication)-supported"),
       "PAPPL 1.3.1 answers only the URI the client used but lists both none and tls security"},
      {std::regex("Print-Job with job-hold-until: EXPECTED: job-state-reasons"),
       "PAPPL 1.3.1 leaves job-state-reasons out of its answer for a job it holds"},
  };
  return limits;
}

// "FILE: TEST: REASON" for each reason ipptool -t gives under a failed test.
std::vector<std::string> Failures(const std::string& file, const std::string& output) {
  std::vector<std::string> failures;
  std::istringstream in(output);
  std::string line, test;
  bool failing = false;
  static const std::regex result(R"(^\s{4}(\S.*?)\s+\[(PASS|FAIL|SKIP)\]\s*$)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, result)) {
      test = m[1];
      failing = m[2] == "FAIL";
      continue;
    }
    const auto start = line.find_first_not_of(' ');
    if (!failing || start == std::string::npos || start < 8) continue;
    const std::string reason = line.substr(start);
    // Under a failed test ipptool lists the reasons, then the response's attributes
    // ("name (type) = value"), which are not reasons.
    static const std::regex attribute(R"(^[a-z0-9-]+ \([^)]*\) = )");
    if (reason.rfind("RECEIVED:", 0) == 0 || reason.rfind("status-code", 0) == 0 ||
        std::regex_search(reason, attribute))
      continue;
    failures.push_back(file + ": " + test + ": " + reason);
  }
  return failures;
}

// The documents the files name, beside the copies of the files. The PWG's raster samples are not
// part of CUPS: the ones this printer would be sent (600 dpi, sRGB and grey) are small rasters of
// our own under the same names, the others empty, since ipptool must find every file it names
// even in a test it skips.
void WriteDocuments(const std::string& folder) {
  const std::string pdf = vqsupport::ReadFile(kSource + "/samples/sample.pdf");
  const std::string jpeg =
      vqsupport::ReadFile(kSource + "/tests/fixtures/printer-app/red-over-blue.jpg");
  for (const char* name : {"document-a4.pdf", "document-letter.pdf"})
    vqsupport::WriteFile(folder + "/" + name, pdf);
  for (const char* name : {"document-a4.ps", "document-letter.ps"})
    vqsupport::WriteFile(folder + "/" + name, "%!PS\n");  // never sent: PostScript is not listed
  for (const char* name : {"color.jpg", "gray.jpg"})
    vqsupport::WriteFile(folder + "/" + name, jpeg);
  // ipp-2.0.test includes it from its own folder.
  vqsupport::WriteFile(folder + "/ipp-1.1.test",
                       vqsupport::ReadFile(kIppToolFiles + "ipp-1.1.test"));

  std::istringstream everywhere(vqsupport::ReadFile(kIppToolFiles + "ipp-everywhere.test"));
  std::string line;
  static const std::regex sample(R"(FILE (pwg-raster-samples-\S+\.pwg))");
  while (std::getline(everywhere, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, sample)) continue;
    const std::string path = folder + "/" + m[1].str();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const bool sent = path.find("-600dpi") != std::string::npos;
    if (sent && path.find("/srgb-8/") != std::string::npos)
      WriteRaster(path, CUPS_RASTER_WRITE_PWG, "srgb_8", "custom_sample_1x1in", 600);
    else if (sent && path.find("/sgray-8/") != std::string::npos)
      WriteRaster(path, CUPS_RASTER_WRITE_PWG, "sgray_8", "custom_sample_1x1in", 600);
    else
      vqsupport::WriteFile(path, "");
  }
}

TEST(PrinterAppConformance, CupsIppToolFilesPassButForNamedLimits) {
  vqsupport::SocketListener printer;
  PrinterApp app;
  std::string error;
  ASSERT_TRUE(app.Start(error)) << error;
  ASSERT_TRUE(app.AddPrinter("office", "velmora-sample", printer.uri(), error)) << error;
  WriteDocuments(app.root());

  // ipp-2.0.test runs ipp-1.1.test first.
  const char* const files[] = {
      "ipp-2.0.test",    "ipp-everywhere.test", "print-job.test", "print-job-and-wait.test",
      "create-job.test", "validate-job.test",   "get-jobs.test",  "get-printer-attributes.test",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // A copy beside the documents; run with time for the sanitizer build's slower jobs.
    const std::string copy = app.root() + "/" + file;
    vqsupport::WriteFile(copy, vqsupport::ReadFile(kIppToolFiles + file));
    vqsupport::RunOptions options;
    options.seconds = 300;
    const auto r = vqsupport::Run({"ipptool", "-t", "-I", "-T", "30", "-f",
                                   kSource + "/samples/sample.pdf", app.PrinterUri("office"), copy},
                                  options);
    ASSERT_NE(r.output.find("\"" + app.root()), std::string::npos) << "no report: " << r.output;
    EXPECT_EQ(r.output.find("cannot be read"), std::string::npos) << r.output;
    // The printing half of the IPP Everywhere file ran, on the rasters written above.
    if (std::string(file) == "ipp-everywhere.test") {
      EXPECT_TRUE(std::regex_search(r.output,
                                    std::regex(R"(Print document-a4 @ 600dpi, srgb-8\s+\[PASS\])")))
          << r.output;
      EXPECT_TRUE(std::regex_search(
          r.output, std::regex(R"(Print onepage-letter @ 600dpi, sgray-8, gzip\s+\[PASS\])")))
          << r.output;
    }
    for (const auto& failure : Failures(file, r.output)) {
      bool named = false;
      for (const auto& limit : Limits()) named = named || std::regex_search(failure, limit.failure);
      EXPECT_TRUE(named) << failure;
    }
  }
  // The application is still there after every file.
  EXPECT_EQ(::kill(app.pid(), 0), 0) << app.Log();
}

}  // namespace
}  // namespace printerapptest
