// The driver's configuration file: `key = value` lines, `#` comments.
// Path: $VELMORA_PDFDRIVER_CONF, else /etc/velmora/pdfdriver.conf. A missing file or key means the
// built-in default; a key that is present but invalid is an error naming the key, never a silent
// fallback (key material above all).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "secblobenc/secblobenc.h"

namespace vq::config {

inline constexpr const char* kConfigEnv = "VELMORA_PDFDRIVER_CONF";
inline constexpr const char* kDefaultConfigPath = "/etc/velmora/pdfdriver.conf";

struct DriverConfig {
  secblobenc::PrinterKey printerKey = secblobenc::BuiltinPrinterKey();
  secblobenc::StorageSeeds seeds = secblobenc::BuiltinStorageSeeds();
  std::string jobCopyFlagPath = "/Library/Printers/VELMORA/vqjobcopy";
  std::vector<std::string> conversionTables = {"/usr/share/cups/mime/apple.convs",
                                               "/usr/share/cups/mime/mime.convs",
                                               "/etc/cups/apple.convs", "/etc/cups/mime.convs"};
  std::string converterDir = "/usr/libexec/cups/filter/";  // always ends in '/'
  std::string adminGroup = "admin";
};

struct LoadResult {
  std::optional<DriverConfig> config;
  std::string error;  // one line, names the file and the key; empty when config is set
  explicit operator bool() const { return config.has_value(); }
};

// The path in force: $VELMORA_PDFDRIVER_CONF when set and not empty, else the default.
std::string ConfigPath();
// Reads the file at ConfigPath().
LoadResult Load();
// Reads the file at `path`; a missing file gives the defaults.
LoadResult LoadFile(const std::string& path);
// Parses configuration text; `origin` names it in errors. Relative key-file paths are taken as they
// are.
LoadResult Parse(const std::string& text, const std::string& origin);

}  // namespace vq::config
