// Settings of one printer that PAPPL's state does not hold: the printer's public key, uploaded
// by the administrator, that the job stream's passwords are encrypted for. Kept in a folder per
// printer beside the application's state file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace printerapp {

// The one RSA public key of an upload, re-encoded as a PEM "PUBLIC KEY"; anything more (a second
// block, a private key, text around it) or anything else is refused, with `error` saying why.
std::optional<std::string> CanonicalPublicKey(std::string_view text, std::string& error);

class PrinterSettings {
 public:
  // The settings of printer `printerId` under `settingsDir` (nothing is created yet).
  static PrinterSettings ForPrinter(const std::string& settingsDir, int printerId);

  const std::string& folder() const { return folder_; }
  std::string keyPath() const { return folder_ + "/printer-key.pem"; }
  bool HasKey() const;

  // Stores the key, re-encoded, when the text is exactly one RSA public key in PEM; the file is
  // replaced atomically. On refusal returns false and `error` says why in a sentence.
  bool StoreKey(std::string_view pem, std::string& error) const;

  // Writes a driver configuration for one job into `jobFolder`: the application's configuration
  // with this printer's key. Returns its path, or "" when the printer has no key of its own (the
  // application's configuration then applies as it is). `error` is set when it cannot be written.
  std::string WriteFilterConfig(const std::string& jobFolder, std::string& error) const;

 private:
  std::string folder_;
};

}  // namespace printerapp
