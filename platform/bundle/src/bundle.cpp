/*
 * Opens a plug-in bundle folder and answers questions about its information, localized strings,
 * resources and help pages. Open parses Info.json once and keeps the result in a shared Info;
 * WithIdentifier runs Open on each candidate subfolder until an identifier matches. The
 * information getters treat a missing key and a value of the wrong type alike, as nullopt.
 * LocalizedString and HelpFolder choose their folder through UserLanguage, which reads the
 * environment again on each call. String tables are parsed by ParseStringsTable when first needed
 * and stay in Info, so copies of a Bundle share them.
 */
#include "vq/bundle.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vq::bundle {

struct Bundle::Info {
  nlohmann::json json;
  // String tables parsed on first use, by "<lang>.lproj/<Table>.strings"; absent files as nullopt.
  mutable std::map<std::string, std::optional<std::map<std::string, std::string>>> tables;
};

namespace {

// Nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pointer refers into `info`, so it is valid only while that JSON object lives unchanged.
const nlohmann::json* Find(const nlohmann::json& info, std::string_view key) {
  auto it = info.find(std::string(key));
  return it == info.end() ? nullptr : &*it;
}

// Folders from the environment come before the installed one and so win when two bundles share an
// identifier. Empty parts are dropped: "/a::/b" gives "/a", "/b", then the installed folder.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  if (const char* env = std::getenv(kBundlePathEnv); env != nullptr) {
    std::string_view rest = env;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const auto part = rest.substr(0, colon);
      if (!part.empty()) folders.emplace_back(part);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  folders.emplace_back(VQ_INSTALLED_BUNDLE_DIR);
  return folders;
}

}  // namespace

std::optional<Bundle> Bundle::Open(const std::filesystem::path& dir, std::string* error) {
  const auto text = ReadFile(dir / "Info.json");
  if (!text) {
    if (error) *error = "cannot read " + (dir / "Info.json").string();
    return std::nullopt;
  }
  auto info = std::make_shared<Info>();
  // With exceptions off, a syntax error yields a discarded value, which is not an object, so
  // malformed text and a non-object such as "[1]" both end in the error below.
  info->json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!info->json.is_object()) {
    if (error) *error = (dir / "Info.json").string() + ": not a JSON object";
    return std::nullopt;
  }
  Bundle bundle;
  bundle.path_ = dir;
  bundle.info_ = std::move(info);
  return bundle;
}

std::optional<Bundle> Bundle::WithIdentifier(std::string_view id) {
  for (const auto& folder : SearchFolders()) {
    std::error_code ec;
    // With the error code, a folder that can't be opened gives an empty iteration and the search
    // moves on to the next one.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_directory(ec)) continue;
      // No error text is requested: a subfolder that is no bundle is simply passed over.
      auto bundle = Open(entry.path());
      if (bundle && bundle->Identifier() == id) return bundle;
    }
  }
  return std::nullopt;
}

std::string Bundle::Identifier() const { return InfoString(kIdentifierKey).value_or(""); }

bool Bundle::HasInfoKey(std::string_view key) const {
  return info_ && Find(info_->json, key) != nullptr;
}

std::optional<std::string> Bundle::InfoString(std::string_view key) const {
  if (!info_) return std::nullopt;
  const auto* value = Find(info_->json, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

namespace {
std::vector<std::string> Strings(const nlohmann::json& array) {
  std::vector<std::string> out;
  for (const auto& item : array) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}
}  // namespace

std::optional<std::vector<std::string>> Bundle::InfoStringArray(std::string_view key) const {
  if (!info_) return std::nullopt;
  const auto* value = Find(info_->json, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  return Strings(*value);
}

std::optional<std::vector<std::vector<std::string>>> Bundle::InfoStringArrays(
    std::string_view key) const {
  if (!info_) return std::nullopt;
  const auto* value = Find(info_->json, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::vector<std::string>> out;
  // Items that are not arrays are dropped, so later ones move up, while an inner array without
  // strings stays as an empty list: [["a", 1], "b", []] gives {{"a"}, {}}.
  for (const auto& item : *value) {
    if (item.is_array()) out.push_back(Strings(item));
  }
  return out;
}

std::string Bundle::LocalizedString(std::string_view key, std::string_view table,
                                    std::string_view fallback) const {
  // The table name may come from a PPD attribute: it never names a file outside the bundle.
  if (table.empty() || table.find('/') != std::string_view::npos || table == "..") {
    return std::string(fallback);
  }
  const std::string file = std::string(table) + ".strings";
  // The fallback works per key, not per table: a key missing from the user's table is still looked
  // up in "en" and then "Base".
  for (const std::string& lang : {UserLanguage(), std::string("en"), std::string("Base")}) {
    if (lang.empty() || !info_) continue;
    const std::string relative = lang + ".lproj/" + file;
    auto cached = info_->tables.find(relative);
    if (cached == info_->tables.end()) {
      std::optional<std::map<std::string, std::string>> parsed;
      if (const auto text = ReadFile(path_ / relative)) parsed = ParseStringsTable(*text);
      // An absent file is stored too, as nullopt, so it is not tried again on later lookups.
      cached = info_->tables.emplace(relative, std::move(parsed)).first;
    }
    if (!cached->second) continue;
    if (auto it = cached->second->find(std::string(key)); it != cached->second->end()) {
      return it->second;
    }
  }
  return std::string(fallback);
}

std::optional<std::filesystem::path> Bundle::ResourcePath(std::string_view name,
                                                          std::string_view type,
                                                          std::string_view subdir) const {
  // Resource names come from PPDs and tables: never let one leave the bundle.
  const std::string file =
      type.empty() ? std::string(name) : std::string(name) + "." + std::string(type);
  if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") {
    return std::nullopt;
  }
  const auto path = (subdir.empty() ? path_ : path_ / subdir) / file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

std::filesystem::path Bundle::HelpFolder(std::string_view page) const {
  const std::filesystem::path english = path_ / "Help";
  const std::string lang = UserLanguage();
  // A language code names a folder: one that could leave the bundle is not a language.
  if (lang.empty() || lang == "en" || lang.find_first_of("/\\") != std::string::npos ||
      lang.starts_with('.'))
    return english;
  const std::filesystem::path local = path_ / (lang + ".lproj") / "Help";
  std::error_code ec;
  // The local book is chosen only if it holds this very page; the English folder is returned
  // without checking that the page exists there.
  if (page.empty() || !std::filesystem::is_regular_file(local / page, ec)) return english;
  return local;
}

std::map<std::string, std::string> ParseStringsTable(std::string_view text) {
  std::map<std::string, std::string> table;
  std::size_t i = 0;
  auto skipSpaceAndComments = [&] {
    while (i < text.size()) {
      // The cast matters: isspace is undefined for negative values, which plain char can give for
      // UTF-8 bytes.
      if (std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
      } else if (text.substr(i, 2) == "/*") {
        const auto end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? text.size() : end + 2;
      } else if (text.substr(i, 2) == "//") {
        const auto end = text.find('\n', i);
        i = end == std::string_view::npos ? text.size() : end + 1;
      } else {
        break;
      }
    }
  };
  // Reads one quoted string at `i` and leaves `i` after its closing quote. On false, `out` may
  // hold a partial string, so callers must not use it.
  auto quoted = [&](std::string& out) {
    if (i >= text.size() || text[i] != '"') return false;
    ++i;
    while (i < text.size() && text[i] != '"') {
      char c = text[i++];
      if (c == '\\' && i < text.size()) {
        c = text[i++];
        switch (c) {
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          case 'r':
            c = '\r';
            break;
          // An escape not listed stands for its own character, which covers \" and \\.
          default:
            break;
        }
      }
      out.push_back(c);
    }
    if (i >= text.size()) return false;
    ++i;
    return true;
  };
  while (true) {
    skipSpaceAndComments();
    if (i >= text.size()) break;
    std::string key;
    std::string value;
    bool ok = quoted(key);
    skipSpaceAndComments();
    ok = ok && i < text.size() && text[i] == '=';
    if (ok) {
      ++i;
      skipSpaceAndComments();
      ok = quoted(value);
    }
    // Stored before the semicolon is sought, so a last entry without one still counts; a repeated
    // key keeps its last value.
    if (ok) table[key] = value;
    // Resynchronise at the end of the entry.
    const auto semi = text.find(';', i);
    if (semi == std::string_view::npos) break;
    i = semi + 1;
  }
  return table;
}

std::string UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string lang = value;
    // Cuts territory, encoding and modifier: "pt_BR.UTF-8" gives "pt". The first non-empty
    // variable decides alone, so LC_ALL=C gives "en" whatever LANG says.
    lang = lang.substr(0, lang.find_first_of("_.@"));
    if (lang == "C" || lang == "POSIX") return "en";
    return lang;
  }
  return "en";
}

}  // namespace vq::bundle
