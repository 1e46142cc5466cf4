// Width and text helpers.
#include "pde/StringHelpers.h"

#include <algorithm>

#include "vq/text.h"

// Stateless helpers that measure, cut, split and compare text, turn numbers into digits or bytes,
// and convert lengths between millimetres, inches and scaled integers. Fractional lengths travel
// as integers with the decimal point removed, so the text parsers and formatters here have to
// agree on how many decimals a value carries. Null pointers are mostly answered with zero, an
// empty result or no action. The resource name functions split a name at its first hyphen, put a
// prefix in front of it, and check its characters.
VQ_PDE_BEGIN

namespace {

// Two width rules exist side by side. This one gives a single column to ASCII only, so U+00E9
// counts 2 here but 1 under WidthB. Both work per UTF-16 unit, which makes a surrogate pair count
// 4.
int WidthA(char16_t unit) { return unit < 0x80 ? 1 : 2; }
int WidthB(char16_t unit) { return unit < 0x100 ? 1 : 2; }

}  // namespace

int GetStringLength(std::u16string_view str) {
  int width = 0;
  for (char16_t unit : str) width += WidthA(unit);
  return width;
}

// Returns the longest prefix whose WidthA total fits maxWidth. With a width of 2, "a" followed by
// a kanji and "b" gives "a": the kanji raises the total to 3 and the loop stops before it.
std::u16string GetShortenString(std::u16string_view str, int maxWidth) {
  int width = 0;
  std::size_t i = 0;
  for (; i < str.size(); ++i) {
    width += WidthA(str[i]);
    if (width > maxWidth) break;
  }
  // Never cut a character outside the Basic Multilingual Plane in half.
  if (i > 0 && i < str.size() && str[i - 1] >= 0xD800 && str[i - 1] <= 0xDBFF) --i;
  return std::u16string(str.substr(0, i));
}

// Measures with WidthB, unlike GetStringLength, so the two can differ for the same Latin-1 text.
// Null input and a failed conversion both give 0, just as empty text does.
int GetUTF8StringLength(const char* utf8) {
  if (utf8 == nullptr) return 0;
  const auto units = vq::text::Utf8ToUtf16(utf8);
  if (!units) return 0;
  int width = 0;
  for (char16_t unit : *units) width += WidthB(unit);
  return width;
}

// Drops only U+0020; tabs and ideographic spaces stay. Output that does not fit is cut, and the
// result counts the units written without the terminator.
int RemoveAllSpaces(std::u16string_view str, std::span<char16_t> out) {
  if (out.empty()) return 0;
  std::size_t n = 0;
  for (char16_t unit : str) {
    if (unit == u' ') continue;
    if (n + 1 >= out.size()) break;  // keep room for the terminator
    out[n++] = unit;
  }
  out[n] = 0;
  return static_cast<int>(n);
}

int GetStringPointCount(std::u16string_view str) {
  return static_cast<int>(std::count(str.begin(), str.end(), u'.'));
}

// The position is 1-based: "12.5" gives 3. Without a point the result is one past the end, so
// "125" gives 4, as if a point followed the last digit.
int GetStringPointIndex(std::u16string_view str) {
  const auto at = str.find(u'.');
  return static_cast<int>(at == std::u16string_view::npos ? str.size() : at) + 1;
}

bool ExistNumericString(std::u16string_view str) {
  return std::any_of(str.begin(), str.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Empty text counts as all space, since no unit fails the test.
bool IsAllSpace(std::u16string_view str) {
  return std::all_of(str.begin(), str.end(),
                     [](char16_t c) { return c == u' ' || c == u'\u3000'; });
}

void AddNoRepeatStrToArray(std::vector<std::string>* array, const std::string* str) {
  if (array == nullptr || str == nullptr) return;
  if (std::find(array->begin(), array->end(), *str) == array->end()) array->push_back(*str);
}

// A newline ends a piece as well as the separator does. Empty pieces are kept, so "a,,b" adds
// three entries and empty input adds one. Entries are appended to whatever the array already
// holds.
void getStringBySeparator(std::vector<std::string>* array, std::string_view utf8, char separator) {
  if (array == nullptr) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == separator || utf8[i] == '\n') {
      array->emplace_back(utf8.substr(start, i - start));
      start = i + 1;
    }
  }
  array->emplace_back(utf8.substr(start));
}

std::string NSStringCreateWithCFString(std::u16string_view str) {
  auto utf8 = vq::text::Utf16ToUtf8(str);
  // Text over 255 UTF-8 bytes yields an empty string rather than a shortened one.
  if (!utf8 || utf8->size() > 255) return {};
  return *utf8;
}

// Compares instead of subtracting, because a difference of two distant values could overflow.
int numCompare(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Only the first number of each range takes part, and an empty range ranks as 0.
int pageNumCompare(std::span<const long long> a, std::span<const long long> b) {
  return numCompare(a.empty() ? 0 : a[0], b.empty() ? 0 : b[0]);
}

int pageNumCompareDict(const std::map<std::string, long long, std::less<>>& a,
                       const std::map<std::string, long long, std::less<>>& b,
                       std::string_view key) {
  const auto x = a.find(key);
  const auto y = b.find(key);
  return numCompare(x == a.end() ? 0 : x->second, y == b.end() ? 0 : y->second);
}

VQ_PDE_END
