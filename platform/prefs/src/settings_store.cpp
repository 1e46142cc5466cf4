/*
 * Filters values by key suffix on their way between print settings and a preference file, and
 * keeps nothing but the path between calls.
 */
#include "vq/prefs/settings_store.h"

namespace vq::prefs {

namespace {
constexpr std::string_view kRememberedSuffix = "Reference";
}

SettingsBackedStore::SettingsBackedStore(std::string userFile) : path_(std::move(userFile)) {}

bool SettingsBackedStore::IsRememberedKey(std::string_view key) {
  // The bare suffix is no key, and the size test keeps the subtraction below from wrapping.
  return key.size() > kRememberedSuffix.size() &&
         key.substr(key.size() - kRememberedSuffix.size()) == kRememberedSuffix;
}

int SettingsBackedStore::LoadInto(vq::host::PrintSettings& settings) const {
  std::string error;
  auto values = PreferenceFile::ReadFile(path_, error);
  if (!values) return 0;
  int copied = 0;
  for (const auto& [key, value] : *values) {
    if (!IsRememberedKey(key) || settings.IsLocked(key)) continue;
    if (settings.SetValue(key, value, false) == vq::host::kSettingsNoErr) ++copied;
  }
  return copied;
}

bool SettingsBackedStore::SaveFrom(const vq::host::PrintSettings& settings, std::string& error) {
  PreferenceFile file(path_, 0600);
  // Keys only the file has stay there, as just the keys set here are merged in.
  for (const std::string& key : settings.Keys())
    if (IsRememberedKey(key)) file.Set(key, settings.GetValue(key));
  return file.Synchronize(error);
}

}  // namespace vq::prefs
