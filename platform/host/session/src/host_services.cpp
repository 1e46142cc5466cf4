#include "vq/host/host_services.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "vq/userdirs/userdirs.h"

extern char** environ;

namespace vq::host {

std::string LinuxHost::ReleaseString() const { return "19.6.0"; }

int LinuxHost::OpenHelpPage(const HelpPageRequest& request) {
  // The page path comes from tables and bundles: keep it inside the book folder, and hand it to
  // xdg-open as a single argument (no shell), so it can never become a command.
  if (request.page.empty() || request.page.find("..") != std::string::npos ||
      request.page.front() == '/') {
    return -50;
  }
  std::string url = "file://" + (request.bookPath / request.page).string();
  if (!request.anchor.empty()) url += "#" + request.anchor;

  // The user's own opener when set (a test or a kiosk desktop: `true` opens nothing), run
  // without a shell like xdg-open.
  const char* chosen = std::getenv(kHelpOpenerEnv);
  std::string program = chosen != nullptr && *chosen != '\0' ? chosen : "xdg-open";
  std::vector<char*> argv = {program.data(), url.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -43;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -43;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -43;
}

std::filesystem::path LinuxHost::HelpRegistryPath() const {
  return userdirs::DataHome() / "velmora" / "help-registry.plist";
}

namespace {
LinuxHost& DefaultHost() {
  static LinuxHost host;
  return host;
}
HostServices* installed = nullptr;
}  // namespace

HostServices& CurrentHost() { return installed != nullptr ? *installed : DefaultHost(); }

void SetCurrentHost(HostServices* host) { installed = host; }

}  // namespace vq::host
