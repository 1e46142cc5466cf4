// Settings of one printer that PAPPL's state does not hold: the printer's public key, uploaded
// by the administrator, that the job stream's passwords are encrypted for. Kept in a folder per
// printer beside the application's state file.
#pragma once

#include <string>
#include <string_view>

namespace printerapp {

class PrinterSettings {
 public:
  // The settings of printer `printerId` under `settingsDir` (nothing is created yet).
  static PrinterSettings ForPrinter(const std::string& settingsDir, int printerId);

  const std::string& folder() const { return folder_; }
  std::string keyPath() const { return folder_ + "/printer-key.pem"; }
  bool HasKey() const;

  // Stores the key when it is an RSA public key in PEM (or the Base64 DER text); the file is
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
