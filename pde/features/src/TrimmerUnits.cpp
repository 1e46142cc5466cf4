#include "TrimmerUnits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

VQ_PDE_BEGIN

namespace {

// 25.4 and 2.54 as the stored values were always computed: single precision, used in double.
constexpr double kMMPerInch = static_cast<double>(25.4f);
constexpr double kCMPerInch = static_cast<double>(2.54f);

// Fields hold at most five characters; anything larger is refused before rounding.
constexpr double kLargestNumber = 1.0e6;

int Round(double value) { return static_cast<int>(std::lrint(value)); }

// The nearest integer, halves away from zero, of a single-precision value.
int RoundAway(float t) { return static_cast<int>(std::trunc(t < 0 ? t - 0.5f : t + 0.5f)); }

// Ends of the other unit map onto this unit's ends; otherwise the value is held in range.
int Snap(int n, int p, const TrimmerConversion& c) {
  if (n < c.ownRange.minimum || p == c.otherRange.minimum) n = c.ownRange.minimum;
  if (n > c.ownRange.maximum || p == c.otherRange.maximum) n = c.ownRange.maximum;
  return n;
}

}  // namespace

TrimmerScale TrimmerScaleFor(TrimmerPart part, const TrimmerPaperLengths& paper) {
  TrimmerScale scale;
  switch (part) {
    case TrimmerPart::Width: {
      // The set is half the sheet's long side; 2 to 20 mm of it may be cut off.
      const double half = paper.longSide / 72 * kMMPerInch * 0.5;
      scale.baseMM = Round(paper.longSide / 72 * kMMPerInch * 0.5 * 10);
      scale.baseInch = Round(paper.longSide / 72 * 0.5 * 100);
      scale.mm = {Round((half - 20) * 10), Round((half - 2) * 10)};
      scale.inch = {Round((half - 20) / kMMPerInch * 100), Round((half - 2) / kMMPerInch * 100)};
      break;
    }
    case TrimmerPart::Height: {
      // Top and bottom together lose 12 to 50 mm; the set is never below 182.0 mm (7.17 in).
      const double side = paper.shortSide / 72 * kMMPerInch;
      scale.baseMM = Round(paper.shortSide / 72 * kMMPerInch * 10);
      scale.baseInch = Round(paper.shortSide / 72 * 100);
      scale.mm = {std::max(Round((side - 50) * 10), 1820), Round((side - 12) * 10)};
      scale.inch = {std::max(Round((side - 50) / kMMPerInch * 100), 717),
                    Round((side - 12) / kMMPerInch * 100)};
      break;
    }
    case TrimmerPart::Adjust:
      scale.mm = {-20, 20};
      scale.inch = {-8, 8};
      break;
  }
  return scale;
}

std::optional<double> ParseTrimmerNumber(std::string_view text, bool signedAllowed) {
  const bool negative = signedAllowed && !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.front() == '.') return std::nullopt;
  int points = 0;
  for (char c : digits) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (points > 1) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed);
  // "12." is 12, as the field's users type it.
  if (error != std::errc() || (end != digits.data() + digits.size() && *end != '.'))
    return std::nullopt;
  if (!std::isfinite(value) || value > kLargestNumber) return std::nullopt;
  return negative ? -value : value;
}

int TrimmerStepsOf(double value, LengthUnit unit) {
  return Round(value * (unit == LengthUnit::Millimetre ? 10 : 100));
}

std::string TrimmerText(int steps, LengthUnit unit) {
  const int n = std::abs(steps);
  char text[32];
  if (unit == LengthUnit::Millimetre)
    std::snprintf(text, sizeof text, "%s%d.%d", steps < 0 ? "-" : "", n / 10, n % 10);
  else
    std::snprintf(text, sizeof text, "%s%d.%02d", steps < 0 ? "-" : "", n / 100, n % 100);
  return text;
}

std::string TrimmerRangeBound(int steps, LengthUnit unit) {
  char text[32];
  if (unit == LengthUnit::Millimetre)
    std::snprintf(text, sizeof text, "%.1f", steps / 10.0);
  else
    std::snprintf(text, sizeof text, "%.2f", steps / 100.0);
  return text;
}

std::string TrimmerMMFromInchText(std::string_view inchText, const TrimmerConversion& c) {
  auto x = ParseTrimmerNumber(inchText, true);
  if (!x) return {};
  const float t = static_cast<float>(*x * kMMPerInch * 10);
  const int p = Round(*x * 100);
  int n = Snap(RoundAway(t), p, c);
  if (c.defaults && p == c.defaults->first) n = c.defaults->second;
  return TrimmerText(n, LengthUnit::Millimetre);
}

std::string TrimmerInchFromMMText(std::string_view mmText, const TrimmerConversion& c) {
  auto x = ParseTrimmerNumber(mmText, true);
  if (!x) return {};
  const float t = static_cast<float>(*x * 10);
  const int p = Round(*x * 10);
  int n = Snap(Round(t / kCMPerInch), p, c);
  if (c.defaults && p == c.defaults->first) n = c.defaults->second;
  return TrimmerText(n, LengthUnit::Inch);
}

namespace {

// The cut at the top and at the bottom edge of finished height `steps`: half the cut goes to each
// edge (truncated) and the adjustment moves it from one edge to the other.
std::pair<int, int> EdgeCuts(int base, int steps, int adjustSteps) {
  const int half = (base - steps) / 2;
  const int shift = std::abs(adjustSteps);
  return {half + shift, half - shift};
}

}  // namespace

std::optional<ValueRange> ThreeEdgeHeightsFor(LengthUnit unit, int adjustSteps,
                                              const TrimmerScale& heightScale) {
  const ValueRange limits = unit == LengthUnit::Millimetre ? kEdgeCutMM : kEdgeCutInch;
  const int base = heightScale.Base(unit);
  const int shift = std::abs(adjustSteps);
  // half + shift <= maximum and half - shift >= minimum, with half = (base - F) / 2 truncated:
  // F >= base - 2 (maximum - shift) - 1 and F <= base - 2 (minimum + shift).
  const ValueRange own = heightScale.Range(unit);
  ValueRange heights{std::max(own.minimum, base - 2 * (limits.maximum - shift) - 1),
                     std::min(own.maximum, base - 2 * (limits.minimum + shift))};
  if (heights.minimum > heights.maximum) return std::nullopt;
  return heights;
}

TrimmerCheck CheckThreeEdge(TrimmerPart part, LengthUnit unit, int steps, int adjustSteps,
                            const TrimmerScale& partScale, const TrimmerScale& heightScale) {
  const bool mm = unit == LengthUnit::Millimetre;
  if (part == TrimmerPart::Height) {
    const auto [top, bottom] = EdgeCuts(partScale.Base(unit), steps, adjustSteps);
    const ValueRange limits = mm ? kEdgeCutMM : kEdgeCutInch;
    if (!limits.Contains(top) || !limits.Contains(bottom)) return TrimmerCheck::kEdgeCut;
  }
  const int shortSide = heightScale.Base(unit);
  if (shortSide <= (mm ? kShortSideMinExclusiveMM : kShortSideMinExclusiveInch))
    return TrimmerCheck::kShortSide;
  return TrimmerCheck::kOK;
}

std::string FillPlaceholders(std::string_view format, std::span<const std::string> args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[i + 1];
    if (c == '%') {
      out += '%';
      ++i;
    } else if (c == '@') {
      if (next < args.size()) out += args[next];
      ++next;
      ++i;
    } else if (c >= '1' && c <= '9' && i + 3 < format.size() && format[i + 2] == '$' &&
               format[i + 3] == '@') {
      const std::size_t index = static_cast<std::size_t>(c - '1');
      if (index < args.size()) out += args[index];
      i += 3;
    } else {
      out += '%';
    }
  }
  return out;
}

VQ_PDE_END
