// Text conversions for the printer: UTF-8 job text into the PJL code set (Shift_JIS, JIS X 0213)
// or into UTF-8 restricted to the Basic Multilingual Plane, plus the UTF-16 code-unit helpers
// that the name rules count with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jobfilter {

// UTF-8 -> Shift_JIS (JIS X 0213), unit by unit; '\' and '~' stay single ASCII bytes. Units without
// a code of their own (surrogates, unmapped characters) are dropped. The result is cut after
// `size - 1` bytes. Invalid UTF-8 gives "CFStringCreateWithCString fail" on standard error and
// an empty result.
std::string ConvertUTF8ToEncoding(std::string_view utf8, std::size_t size);

// UTF-8 -> UTF-8 without the characters outside the Basic Multilingual Plane, cut after
// `size - 1` bytes. Invalid UTF-8 is reported as above and gives an empty result.
std::string ConvertUTF8ToEncodingForUTF8(std::string_view utf8, std::size_t size);

// The UTF-16 code units of UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
// UTF-16 code units back to UTF-8 (a unit that cannot be encoded alone is dropped).
std::string Utf16ToUtf8(std::u16string_view units);
// Shift_JIS (JIS X 0213) bytes to UTF-16 code units; nullopt when they do not decode.
std::optional<std::u16string> ShiftJisToUtf16(std::string_view sjis);

// The first `count` UTF-16 code units of UTF-8 text, as UTF-8; the text unchanged when it is not
// valid UTF-8 or has no more units than that.
std::string FirstUtf16Units(std::string_view utf8, std::size_t count);

// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 sequence.
std::string CutAtUtf8Boundary(std::string_view text, std::size_t maxBytes);

}  // namespace jobfilter
