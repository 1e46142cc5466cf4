// Text width rules, spaces and points in UTF-16 text, lists of strings and numeric comparisons.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// Width under rule A: 1 per UTF-16 unit below U+0080, else 2.
int GetStringLength(std::u16string_view str);
// Longest prefix whose rule-A width does not exceed `maxWidth`.
std::u16string GetShortenString(std::u16string_view str, int maxWidth);
// Width under rule B: 1 per UTF-16 unit below U+0100, else 2; 0 for null or invalid UTF-8.
int GetUTF8StringLength(const char* utf8);
// Copies every unit but U+0020 into `out` and terminates it; returns the units copied. Stops
// early when `out` is too small (it needs the input's length plus one).
int RemoveAllSpaces(std::u16string_view str, std::span<char16_t> out);
int GetStringPointCount(std::u16string_view str);
// 1-based position of the first "."; length + 1 when none.
int GetStringPointIndex(std::u16string_view str);
bool ExistNumericString(std::u16string_view str);
// True when every unit is U+0020 or U+3000; true for the empty string.
bool IsAllSpace(std::u16string_view str);
void AddNoRepeatStrToArray(std::vector<std::string>* array, const std::string* str);
// Splits at every `separator` byte and every line feed; empty pieces are kept.
void getStringBySeparator(std::vector<std::string>* array, std::string_view utf8, char separator);
// UTF-8 of `str`, or the empty string when it needs more than 255 bytes or cannot be converted.
std::string NSStringCreateWithCFString(std::u16string_view str);
int numCompare(long long a, long long b);
int pageNumCompare(std::span<const long long> a, std::span<const long long> b);
// Compares the values stored under `key` (a missing value counts as 0).
int pageNumCompareDict(const std::map<std::string, long long, std::less<>>& a,
                       const std::map<std::string, long long, std::less<>>& b,
                       std::string_view key);

VQ_PDE_END
