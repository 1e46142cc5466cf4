/*
 * Converts text between UTF-8, UTF-16 code units and Shift_JIS, with UTF-16 as the middle form:
 * text is decoded to units first and the output is built from those. iconv does the decoding and
 * the Shift_JIS encoding through Iconv, while UTF-8 output is assembled by hand in AppendUtf8. The
 * two size-limited conversions share one pattern: decode the whole text, convert it unit by unit
 * and let AppendCut stop at the limit. CutAtUtf8Boundary alone works on the bytes directly.
 * Descriptors are opened per call, so no state passes between calls.
 */
#include "encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "output.h"

namespace jobfilter {
namespace {

// One iconv conversion descriptor, closed with its scope.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in` in one go, with a fresh shift state and a final flush; nullopt on any
  // invalid or incomplete input.
  std::optional<std::string> Convert(std::string_view in) {
    // An encoding that iconv does not offer therefore looks to the caller just like text that
    // cannot be converted.
    if (!ok()) return std::nullopt;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    while (true) {
      char* dst = buf.data();
      std::size_t dstLeft = buf.size();
      const std::size_t r = ::iconv(cd_, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
      out.append(buf.data(), buf.size() - dstLeft);
      if (r == static_cast<std::size_t>(-1)) {
        // A full buffer is no error: its bytes are already in `out`, and iconv has advanced src
        // and srcLeft, so the next round resumes where this one stopped.
        if (errno == E2BIG) continue;
        return std::nullopt;
      }
      if (srcLeft == 0) {
        // Flush any character held back while waiting for a combining mark.
        dst = buf.data();
        dstLeft = buf.size();
        if (::iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
          return std::nullopt;
        out.append(buf.data(), buf.size() - dstLeft);
        return out;
      }
    }
  }

 private:
  iconv_t cd_;
};

// Low byte first, to match the "UTF-16LE" descriptor whatever the machine's own byte order: U+3042
// gives 42 30.
std::string UnitBytesLE(char16_t u) {
  std::string s(2, '\0');
  s[0] = static_cast<char>(u & 0xFF);
  s[1] = static_cast<char>(u >> 8);
  return s;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two-byte example: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Appends the unit's bytes while room remains; the cut may fall inside a character.
void AppendCut(std::string& out, std::string_view piece, std::size_t limit) {
  if (out.size() >= limit) return;
  out.append(piece.substr(0, limit - out.size()));
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return std::u16string();
  Iconv cd("UTF-16LE", "UTF-8");
  const auto bytes = cd.Convert(utf8);
  if (!bytes) return std::nullopt;
  std::u16string units(bytes->size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The casts to unsigned char keep a byte of 0x80 or more from sign-extending over the other
    // half. Bytes 42 30 give 0x3042.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                     static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8);
  }
  return units;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
      // extra ++i skips the low half, which is already used.
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (!IsSurrogate(u)) {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::optional<std::u16string> ShiftJisToUtf16(std::string_view sjis) {
  if (sjis.empty()) return std::u16string();
  Iconv cd("UTF-16LE", "SHIFT_JISX0213");
  const auto bytes = cd.Convert(sjis);
  if (!bytes) return std::nullopt;
  std::u16string units(bytes->size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                     static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8);
  }
  return units;
}

std::string ConvertUTF8ToEncoding(std::string_view utf8, std::size_t size) {
  std::string out;
  if (size == 0) return out;
  const auto units = Utf8ToUtf16(utf8);
  if (!units) {
    Utlfputs("CFStringCreateWithCString fail\n", stderr);
    return out;
  }
  // A size of 1 makes the limit 0: invalid input has still been reported, but nothing is appended.
  const std::size_t limit = size - 1;
  Iconv cd("SHIFT_JISX0213", "UTF-16LE");
  for (const char16_t u : *units) {
    if (out.size() >= limit) break;
    // In this code set byte 0x5C is the yen sign and 0x7E the overline, so iconv would not give
    // these two characters their ASCII bytes.
    if (u == u'\\' || u == u'~') {
      AppendCut(out, std::string(1, static_cast<char>(u)), limit);
      continue;
    }
    // Convert resets the descriptor on each call, so one `cd` serves the whole loop and a unit
    // that fails leaves nothing behind for the next.
    if (const auto piece = cd.Convert(UnitBytesLE(u))) AppendCut(out, *piece, limit);
  }
  return out;
}

std::string ConvertUTF8ToEncodingForUTF8(std::string_view utf8, std::size_t size) {
  std::string out;
  if (size == 0) return out;
  const auto units = Utf8ToUtf16(utf8);
  if (!units) {
    Utlfputs("CFStringCreateWithCString fail\n", stderr);
    return out;
  }
  const std::size_t limit = size - 1;
  for (const char16_t u : *units) {
    if (out.size() >= limit) break;
    // A character outside the plane arrives as two surrogate units, and skipping both removes it
    // whole.
    if (IsSurrogate(u)) continue;
    std::string piece;
    AppendUtf8(piece, u);
    AppendCut(out, piece, limit);
  }
  return out;
}

std::string FirstUtf16Units(std::string_view utf8, std::size_t count) {
  const auto units = Utf8ToUtf16(utf8);
  if (!units || units->size() <= count) return std::string(utf8);
  // When the cut falls between the halves of a pair, Utf16ToUtf8 drops the lone high half, so the
  // result may hold one unit fewer than `count`.
  return Utf16ToUtf8(std::u16string_view(*units).substr(0, count));
}

std::string CutAtUtf8Boundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // text[cut] is in range because the text is longer than maxBytes. With bytes 61 C3 A9 and a
  // maximum of 2, the cut moves from A9 back to C3 and leaves "a".
  std::size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

}  // namespace jobfilter
