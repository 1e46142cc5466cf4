// A scratch plug-in folder for one test: plug-in files copied in, named by VELMORA_PDE_PATH while
// it lives, removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dialogtest {

class PluginFolder {
 public:
  PluginFolder();
  ~PluginFolder();
  PluginFolder(const PluginFolder&) = delete;
  PluginFolder& operator=(const PluginFolder&) = delete;

  // Copies a built plug-in in under `name` (mode 0755).
  void Add(const std::string& built, const std::string& name);
  // Writes a file with `text` under `name` and `mode`.
  void Write(const std::string& name, const std::string& text, unsigned mode);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace dialogtest
