// The printer models the application offers: one PAPPL driver per PPD found in the PPD folders.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <string_view>
#include <vector>

namespace printerapp {

// Where PPDs are looked for: $VELMORA_PPD_PATH (folders separated by ':') or the installed folder.
inline constexpr const char* kPpdPathEnv = "VELMORA_PPD_PATH";
inline constexpr const char* kDefaultPpdDir = "/usr/share/ppd/velmora";

struct DriverEntry {
  std::string name;         // the PPD file's name without ".ppd", as a keyword
  std::string description;  // the PPD's NickName
  std::string deviceId;     // IEEE 1284 device ID built from the PPD
  std::string ppdPath;
};

class DriverCatalog {
 public:
  // Reads every *.ppd in the folders; PPDs that libcups cannot open are reported in `problems`.
  static DriverCatalog Scan(const std::vector<std::string>& folders,
                            std::vector<std::string>& problems);
  // The folders named by the environment, or the installed folder.
  static std::vector<std::string> FoldersFromEnvironment();

  const DriverEntry* Find(std::string_view name) const;
  const std::vector<DriverEntry>& entries() const { return entries_; }
  // PAPPL's driver list; its strings point into this catalog, which must outlive the system.
  std::vector<pappl_pr_driver_t> PapplDrivers() const;

 private:
  std::vector<DriverEntry> entries_;
};

}  // namespace printerapp
