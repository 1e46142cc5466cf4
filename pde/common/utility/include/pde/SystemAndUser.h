// The operating system's version (Gestalt_ALT), the administrator and group tests, and the two
// functions each plug-in defines to name itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pde/namespace.h"
#include "vq/bundle.h"

VQ_PDE_BEGIN

// Four-character selector codes of Gestalt_ALT.
constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) |
         (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
inline constexpr std::uint32_t gestaltSystemVersionMajor = FourCharCode("sys1");
inline constexpr std::uint32_t gestaltSystemVersionMinor = FourCharCode("sys2");
inline constexpr std::uint32_t gestaltSystemVersionBugFix = FourCharCode("sys3");
inline constexpr std::uint32_t gestaltSystemVersion = FourCharCode("sysv");

// 0 and the requested version part; -1 (and a line on standard error) for an unknown selector.
int Gestalt_ALT(std::uint32_t selector, std::int32_t& out);
// The packed version 0x1XYZ a kernel release string stands for (0x1000 when unreadable).
std::int32_t PackedVersionFromRelease(std::string_view release);
// Forgets the cached version so the next Gestalt_ALT reads the host again (tests only).
void ResetGestaltCacheForTesting();

bool IsUserAdmin();
bool checkIfAdminUser(const char* user);
bool CheckUserGroups(const char* user, const char* group);

// Defined by each plug-in in its own panel source: its print-dialog kind and its own bundle.
const char* GetAppClientID();
std::optional<vq::bundle::Bundle> GetAppBundleRef();

VQ_PDE_END
