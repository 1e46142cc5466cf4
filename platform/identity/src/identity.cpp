#include "vq/identity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "vq/config.h"

namespace vq::identity {

namespace {

// getpwnam_r/getpwuid_r with a buffer that grows until the entry fits.
template <typename Lookup>
std::optional<std::pair<std::string, gid_t>> LookupUser(Lookup lookup) {
  std::vector<char> buffer(1024);
  while (true) {
    passwd entry{};
    passwd* result = nullptr;
    const int rc = lookup(&entry, buffer.data(), buffer.size(), &result);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr) return std::nullopt;
    return std::make_pair(std::string(entry.pw_name), entry.pw_gid);
  }
}

}  // namespace

std::optional<std::string> RealUserName() {
  const uid_t uid = getuid();
  auto user = LookupUser(
      [uid](passwd* e, char* b, std::size_t n, passwd** r) { return getpwuid_r(uid, e, b, n, r); });
  if (!user) return std::nullopt;
  return user->first;
}

Membership GroupMembership(const std::string& user, const std::string& group) {
  auto entry = LookupUser([&user](passwd* e, char* b, std::size_t n, passwd** r) {
    return getpwnam_r(user.c_str(), e, b, n, r);
  });
  if (!entry) return Membership::kNoSuchUser;
  const gid_t primary = entry->second;

  // Walk the whole group database: several entries may carry the same name.
  std::vector<char> buffer(4096);
  setgrent();
  Membership answer = Membership::kNotMember;
  while (answer == Membership::kNotMember) {
    struct group grp {};
    struct group* result = nullptr;
    const int rc = getgrent_r(&grp, buffer.data(), buffer.size(), &result);
    if (rc == ERANGE && buffer.size() < (1u << 22)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr) break;
    if (group != grp.gr_name) continue;
    if (grp.gr_gid == primary) answer = Membership::kMember;
    for (char** member = grp.gr_mem; member != nullptr && *member != nullptr; ++member) {
      if (user == *member) answer = Membership::kMember;
    }
  }
  endgrent();
  return answer;
}

std::optional<std::string> AdminGroup(std::string* error) {
  auto loaded = vq::config::Load();
  if (!loaded) {
    if (error != nullptr) *error = loaded.error;
    return std::nullopt;
  }
  return loaded.config->adminGroup;
}

bool IsAdminUser(const std::string& user) {
  if (user.empty()) return false;
  const auto group = AdminGroup();
  if (!group) return false;
  return GroupMembership(user, *group) == Membership::kMember;
}

std::string ComputerName(const std::string& machineInfo) {
  std::ifstream in(machineInfo);
  std::string line;
  while (std::getline(in, line)) {
    static constexpr std::string_view kKey = "PRETTY_HOSTNAME=";
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (!value.empty()) return value;
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

}  // namespace vq::identity
