// CUPS's own ipptool conformance files run against the application on a loopback port, its
// printer an AppSocket listener. Every failed expectation must be one of the limits named below,
// each with the reason the application cannot do better; anything else fails the test.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <sstream>

#include "printer_app_harness.h"
#include "socket_listener.h"

namespace printerapptest {
namespace {

const std::string kIppToolFiles = "/usr/share/cups/ipptool/";

struct Limit {
  std::regex failure;  // matched against "FILE: TEST: REASON"
  const char* why;
};

// What the standard files ask that the application does not give, and why.
const std::vector<Limit>& Limits() {
  static const std::vector<Limit> limits = {};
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
    if (reason.rfind("RECEIVED:", 0) == 0 || reason.rfind("status-code", 0) == 0) continue;
    failures.push_back(file + ": " + test + ": " + reason);
  }
  return failures;
}

TEST(PrinterAppConformance, CupsIppToolFilesPassButForNamedLimits) {
  vqsupport::SocketListener printer;
  PrinterApp app;
  std::string error;
  ASSERT_TRUE(app.Start(error)) << error;
  ASSERT_TRUE(app.AddPrinter("office", "velmora-sample", printer.uri(), error)) << error;

  const std::string document = kSource + "/samples/sample.pdf";
  const char* const files[] = {
      "ipp-1.1.test",    "ipp-2.0.test",      "ipp-everywhere.test", "print-job.test",
      "create-job.test", "validate-job.test", "get-jobs.test",       "get-job-attributes.test",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const auto r =
        app.IppTool(vqsupport::ReadFile(kIppToolFiles + file), "office", {"-I", "-f", document});
    ASSERT_FALSE(r.output.empty()) << "ipptool gave no report";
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
