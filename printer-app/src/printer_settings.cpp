#include "printer_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "secblobenc/secblobenc.h"
#include "vq/config.h"

namespace printerapp {
namespace {

constexpr std::size_t kMaxKeyText = 16 * 1024;

// Writes `text` to `path` through a temporary file in the same folder, synced, then renamed.
bool WriteAtomically(const std::string& path, std::string_view text, std::string& error) {
  const std::string temp = path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  std::string_view rest = text;
  bool ok = true;
  while (ok && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

PrinterSettings PrinterSettings::ForPrinter(const std::string& settingsDir, int printerId) {
  PrinterSettings s;
  s.folder_ = settingsDir + "/printer-" + std::to_string(printerId);
  return s;
}

bool PrinterSettings::HasKey() const { return ::access(keyPath().c_str(), R_OK) == 0; }

bool PrinterSettings::StoreKey(std::string_view pem, std::string& error) const {
  if (pem.empty()) {
    error = "The key file is empty.";
    return false;
  }
  if (pem.size() > kMaxKeyText) {
    error = "The key file is too large to be a public key.";
    return false;
  }
  if (pem.find("PRIVATE KEY") != std::string_view::npos) {
    error =
        "This is a private key. Upload the printer's public key; its private key must stay "
        "in the printer.";
    return false;
  }
  if (!secblobenc::PrinterKeyFromText(pem)) {
    error = "The file is not an RSA public key in PEM format.";
    return false;
  }
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  return WriteAtomically(keyPath(), pem, error);
}

std::string PrinterSettings::WriteFilterConfig(const std::string& jobFolder,
                                               std::string& error) const {
  if (!HasKey()) return "";
  std::ostringstream text;
  std::ifstream base(vq::config::ConfigPath());
  std::string line;
  while (std::getline(base, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 23, "printer_public_key_file") == 0)
      continue;
    text << line << '\n';
  }
  text << "printer_public_key_file = " << keyPath() << '\n';
  const std::string path = jobFolder + "/pdfdriver.conf";
  if (!WriteAtomically(path, text.str(), error)) return "";
  return path;
}

}  // namespace printerapp
