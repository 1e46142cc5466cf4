// The project installed into a scratch folder as `cmake --install` installs it (DESTDIR), and
// the installed files found there by name: the paths they have on an installed system, under
// the scratch folder.
#pragma once

#include <filesystem>
#include <string>

namespace chain {

class InstalledTree {
 public:
  // Installs the build folder `build` under `destdir`; false with the installer's words.
  bool Install(const std::string& cmake, const std::string& build, const std::string& destdir,
               std::string& error);
  // The one installed file or folder named `name` (its path under the scratch folder), or ""
  // with `error`.
  std::string Find(const std::string& name, std::string& error) const;
  const std::filesystem::path& destdir() const { return destdir_; }

 private:
  std::filesystem::path destdir_;
};

}  // namespace chain
