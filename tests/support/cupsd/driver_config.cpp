/*
 * Builds a driver configuration folder for a test and edits single settings in an existing file.
 * WriteDriverConfig copies the inputs first, so the file it writes last names only copies that
 * exist.
 */
#include "driver_config.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "process.h"

namespace vqsupport {
namespace fs = std::filesystem;

std::string WriteDriverConfig(const std::string& folder, const DriverConfig& config,
                              std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0755);
  const std::string table = folder + "/velmora.convs";
  const std::string key = folder + "/printer-public.pem";
  for (const auto& [from, to] :
       {std::pair{config.conversionTable, table}, std::pair{config.publicKey, key}}) {
    // A folder that could not be created also ends here, since the copy into it fails and puts its
    // own reason in `ec`.
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
      error = "cannot copy " + from + ": " + ec.message();
      return "";
    }
    ::chmod(to.c_str(), 0644);
  }
  const std::string path = folder + "/pdfdriver.conf";
  if (!WriteFile(path, "converter_dir = " + config.converterDir + "\nconversion_tables = " + table +
                           "\nprinter_public_key_file = " + key +
                           "\njob_copy_flag_path = " + folder + "/no-job-copies\n")) {
    error = "cannot write " + path;
    return "";
  }
  return path;
}

bool SetConfigValue(const std::string& file, const std::string& key, const std::string& value) {
  if (!fs::exists(file)) return false;
  std::istringstream in(ReadFile(file));
  std::string out, line;
  bool set = false;
  for (; std::getline(in, line);) {
    std::string bare = line;
    if (bare.starts_with("# ")) bare.erase(0, 2);
    // The first non-blank after the key must be the equals sign, so key `job` does not match a
    // line `job_copy_flag_path = x`.
    const bool names = bare.starts_with(key) &&
                       bare.find_first_not_of(' ', key.size()) == bare.find('=', key.size());
    // The first match, commented or not, takes the new value; later active lines for the key are
    // dropped so that none can override it.
    if (names && !set) {
      out += key + " = " + value + "\n";
      set = true;
    } else if (!names || line.starts_with("#")) {
      out += line + "\n";
    }
  }
  if (!set) out += key + " = " + value + "\n";
  // WriteFile sets the mode itself, so the file's present permission bits are passed on to survive
  // the rewrite.
  struct stat st {};
  ::stat(file.c_str(), &st);
  return WriteFile(file, out, st.st_mode & 07777);
}

}  // namespace vqsupport
