/*
 * Keeps the settings in a map ordered by key, which gives Keys and ToCupsOptions a stable order.
 * The lock is one-way: SetValue and Remove both refuse a locked entry, so nothing here can unlock,
 * change or delete it once set.
 */
#include "vq/host/print_settings.h"

namespace vq::host {

int PrintSettings::SetValue(std::string_view key, std::string_view value, bool locked) {
  if (key.empty()) return kSettingsParamErr;
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), Entry{std::string(value), locked});
    return kSettingsNoErr;
  }
  if (it->second.locked) return kSettingsParamErr;
  // Replaces the lock flag along with the value, so rewriting an unlocked entry with `locked` true
  // freezes it from then on.
  it->second = Entry{std::string(value), locked};
  return kSettingsNoErr;
}

std::optional<std::string> PrintSettings::GetValue(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second.value;
}

bool PrintSettings::IsLocked(std::string_view key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.locked;
}

bool PrintSettings::Remove(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.locked) return false;
  entries_.erase(it);
  return true;
}

std::vector<std::string> PrintSettings::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) keys.push_back(key);
  return keys;
}

std::string PrintSettings::ToCupsOptions() const {
  // cupsParseOptions reads a double-quoted value with backslash escapes, so every value survives
  // as it was stored, spaces, quotes and all.
  std::string out;
  for (const auto& [key, entry] : entries_) {
    if (!out.empty()) out.push_back(' ');
    out += key;
    out += "=\"";
    for (char c : entry.value) {
      // Escapes the two characters that would otherwise end or alter the quoted text: the value
      // a"b is written as "a\"b".
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

}  // namespace vq::host
