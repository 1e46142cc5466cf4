// The client host identity the JBA panel writes with every job: the computer's user-visible name
// (sent to the printer by the job filter), its network host name and a compact form of its
// primary IP address (both kept in the print settings only).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pde/namespace.h"
#include "vq/host/print_settings.h"

VQ_PDE_BEGIN

// What the identity is made of, read from the system at the moment of a print or save.
struct ClientHostSources {
  std::string computerName;            // user-visible name, UTF-8
  std::string hostName;                // gethostname, terminated, UTF-8 expected
  std::optional<std::string> address;  // primary address as text; nullopt when there is none
};

// Reads the three sources now: the computer name and primary address from the identity layer,
// the host name from gethostname into a buffer sized for HOST_NAME_MAX.
ClientHostSources CurrentClientHost();

// The computer name as the printer gets it: at most `limit - 1` bytes (256 when `limit` <= 0),
// then at most 32 bytes, both cut at character boundaries; empty when only spaces remain; bytes
// below `low` or above `high` and bytes of malformed UTF-8 become "_", and the right single
// quotation mark (U+2019) becomes "___".
std::string FilterComputerName(std::string_view name, unsigned char low, unsigned char high,
                               int limit);

// The compact address: "I" and 8 upper-case hexadecimal digits for IPv4, "6" and 32 hexadecimal
// digits for IPv6 (zone dropped); empty when the text is not an address.
std::string GetClientIPAddress(std::string_view address);

// Writes JBAMacHostNameStringTicket, JBAHostNameStringTicket and JBAIPAddressStringTicket. The
// address key is written empty when there is no address, so it never carries an earlier job's
// value. False when a store failed; the computer name's failure stops before the other keys.
bool SetInformationToTicket(vq::host::PrintSettings* settings, bool lock,
                            const ClientHostSources& sources);
bool SetInformationToTicket(vq::host::PrintSettings* settings, bool lock);

VQ_PDE_END
