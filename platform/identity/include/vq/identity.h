// Who is using the dialog: user names from the password database, group membership from the
// group database, the administrator test, and the computer's name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vq::identity {

// Login name of the process's real user ID; nullopt when the password database has no entry.
std::optional<std::string> RealUserName();

enum class Membership { kMember, kNotMember, kNoSuchUser };
// Whether `user`'s primary group is `group`, or `user` is listed as a member of it.
Membership GroupMembership(const std::string& user, const std::string& group);

// The group whose members count as administrators: the `admin_group` setting ("admin" by
// default). nullopt, with the reason in `error`, when the configuration file is invalid.
std::optional<std::string> AdminGroup(std::string* error = nullptr);
// True when `user` is a member of the administrators' group; false when the configuration
// cannot be read, so a broken file never grants administrator rights.
bool IsAdminUser(const std::string& user);

// PRETTY_HOSTNAME from `machineInfo` (default /etc/machine-info), else the host name.
std::string ComputerName(const std::string& machineInfo = "/etc/machine-info");

enum class AddressFamily { kIPv4, kIPv6 };

// The interface of the default route with the lowest metric, read from the kernel's route table
// (/proc/net/route for IPv4, /proc/net/ipv6_route for IPv6); nullopt without a default route.
std::optional<std::string> PrimaryInterface(AddressFamily family, const std::string& routeTable);
// Whether the interface is up and running.
bool InterfaceActive(const std::string& interface);
// The interface's addresses of one family as text, in the order the system lists them.
std::vector<std::string> InterfaceAddresses(const std::string& interface, AddressFamily family);

// The primary address as text: the first IPv4 address of the active IPv4 primary interface;
// else, on the active IPv6 primary interface, the last address that is not link-local (fe80::),
// or the last link-local one. nullopt when there is none.
std::optional<std::string> PrimaryAddress(const std::string& ipv4Routes = "/proc/net/route",
                                          const std::string& ipv6Routes = "/proc/net/ipv6_route");

}  // namespace vq::identity
