// The driver configuration a test's filters read: written into a folder the scheduler's lp user
// can read, naming the system's converters, a conversion table and the test printer's public key.
#pragma once

#include <string>

namespace vqsupport {

struct DriverConfig {
  std::string conversionTable;  // copied in
  std::string publicKey;        // PEM, copied in
  std::string converterDir = "/usr/lib/cups/filter/";
};

// Writes <folder>/pdfdriver.conf with copies of the table and key beside it, job copies off;
// answers its path, or "" with `error`.
std::string WriteDriverConfig(const std::string& folder, const DriverConfig& config,
                              std::string& error);

// Sets `key = value` in an existing configuration file: the line that sets it (or its commented
// example) replaced, else one added. False when the file cannot be read or written.
bool SetConfigValue(const std::string& file, const std::string& key, const std::string& value);

}  // namespace vqsupport
