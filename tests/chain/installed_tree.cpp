/*
 * Runs the install step of a built project with DESTDIR set to a scratch folder, then finds files
 * by bare name in the resulting tree. Install has to come first, because it records the folder
 * that Find walks.
 */
#include "installed_tree.h"

#include <vector>

#include "process.h"

namespace chain {
namespace fs = std::filesystem;

bool InstalledTree::Install(const std::string& cmake, const std::string& build,
                            const std::string& destdir, std::string& error) {
  destdir_ = destdir;
  vqsupport::RunOptions options;
  options.environment = {{"DESTDIR", destdir}};
  options.seconds = 120;
  const auto result = vqsupport::Run({cmake, "--install", build}, options);
  if (result.status != 0) {
    error = "cmake --install failed (is everything built?):\n" + result.output;
    return false;
  }
  return true;
}

std::string InstalledTree::Find(const std::string& name, std::string& error) const {
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(destdir_, ec); it != fs::end(it);
       it.increment(ec)) {
    if (it->is_symlink()) {
      it.disable_recursion_pending();  // links the test added, into the system
      continue;
    }
    if (it->path().filename() == name) found.push_back(it->path());
  }
  // Several matches are an error just as none is, so the caller is not handed an arbitrary one of
  // them.
  if (found.size() != 1) {
    error = std::to_string(found.size()) + " installed files named " + name;
    return "";
  }
  return found.front().string();
}

}  // namespace chain
