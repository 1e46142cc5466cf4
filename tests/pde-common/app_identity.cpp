// The plug-in identity the shared utilities ask for; a test stands in for a plug-in.
#include <cstdlib>

#include "pde/SystemAndUser.h"

VQ_PDE_BEGIN

const char* GetAppClientID() { return "com.velmora.rk.pdf15.nt.TestKind"; }

std::optional<vq::bundle::Bundle> GetAppBundleRef() {
  // Tests point this at a bundle they wrote.
  const char* dir = std::getenv("VQ_TEST_APP_BUNDLE");
  if (dir == nullptr) return std::nullopt;
  return vq::bundle::Bundle::Open(dir);
}

VQ_PDE_END
