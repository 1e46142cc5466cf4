// The job owner fallback and the document names, with the limits and character rules of each
// product type.
#include <cstring>

#include "print_options.h"
#include "utility_function_filter.h"
#include "vq/text.h"

namespace jobfilter {
namespace {

using Range = ValidateDataScale::Range;

constexpr Range kStdBytes[] = {{0x20, 0x7e}, {0xa1, 0xdf}};
// Bounds are inclusive and compared as whole 16-bit values, first byte times 256 plus second: 0x83
// 0x5c becomes 0x835c, inside the first range.
constexpr Range kStdWords[] = {
    {0x8140, 0x9f7e}, {0x8180, 0x9ffc}, {0xe040, 0xfc7e}, {0xe080, 0xfcfc}};
constexpr Range kProduct02Bytes[] = {{0x20, 0x7e}, {0xa1, 0xdf}};
// Far narrower than the standard words: 0x82 0xa0 matches no word here, and 0x82 no byte range, so
// a name starting with it is cleared whole, not shortened.
constexpr Range kProduct02Words[] = {{0x0020, 0x007e}, {0x8160, 0x8160}, {0xff61, 0xff9f}};

bool InRanges(unsigned value, std::span<const Range> ranges) {
  for (const auto& r : ranges)
    if (value >= r.lo && value <= r.hi) return true;
  return false;
}

// A space is 0x20 or the Shift_JIS ideographic space 0x81 0x40.
bool IsAllSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (static_cast<unsigned char>(text[i]) == 0x81 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x40) {
      // Both bytes are skipped together, since 0x40 alone is '@' and would end the scan as text.
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// The same number is used in two units: bytes and estimated width for the standard name, UTF-16
// code units for the name in UTF-8 mode.
int ProductLimit(int productType) {
  if (productType == 3) return 64;
  if (productType == 2) return 12;
  return 32;
}

// An empty optional equals neither 3 nor 2, so a job without a product type gets the general
// table.
const ValidateDataScale& TableForProduct(std::optional<int> productType) {
  if (productType == 3) return docuNameValidateDataScaleForProduct03;
  if (productType == 2) return docuNameValidateDataScaleForProduct02;
  return docuNameValidateDataScale;
}

// Standard name rule: limits the printer-encoded name to the product's width estimate and keeps
// the matching UTF-8 text, then validates the name sent to the printer.
void InvalidateStdDocumentNameForProductType(NameFields& names, std::string_view title,
                                             std::optional<int> productType) {
  if (productType) {
    const int limit = ProductLimit(*productType);
    const std::size_t L = static_cast<std::size_t>(limit);
    // A name that fits in bytes needs no width count, so the title is kept up to 254 bytes.
    if (names.StdDocumentName.size() <= L) {
      names.PTStdDocumentNameForUTF8 = vq::text::CutAtUtf8Boundary(title, 254);
    } else {
      const auto units = vq::text::ShiftJisToUtf16(names.StdDocumentName);
      // Stays empty when the name cannot be decoded or its width never reaches the limit; the
      // UTF-8 text is then cut only at 254 bytes.
      std::optional<std::size_t> keep;
      int sum = 0;
      for (std::size_t i = 0; units && i < units->size(); ++i) {
        sum += ((*units)[i] & 0x1100) != 0 ? 2 : 1;
        if (sum == limit) {
          names.StdDocumentName.resize(L);
          keep = i + 1;
          break;
        }
        // A two-wide unit can step over the limit, and is then dropped whole. With limit 12,
        // eleven ASCII letters and one U+3042 sum to 13, so 11 bytes and 11 units are kept.
        if (sum == limit + 1) {
          names.StdDocumentName.resize(L - 1);
          keep = i;
          break;
        }
      }
      names.PTStdDocumentNameForUTF8 = vq::text::CutAtUtf8Boundary(
          keep ? vq::text::FirstUtf16Units(title, *keep) : std::string(title), 254);
    }
    if (*productType == 3) {
      names.PTStdDocumentName = names.StdDocumentName.substr(0, 64);
    } else if (*productType == 2) {
      names.PTStdDocumentName = names.StdDocumentName.substr(0, 12);
    } else if (names.StdDocumentName.size() >= 32) {
      // Only the first 32 bytes are overwritten; later bytes keep what the field held.
      std::string rest =
          names.PTStdDocumentName.size() > 32 ? names.PTStdDocumentName.substr(32) : "";
      // In UTF-8 mode the field already holds the full name, so 40 ASCII bytes stay 40 here and
      // are shortened later by UTF-16 units. Otherwise the field was empty and 32 bytes result.
      names.PTStdDocumentName = names.StdDocumentName.substr(0, 32) + rest;
    } else {
      names.PTStdDocumentName = names.StdDocumentName;
    }
  }
  if (!ValidateDada(names.PTStdDocumentName, TableForProduct(productType)))
    names.PTStdDocumentName.clear();
}

// UTF-8 mode only: the name the printer shows is limited in UTF-16 code units.
void InvalidatePrintTypeDocumentNameForProductType(NameFields& names,
                                                   std::optional<int> productType) {
  if (!productType) {
    if (!ValidateDada(names.PTStdDocumentName, docuNameValidateDataScale))
      names.PTStdDocumentName.clear();
    return;
  }
  // Counts code units, not bytes: with limit 32, a name of 40 units keeps its first 32, however
  // many UTF-8 bytes they take.
  const std::size_t limit = static_cast<std::size_t>(ProductLimit(*productType));
  const auto units = vq::text::Utf8ToUtf16(names.PTStdDocumentName);
  if (units && units->size() > limit)
    names.PTStdDocumentName =
        vq::text::Utf16ToUtf8Lenient(std::u16string_view(*units).substr(0, limit));
  // Types 3 and 5 skip the check after the cut; their name was checked only at the end of the
  // standard step. Type 2 has to pass its own table there and the general one here.
  if (*productType == 3 || *productType == 5) return;
  if (!ValidateDada(names.PTStdDocumentName, docuNameValidateDataScale))
    names.PTStdDocumentName.clear();
}

}  // namespace

const ValidateDataScale docuNameValidateDataScale{kStdBytes, kStdWords};
const ValidateDataScale docuNameValidateDataScaleForProduct02{kProduct02Bytes, kProduct02Words};
const ValidateDataScale docuNameValidateDataScaleForProduct03{kStdBytes, kStdWords};

// The pair is tried before the single byte. With the general table 0x83 0x5c passes as one word,
// while 0x83 alone is in no byte range and would fail the text. Empty text is valid.
bool ValidateDada(std::string_view text, const ValidateDataScale& table) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned byte = static_cast<unsigned char>(text[i]);
    const unsigned next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (InRanges(byte * 256 + next, table.words)) {
      i += 2;
    } else if (InRanges(byte, table.bytes)) {
      i += 1;
    } else {
      return false;
    }
  }
  return true;
}

std::string MakeStdJBAUserName(const char* user, bool utf8Mode) {
  // Cut on a character boundary, so that a long but valid name is not taken for invalid text.
  const std::string name = vq::text::CutAtUtf8Boundary(user ? user : "", 252);
  // UTF-8 mode returns before the checks below, so the "UnknownUser" fallback does not apply to
  // it.
  if (utf8Mode) return ConvertUTF8ToEncodingForUTF8(name, 766);
  const auto units = vq::text::Utf8ToUtf16(name);
  if (!units || units->empty()) return "UnknownUser";
  if (IsAllSpace(name)) return "UnknownUser";
  // 63 units is the longest result: a name of 63 is returned unchanged, one of 64 loses its last
  // unit.
  if (units->size() >= 64)
    return vq::text::Utf16ToUtf8Lenient(std::u16string_view(*units).substr(0, 63));
  return name;
}

NameFields MakeDocumentNames(const char* title, bool utf8Mode, std::optional<int> productType) {
  NameFields names;
  const std::string_view t = title ? title : "";
  // A title with a line break gives up all the names: the fields are returned as constructed.
  if (t.find_first_of("\r\n") != std::string_view::npos) return names;
  if (utf8Mode) {
    names.StdDocumentName = ConvertUTF8ToEncodingForUTF8(t, 255);
    // Must be set before the next call, which reads this field for the bytes past 32 and, without
    // a product type, validates it as it stands.
    names.PTStdDocumentName = names.StdDocumentName;
    InvalidateStdDocumentNameForProductType(names, t, productType);
    // Runs second because it shortens and checks what the standard step left in PTStdDocumentName.
    InvalidatePrintTypeDocumentNameForProductType(names, productType);
  } else {
    names.StdDocumentName = ConvertUTF8ToEncoding(t, 255);
    // PTStdDocumentName is not preset in this mode, so without a product type it stays empty.
    InvalidateStdDocumentNameForProductType(names, t, productType);
  }
  return names;
}

}  // namespace jobfilter
