/*
 * Gathers the computer name, host name and primary address and stores them in the print settings
 * as three ticket strings. The two-argument SetInformationToTicket reads the system through
 * CurrentClientHost and passes the result to the three-argument one, which brings each value into
 * its stored form and writes it. Names are cut by bytes at UTF-8 character boundaries.
 */
#include "ClientHostIdentity.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <climits>
#include <vector>

#include "JBATables.h"
#include "pde/SettingsAndSession.h"
#include "vq/identity.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

constexpr std::size_t kComputerNameBytes = 32;
constexpr std::size_t kHostNameBytes = 64;

}  // namespace

std::string FilterComputerName(std::string_view name, unsigned char low, unsigned char high,
                               int limit) {
  // Both cuts apply, so the smaller one wins: a limit of 64 allows 63 bytes and then 32, a limit
  // of 11 allows 10.
  const std::size_t convertLimit = limit <= 0 ? 255 : static_cast<std::size_t>(limit - 1);
  const std::string cut = vq::text::CutAtUtf8Boundary(
      vq::text::CutAtUtf8Boundary(name, convertLimit), kComputerNameBytes);
  if (cut.find_first_not_of(' ') == std::string::npos) return {};
  std::string out;
  std::string_view rest = cut;
  while (!rest.empty()) {
    if (rest.substr(0, 3) == "\xE2\x80\x99") {
      // Three underscores for a three-byte character keep the length, as the other replacements
      // do, so the result never outgrows the 32-byte cut.
      out += "___";
      rest.remove_prefix(3);
      continue;
    }
    const std::size_t length = vq::text::Utf8CharLength(rest);
    if (length == 0) {  // a stray byte: the printer could not read it either
      out += '_';
      rest.remove_prefix(1);
      continue;
    }
    for (std::size_t i = 0; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(rest[i]);
      out += byte < low || byte > high ? '_' : rest[i];
    }
    rest.remove_prefix(length);
  }
  // Replacing a byte of a multi-byte character would break it: replace the whole character.
  if (!vq::text::IsValidUtf8(out)) {
    // With `high` at 0xC0, for example, the bytes C3 A9 of an accented e come out as "_" and a
    // lone A9, which this pass turns into "_" too. Every other non-ASCII byte of the name is
    // replaced along with it.
    std::string safe;
    for (char c : out) safe += static_cast<unsigned char>(c) < 0x80 ? c : '_';
    return safe;
  }
  return out;
}

std::string GetClientIPAddress(std::string_view address) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  if (address.find('.') != std::string_view::npos) {
    // Up to four parts of up to three digits; an empty part counts as 0.
    std::string out = "I";
    int parts = 0;
    std::size_t start = 0;
    // The `<=` lets a trailing dot count as an empty last part: "10.0.0." gives "I0A000000".
    while (parts < 4 && start <= address.size()) {
      std::size_t end = address.find('.', start);
      if (end == std::string_view::npos) end = address.size();
      const std::string_view part = address.substr(start, end - start);
      int value = 0;
      if (part.size() > 3) return {};
      if (!part.empty()) {
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || ptr != part.data() + part.size() || value > 255) return {};
      }
      out += kUpper[value >> 4];
      out += kUpper[value & 0xF];
      ++parts;
      start = end + 1;
    }
    return out;
  }
  if (address.find(':') != std::string_view::npos) {
    // inet_pton does not accept a zone, so "fe80::1%eth0" is cut to "fe80::1". Each of the 16
    // bytes then gives two digits, leading zeros included.
    const std::string text(address.substr(0, address.find('%')));
    std::array<unsigned char, 16> bytes{};
    if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return {};
    std::string out = "6";
    for (unsigned char byte : bytes) {
      out += kLower[byte >> 4];
      out += kLower[byte & 0xF];
    }
    return out;
  }
  return {};
}

ClientHostSources CurrentClientHost() {
  ClientHostSources sources;
  sources.computerName = vq::identity::ComputerName();
  std::array<char, HOST_NAME_MAX + 1> host{};
  // gethostname need not terminate a name it cuts short, so the last byte is held back for the
  // terminator. On failure the host name stays empty.
  if (gethostname(host.data(), host.size() - 1) == 0) {
    host.back() = '\0';
    sources.hostName = host.data();
  }
  sources.address = vq::identity::PrimaryAddress();
  return sources;
}

bool SetInformationToTicket(vq::host::PrintSettings* settings, bool lock,
                            const ClientHostSources& sources) {
  // With these bounds control characters below 0x20 become "_", while multi-byte characters other
  // than U+2019 pass, as no byte of valid UTF-8 exceeds 0xF4.
  const std::string computer = FilterComputerName(sources.computerName, 0x20, 0xFE, 64);
  if (SetValueToSettingsWithTicketKeyAndLock(computer.c_str(), settings, kJBAMacHostNameTicketKey,
                                             lock) != 0)
    return false;
  std::string host = sources.hostName;
  if (!vq::text::IsValidUtf8(host)) host.clear();
  host = vq::text::CutAtUtf8Boundary(host, kHostNameBytes);
  const std::string address = sources.address ? GetClientIPAddress(*sources.address) : "";
  if (!SetCStringToTicket(settings, host.c_str(), kJBAHostNameTicketKey, lock)) return false;
  return SetCStringToTicket(settings, address.c_str(), kJBAIPAddressTicketKey, lock);
}

bool SetInformationToTicket(vq::host::PrintSettings* settings, bool lock) {
  return SetInformationToTicket(settings, lock, CurrentClientHost());
}

VQ_PDE_END
