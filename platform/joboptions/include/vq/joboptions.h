// The job options the kit exchanges: what the dialog plug-ins and the printer application write
// into a job's print settings and the filter reads back. One table names every key once, with the
// form of its value, who writes it, whether the filter carries it into the printer's stream and
// whether it is a secret; the filter, both plug-ins, the dialog and the printer application take
// their keys and lists from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The prefix of every job option key of the kit, as a literal so that tables can join it to a name
// at compile time: VQ_JOB_OPTION_KEY("PrintTypeTicketKey").
#define VQ_JOB_OPTION_PREFIX "com.velmora.rk.jt.printsettings.pdf.ww."
#define VQ_JOB_OPTION_KEY(name) VQ_JOB_OPTION_PREFIX name

namespace vq::joboptions {

inline constexpr const char* kTicketKeyPrefix = VQ_JOB_OPTION_PREFIX;

// The longest password the filter takes from a storage-encrypted value (a ciphertext of at most
// 240 bytes decrypts to at most 239), and so the longest the printer application accepts.
inline constexpr std::size_t kMaxStoredPasswordBytes = 239;

// How a value is written.
enum class ValueForm : std::uint8_t {
  kNumber,    // a decimal integer
  kBoolean,   // "true" or "false"
  kText,      // text, escaped with EncodeTicketText when it needs it
  kList,      // comma-separated keywords or numbers
  kPassword,  // a password or passcode (storage-encrypted Base64 where the writer encrypts)
};

// Who writes a key (a key may have several writers; none for the keys the Features panel only
// reads, which the original host's other panels write).
enum Writer : std::uint8_t {
  kFeaturesPanel = 1 << 0,
  kAccountPanel = 1 << 1,
  kDialog = 1 << 2,      // velmora-print itself, for the Features panel
  kPrinterApp = 1 << 3,  // velmora-printer-app, from a job's IPP attributes
};

struct KeyInfo {
  std::string_view name;  // after the prefix
  ValueForm form;
  std::uint8_t writers;  // Writer bits
  bool toStream;         // the filter carries the value into the printer's job stream
  bool secret;           // never shown, logged or readable by other users
  // A remembered value ("...Reference") stays in the print settings for the next job and never
  // reaches a job.
  bool remembered() const { return name.ends_with("Reference"); }
};

// Every key, in the order of the panels that write them.
std::span<const KeyInfo> Keys();

// The row of a key, given with or without the prefix; null when the table does not know it.
const KeyInfo* Find(std::string_view key);

// The full key of a name: prefix + name.
std::string FullKey(std::string_view name);

// The keys of `keys` that carry the prefix but that the table does not know: a key written in one
// place and forgotten in the table.
std::vector<std::string> UnlistedKeys(const std::vector<std::string>& keys);

// The full keys of the secrets that a job carries (remembered values excluded), in table order:
// the scheduler must keep them private.
std::vector<std::string> SecretJobKeys();

// Ticket text as the plug-ins store it: text that begins with '/' or holds one of ' , \ (which
// the option string would split or unquote) becomes "/<byte>" per byte in decimal ("Q1" with a
// comma: "/81/49/44"); other text is unchanged.
std::string EncodeTicketText(std::string_view text);

// The one decoder of EncodeTicketText: "/81/49" gives "Q1"; text that does not begin with '/', or
// is "/" alone, is unchanged. Each "/" group is read as a decimal number: a value of 256 or more,
// or an empty or non-numeric group (value 0), ends the text; a negative value gives its low eight
// bits.
std::string DecodeTicketText(std::string_view value);

}  // namespace vq::joboptions
