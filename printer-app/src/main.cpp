// velmora-printer-app: the Velmora PDF printers as IPP Everywhere printers, on PAPPL.
#include <pappl/pappl.h>

#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app.h"
#include "job_stream.h"
#include "printer_driver.h"

int main(int argc, char* argv[]) {
  if (argc > 1 && std::strcmp(argv[1], printerapp::kJobStreamHelperArg) == 0)
    return printerapp::RunJobStreamHelper(argc, argv);

  printerapp::AppContext app;
  std::vector<std::string> problems;
  app.catalog = printerapp::DriverCatalog::Scan(printerapp::DriverCatalog::FoldersFromEnvironment(),
                                                problems);
  for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", printerapp::kAppName, p.c_str());

  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "%s: cannot find its own program file\n", printerapp::kAppName);
    return 1;
  }
  self[n] = '\0';
  app.helperPath = self;

  app.drivers = app.catalog.PapplDrivers();
  return papplMainloop(argc, argv, "1.0.0", nullptr, static_cast<int>(app.drivers.size()),
                       app.drivers.data(), nullptr, printerapp::DriverCallback, nullptr, nullptr,
                       printerapp::CreateSystem, printerapp::PrintUsage, &app);
}
