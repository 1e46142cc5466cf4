// The job's print settings as the print dialog keeps them: string values under keys, each with a
// lock flag. When the host prints, the settings become the CUPS job options of the job.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq::host {

// Result codes of the store, in the host's classic numbering.
inline constexpr int kSettingsNoErr = 0;
inline constexpr int kSettingsParamErr = -50;  // empty key, or the key is locked

class PrintSettings {
 public:
  // Stores `value` under `key`. A locked entry keeps its value: later writes fail with
  // kSettingsParamErr, so a value an administrator locked cannot be overwritten by a panel.
  int SetValue(std::string_view key, std::string_view value, bool locked);
  std::optional<std::string> GetValue(std::string_view key) const;
  bool IsLocked(std::string_view key) const;
  bool Remove(std::string_view key);  // false when the key is absent or locked
  std::size_t size() const { return entries_.size(); }

  // Every entry as a CUPS job option ("key=value" pairs, values quoted as cupsParseOptions reads
  // them), in key order.
  std::string ToCupsOptions() const;
  std::vector<std::string> Keys() const;

 private:
  struct Entry {
    std::string value;
    bool locked = false;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace vq::host
