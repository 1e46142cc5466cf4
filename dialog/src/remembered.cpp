#include "vq/dialog/remembered.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "vq/prefs/prefs.h"

namespace vq::dialog {
namespace {

constexpr const char* kDestinationKey = "destination";
constexpr const char* kCollateKey = "collate";
constexpr const char* kOrientationKey = "orientation-requested";

}  // namespace

std::string RememberedPath() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/velmora/print-dialog";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h)
    home = h;
  else if (const passwd* pw = ::getpwuid(::getuid()))
    home = pw->pw_dir;
  return home + "/.config/velmora/print-dialog";
}

Remembered LoadRemembered(const std::string& path) {
  Remembered remembered;
  std::string error;
  const auto values = prefs::PreferenceFile::ReadFile(path, error);
  if (!values) return remembered;
  auto get = [&](const char* key) {
    const auto it = values->find(key);
    return it == values->end() ? std::string() : it->second;
  };
  remembered.destination = get(kDestinationKey);
  if (const auto collate = get(kCollateKey); collate == "true" || collate == "false")
    remembered.standard.emplace_back(kCollateKey, collate);
  if (const auto orientation = get(kOrientationKey); orientation == "3" || orientation == "4")
    remembered.standard.emplace_back(kOrientationKey, orientation);
  return remembered;
}

bool SaveRemembered(const std::string& path, const std::string& destination,
                    const StandardSettings& standard, std::string& error) {
  prefs::PreferenceFile file(path, 0600);
  file.Set(kDestinationKey, destination);
  file.Set(kCollateKey, standard.collate ? "true" : "false");
  switch (standard.orientation) {
    case Orientation::kAutomatic:
      file.Set(kOrientationKey, std::nullopt);
      break;
    case Orientation::kPortrait:
      file.Set(kOrientationKey, "3");
      break;
    case Orientation::kLandscape:
      file.Set(kOrientationKey, "4");
      break;
  }
  return file.Synchronize(error);
}

}  // namespace vq::dialog
