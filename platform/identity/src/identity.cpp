/*
 * Answers questions about the machine and its users: who started the process, whether a user
 * belongs to the administrators' group, what the computer is called and which network address
 * represents it. The user side turns a name or id into a passwd entry, then walks the group
 * database. The network side picks the default-route interface from a routing table, checks that
 * it is active and reads its addresses. Nothing is cached here, so each call asks the system
 * again, and a failed lookup comes back as an empty result or a negative answer.
 */
#include "vq/identity.h"

#include <arpa/inet.h>
#include <grp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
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
    // ERANGE means the entry's strings did not fit. The size doubles from 1024 bytes up to 1 MiB;
    // ERANGE at that size falls through to the failure return, which keeps the loop finite.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr) return std::nullopt;
    // The passwd fields point into `buffer`, which dies on return, so the name is copied into a
    // string here.
    return std::make_pair(std::string(entry.pw_name), entry.pw_gid);
  }
}

}  // namespace

// Asks for the real user id, not the effective one, so a set-user-ID program still gets the user
// who started it.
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
  // LookupUser gives the same empty result for an unknown name and for a failed lookup, so both
  // end as kNoSuchUser.
  if (!entry) return Membership::kNoSuchUser;
  const gid_t primary = entry->second;

  // Walk the whole group database: several entries may carry the same name.
  std::vector<char> buffer(4096);
  // The position in the group database is process-wide: setgrent rewinds it and endgrent closes
  // it, so nothing in between may walk the database on its own.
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
    // End of the database and a read error both leave the loop by break, not return, so that
    // endgrent still runs; the answer is then kNotMember, as for a group that does not exist.
    if (rc != 0 || result == nullptr) break;
    if (group != grp.gr_name) continue;
    // A user's primary group is recorded in the passwd entry and often missing from the group's
    // member list, so both places are checked.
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

// True only for a proven membership: an empty name, a configuration that does not load and an
// unknown user all give false.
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
    // The size test keeps a lone quote character from matching itself as both opening and closing
    // quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // An empty value does not end the search; later lines, and then the host name, still get their
    // chance.
    if (!value.empty()) return value;
  }
  char host[256] = {};
  // One byte less than the array is offered, so the last byte stays zero and the text is
  // terminated even if the name is cut short.
  if (gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

namespace {

struct IfAddrsFree {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// Compares digits without converting them, so it fits an IPv4 field of 8 digits and an IPv6 field
// of 32 alike.
bool AllZero(std::string_view hex) { return hex.find_first_not_of('0') == std::string_view::npos; }

}  // namespace

std::optional<std::string> PrimaryInterface(AddressFamily family, const std::string& routeTable) {
  std::ifstream in(routeTable);
  std::string line;
  std::optional<std::string> best;
  unsigned long bestMetric = 0;
  if (family == AddressFamily::kIPv4) std::getline(in, line);  // column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, destination, mask, gateway, flags, metric, prefix;
    unsigned long metricValue = 0;
    if (family == AddressFamily::kIPv4) {
      // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
      std::string refcnt, use;
      if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >>
            mask)) {
        continue;
      }
      if (!AllZero(destination) || !AllZero(mask)) continue;
      const unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
      if ((routeFlags & 0x1) == 0) continue;  // not up
      metricValue = std::strtoul(metric.c_str(), nullptr, 10);
    } else {
      // destination prefix source prefix next-hop metric refcnt use flags iface
      std::string source, sourcePrefix, nextHop, refcnt, use;
      if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >>
            refcnt >> use >> flags >> iface)) {
        continue;
      }
      if (!AllZero(destination) || !AllZero(prefix)) continue;
      const unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
      if ((routeFlags & 0x1) == 0 || (routeFlags & 0x0200) != 0) continue;  // down or reject
      // The IPv6 table writes its metric in hexadecimal, unlike the IPv4 one: "00000400" is 1024
      // here.
      metricValue = std::strtoul(metric.c_str(), nullptr, 16);
    }
    if (iface == "lo") continue;
    // The lowest metric wins, so 100 beats 600; the strict comparison keeps the earlier route when
    // two are equal.
    if (!best || metricValue < bestMetric) {
      best = iface;
      bestMetric = metricValue;
    }
  }
  return best;
}

bool InterfaceActive(const std::string& interface) {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return false;
  std::unique_ptr<ifaddrs, IfAddrsFree> list(raw);
  for (const ifaddrs* a = list.get(); a != nullptr; a = a->ifa_next) {
    // The list holds an interface once per address, and the flags belong to the interface, so the
    // first entry with the name decides.
    if (a->ifa_name != nullptr && interface == a->ifa_name) {
      return (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
    }
  }
  return false;
}

std::vector<std::string> InterfaceAddresses(const std::string& interface, AddressFamily family) {
  std::vector<std::string> out;
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return out;
  std::unique_ptr<ifaddrs, IfAddrsFree> list(raw);
  const int wanted = family == AddressFamily::kIPv4 ? AF_INET : AF_INET6;
  for (const ifaddrs* a = list.get(); a != nullptr; a = a->ifa_next) {
    // Entries without an address occur in this list, so the null test has to come before the
    // family is read.
    if (a->ifa_addr == nullptr || a->ifa_name == nullptr || interface != a->ifa_name ||
        a->ifa_addr->sa_family != wanted) {
      continue;
    }
    char text[INET6_ADDRSTRLEN] = {};
    const void* address =
        wanted == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr)
            : static_cast<const void*>(
                  &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr);
    if (inet_ntop(wanted, address, text, sizeof text) != nullptr) out.emplace_back(text);
  }
  return out;
}

// IPv4 is preferred; IPv6 is tried when there is no IPv4 default route, its interface is not
// active or it has no IPv4 address.
std::optional<std::string> PrimaryAddress(const std::string& ipv4Routes,
                                          const std::string& ipv6Routes) {
  if (auto iface = PrimaryInterface(AddressFamily::kIPv4, ipv4Routes);
      iface && InterfaceActive(*iface)) {
    const auto addresses = InterfaceAddresses(*iface, AddressFamily::kIPv4);
    if (!addresses.empty()) return addresses.front();
  }
  if (auto iface = PrimaryInterface(AddressFamily::kIPv6, ipv6Routes);
      iface && InterfaceActive(*iface)) {
    const auto addresses = InterfaceAddresses(*iface, AddressFamily::kIPv6);
    // A later address replaces an earlier one of its kind, so the last listed wins; a link-local
    // address is used only if no other was found.
    std::optional<std::string> global, linkLocal;
    for (const auto& address : addresses) {
      const bool isLinkLocal = address.size() >= 4 && (address.compare(0, 4, "fe80") == 0 ||
                                                       address.compare(0, 4, "FE80") == 0);
      (isLinkLocal ? linkLocal : global) = address;
    }
    if (global) return global;
    if (linkLocal) return linkLocal;
  }
  return std::nullopt;
}

}  // namespace vq::identity
