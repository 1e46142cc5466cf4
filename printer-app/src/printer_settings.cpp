/*
 * Checks an uploaded public key, keeps it in a folder per printer, and points each job's
 * configuration at it. An upload goes from StoreKey through CanonicalPublicKey to WriteAtomically,
 * so a refused text leaves the stored key as it was. WriteFilterConfig later puts the key's path,
 * not its text, into a copy of the application's configuration. The object holds nothing but the
 * folder's path: whether a printer has a key is looked up on disk at each call.
 */
#include "printer_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "secblobenc/secblobenc.h"
#include "vq/config.h"

namespace printerapp {
namespace {

constexpr std::size_t kMaxKeyText = 16 * 1024;

// Writes `text` to `path` through a temporary file in the same folder, synced, then renamed.
bool WriteAtomically(const std::string& path, std::string_view text, std::string& error) {
  const std::string temp = path + ".new";
  // O_TRUNC reuses a temporary file left by an interrupted write, and O_NOFOLLOW fails if that
  // name is a symbolic link.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  std::string_view rest = text;
  bool ok = true;
  // write() may take only part of the text, so the loop goes on with the rest; an interrupted call
  // is simply repeated.
  while (ok && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close() stands first so that the descriptor is released even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
// The size is tested first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

}  // namespace

std::optional<std::string> CanonicalPublicKey(std::string_view text, std::string& error) {
  if (text.find("PRIVATE KEY") != std::string_view::npos) {
    error =
        "This is a private key. Upload the printer's public key; its private key must stay "
        "in the printer.";
    return std::nullopt;
  }
  std::string lines(text);  // a file saved with CR LF lines is the same key
  std::erase(lines, '\r');
  const std::string_view pem = Trimmed(lines);
  // Exactly one PEM block and nothing around it: anything else could hide a second key.
  const bool spki = StartsWith(pem, "-----BEGIN PUBLIC KEY-----\n") &&
                    EndsWith(pem, "\n-----END PUBLIC KEY-----");
  const bool pkcs1 = StartsWith(pem, "-----BEGIN RSA PUBLIC KEY-----\n") &&
                     EndsWith(pem, "\n-----END RSA PUBLIC KEY-----");
  // Two keys pasted together also start and end correctly, so the BEGIN lines are counted: such a
  // file gives 2 and is refused.
  std::size_t blocks = 0;
  for (std::size_t at = pem.find("-----BEGIN"); at != std::string_view::npos;
       at = pem.find("-----BEGIN", at + 1))
    ++blocks;
  if ((!spki && !pkcs1) || blocks != 1) {
    error = "The file must hold exactly one RSA public key in PEM format and nothing else.";
    return std::nullopt;
  }
  // The BIO reads the characters in place, so `lines`, which `pem` points into, must outlive it.
  Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  Key key(nullptr, EVP_PKEY_free);
  if (in && spki) {
    key.reset(PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr));
  } else if (in) {
    if (RSA* rsa = PEM_read_bio_RSAPublicKey(in.get(), nullptr, nullptr, nullptr)) {
      key.reset(EVP_PKEY_new());
      // On success the EVP_PKEY owns `rsa`; only when the hand-over fails must it be freed here.
      if (!key || EVP_PKEY_assign_RSA(key.get(), rsa) != 1) {
        RSA_free(rsa);
        key.reset();
      }
    }
  }
  // A "PUBLIC KEY" block can also carry other kinds of key, such as elliptic curve ones, so
  // parsing alone does not prove RSA.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
    error = "The file is not an RSA public key in PEM format.";
    return std::nullopt;
  }
  // Only the key itself is kept, in the one standard form, whatever else the upload carried.
  Bio out(BIO_new(BIO_s_mem()), BIO_free);
  char* data = nullptr;
  if (!out || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1) {
    error = "The key could not be encoded.";
    return std::nullopt;
  }
  // `data` points into memory that `out` owns, hence the copy into a string.
  const long length = BIO_get_mem_data(out.get(), &data);
  std::string canonical(data, static_cast<std::size_t>(length));
  if (!secblobenc::PrinterKeyFromText(canonical)) {
    error = "The RSA key cannot be used to encrypt for the printer.";
    return std::nullopt;
  }
  return canonical;
}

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
  const std::optional<std::string> key = CanonicalPublicKey(pem, error);
  if (!key) return false;
  // Only the last folder level is created, so the settings folder must exist; EEXIST is normal
  // from the second upload on.
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  return WriteAtomically(keyPath(), *key, error);
}

// An empty result has two meanings, told apart by `error`: it is left untouched when there is no
// key and set when writing fails. The caller should pass it in empty.
std::string PrinterSettings::WriteFilterConfig(const std::string& jobFolder,
                                               std::string& error) const {
  if (!HasKey()) return "";
  std::ostringstream text;
  std::ifstream base(vq::config::ConfigPath());
  std::string line;
  while (std::getline(base, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // 23 is the length of the setting's name. Indented lines match too, while one commented out
    // with a leading # is copied like the rest.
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
