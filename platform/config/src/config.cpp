/*
 * Turns configuration text into a DriverConfig or a one-line error. Load picks the path, LoadFile
 * reads the whole file into memory, and Parse walks it line by line over a DriverConfig that
 * starts with the built-in defaults, so a key overrides only its own field. The first bad line
 * ends the parse with a LoadResult that holds no config, so callers never see a half-applied file.
 * When a key is repeated, the last one wins.
 */
#include "vq/config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vq::config {
namespace {

// Strips blanks at both ends; '\r' is in the set so that files with CRLF line ends parse the same.
// Text made of blanks alone gives an empty string.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Succeeds only on exactly two hex digits per byte, high digit first: "3f" gives 3 << 4 | 15 = 63.
// A bad digit midway leaves the earlier bytes of `out` already written, so on false the caller
// must discard it, as Parse does by dropping its whole config.
template <std::size_t N>
bool ParseHex(const std::string& text, std::array<std::uint8_t, N>& out) {
  if (text.size() != 2 * N) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < N; ++i) {
    const int hi = nibble(text[2 * i]);
    const int lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return true;
}

// Empty parts are dropped, so "/a::/b:" gives /a and /b, and text of colons alone gives an empty
// list, which Parse rejects.
std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ':');) {
    part = Trim(part);
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

LoadResult Error(const std::string& origin, const std::string& key, const std::string& why) {
  LoadResult r;
  r.error = origin + ": " + key + ": " + why;
  return r;
}

}  // namespace

std::string ConfigPath() {
  const char* env = std::getenv(kConfigEnv);
  return (env != nullptr && *env != '\0') ? env : kDefaultConfigPath;
}

LoadResult Load() { return LoadFile(ConfigPath()); }

LoadResult LoadFile(const std::string& path) {
  // Only a file that does not exist means "use the defaults"; one we may not read is an error.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) {
    LoadResult r;
    r.config.emplace();
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error(path, "file", "cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

LoadResult Parse(const std::string& text, const std::string& origin) {
  DriverConfig cfg;
  std::stringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits the line, so a value may itself contain '='.
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      return Error(origin, "line " + std::to_string(lineNo), "expected `key = value`");
    }
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));

    if (key == "printer_public_key_file") {
      std::ifstream keyFile(value, std::ios::binary);
      if (!keyFile) return Error(origin, key, "cannot read " + value);
      std::stringstream keyText;
      keyText << keyFile.rdbuf();
      auto printerKey = secblobenc::PrinterKeyFromText(keyText.str());
      if (!printerKey) return Error(origin, key, value + " is not an RSA public key");
      cfg.printerKey = std::move(*printerKey);
    } else if (key == "storage_seed1") {
      if (!ParseHex(value, cfg.seeds.seed1)) return Error(origin, key, "expected 64 hex digits");
    } else if (key == "storage_seed2") {
      if (!ParseHex(value, cfg.seeds.seed2)) return Error(origin, key, "expected 64 hex digits");
    } else if (key == "storage_seed3") {
      if (!ParseHex(value, cfg.seeds.seed3)) return Error(origin, key, "expected 32 hex digits");
    } else if (key == "job_copy_flag_path") {
      if (value.empty()) return Error(origin, key, "empty path");
      cfg.jobCopyFlagPath = value;
    } else if (key == "conversion_tables") {
      cfg.conversionTables = SplitColons(value);
      if (cfg.conversionTables.empty()) return Error(origin, key, "no table path");
    } else if (key == "converter_dir") {
      if (value.empty()) return Error(origin, key, "empty path");
      // Keeps the trailing '/' that the field promises: "/opt/f" becomes "/opt/f/". The empty
      // check must come first, since back() on an empty string is undefined.
      cfg.converterDir = value.back() == '/' ? value : value + "/";
    } else if (key == "admin_group") {
      if (value.empty()) return Error(origin, key, "empty group name");
      cfg.adminGroup = value;
    } else {
      return Error(origin, key, "unknown key");
    }
  }
  LoadResult r;
  r.config = std::move(cfg);
  return r;
}

}  // namespace vq::config
