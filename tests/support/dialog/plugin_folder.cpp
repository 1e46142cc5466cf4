/*
 * Makes a fresh temporary folder the plug-in path of the whole process and, on destruction, unsets
 * that variable without restoring an earlier value, so the lifetimes of two such folders should
 * not overlap.
 */
#include "plugin_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "vq/dialog/plugin_loader.h"

namespace dialogtest {
namespace fs = std::filesystem;

PluginFolder::PluginFolder() {
  char pattern[] = "/tmp/vqdialog-plugins-XXXXXX";
  path_ = ::mkdtemp(pattern);
  ::setenv(vq::dialog::kPluginPathVariable, path_.c_str(), 1);
}

PluginFolder::~PluginFolder() {
  ::unsetenv(vq::dialog::kPluginPathVariable);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void PluginFolder::Add(const std::string& built, const std::string& name) {
  fs::copy_file(built, path_ / name, fs::copy_options::overwrite_existing);
  ::chmod((path_ / name).c_str(), 0755);
}

void PluginFolder::Write(const std::string& name, const std::string& text, unsigned mode) {
  // The temporary stream closes at the end of this statement, before the mode changes.
  std::ofstream(path_ / name, std::ios::binary) << text;
  ::chmod((path_ / name).c_str(), mode);
}

}  // namespace dialogtest
