// A plug-in bundle: a folder with its information (Info.json), layout files, string tables
// (<lang>.lproj/<Table>.strings with `"key" = "value";` lines) and help pages (Help/*.htm in
// English, <lang>.lproj/Help/*.htm in other languages).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq::bundle {

// The marker a string lookup answers when the key is missing.
inline constexpr const char* kNoTranslation = "no translation";
// Information key naming the bundle's help book.
inline constexpr const char* kHelpBookNameKey = "CFBundleHelpBookName";
inline constexpr const char* kIdentifierKey = "CFBundleIdentifier";
// Colon-separated folders searched for bundles by identifier (besides the installed ones).
inline constexpr const char* kBundlePathEnv = "VELMORA_PDFDRIVER_BUNDLES";

class Bundle {
 public:
  // Opens the bundle folder `dir`; nullopt when its Info.json is missing or not a JSON object.
  static std::optional<Bundle> Open(const std::filesystem::path& dir, std::string* error = nullptr);
  // Finds the bundle whose CFBundleIdentifier is `id` among the subfolders of the folders in
  // $VELMORA_PDFDRIVER_BUNDLES and the installed bundle folder (<datadir>/velmora/pde).
  static std::optional<Bundle> WithIdentifier(std::string_view id);

  const std::filesystem::path& Path() const { return path_; }
  std::string Identifier() const;

  bool HasInfoKey(std::string_view key) const;
  // An information value that is a string; nullopt when absent or of another type.
  std::optional<std::string> InfoString(std::string_view key) const;
  // An information value that is an array of strings (non-strings skipped).
  std::optional<std::vector<std::string>> InfoStringArray(std::string_view key) const;
  // An array of arrays of strings (as the product-mode entries are).
  std::optional<std::vector<std::vector<std::string>>> InfoStringArrays(std::string_view key) const;

  // Looks `key` up in the string table `table` of the user's language (then "en", then
  // "Base"); `fallback` when missing.
  std::string LocalizedString(std::string_view key, std::string_view table = "Localizable",
                              std::string_view fallback = kNoTranslation) const;

  // <bundle>/<subdir>/<name>.<type> when the file exists.
  std::optional<std::filesystem::path> ResourcePath(std::string_view name, std::string_view type,
                                                    std::string_view subdir = {}) const;
  // The help book folder for `page`: <bundle>/<lang>.lproj/Help in the user's language when
  // it holds that page, else the English book, <bundle>/Help.
  std::filesystem::path HelpFolder(std::string_view page) const;

 private:
  std::filesystem::path path_;
  struct Info;  // the parsed information; keeps the JSON library out of this header
  std::shared_ptr<const Info> info_;
};

// Parses a string table's text (`"key" = "value";` lines, `/* */` and `//` comments, the usual
// backslash escapes).
std::map<std::string, std::string> ParseStringsTable(std::string_view text);

// The user's language code from LC_ALL / LC_MESSAGES / LANG ("ja_JP.UTF-8" gives "ja").
std::string UserLanguage();

}  // namespace vq::bundle
