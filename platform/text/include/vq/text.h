// Text in the plug-ins: UTF-8 and UTF-16 code units, and conversion between the encodings PPDs
// and printers use (through iconv).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vq::text {

// The text encodings a PPD can declare, as the dialog's string type names them.
enum class Encoding : int {
  kMacRoman = 0,
  kISOLatin1 = 1,
  kWindowsLatin1 = 2,
  kMacJapanese = 3,
  kUTF8 = 4,
};

// The iconv name of an encoding.
const char* IconvName(Encoding encoding);

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// UTF-8 to UTF-16 code units; nullopt for malformed input.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; nullopt for unpaired surrogates.
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

// Converts `bytes` between two iconv encodings; nullopt when the input cannot be converted.
std::optional<std::string> Convert(std::string_view bytes, const char* from, const char* to);
// Bytes in `encoding` to UTF-8, and back.
std::optional<std::string> DecodeToUtf8(std::string_view bytes, Encoding encoding);
std::optional<std::string> EncodeFromUtf8(std::string_view utf8, Encoding encoding);

}  // namespace vq::text
