// Finds the print-dialog plug-ins and loads them: every "*.so" in the plug-in folders, opened
// with dlopen and asked for its entry point VqPdeFactory. A plug-in that cannot be loaded is
// skipped with a message; the dialog goes on without it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vq/host/panel.h"

namespace vq::dialog {

// Environment variable naming more plug-in folders (colon-separated), searched before the
// installed one; for tests and for trying a plug-in before installing it.
inline constexpr const char* kPluginPathVariable = "VELMORA_PDE_PATH";

// A loaded plug-in. The library stays loaded as long as this object lives, so every panel the
// factory made must be destroyed first.
class Plugin {
 public:
  Plugin(std::filesystem::path path, void* handle, host::PDEFactory* factory)
      : path_(std::move(path)), handle_(handle), factory_(factory) {}
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const std::filesystem::path& path() const { return path_; }
  host::PDEFactory& factory() const { return *factory_; }

 private:
  std::filesystem::path path_;
  void* handle_;
  host::PDEFactory* factory_;
};

// The folders to search: those of VELMORA_PDE_PATH, then the installed plug-in folder.
std::vector<std::filesystem::path> PluginFolders();

struct PluginScan {
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::vector<std::string> messages;  // one line per plug-in skipped
};

// Loads every plug-in of the folders, in folder order and by file name within a folder; a file
// name already loaded from an earlier folder is not loaded again. Missing folders are no error.
PluginScan LoadPlugins(const std::vector<std::filesystem::path>& folders);

}  // namespace vq::dialog
