#include "vq/prefs/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "vq/fdio.h"
#include "vq/userdirs/userdirs.h"

namespace vq::prefs {

namespace {

using Fd = vq::fdio::UniqueFd;
using vq::fdio::WriteAll;

constexpr const char* kHeader = "# velmora pdfdriver preferences: key=value, escaped";

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '=':
        out += "\\=";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A key as written: escaped, and with a leading '#' escaped too, as a line that begins with '#' is
// a comment.
std::string EscapeKey(const std::string& key) {
  std::string out = Escape(key);
  if (!out.empty() && out[0] == '#') out.insert(0, 1, '\\');
  return out;
}

// Splits one line at its first unescaped '='; false for a malformed line.
bool ParseLine(const std::string& line, std::string& key, std::string& value) {
  std::string* target = &key;
  bool seenEquals = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\') {
      if (++i >= line.size()) return false;
      switch (line[i]) {
        case '\\':
          *target += '\\';
          break;
        case 'n':
          *target += '\n';
          break;
        case 'r':
          *target += '\r';
          break;
        case '=':
          *target += '=';
          break;
        case '#':
          *target += '#';
          break;
        default:
          return false;
      }
    } else if (c == '=' && !seenEquals) {
      seenEquals = true;
      target = &value;
    } else {
      *target += c;
    }
  }
  return seenEquals && !key.empty();
}

std::string Errno(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Holds flock() on the lock file beside the preference file; the preference file itself is
// replaced by rename, so it cannot carry the lock.
//
// The any-user folder is writable by every administrator, and the lock is opened by every user,
// root included: a link planted there must never make us create or open a file elsewhere. So the
// lock is never opened through a symbolic link, and only a plain file with one name, owned by
// this user, by root or (in a shared folder) by the folder's group, is used.
class FileLock {
 public:
  // `group`: the group of a shared folder whose members may own the lock; -1 for none.
  FileLock(const std::string& path, int operation, gid_t group = static_cast<gid_t>(-1))
      : fd_(Open(path, group, error_)) {
    if (fd_.get() < 0) return;
    while (::flock(fd_.get(), operation) != 0) {
      if (errno != EINTR) {
        error_ = Errno("cannot lock", path);
        return;
      }
    }
    locked_ = true;
  }
  ~FileLock() {
    if (locked_) ::flock(fd_.get(), LOCK_UN);
  }
  bool locked() const { return locked_; }
  const std::string& error() const { return error_; }

 private:
  // The lock file may belong to another user (another administrator made the any-user file);
  // flock() works on a descriptor opened for reading as well. O_NONBLOCK: a FIFO in its place
  // must not block the dialog; it is refused below.
  static int Open(const std::string& path, gid_t group, std::string& error) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0664));
    if (fd.get() < 0 && errno == EACCES) fd = Fd(::open(path.c_str(), O_RDONLY | kFlags));
    if (fd.get() < 0) {
      error = errno == ELOOP ? "refusing the lock file " + path + ": it is a symbolic link"
                             : Errno("cannot open", path);
      return -1;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
      error = Errno("cannot read", path);
      return -1;
    }
    const bool owner = st.st_uid == ::getuid() || st.st_uid == 0 ||
                       (group != static_cast<gid_t>(-1) && st.st_gid == group);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || !owner) {
      error = "refusing the lock file " + path + ": " +
              (!S_ISREG(st.st_mode) ? "not a regular file"
               : st.st_nlink != 1   ? "it has more than one name (a hard link)"
                                    : "it belongs to another user");
      return -1;
    }
    return fd.release();
  }
  std::string error_;
  Fd fd_;
  bool locked_ = false;
};

std::atomic<ReadFunction> readFunction{nullptr};

// A file as read: its lines in order, the header left out, and the values of its entries.
struct Document {
  struct Line {
    bool entry;        // a "key=value" line
    std::string text;  // the key of an entry; else the line verbatim (a comment, a damaged line)
  };
  std::vector<Line> lines;
  std::map<std::string, std::string> values;
};

// Reads the whole file. A file that does not exist is empty; any other failure, including one
// part way through, is an error, so that a partial read is never taken for the whole file.
//
// In a shared folder (`shared`), a link in place of the file is refused: whatever it pointed at,
// read by root's dialog, would be written back into the shared file.
std::optional<Document> ReadDocument(const std::string& path, std::string& error,
                                     bool shared = false) {
  Document document;
  // O_NONBLOCK: a FIFO in place of the file must not block the dialog; it is refused below.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (shared ? O_NOFOLLOW : 0)));
  if (fd.get() < 0) {
    if (errno == ENOENT) return document;  // no file yet: no values
    error = shared && errno == ELOOP ? "refusing " + path + ": it is a symbolic link"
                                     : Errno("cannot open", path);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = Errno("cannot read", path);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot read " + path + ": " +
            (S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return std::nullopt;
  }
  ReadFunction read = readFunction.load();
  if (!read) read = ::read;
  std::string text;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Errno("cannot read", path);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }

  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line == kHeader) continue;  // written again, once, at the top
    std::string key, value;
    // A comment or a damaged line is no value, but stays in the file as it is.
    if (line.empty() || line[0] == '#' || !ParseLine(line, key, value)) {
      document.lines.push_back({false, line});
      continue;
    }
    document.lines.push_back({true, key});
    document.values[key] = value;
  }
  return document;
}

// The file's text: the header, every line in its place with entries brought up to date (a key
// that appears more than once is written once, where it first appeared, with its last value),
// then the keys that are new.
std::string Render(const Document& document) {
  std::ostringstream out;
  out << kHeader << '\n';
  std::set<std::string> written;
  for (const auto& line : document.lines) {
    if (!line.entry) {
      out << line.text << '\n';
      continue;
    }
    auto it = document.values.find(line.text);
    if (it == document.values.end() || !written.insert(line.text).second) continue;
    out << EscapeKey(it->first) << '=' << Escape(it->second) << '\n';
  }
  for (const auto& [key, value] : document.values)
    if (!written.count(key)) out << EscapeKey(key) << '=' << Escape(value) << '\n';
  return out.str();
}

// Creates the folders of `dir` that do not exist, each with exactly `mode` (the umask would take
// the group's write and set-group-ID bits of the any-user folder) and `group`. Folders that exist
// keep their mode.
bool MakeFolders(const std::filesystem::path& dir, mode_t mode, gid_t group, std::string& error) {
  if (dir.empty()) return true;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return true;  // not a folder: the lock reports it
  if (dir.has_parent_path() && dir.parent_path() != dir &&
      !MakeFolders(dir.parent_path(), mode, group, error))
    return false;
  // Private until it has its group and mode.
  if (::mkdir(dir.c_str(), 0700) != 0) {
    if (errno == EEXIST) return true;  // made by another process meanwhile
    error = Errno("cannot create folder", dir.string());
    return false;
  }
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  bool ok = fd.get() >= 0;
  // The group first: chown may clear the set-group-ID bit.
  if (ok && group != static_cast<gid_t>(-1))
    ok = ::fchown(fd.get(), static_cast<uid_t>(-1), group) == 0;
  ok = ok && ::fchmod(fd.get(), mode) == 0;
  if (!ok) {
    error = Errno("cannot set the group and mode of folder", dir.string());
    ::rmdir(dir.c_str());
    return false;
  }
  return true;
}

}  // namespace

ReadFunction SetReadFunctionForTesting(ReadFunction read) { return readFunction.exchange(read); }

PreferenceFile::PreferenceFile(std::string path, mode_t mode, gid_t group, mode_t folderMode)
    : path_(std::move(path)), mode_(mode), group_(group), folderMode_(folderMode) {}

std::optional<std::map<std::string, std::string>> PreferenceFile::ReadFile(const std::string& path,
                                                                           std::string& error) {
  auto document = ReadDocument(path, error);
  if (!document) return std::nullopt;
  return std::move(document->values);
}

std::optional<std::string> PreferenceFile::Get(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (path_.empty()) return std::nullopt;
  std::string error;
  FileLock lock(path_ + ".lock", LOCK_SH, group_);
  auto document = ReadDocument(path_, error, Shared());
  if (!document) return std::nullopt;
  const auto& values = document->values;
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void PreferenceFile::Set(const std::string& key, std::optional<std::string> value) {
  if (key.empty()) return;  // "=value" would not read back as a key
  pending_[key] = std::move(value);
}

bool PreferenceFile::Synchronize(std::string& error) {
  if (pending_.empty()) return true;
  if (path_.empty()) {
    error = "no home folder to keep the preferences in (HOME is not set)";
    return false;
  }
  std::filesystem::path target(path_);
  if (target.has_parent_path() && !MakeFolders(target.parent_path(), folderMode_, group_, error))
    return false;
  FileLock lock(path_ + ".lock", LOCK_EX, group_);
  if (!lock.locked()) {
    error = lock.error();
    return false;
  }
  // What cannot be read completely is not replaced: writing what was read would lose the rest.
  auto document = ReadDocument(path_, error, Shared());
  if (!document) {
    error += " (the file is left as it is; the changes are kept)";
    return false;
  }
  for (const auto& [key, value] : pending_) {
    if (value)
      document->values[key] = *value;
    else
      document->values.erase(key);
  }

  std::string temp = path_ + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  Fd fd(::mkstemp(name.data()));
  if (fd.get() < 0) {
    error = Errno("cannot create", temp);
    return false;
  }
  std::string tempPath(name.data());
  bool ok = ::fchmod(fd.get(), mode_) == 0;
  if (ok && group_ != static_cast<gid_t>(-1))
    ok = ::fchown(fd.get(), static_cast<uid_t>(-1), group_) == 0;
  ok = ok && WriteAll(fd.get(), Render(*document)) && ::fsync(fd.get()) == 0;
  if (!ok || ::rename(tempPath.c_str(), path_.c_str()) != 0) {
    error = Errno("cannot write", path_);
    ::unlink(tempPath.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
  pending_.clear();
  return true;
}

Locations DefaultLocations() {
  Locations locations;
  // Without a home folder there is no user file: it is not written anywhere else.
  if (const auto configHome = userdirs::ConfigHome(); !configHome.empty())
    locations.userFile = (configHome / "velmora/pdfdriver-preferences").string();
  std::string systemDir = "/var/lib/velmora";
  if (const char* dir = std::getenv("VELMORA_PDFDRIVER_PREFS_DIR"); dir && *dir) systemDir = dir;
  locations.anyUserFile = systemDir + "/pdfdriver-preferences";
  return locations;
}

LegacyPreferences::LegacyPreferences(Locations locations, std::function<bool()> isAdmin,
                                     gid_t adminGroup)
    : user_(locations.userFile, 0600, static_cast<gid_t>(-1), 0700),
      // Set-group-ID, so that whatever is made in the folder has the administrators' group too.
      anyUser_(locations.anyUserFile, 0664, adminGroup, 02775),
      isAdmin_(std::move(isAdmin)) {}

void LegacyPreferences::SetValue(const std::string& key, std::optional<std::string> value,
                                 Domain domain) {
  file(domain).Set(key, std::move(value));
}

std::optional<std::string> LegacyPreferences::CopyValue(const std::string& key,
                                                        Domain domain) const {
  return file(domain).Get(key);
}

bool LegacyPreferences::Synchronize(Domain domain) {
  lastError_.clear();
  if (domain == Domain::AnyUser && file(domain).HasPendingChanges() && !(isAdmin_ && isAdmin_())) {
    lastError_ = "only administrators may change the preferences of every user";
    return false;
  }
  return file(domain).Synchronize(lastError_);
}

}  // namespace vq::prefs
