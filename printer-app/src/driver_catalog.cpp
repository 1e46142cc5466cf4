/*
 * Builds the list of printer models from PPD files and hands it to PAPPL. Folder names come from
 * the environment or the installed default, the scan turns readable PPDs into entries with unique
 * names, and lookups and PAPPL's driver list then read those entries. The driver list holds
 * pointers into the entries, so the scan has to be complete before it is made.
 */
#include "driver_catalog.h"

#include <cups/ppd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ppd_capabilities.h"

namespace printerapp {
namespace fs = std::filesystem;

std::vector<std::string> DriverCatalog::FoldersFromEnvironment() {
  std::vector<std::string> folders;
  const char* env = std::getenv(kPpdPathEnv);
  std::string_view rest = env && *env ? env : kDefaultPpdDir;
  while (!rest.empty()) {
    // Empty parts are skipped, so a::b gives a and b. A value of only colons gives no folder at
    // all, not the default.
    const std::size_t colon = rest.find(':');
    if (colon != 0) folders.emplace_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

DriverCatalog DriverCatalog::Scan(const std::vector<std::string>& folders,
                                  std::vector<std::string>& problems) {
  DriverCatalog catalog;
  for (const auto& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder, ec))
      if (item.path().extension() == ".ppd") files.push_back(item.path());
    // A folder that cannot be opened is reported and the others are still scanned.
    if (ec) {
      problems.push_back(folder + ": " + ec.message());
      continue;
    }
    // Directory order is unspecified; sorting decides which file wins when two in one folder give
    // the same keyword.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::string error;
      auto caps = ReadCapabilities(file.string(), error);
      if (!caps) {
        problems.push_back(error);
        continue;
      }
      DriverEntry entry;
      entry.name = KeywordFromPpdName(file.stem().string());
      if (catalog.Find(entry.name)) continue;  // an earlier folder wins
      entry.description = caps->makeAndModel;
      entry.deviceId = "MFG:" + caps->manufacturer + ";MDL:" + caps->modelName + ";CMD:PDF;";
      entry.ppdPath = file.string();
      catalog.entries_.push_back(std::move(entry));
    }
  }
  return catalog;
}

const DriverEntry* DriverCatalog::Find(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<pappl_pr_driver_t> DriverCatalog::PapplDrivers() const {
  std::vector<pappl_pr_driver_t> drivers;
  for (const auto& e : entries_)
    drivers.push_back({e.name.c_str(), e.description.c_str(), e.deviceId.c_str(), nullptr});
  return drivers;
}

}  // namespace printerapp
