/*
 * Validates, converts and cuts text, using its own UTF-8 and UTF-16 code between Unicode forms and
 * iconv for the other encodings. DecodeOne holds the one definition of well-formed UTF-8, shared
 * by validation, UTF-16 conversion and character length. Printer text is first split into UTF-16
 * units, then rebuilt unit by unit through a piece function under a byte limit. No state outlives
 * a call: each iconv descriptor belongs to one function's scope.
 */
#include "vq/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace vq::text {

const char* IconvName(Encoding encoding) {
  switch (encoding) {
    case Encoding::kISOLatin1:
      return "ISO-8859-1";
    case Encoding::kWindowsLatin1:
      return "CP1252";
    case Encoding::kMacJapanese:
      return "CP932";
    case Encoding::kUTF8:
      return "UTF-8";
    case Encoding::kMacRoman:
      break;
  }
  return "MACINTOSH";
}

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

  // Converts all of `in` from a fresh shift state, then flushes what the converter holds back
  // (Shift_JIS X 0213 waits after some kana for a combining mark); nullopt on any invalid or
  // incomplete input.
  std::optional<std::string> Convert(std::string_view in) {
    // The reset that follows matters when one object converts many pieces, as in
    // Utf8ToPrinterShiftJis: a failed piece leaves no state behind.
    if (!ok()) return std::nullopt;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[1024];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, sizeof buffer - dstLeft);
      // E2BIG only means the buffer is full: its bytes are already in `out` and `src` has moved
      // on, so the loop continues. Invalid or cut-off input fails the whole conversion.
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return std::nullopt;
    }
    for (;;) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = ::iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
      out.append(buffer, sizeof buffer - dstLeft);
      if (r != static_cast<std::size_t>(-1)) return out;
      if (errno != E2BIG) return std::nullopt;
    }
  }

 private:
  iconv_t cd_;
};

// Low byte first on any host: 42 30 gives 0x3042. The unsigned casts stop a byte of 0x80 or more
// from sign-extending. An odd last byte is dropped.
std::u16string UnitsFromUtf16LE(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return units;
}

bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Callers must keep surrogates out, as one would be encoded as three bytes. U+00E9 gives 0xC0 | 3
// and 0x80 | 0x29, so C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Appends `piece` while room remains below `limit`; the cut may fall inside a character.
void AppendCut(std::string& out, std::string_view piece, std::size_t limit) {
  // Guards the unsigned subtraction below. With limit 3 and 2 bytes present, a three-byte piece
  // adds just its first byte.
  if (out.size() >= limit) return;
  out.append(piece.substr(0, limit - out.size()));
}

// Decodes one code point at `i`; -1 for malformed input.
long DecodeOne(std::string_view s, std::size_t& i) {
  // `i` must be below s.size() on entry, and moves past the character only on success.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  long cp;
  long min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  // The last byte needed is at i + extra: E3 81 alone has size 2 and extra 2, so it is refused.
  if (i + extra >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The bit patterns alone admit overlong forms: C0 80 yields 0, below its `min` of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += extra + 1;
  return cp;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (DecodeOne(bytes, i) < 0) return false;
  }
  return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const long cp = DecodeOne(utf8, i);
    if (cp < 0) return std::nullopt;
    if (cp >= 0x10000) {
      // U+1F600 gives v = 0xF600, split into 0xD800 + 0x3D and 0xDC00 + 0x200: D83D DE00.
      const long v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      // Undoes the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf16ToUtf8Lenient(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // A high half without a low half right after it is dropped alone; the next unit is still
    // judged by itself.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (!IsSurrogate(u)) {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::optional<std::u16string> ShiftJisToUtf16(std::string_view sjis) {
  if (sjis.empty()) return std::u16string();
  // The LE name fixes the byte order UnitsFromUtf16LE expects and keeps iconv from adding a byte
  // order mark.
  Iconv cd("UTF-16LE", "SHIFT_JISX0213");
  const auto bytes = cd.Convert(sjis);
  if (!bytes) return std::nullopt;
  return UnitsFromUtf16LE(*bytes);
}

namespace {

// Job text for the printer: each UTF-16 code unit of `utf8` in turn becomes the bytes `piece`
// answers (nullopt: left out), appended until `size - 1` bytes are there.
template <class Piece>
std::optional<std::string> PrinterText(std::string_view utf8, std::size_t size, Piece piece) {
  // Answered before decoding, so even malformed text gives "" here; it also keeps `size - 1` from
  // wrapping.
  if (size == 0) return std::string();
  const auto units = Utf8ToUtf16(utf8);
  if (!units) return std::nullopt;
  const std::size_t limit = size - 1;
  std::string out;
  for (const char16_t u : *units) {
    if (out.size() >= limit) break;
    if (const std::optional<std::string> bytes = piece(u)) AppendCut(out, *bytes, limit);
  }
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToPrinterShiftJis(std::string_view utf8, std::size_t size) {
  Iconv cd("SHIFT_JISX0213", "UTF-16LE");
  return PrinterText(utf8, size, [&cd](char16_t u) -> std::optional<std::string> {
    // The printer reads these two as ASCII; Shift_JIS would turn them into yen sign and overline.
    if (u == u'\\' || u == u'~') return std::string(1, static_cast<char>(u));
    // Low byte first, to match UTF-16LE. With one unit per call, the flush in Iconv::Convert
    // releases a held-back kana at once, never combined with a following mark.
    const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return cd.Convert(std::string_view(bytes, 2));
  });
}

std::optional<std::string> Utf8ToPrinterUtf8(std::string_view utf8, std::size_t size) {
  return PrinterText(utf8, size, [](char16_t u) -> std::optional<std::string> {
    if (IsSurrogate(u)) return std::nullopt;
    std::string piece;
    AppendUtf8(piece, u);
    return piece;
  });
}

std::string FirstUtf16Units(std::string_view utf8, std::size_t count) {
  const auto units = Utf8ToUtf16(utf8);
  if (!units || units->size() <= count) return std::string(utf8);
  // A cut between the halves of a pair leaves a lone high half, which the lenient conversion
  // drops: "a" and U+1F600 with count 2 give just "a".
  return Utf16ToUtf8Lenient(std::u16string_view(*units).substr(0, count));
}

std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  // text[cut] exists, as maxBytes is below the size here. For 61 C3 A9 with maxBytes 2, text[2] is
  // a continuation byte and text[1] is not, so the cut is 1.
  std::size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

std::string CutAtUtf8Boundary(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, Utf8CutLength(text, maxBytes)));
}

std::size_t Utf8CharLength(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t end = 0;
  return DecodeOne(text, end) < 0 ? 0 : end;
}

std::optional<std::string> Convert(std::string_view bytes, const char* from, const char* to) {
  Iconv cd(to, from);
  return cd.Convert(bytes);
}

std::optional<std::string> DecodeToUtf8(std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::kUTF8) {
    if (!IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  return Convert(bytes, IconvName(encoding), "UTF-8");
}

std::optional<std::string> EncodeFromUtf8(std::string_view utf8, Encoding encoding) {
  // Checked for every target, so malformed text is refused by the same rule whether or not iconv
  // does the work.
  if (!IsValidUtf8(utf8)) return std::nullopt;
  if (encoding == Encoding::kUTF8) return std::string(utf8);
  return Convert(utf8, "UTF-8", IconvName(encoding));
}

}  // namespace vq::text
