// velmora-printer-app: the Velmora PDF printers as IPP Everywhere printers, on PAPPL.
#include <pappl/pappl.h>

#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "job_credentials.h"
#include "job_stream.h"
#include "printer_driver.h"
#include "stream_server.h"

namespace {

// PAPPL's `submit` sends only the options the printer lists as job creation attributes, so it
// would drop a passcode or password and print the job unprotected: such a submit is refused.
bool SubmitCarriesASecret(int argc, char* argv[]) {
  if (argc < 2 || std::strcmp(argv[1], "submit") != 0) return false;
  for (int i = 2; i < argc; ++i) {
    const char* text = nullptr;
    // Both spellings count: "-o name=value" takes the next argument and skips it in the loop,
    // "-oname=value" starts after the two letters. A lone "-o" at the end yields an empty text and
    // so no options.
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      text = argv[++i];
    else if (std::strncmp(argv[i], "-o", 2) == 0)
      text = argv[i] + 2;
    if (!text) continue;
    cups_option_t* options = nullptr;
    // One -o may carry several options, as in "copies=2 job-password=1234", so the text is parsed
    // and looked up by name instead of compared as a whole.
    const int n = cupsParseOptions(text, 0, &options);
    bool secret = false;
    for (const char* name : {printerapp::kJobPasswordAttr, printerapp::kAccountingPasswordAttr})
      secret = secret || cupsGetOption(name, n, options) != nullptr;
    cupsFreeOptions(n, options);
    if (secret) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The two helper modes come before anything of PAPPL or the driver catalog: a child started for
  // one job must go straight to its work and leave with that status as its exit code.
  if (argc > 1 && std::strcmp(argv[1], printerapp::kJobStreamHelperArg) == 0)
    return printerapp::RunJobStreamHelper(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], printerapp::kJobStreamServerArg) == 0)
    return printerapp::RunStreamServer(printerapp::kStreamServerControlFd);

  if (SubmitCarriesASecret(argc, argv)) {
    std::fprintf(stderr,
                 "%s: submit cannot send job-password or %s; the job was not sent. Print secure "
                 "or accounted jobs through a CUPS queue or another IPP client.\n",
                 printerapp::kAppName, printerapp::kAccountingPasswordAttr);
    return 1;
  }

  printerapp::AppContext app;
  std::vector<std::string> problems;
  app.catalog = printerapp::DriverCatalog::Scan(printerapp::DriverCatalog::FoldersFromEnvironment(),
                                                problems);
  // Problems found in the scan are printed but do not stop the start.
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", printerapp::kAppName, p.c_str());

  char self[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for it: n is at most PATH_MAX - 1 and
  // self[n] stays inside the array. MakeJobStream later starts this path again in helper mode.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "%s: cannot find its own program file\n", printerapp::kAppName);
    return 1;
  }
  self[n] = '\0';
  app.helperPath = self;

  app.drivers = app.catalog.PapplDrivers();
  // The driver table and the callback data both point into `app`, which lives on this stack frame
  // until the main loop returns.
  return papplMainloop(argc, argv, "1.0.0", nullptr, static_cast<int>(app.drivers.size()),
                       app.drivers.data(), nullptr, printerapp::DriverCallback, nullptr, nullptr,
                       printerapp::CreateSystem, printerapp::PrintUsage, &app);
}
