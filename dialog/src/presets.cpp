/*
 * Writes print presets into an lpoptions file as instances of a queue, one "Dest QUEUE/NAME
 * option=value ..." line each. PresetOptions picks the job options worth keeping; SavePreset
 * checks the name and the options, builds the line, merges it with the lines already there and
 * replaces the file through a temporary one. The input is checked before anything is written, so a
 * refused name or option leaves the file as it was. Failures come back as false with a message in
 * error.
 */
#include "vq/dialog/presets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "vq/dialog/dialog_host.h"
#include "vq/userdirs/userdirs.h"

namespace vq::dialog {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which a UTF-8 byte can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "Dest QUEUE/NAME ..." or "Default QUEUE/NAME ...": the kind and the destination it names.
bool ParseLine(const std::string& line, std::string& kind, std::string& dest) {
  std::istringstream in(line);
  if (!(in >> kind >> dest)) return false;
  return SameName(kind, "Dest") || SameName(kind, "Default");
}

// One option as libcups writes it into lpoptions: quoted with backslashes when it has to be. An
// empty value is quoted too: a bare name would read back as "true".
std::string FormatOption(const std::string& name, const std::string& value) {
  // A plain value stays bare, as in copies=2, while the value a"b is written as name="a\"b". A
  // blank needs the quotes but no backslash.
  if (!value.empty() && value.find_first_of(" \\\"'") == std::string::npos)
    return name + "=" + value;
  std::string text = name + "=\"";
  for (char c : value) {
    if (c == '"' || c == '\'' || c == '\\') text += '\\';
    text += c;
  }
  return text + '"';
}

bool HasControl(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::string UserLpoptionsPath() {
  const std::filesystem::path home = userdirs::Home();
  // Empty when there is no home folder; SavePreset turns that into a message.
  return home.empty() ? std::string() : (home / ".cups/lpoptions").string();
}

bool IsValidPresetName(std::string_view name, std::string& error) {
  if (name.empty()) {
    error = "give the preset a name";
    return false;
  }
  if (name.size() > 127) {
    error = "a preset name has at most 127 characters";
    return false;
  }
  for (unsigned char c : name) {
    // The first test also keeps a zero byte away from strchr, which would match it against the end
    // of its list. Bytes above 0x7f pass, so UTF-8 names are allowed, and the limit above counts
    // bytes.
    if (c <= 0x20 || c == 0x7f || std::strchr("/#\\\"'", c)) {
      error = "a preset name cannot hold blanks, control characters or any of / # \\ \" '";
      return false;
    }
  }
  return true;
}

OptionList PresetOptions(const OptionList& jobOptions, bool keepCredentials) {
  OptionList kept;
  for (const auto& [name, value] : jobOptions) {
    // These belong to one job or are kept elsewhere, so a preset leaves them out; credentials stay
    // only on request.
    if (IsRememberedKey(name) || name == "page-ranges" || name == kPageSizeArrayKey ||
        name == kMediaTypeArrayKey || name == kMediaColorArrayKey)
      continue;
    if (!keepCredentials && IsCredentialKey(name)) continue;
    kept.emplace_back(name, value);
  }
  return kept;
}

bool SavePreset(const std::string& path, const std::string& queue, const std::string& name,
                const OptionList& options, std::string& error) {
  if (!IsValidPresetName(name, error)) return false;
  if (path.empty()) {
    error = "there is no home folder to keep presets in";
    return false;
  }
  const std::string dest = queue + "/" + name;
  std::string line = "Dest " + dest;
  for (const auto& [option, value] : options) {
    // One line per destination: a line break would start another entry of the file.
    if (option.empty() || HasControl(option) || HasControl(value) ||
        option.find_first_of(" =\"'\\") != std::string::npos) {
      error = "the option \"" + option + "\" cannot be kept in a preset";
      return false;
    }
    line += " " + FormatOption(option, value);
  }

  // The file as it is: every other destination and comment stays.
  std::vector<std::string> lines;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path);
    if (!in) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      return false;
    }
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (in.bad()) {
      error = "cannot read " + path;
      return false;
    }
  }
  bool replaced = false;
  for (auto& l : lines) {
    std::string kind, named;
    if (!ParseLine(l, kind, named) || !SameName(named, dest)) continue;
    // When the entry being replaced is a Default line, the new line becomes one too, so that
    // saving does not cost the preset its place as default. Later entries for the same destination
    // are blanked and dropped when the text is put together.
    if (SameName(kind, "Default")) line.replace(0, 4, "Default");
    l = replaced ? std::string() : line;
    replaced = true;
  }
  if (!replaced) lines.push_back(line);

  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // Makes one level only, ~/.cups for the usual path; a folder that is already there is fine.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  // In the same folder as the target, since rename replaces a file in one step only within a file
  // system.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  for (const auto& l : lines)
    if (!l.empty()) text += l + "\n";
  // Only the owner may read the file, as a preset can hold credentials.
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the text; the loop goes on from there.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Data reaches the disk before the rename, so that a crash does not leave an empty file under
  // the real name.
  ok = ok && ::fsync(fd) == 0;
  // The close stands on the left of && so that it runs after a failure as well.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  // The message is built before the unlink, which could change errno.
  if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace vq::dialog
