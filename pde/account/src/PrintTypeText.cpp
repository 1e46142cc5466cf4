/*
 * Measures, fills in and parses short panel texts; the functions keep no state, and only the
 * language check reads anything besides its arguments.
 */
#include "PrintTypeText.h"

#include <algorithm>

#include "vq/bundle.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

// Each surrogate half answers false, so one character stored as a pair adds 2 + 2 = 4 to the
// width.
bool OneByteInShiftJIS(char16_t unit) {
  if (unit < 0x80) return true;
  if (unit >= 0xFF61 && unit <= 0xFF9F) return true;   // halfwidth katakana
  if (unit >= 0xD800 && unit <= 0xDFFF) return false;  // half of a pair
  auto utf8 = vq::text::Utf16ToUtf8(std::u16string_view(&unit, 1));
  if (!utf8) return false;
  auto encoded = vq::text::Convert(*utf8, "UTF-8", "SHIFT_JISX0213");
  return encoded && encoded->size() == 1;
}

}  // namespace

int PrinterTextWidth(std::string_view utf8, bool latin1) {
  auto units = vq::text::Utf8ToUtf16(utf8);
  if (!units) return 1 << 20;
  int width = 0;
  for (char16_t unit : *units) {
    const bool single = latin1 ? unit <= 0xFF : OneByteInShiftJIS(unit);
    width += single ? 1 : 2;
  }
  return width;
}

std::optional<std::string> ReplacePlaceholder(std::string_view text, std::string_view value) {
  const auto at = text.find("[n]");
  if (at == std::string_view::npos) return std::nullopt;
  std::string out(text.substr(0, at));
  out += value;
  // Skips the three characters of the placeholder. `value` is not searched again, so an "[n]"
  // inside it stays as it is.
  out += text.substr(at + 3);
  return out;
}

std::string PasscodeMask(int width) {
  std::string mask;
  for (int i = 0; i < width; ++i) mask += "\xEF\xBD\xA5";  // U+FF65
  return mask;
}

bool ApplicationUsesRomanEncoding() { return vq::bundle::UserLanguage() != "ja"; }

std::optional<int> ParseDigits(std::string_view text, std::size_t maxDigits) {
  // The length limit guards `value` against overflow: nine digits still fit a 32-bit int. Leading
  // zeros count as digits, so "007" needs a limit of 3 and gives 7.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

VQ_PDE_END
