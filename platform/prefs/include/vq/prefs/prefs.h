// Remembered values between print jobs: a per-user file and an any-user file, each a map from key
// to string. Writes are atomic (temporary file, fsync, rename) and made under an exclusive lock,
// re-reading the file first, so that two dialogs saving at once never lose each other's values.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vq::prefs {

// One preference file. Reads see the file as it is on disk plus this object's unsaved changes.
class PreferenceFile {
 public:
  // `mode` is given to the file when it is written; `group` (when not -1) becomes its group.
  PreferenceFile(std::string path, mode_t mode, gid_t group = static_cast<gid_t>(-1));

  const std::string& path() const { return path_; }
  std::optional<std::string> Get(const std::string& key) const;
  // A pending change; nullopt removes the key. Kept until Synchronize() writes it.
  void Set(const std::string& key, std::optional<std::string> value);
  bool HasPendingChanges() const { return !pending_.empty(); }
  // Locks, re-reads, applies the pending changes and, when there were any, replaces the file.
  // False with a message in `error` when the file could not be locked, read or written; the
  // pending changes are then kept.
  bool Synchronize(std::string& error);

  // The whole content of a file, as parsed (for tests and inspection).
  static std::optional<std::map<std::string, std::string>> ReadFile(const std::string& path,
                                                                    std::string& error);

 private:
  std::string path_;
  mode_t mode_;
  gid_t group_;
  std::map<std::string, std::optional<std::string>> pending_;
};

enum class Domain { CurrentUser, AnyUser };

struct Locations {
  std::string userFile;     // mode 0600
  std::string anyUserFile;  // mode 0664, group of the administrators
};
// $XDG_CONFIG_HOME (else ~/.config)/velmora/pdfdriver-preferences for the user; for any user
// $VELMORA_PDFDRIVER_PREFS_DIR (else /var/lib/velmora)/pdfdriver-preferences.
Locations DefaultLocations();

// The legacy store: values of any application on the current host, in the user's own domain or
// the any-user domain. Writing the any-user domain needs an administrator.
class LegacyPreferences {
 public:
  LegacyPreferences(Locations locations, std::function<bool()> isAdmin,
                    gid_t adminGroup = static_cast<gid_t>(-1));

  void SetValue(const std::string& key, std::optional<std::string> value, Domain domain);
  std::optional<std::string> CopyValue(const std::string& key, Domain domain) const;
  // Writes the domain's pending values. False for a non-administrator in the any-user domain
  // (nothing written) and when the file cannot be written; the reason is in lastError().
  bool Synchronize(Domain domain);
  const std::string& lastError() const { return lastError_; }

 private:
  PreferenceFile& file(Domain domain) { return domain == Domain::AnyUser ? anyUser_ : user_; }
  const PreferenceFile& file(Domain domain) const {
    return domain == Domain::AnyUser ? anyUser_ : user_;
  }

  PreferenceFile user_;
  PreferenceFile anyUser_;
  std::function<bool()> isAdmin_;
  std::string lastError_;
};

}  // namespace vq::prefs
