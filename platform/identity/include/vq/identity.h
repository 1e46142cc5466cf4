// Who is using the dialog: user names from the password database, group membership from the
// group database, the administrator test, and the computer's name.
#pragma once

#include <optional>
#include <string>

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

}  // namespace vq::identity
