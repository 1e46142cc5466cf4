// Jobs per second for a 10-page PDF through velmora-printer-app to an AppSocket listener, against
// the same jobs through a private cupsd running JobFilter to the same listener, side by side in
// one run; then the application's memory over a long series of jobs. Both are sent over IPP by
// libcups from this process, so client costs are equal. Not a test: it reports, never fails on
// time.
#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "printer_app_harness.h"
#include "private_cupsd.h"
#include "process.h"
#include "socket_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kEndOfJob = "@PJL EOJ";
using printerapptest::kSource;

struct Target {
  std::string name;
  int port = 0;
  std::string resource;  // "/ipp/print/office" or "/printers/velmora"
};

bool Submit(const Target& t, const std::string& pdf, int n) {
  http_t* http = httpConnect2("localhost", t.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                              30000, nullptr);
  if (!http) {
    std::fprintf(stderr, "%s: cannot connect: %s\n", t.name.c_str(), std::strerror(errno));
    return false;
  }
  const std::string uri = "ipp://localhost:" + std::to_string(t.port) + t.resource;
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "bench");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               ("bench " + std::to_string(n)).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr, "two-sided-long-edge");
  ippDelete(cupsDoFileRequest(http, request, t.resource.c_str(), pdf.c_str()));
  const bool ok = cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  httpClose(http);
  return ok;
}

// Submits `jobs` jobs and waits until the listener has every stream; jobs per second.
double Run(const Target& t, vqsupport::SocketListener& printer, const std::string& pdf, int jobs) {
  const auto start = Clock::now();
  for (int i = 0; i < jobs; ++i)
    if (!Submit(t, pdf, i)) {
      std::fprintf(stderr, "%s: job %d was refused: %s\n", t.name.c_str(), i,
                   cupsLastErrorString());
      return 0;
    }
  int received = 0;
  while (received < jobs) {
    auto stream = printer.Next(300);
    if (!stream) {
      std::fprintf(stderr, "%s: only %d of %d streams arrived\n", t.name.c_str(), received, jobs);
      return 0;
    }
    // PAPPL keeps the connection open while jobs follow each other: count the streams' ends.
    for (std::size_t at = stream->find(kEndOfJob); at != std::string::npos;
         at = stream->find(kEndOfJob, at + 1))
      ++received;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return jobs / seconds;
}

long RssKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  int jobs = 30, rounds = 5, memoryJobs = 2000, fillSeconds = 70;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--jobs")) jobs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--memory-jobs")) memoryJobs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--fill-seconds")) fillSeconds = std::atoi(argv[i + 1]);
  }
  if (argc > 1 && !std::strcmp(argv[1], "--help")) {
    std::puts(
        "Usage: bench_printer_app [--jobs N] [--rounds R] [--fill-seconds S] [--memory-jobs M]\n"
        "Jobs per second of velmora-printer-app against cupsd + JobFilter (R rounds of N jobs\n"
        "each, alternating), then the application's memory: S seconds of jobs to fill PAPPL's\n"
        "history (default 70), then M jobs (default 2000). Needs root.");
    return 0;
  }
  if (auto why = vqsupport::PrivateCupsd::Unavailable()) {
    std::fprintf(stderr, "bench_printer_app: %s\n", why->c_str());
    return 2;
  }

  vqsupport::SocketListener printer;
  printerapptest::PrinterApp app;
  std::string error;
  if (!app.Start(error) || !app.AddPrinter("office", "velmora-sample", printer.uri(), error)) {
    std::fprintf(stderr, "printer application: %s\n", error.c_str());
    return 1;
  }
  // Ten pages: the sample's three, three times, and its first once more.
  const std::string sample = kSource + "/samples/sample.pdf";
  const std::string pdf = app.root() + "/ten-pages.pdf";
  const auto made = vqsupport::Run({"qpdf", "--empty", "--pages", sample, "1-3", sample, "1-3",
                                    sample, "1-3", sample, "1", "--", pdf});
  if (made.status != 0) {
    std::fprintf(stderr, "qpdf: %s\n", made.output.c_str());
    return 1;
  }

  vqsupport::PrivateCupsd cupsd;
  vqsupport::CupsdOptions options;
  options.filters = {JOBFILTER_PATH};
  options.driver =
      vqsupport::DriverConfig{kSource + "/packaging/velmora.convs", printerapptest::kPublicKey};
  if (!cupsd.Start(options, error) ||
      // Without an SNMP agent on the listener the socket backend waits seconds for supply
      // levels before it connects; PAPPL's socket device asks nothing.
      !cupsd.AddQueue("velmora", kSource + "/samples/velmora-sample.ppd",
                      printer.uri() + "/?snmp=false", error)) {
    std::fprintf(stderr, "cupsd: %s\n", error.c_str());
    return 1;
  }
  const Target viaApp{"velmora-printer-app", app.port(), "/ipp/print/office"};
  const Target viaCups{"cupsd + JobFilter",
                       std::atoi(cupsd.server().substr(cupsd.server().find(':') + 1).c_str()),
                       "/printers/velmora"};

  // Warm both up, then alternate so that neither gets the quieter machine.
  Run(viaApp, printer, pdf, 2);
  Run(viaCups, printer, pdf, 2);
  std::vector<double> appRates, cupsRates;
  for (int r = 0; r < rounds; ++r) {
    appRates.push_back(Run(viaApp, printer, pdf, jobs));
    cupsRates.push_back(Run(viaCups, printer, pdf, jobs));
  }
  std::sort(appRates.begin(), appRates.end());
  std::sort(cupsRates.begin(), cupsRates.end());
  const double appMedian = appRates[appRates.size() / 2];
  const double cupsMedian = cupsRates[cupsRates.size() / 2];
  std::printf("10-page PDF, %d jobs per round, %d rounds (medians)\n", jobs, rounds);
  std::printf("  %-22s %8.2f jobs/s\n", viaApp.name.c_str(), appMedian);
  std::printf("  %-22s %8.2f jobs/s\n", viaCups.name.c_str(), cupsMedian);
  std::printf("  ratio application / cupsd: %.2f (goal >= 1.5)\n",
              cupsMedian > 0 ? appMedian / cupsMedian : 0.0);

  // Memory. PAPPL keeps every job for a minute after it ends, on top of its history limit: fill
  // that first, then watch the resident size over the series, after every tenth of it.
  std::printf("\nvelmora-printer-app resident memory\n");
  const auto fillStart = Clock::now();
  int filled = 0;
  while (Clock::now() - fillStart < std::chrono::seconds(fillSeconds)) {
    if (Run(viaApp, printer, pdf, 50) == 0) return 1;
    filled += 50;
  }
  const long first = RssKiB(app.pid());
  std::printf("  history filled by %d jobs in %d s: %ld KiB\n", filled, fillSeconds, first);
  long last = first, peak = first;
  const int step = std::max(1, memoryJobs / 10);
  std::vector<double> fullRates;
  for (int done = 0; done < memoryJobs; done += step) {
    const double rate = Run(viaApp, printer, pdf, step);
    if (rate == 0) return 1;
    fullRates.push_back(rate);
    last = RssKiB(app.pid());
    peak = std::max(peak, last);
    std::printf("  %6d jobs: %7ld KiB  (%.2f jobs/s)\n", done + step, last, rate);
  }
  if (!fullRates.empty()) {
    std::sort(fullRates.begin(), fullRates.end());
    std::printf("  jobs/s with a full history (median): %.2f\n", fullRates[fullRates.size() / 2]);
  }
  std::printf("  over %d jobs: %+ld KiB at the end (%.1f%%), %+ld KiB at the peak (goal: flat)\n",
              memoryJobs, last - first, first > 0 ? 100.0 * (last - first) / first : 0.0,
              peak - first);
  return 0;
}
