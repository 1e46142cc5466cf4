#include "vq/dialog/plugin_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <set>

#ifndef VQ_PDE_INSTALL_DIR
#define VQ_PDE_INSTALL_DIR "/usr/lib/velmora/pde"
#endif

namespace vq::dialog {
namespace fs = std::filesystem;

Plugin::~Plugin() {
  if (handle_) ::dlclose(handle_);
}

std::vector<fs::path> PluginFolders() {
  std::vector<fs::path> folders;
  if (const char* extra = std::getenv(kPluginPathVariable)) {
    std::string list = extra;
    std::size_t start = 0;
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) folders.emplace_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  folders.emplace_back(VQ_PDE_INSTALL_DIR);
  return folders;
}

namespace {

// Code that another user could have replaced is not run in this user's dialog.
bool SafeToLoad(const fs::path& file, std::string& why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    why = "cannot be read";
    return false;
  }
  if (st.st_uid != 0 && st.st_uid != ::getuid()) {
    why = "belongs to another user";
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    why = "is writable by other users";
    return false;
  }
  return true;
}

std::unique_ptr<Plugin> LoadOne(const fs::path& file, std::string& why) {
  if (!SafeToLoad(file, why)) return nullptr;
  ::dlerror();
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    why = error ? error : "cannot be loaded";
    return nullptr;
  }
  auto entry = reinterpret_cast<VqPdeFactoryEntry>(::dlsym(handle, kVqPdeFactoryEntryName));
  if (!entry) {
    ::dlclose(handle);
    why = std::string("has no entry point ") + kVqPdeFactoryEntryName;
    return nullptr;
  }
  host::PDEFactory* factory = nullptr;
  try {
    factory = entry();
  } catch (const std::exception& e) {
    why = std::string("failed to start: ") + e.what();
  } catch (...) {
    why = "failed to start";
  }
  if (!factory) {
    if (why.empty()) why = "gave no factory";
    ::dlclose(handle);
    return nullptr;
  }
  return std::make_unique<Plugin>(file, handle, factory);
}

}  // namespace

PluginScan LoadPlugins(const std::vector<fs::path>& folders) {
  PluginScan scan;
  std::set<std::string> loaded;
  for (const auto& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".so" && it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      if (!loaded.insert(file.filename().string()).second) continue;
      std::string why;
      if (auto plugin = LoadOne(file, why))
        scan.plugins.push_back(std::move(plugin));
      else
        scan.messages.push_back("plug-in " + file.string() + " skipped: " + why);
    }
  }
  return scan;
}

}  // namespace vq::dialog
