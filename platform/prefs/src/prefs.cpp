#include "vq/prefs/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vq::prefs {

namespace {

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

// An open file descriptor, closed on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Holds flock() on the lock file beside the preference file; the preference file itself is
// replaced by rename, so it cannot carry the lock.
class FileLock {
 public:
  FileLock(const std::string& path, int operation) : fd_(Open(path)) {
    if (fd_.get() < 0) return;
    while (::flock(fd_.get(), operation) != 0) {
      if (errno != EINTR) return;
    }
    locked_ = true;
  }
  ~FileLock() {
    if (locked_) ::flock(fd_.get(), LOCK_UN);
  }
  bool locked() const { return locked_; }

 private:
  // The lock file may belong to another user (another administrator made the any-user file);
  // flock() works on a descriptor opened for reading as well.
  static int Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
  }
  Fd fd_;
  bool locked_ = false;
};

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PreferenceFile::PreferenceFile(std::string path, mode_t mode, gid_t group)
    : path_(std::move(path)), mode_(mode), group_(group) {}

std::optional<std::map<std::string, std::string>> PreferenceFile::ReadFile(const std::string& path,
                                                                           std::string& error) {
  std::map<std::string, std::string> values;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return values;  // no file yet: no values
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = Errno("cannot read", path);
    return std::nullopt;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string key, value;
    // A damaged line loses only itself, never the rest of the file.
    if (ParseLine(line, key, value)) values[key] = value;
  }
  return values;
}

std::optional<std::string> PreferenceFile::Get(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  std::string error;
  FileLock lock(path_ + ".lock", LOCK_SH);
  auto values = ReadFile(path_, error);
  if (!values) return std::nullopt;
  auto it = values->find(key);
  if (it == values->end()) return std::nullopt;
  return it->second;
}

void PreferenceFile::Set(const std::string& key, std::optional<std::string> value) {
  pending_[key] = std::move(value);
}

bool PreferenceFile::Synchronize(std::string& error) {
  if (pending_.empty()) return true;
  std::filesystem::path target(path_);
  std::error_code ec;
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ec);
  }
  FileLock lock(path_ + ".lock", LOCK_EX);
  if (!lock.locked()) {
    error = Errno("cannot lock", path_ + ".lock");
    return false;
  }
  auto values = ReadFile(path_, error);
  if (!values) return false;
  for (const auto& [key, value] : pending_) {
    if (value)
      (*values)[key] = *value;
    else
      values->erase(key);
  }
  std::ostringstream out;
  out << kHeader << '\n';
  for (const auto& [key, value] : *values) out << Escape(key) << '=' << Escape(value) << '\n';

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
  ok = ok && WriteAll(fd.get(), out.str()) && ::fsync(fd.get()) == 0;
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
  std::string configHome;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    configHome = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    configHome = std::string(home) + "/.config";
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    configHome = std::string(pw->pw_dir) + "/.config";
  } else {
    configHome = ".";
  }
  locations.userFile = configHome + "/velmora/pdfdriver-preferences";
  std::string systemDir = "/var/lib/velmora";
  if (const char* dir = std::getenv("VELMORA_PDFDRIVER_PREFS_DIR"); dir && *dir) systemDir = dir;
  locations.anyUserFile = systemDir + "/pdfdriver-preferences";
  return locations;
}

LegacyPreferences::LegacyPreferences(Locations locations, std::function<bool()> isAdmin,
                                     gid_t adminGroup)
    : user_(locations.userFile, 0600),
      anyUser_(locations.anyUserFile, 0664, adminGroup),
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
