/*
 * Turns attribute values of a PPD into resource names or file paths, checking each one before it
 * is handed out. The two name functions build a string and test it with IsSafeResourceName, while
 * the cache path goes through ResolveConstraintCacheFile, which resolves links and ".." before
 * comparing folders. ReadConstraintCache ties the steps together: attribute, path, stream, then a
 * reader that fills the caller's table. Each way it can stop early has its own result code.
 */
#include "FeaturesResources.h"

#include <syslog.h>

#include <algorithm>
#include <fstream>

#include "FeaturesTables.h"
#include "pde/CQuickXPPD.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "vq/host/host_services.h"

#ifndef VQ_FEATURES_DATA_DIR
#define VQ_FEATURES_DATA_DIR "/usr/share/velmora"
#endif
#ifndef VQ_FEATURES_PPD_DIR
#define VQ_FEATURES_PPD_DIR "/usr/share/ppd/velmora"
#endif

VQ_PDE_BEGIN

namespace {

// Null covers a missing PPD, a missing attribute and an attribute without a value alike. The
// pointer belongs to the PPD, so it must not outlive it.
const char* AttributeValue(ppd_file_t* ppd, const char* name) {
  if (!ppd) return nullptr;
  const std::string adjusted = FixPPDKeywordAccordingToType(ppd, name);
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, adjusted.c_str(), nullptr);
  return attr ? attr->value : nullptr;
}

// Compares path text only, so both arguments must already be canonical. Against "/a/b", "/a/b/c"
// gives "c" and passes, while "/a/x" gives "../x" and fails.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto rel = path.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

std::optional<std::string> LocalizableTableName(ppd_file_t* ppd) {
  if (!ppd) return std::nullopt;
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, kLocalizableFileIndexAttribute, nullptr);
  if (!attr || !attr->value) return std::nullopt;
  std::string name = std::string("Localizable") + attr->value;
  if (!IsSafeResourceName(name)) {
    syslog(LOG_WARNING, "PrintFeaturesPDE : string table name refused");
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> MarginsHelpPageName(ppd_file_t* ppd) {
  const char* value = AttributeValue(ppd, kLayoutSettingsAttribute);
  if (!value) return std::nullopt;
  const std::string name =
      GetAppFullResourceName(GetAppResourceName(value, 1), 1, "", kMarginsHelpPrefix);
  return IsSafeResourceName(name) ? name : std::string();
}

std::vector<std::filesystem::path> DefaultConstraintCacheFolders() {
  return {VQ_FEATURES_DATA_DIR, VQ_FEATURES_PPD_DIR};
}

std::optional<std::filesystem::path> ResolveConstraintCacheFile(
    std::string_view named, const std::vector<std::filesystem::path>& folders) {
  // System calls end a path at the first NUL, so a name holding one could be checked as one path
  // and opened as another.
  if (named.empty() || named.find('\0') != std::string_view::npos) return std::nullopt;
  const std::filesystem::path given(named);
  for (const auto& folder : folders) {
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) continue;
    const auto candidate =
        std::filesystem::weakly_canonical(given.is_absolute() ? given : folder / given, ec);
    if (ec || !IsInside(candidate, root)) continue;
    // The folder itself passes IsInside as ".", and weakly_canonical accepts missing tails; this
    // test drops both.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

CacheReadResult ReadConstraintCache(ppd_file_t* ppd, XConstraintTable& table,
                                    std::string_view panelName,
                                    const std::vector<std::filesystem::path>& folders) {
  const char* named = AttributeValue(ppd, kCDFSettingAttribute);
  if (!named) return CacheReadResult::kNoAttribute;
  const auto path = ResolveConstraintCacheFile(named, folders);
  if (!path) {
    syslog(LOG_WARNING,
           "PrintFeaturesPDE : constraint cache \"%.200s\" refused: not a file in the driver's "
           "data folders",
           named);
    return CacheReadResult::kRefused;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) return CacheReadResult::kUnreadable;
  const std::string section =
      std::string(panelName) + vq::host::CurrentHost().Profile().constraintSectionSuffix;
  CQuickXPPD reader(&table, section);
  in >> reader;
  return CacheReadResult::kRead;
}

VQ_PDE_END
