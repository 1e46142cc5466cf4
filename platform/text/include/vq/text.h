// Text in the plug-ins and the job filter: UTF-8 and UTF-16 code units, and conversion between
// the encodings PPDs and printers use (through iconv).
#pragma once

#include <cstddef>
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
// UTF-16 to UTF-8, leaving out unpaired surrogates instead of failing.
std::string Utf16ToUtf8Lenient(std::u16string_view utf16);
// Shift_JIS (JIS X 0213) bytes to UTF-16 code units; nullopt when they do not decode.
std::optional<std::u16string> ShiftJisToUtf16(std::string_view sjis);

// Job text for the printer, one UTF-16 code unit at a time, cut after `size - 1` bytes (the cut
// may fall inside a character); "" when `size` is 0, nullopt for malformed UTF-8.
// To Shift_JIS (JIS X 0213): '\' and '~' stay single ASCII bytes, and units without a code of
// their own (surrogates, unmapped characters) are left out.
std::optional<std::string> Utf8ToPrinterShiftJis(std::string_view utf8, std::size_t size);
// To UTF-8 without the characters outside the Basic Multilingual Plane.
std::optional<std::string> Utf8ToPrinterUtf8(std::string_view utf8, std::size_t size);

// The first `count` UTF-16 code units of UTF-8 text, as UTF-8; the text unchanged when it is
// malformed or has no more units than that.
std::string FirstUtf16Units(std::string_view utf8, std::size_t count);
// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 sequence: the one truncation
// of the kit, for stored values, fixed fields and names alike.
std::string CutAtUtf8Boundary(std::string_view text, std::size_t maxBytes);
// The length of that cut, for callers that copy into a fixed block.
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);
// The length of the well-formed UTF-8 character at the start of `text` (no overlongs, no
// surrogates, nothing above U+10FFFF); 0 when it is malformed, cut short or `text` is empty.
std::size_t Utf8CharLength(std::string_view text);

// Converts `bytes` between two iconv encodings; nullopt when the input cannot be converted.
std::optional<std::string> Convert(std::string_view bytes, const char* from, const char* to);
// Bytes in `encoding` to UTF-8, and back.
std::optional<std::string> DecodeToUtf8(std::string_view bytes, Encoding encoding);
std::optional<std::string> EncodeFromUtf8(std::string_view utf8, Encoding encoding);

}  // namespace vq::text
