/*
 * Works out the user's home, configuration and data folders from the environment, falling back on
 * the password database for the home and on the home for the other two.
 */
#include "vq/userdirs/userdirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vq::userdirs {
namespace {

namespace fs = std::filesystem;

const char* AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // An empty value fails this test too, its first character being the terminator.
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

fs::path BaseFolder(const char* variable, const char* belowHome) {
  if (const char* value = AbsoluteVariable(variable)) return value;
  const fs::path home = Home();
  // Without this check a missing home would give a relative path such as .config.
  return home.empty() ? fs::path() : home / belowHome;
}

}  // namespace

fs::path Home() {
  if (const char* home = AbsoluteVariable("HOME")) return home;
  if (const passwd* pw = ::getpwuid(::getuid());
      pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return {};
}

fs::path ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

fs::path DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

}  // namespace vq::userdirs
