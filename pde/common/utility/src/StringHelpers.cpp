// Width, text, number and unit helpers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "pde/UtilityFunction.h"

VQ_PDE_BEGIN

namespace {

int WidthA(char16_t unit) { return unit < 0x80 ? 1 : 2; }
int WidthB(char16_t unit) { return unit < 0x100 ? 1 : 2; }

}  // namespace

int GetStringLength(std::u16string_view str) {
  int width = 0;
  for (char16_t unit : str) width += WidthA(unit);
  return width;
}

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

int GetUTF8StringLength(const char* utf8) {
  if (utf8 == nullptr) return 0;
  const auto units = vq::text::Utf8ToUtf16(utf8);
  if (!units) return 0;
  int width = 0;
  for (char16_t unit : *units) width += WidthB(unit);
  return width;
}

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

int GetStringPointIndex(std::u16string_view str) {
  const auto at = str.find(u'.');
  return static_cast<int>(at == std::u16string_view::npos ? str.size() : at) + 1;
}

bool ExistNumericString(std::u16string_view str) {
  return std::any_of(str.begin(), str.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool IsAllSpace(std::u16string_view str) {
  return std::all_of(str.begin(), str.end(),
                     [](char16_t c) { return c == u' ' || c == u'\u3000'; });
}

void AddNoRepeatStrToArray(std::vector<std::string>* array, const std::string* str) {
  if (array == nullptr || str == nullptr) return;
  if (std::find(array->begin(), array->end(), *str) == array->end()) array->push_back(*str);
}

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
  if (!utf8 || utf8->size() > 255) return {};
  return *utf8;
}

int numCompare(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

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

char* itoa(int value, char* buf, std::size_t len) {
  if (buf == nullptr || len == 0) return nullptr;
  char* p = buf + len - 1;
  *p = '\0';
  // Digits that do not fit are dropped rather than written before the buffer.
  while (value > 0 && p > buf) {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return p;
}

int GetIntegerLength(long long value) { return static_cast<int>(std::to_string(value).size()); }

void filterHeadZero(char* str) {
  if (str == nullptr) return;
  std::size_t zeros = 0;
  while (str[zeros] == '0') ++zeros;
  if (zeros > 0) std::memmove(str, str + zeros, std::strlen(str + zeros) + 1);
}

void ConvertIntToFloatStr(const int* tenths, char* out, std::size_t len) {
  if (tenths == nullptr || out == nullptr || len == 0) return;
  const long long v = *tenths;
  const long long magnitude = v < 0 ? -v : v;
  std::snprintf(out, len, "%s%lld.%lld", v < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

int ConvertFloatStrToInt(const char* str) {
  if (str == nullptr) return 0;
  const std::string_view text = str;
  const auto point = text.find('.');
  long long value = 0;
  auto digitsOf = [](std::string_view s) {
    long long v = 0;
    for (char c : s) {
      if (c >= '0' && c <= '9') v = std::min(v * 10 + (c - '0'), static_cast<long long>(INT_MAX));
    }
    return v;
  };
  if (point == std::string_view::npos) {
    value = digitsOf(text) * 10;
  } else {
    // One digit after the point gives tenths; more digits are kept as they stand.
    value = digitsOf(std::string(text.substr(0, point)) + std::string(text.substr(point + 1)));
    if (text.size() - point - 1 == 0) value *= 10;
  }
  value = std::min(value, static_cast<long long>(INT_MAX));
  // The digits are read without their sign, which a leading minus gives back.
  const auto first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && text[first] == '-' ? static_cast<int>(-value)
                                                               : static_cast<int>(value);
}

void WriteDword(std::uint8_t* buf, std::uint32_t value) {
  if (buf == nullptr) return;
  for (int i = 0; i < 4; ++i) buf[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteWord(std::uint8_t* buf, std::uint16_t value) {
  if (buf == nullptr) return;
  buf[0] = static_cast<std::uint8_t>(value);
  buf[1] = static_cast<std::uint8_t>(value >> 8);
}

int GetMillimetreFromStr(const char* str) {
  if (str == nullptr) return 0;
  std::string text = str;
  const auto point = text.find('.');
  if (point == std::string::npos)
    return static_cast<int>(std::min(std::atoll(str) * 10, (long long)INT_MAX));
  text.erase(point, 1);
  return std::atoi(text.c_str());
}

std::optional<std::string> TransformMillimetreToInches(const char* str) {
  if (str == nullptr) return std::nullopt;
  const int tenths = GetMillimetreFromStr(str);
  const long hundredths = std::lround(tenths / 2.54);
  const long magnitude = hundredths < 0 ? -hundredths : hundredths;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%ld.%ld%ld", hundredths < 0 ? "-" : "", magnitude / 100,
                (magnitude / 10) % 10, magnitude % 10);
  return std::string(buffer);
}

int TransformPointByType(std::span<char> out, double points, int decimals, int type) {
  if (decimals < 0 || decimals > 6) return -1;
  const double scale = std::pow(10.0, decimals);
  long long value;
  if (type == 1) {
    // Millimetres, rounded to the nearest multiple of ten.
    const long long raw = static_cast<long long>(points * scale * 25.4 / UnitsPerInch + 5);
    value = raw / 10 * 10;
  } else if (type == 0) {
    value = static_cast<long long>(points * scale / UnitsPerInch + 0.5);
  } else {
    return -1;
  }
  if (!out.empty()) {
    const std::string digits = std::to_string(value);
    const auto places = static_cast<std::size_t>(decimals);
    std::string text;
    if (places == 0) {
      text = digits;
    } else if (digits.size() > places) {
      text.append(digits, 0, digits.size() - places).append(1, '.');
      text.append(digits, digits.size() - places, places);
    } else {
      // No leading zero before the point.
      text.append(1, '.').append(places - digits.size(), '0').append(digits);
    }
    const std::size_t n = std::min(text.size(), out.size() - 1);
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
  }
  return static_cast<int>(value);
}

bool IsSafeResourceName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string GetAppResourceName(const char* name, int part) {
  if (name == nullptr) return {};
  const std::string_view text = name;
  const auto hyphen = text.find('-');
  std::string_view piece;
  if (part == 0) {
    piece = text.substr(0, hyphen);
  } else if (part == 1 && hyphen != std::string_view::npos) {
    piece = text.substr(hyphen + 1);
  }
  return std::string(piece.substr(0, 254));
}

std::string GetAppResourceNameNS(const char* name, int part) {
  return GetAppResourceName(name, part);
}

std::string GetAppFullResourceName(std::string_view name, int part, std::string_view prefix0,
                                   std::string_view prefix1) {
  std::string full;
  if (part == 0) full = prefix0;
  if (part == 1) full = prefix1;
  full += name;
  return full;
}

VQ_PDE_END
