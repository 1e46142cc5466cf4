/*
 * Checks the text typed into length and count fields, turns it into stepper steps or the other
 * unit's text, and writes steps back out as text. Length texts pass ShapeOf and
 * ParseUnsignedDecimal before anything is scaled; counts have their own digit-only parser. Inside,
 * a bad text travels as nullopt, which the public functions turn into false, 0 or an empty string.
 * No state is kept between calls. Since "0" also gives 0, a caller that must tell the two apart
 * has to validate first.
 */
#include "InchMMUnits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

VQ_PDE_BEGIN

namespace {

// Lengths in the windows never come near this; larger numbers are refused before rounding.
constexpr double kLargestLength = 1.0e7;

// The counts mean something only when ok is true. digitsAfterPoint is also 0 for a text without a
// point, so validators test points first.
struct Shape {
  bool ok = false;
  std::size_t points = 0;
  std::size_t digitsAfterPoint = 0;
};

// Digits and ".", not starting or ending with "."; counts the points.
Shape ShapeOf(std::string_view text) {
  Shape shape;
  if (text.empty() || text.front() == '.' || text.back() == '.') return shape;
  std::size_t pointAt = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      ++shape.points;
      pointAt = i;
    } else if (text[i] < '0' || text[i] > '9') {
      return shape;
    }
  }
  if (shape.points == 1) shape.digitsAfterPoint = text.size() - pointAt - 1;
  shape.ok = shape.points <= 1;
  return shape;
}

std::string Format(const char* format, int high, int low) {
  char text[32];
  std::snprintf(text, sizeof text, format, high, low);
  return text;
}

std::string Cut(std::string text, std::size_t maxLength) {
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

}  // namespace

std::optional<double> ParseUnsignedDecimal(std::string_view text) {
  // The shape test must come first, since from_chars alone would take a minus sign, "inf" or
  // "nan".
  if (!ShapeOf(text).ok) return std::nullopt;
  double value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The limit keeps the scaling by 100 in the inch check within a 32-bit long: 1.0e7 becomes
  // 1.0e9.
  if (!std::isfinite(value) || value > kLargestLength) return std::nullopt;
  return value;
}

bool IsMillimetreTextValid(std::string_view text, ValueRange range) {
  const Shape shape = ShapeOf(text);
  if (!shape.ok || (shape.points == 1 && shape.digitsAfterPoint != 1)) return false;
  auto value = ParseUnsignedDecimal(text);
  // "12" gives 120 tenths and "12.7" gives 127, while "12.70" has already been refused for its
  // second decimal.
  return value && range.Contains(std::lrint(*value * 10));
}

bool IsInchTextValid(std::string_view text, ValueRange range) {
  const Shape shape = ShapeOf(text);
  if (!shape.ok || (shape.points == 1 && text.size() < 3)) return false;
  auto value = ParseUnsignedDecimal(text);
  // Rounding matters: 0.29 * 100 comes out just under 29 in binary, and truncation would make it
  // 28. Further decimals are allowed, so "0.123" is judged as 12.
  return value && range.Contains(std::lrint(*value * 100));
}

int MillimetreStepperValue(std::string_view text) {
  auto value = ParseUnsignedDecimal(text);
  return value ? static_cast<int>(std::lrint(*value * 10)) : 0;
}

int InchStepperValue(std::string_view text) {
  auto value = ParseUnsignedDecimal(text);
  if (!value) return 0;
  // Adding 5 thousandths before dividing by 10 rounds half up: "0.125" gives 125, then 130, then
  // 13.
  const float thousandths = static_cast<float>(*value) * 1000.0f;
  return static_cast<int>(std::trunc((thousandths + 5.0f) / 10.0f));
}

std::string InchTextToMillimetreText(std::string_view inches, ValueRange millimetreRange) {
  const bool negative = !inches.empty() && inches.front() == '-';
  auto value = ParseUnsignedDecimal(negative ? inches.substr(1) : inches);
  if (!value) return {};
  const float x = static_cast<float>(negative ? -*value : *value);
  // The result is in tenths of a millimetre: "0.50" gives about 127, which ends as "12.7".
  const float t = x * 25.4f * 10.0f;
  if (negative) {
    // Truncation goes toward zero, so a negative value needs 0.5 subtracted to reach the nearest
    // step. Each branch tests only the limit on its own side of zero.
    int n = static_cast<int>(std::trunc(t - 0.5f));
    if (n < millimetreRange.minimum) n = millimetreRange.minimum;
    n = std::abs(n);
    return Format("-%d.%d", n / 10, n % 10);
  }
  int n = static_cast<int>(std::trunc(t + 0.5f));
  if (n > millimetreRange.maximum) n = millimetreRange.maximum;
  return Format("%d.%d", n / 10, n % 10);
}

std::string MillimetreTextToInchText(std::string_view millimetres, ValueRange inchRange) {
  const bool negative = !millimetres.empty() && millimetres.front() == '-';
  auto value = ParseUnsignedDecimal(negative ? millimetres.substr(1) : millimetres);
  if (!value) return {};
  const float x = static_cast<float>(negative ? -*value : *value);
  // Tenths of a millimetre over 2.54 are hundredths of an inch: "12.7" gives 127 / 2.54 = 50,
  // shown as "0.50".
  const float t = (x * 10.0f) / 2.54f;
  if (negative) {
    int n = static_cast<int>(std::trunc(t - 0.5f));
    if (n < inchRange.minimum) n = inchRange.minimum;
    n = std::abs(n);
    return Format("-%d.%02d", n / 100, n % 100);
  }
  int n = static_cast<int>(std::trunc(t + 0.5f));
  if (n > inchRange.maximum) n = inchRange.maximum;
  return Format("%d.%02d", n / 100, n % 100);
}

std::string MillimetreStepperText(int tenths, std::size_t maxLength) {
  // The sign is written apart from the digits, since -5 / 10 is 0 and would lose it: -5 tenths
  // reads "-0.5".
  const int n = std::abs(tenths);
  return Cut((tenths < 0 ? "-" : "") + Format("%d.%d", n / 10, n % 10), maxLength);
}

std::string InchStepperText(int hundredths, std::size_t maxLength) {
  const int n = std::abs(hundredths);
  return Cut((hundredths < 0 ? "-" : "") + Format("%d.%02d", n / 100, n % 100), maxLength);
}

namespace {

std::optional<int> ParseWholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars would accept a leading minus, so the digits are checked first; a count beyond int
  // makes it report an error.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool IsWholeNumberTextValid(std::string_view text, ValueRange range) {
  auto value = ParseWholeNumber(text);
  return value && range.Contains(*value);
}

int WholeNumberValue(std::string_view text) { return ParseWholeNumber(text).value_or(0); }

std::string WholeNumberText(int value, std::size_t maxLength) {
  return Cut(std::to_string(value), maxLength);
}

bool IsBookletInchTextValid(std::string_view text, ValueRange range) {
  const Shape shape = ShapeOf(text);
  if (!shape.ok || (shape.points == 1 && shape.digitsAfterPoint != 1)) return false;
  auto value = ParseUnsignedDecimal(text);
  return value && range.Contains(std::lrint(*value * 10));
}

int BookletInchStepperValue(std::string_view text) {
  auto value = ParseUnsignedDecimal(text);
  return value ? static_cast<int>(std::lrint(*value * 10)) : 0;
}

namespace {

// `text` with an optional leading "-" as a signed single-precision number.
std::optional<float> ParseSignedDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  auto value = ParseUnsignedDecimal(negative ? text.substr(1) : text);
  if (!value) return std::nullopt;
  return static_cast<float>(negative ? -*value : *value);
}

int HeldIn(long n, ValueRange range) {
  // The limits are applied to the long before narrowing, so the cast cannot change the value.
  if (n > range.maximum) return range.maximum;
  if (n < range.minimum) return range.minimum;
  return static_cast<int>(n);
}

}  // namespace

std::string BookletInchTextToMillimetreText(std::string_view inches, ValueRange millimetreRange) {
  auto value = ParseSignedDecimal(inches);
  if (!value) return {};
  const int n = HeldIn(std::lround(*value * 25.4f), millimetreRange);
  return std::to_string(n);
}

std::string BookletMillimetreTextToInchText(std::string_view millimetres, ValueRange inchRange) {
  auto value = ParseSignedDecimal(millimetres);
  if (!value) return {};
  // Millimetres over 2.54 are tenths of an inch: "13" gives 5.1, so 5. Going there and back is not
  // exact: "12" becomes "0.5", which returns as "13".
  const int n = HeldIn(std::lround(*value / 2.54f), inchRange);
  return BookletInchStepperText(n, 32);
}

std::string BookletInchStepperText(int tenths, std::size_t maxLength) {
  const int n = std::abs(tenths);
  return Cut((tenths < 0 ? "-" : "") + Format("%d.%d", n / 10, n % 10), maxLength);
}

VQ_PDE_END
