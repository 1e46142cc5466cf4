/*
 * Keeps the print dialog's last destination, collation and orientation in a preference file under
 * the user's config folder. Saving and loading share the same three keys, so a change to how one
 * writes a value must be matched in the other. An empty path stands for no config folder, and
 * saving refuses it.
 */
#include "vq/dialog/remembered.h"

#include <cstdlib>
#include <filesystem>

#include "vq/prefs/prefs.h"
#include "vq/userdirs/userdirs.h"

namespace vq::dialog {
namespace {

constexpr const char* kDestinationKey = "destination";
constexpr const char* kCollateKey = "collate";
constexpr const char* kOrientationKey = "orientation-requested";

}  // namespace

std::string RememberedPath() {
  const std::filesystem::path config = userdirs::ConfigHome();
  return config.empty() ? std::string() : (config / "velmora/print-dialog").string();
}

// A file that cannot be read yields the default choices; the error text is dropped, so callers
// cannot tell this from an empty file.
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
  // A missing key reads as empty text, so it fails this test and adds no setting, just like an
  // unknown value.
  if (const auto collate = get(kCollateKey); collate == "true" || collate == "false")
    remembered.standard.emplace_back(kCollateKey, collate);
  if (const auto orientation = get(kOrientationKey); orientation == "3" || orientation == "4")
    remembered.standard.emplace_back(kOrientationKey, orientation);
  return remembered;
}

bool SaveRemembered(const std::string& path, const std::string& destination,
                    const StandardSettings& standard, std::string& error) {
  if (path.empty()) {
    error = "there is no home folder to keep the dialog's choices in";
    return false;
  }
  prefs::PreferenceFile file(path, 0600);
  file.Set(kDestinationKey, destination);
  file.Set(kCollateKey, standard.collate ? "true" : "false");
  switch (standard.orientation) {
    case Orientation::kAutomatic:
      // Automatic has no number of its own; loading adds no orientation when the key is absent.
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
