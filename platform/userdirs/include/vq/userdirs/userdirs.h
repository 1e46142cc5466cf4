// The user's folders, decided in one place: the home folder and the XDG base folders for
// configuration and data. As the XDG rule says, a variable that holds a relative path is ignored
// (it would put files under whatever folder the program happens to run in).
#pragma once

#include <filesystem>

namespace vq::userdirs {

// $HOME when it is an absolute path, else the home folder of the password database; empty when
// neither names one.
std::filesystem::path Home();

// $XDG_CONFIG_HOME when it is an absolute path, else Home()/.config; empty without a home.
std::filesystem::path ConfigHome();

// $XDG_DATA_HOME when it is an absolute path, else Home()/.local/share; empty without a home.
std::filesystem::path DataHome();

}  // namespace vq::userdirs
