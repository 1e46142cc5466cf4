// The OS version and the user tests.
#include "pde/SystemAndUser.h"

#include <syslog.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "vq/host/host_services.h"
#include "vq/identity.h"

VQ_PDE_BEGIN

namespace {
// The packed OS version, read once per process (per plug-in copy) on first use.
std::int32_t osVersion = -1;
}  // namespace

std::int32_t PackedVersionFromRelease(std::string_view release) {
  std::uint64_t version = 0x1000;
  auto parse = [](std::string_view s, std::size_t& i) -> std::uint64_t {
    std::uint64_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      n = n * 10 + static_cast<std::uint64_t>(s[i] - '0');
      if (n > 0xFFFFFFFF) n = 0xFFFFFFFF;  // no overflow on nonsense; only the low bits are used
      ++i;
    }
    return n;
  };
  std::size_t i = 0;
  const std::uint64_t major = parse(release, i);
  if (major > 0) version += (major * 16 - 64) & 0xFFF;
  const auto dot = release.find('.');
  if (dot != std::string_view::npos) {
    i = dot + 1;
    const std::uint64_t minor = parse(release, i);
    if (minor > 0) version += minor & 0xF;
  }
  return static_cast<std::int32_t>(version);
}

void ResetGestaltCacheForTesting() { osVersion = -1; }

int Gestalt_ALT(std::uint32_t selector, std::int32_t& out) {
  if (osVersion < 0) osVersion = PackedVersionFromRelease(vq::host::CurrentHost().ReleaseString());
  const std::int32_t v = osVersion;
  switch (selector) {
    case gestaltSystemVersionMajor:
      out = ((v >> 12) & 0xF) * 10 + ((v >> 8) & 0xF);
      return 0;
    case gestaltSystemVersionMinor:
      out = (v >> 4) & 0xF;
      return 0;
    case gestaltSystemVersionBugFix:
      out = v & 0xF;
      return 0;
    case gestaltSystemVersion:
      out = v;
      return 0;
    default:
      std::fprintf(stderr, "Gestalt_ALT : selector '%" PRIx32 "' not supported.\n", selector);
      return -1;
  }
}

bool checkIfAdminUser(const char* user) {
  if (user == nullptr) return false;
  std::string error;
  const auto group = vq::identity::AdminGroup(&error);
  if (!group) {
    syslog(LOG_ERR, "UtilityService - admin group setting unreadable: %s", error.c_str());
    return false;
  }
  return *user != '\0' &&
         vq::identity::GroupMembership(user, *group) == vq::identity::Membership::kMember;
}

bool IsUserAdmin() {
  const auto user = vq::identity::RealUserName();
  return user && checkIfAdminUser(user->c_str());
}

bool CheckUserGroups(const char* user, const char* group) {
  if (user == nullptr || group == nullptr) return false;
  switch (vq::identity::GroupMembership(user, group)) {
    case vq::identity::Membership::kMember:
      return true;
    case vq::identity::Membership::kNoSuchUser:
      std::fputs("groups: no such user.\n", stderr);
      return false;
    case vq::identity::Membership::kNotMember:
      break;
  }
  return false;
}

VQ_PDE_END
