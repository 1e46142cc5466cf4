// Remembered values between print jobs: a per-user file and an any-user file, each a map from key
// to string. Writes are atomic (temporary file, fsync, rename) and made under an exclusive lock,
// re-reading the file first, so that two dialogs saving at once never lose each other's values.
//
// The file is text: a header line, then one "key=value" line per key with backslash, '=', CR and
// LF escaped, and a '#' that begins a key written "\#". Lines beginning with '#' are comments;
// comments and lines that do not parse are kept verbatim, in their place, when the file is
// rewritten.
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
  // `mode` is given to the file when it is written; `group` (when not -1) becomes its group, and
  // the folder counts as shared by that group: a link in place of the file is refused. The lock
  // beside the file is never opened through a link, nor used unless it is a plain file owned by
  // the user, root or (shared folder) the group.
  // Folders of the path that do not exist yet are created with exactly `folderMode` (whatever the
  // umask) and `group`; folders that exist are left as they are.
  PreferenceFile(std::string path, mode_t mode, gid_t group = static_cast<gid_t>(-1),
                 mode_t folderMode = 0700);

  const std::string& path() const { return path_; }
  std::optional<std::string> Get(const std::string& key) const;
  // A pending change; nullopt removes the key. Kept until Synchronize() writes it. An empty key
  // cannot be stored and is ignored.
  void Set(const std::string& key, std::optional<std::string> value);
  bool HasPendingChanges() const { return !pending_.empty(); }
  // Locks, re-reads, applies the pending changes and, when there were any, replaces the file.
  // False with a message in `error` when the file could not be locked, read or written; the
  // pending changes are then kept. A file that cannot be read completely is never replaced: only
  // a file that does not exist counts as empty.
  bool Synchronize(std::string& error);

  // The whole content of a file, as parsed (for tests and inspection). An empty map when the file
  // does not exist; nullopt with a message when it exists but cannot be read to its end (an I/O
  // error, no permission, not a regular file, ...).
  static std::optional<std::map<std::string, std::string>> ReadFile(const std::string& path,
                                                                    std::string& error);

 private:
  // A file in a folder shared by a group: a link in its place is refused.
  bool Shared() const { return group_ != static_cast<gid_t>(-1); }

  std::string path_;
  mode_t mode_;
  gid_t group_;
  mode_t folderMode_;
  std::map<std::string, std::optional<std::string>> pending_;
};

// Test seam: the read(2) through which preference files are read, so that a test can make a read
// fail part way. nullptr restores read(2). Returns the function it replaces. For tests only.
using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t count);
ReadFunction SetReadFunctionForTesting(ReadFunction read);

enum class Domain { CurrentUser, AnyUser };

struct Locations {
  std::string
      userFile;  // empty: no home folder; mode 0600; a folder the store creates gets mode 0700
  std::string anyUserFile;  // mode 0664, group of the administrators; a folder the store creates
                            // gets mode 02775 and the same group (packaging installs the default)
};
// $XDG_CONFIG_HOME (else ~/.config; a relative value is ignored)/velmora/pdfdriver-preferences for
// the user, none without a home folder (reads find nothing, writes fail); for any user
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
