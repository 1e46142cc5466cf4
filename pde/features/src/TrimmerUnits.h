// The numbers of the trimmer windows. A height or width field shows the finished size of the
// trimmed set while the value kept and written is the amount cut off (the cut); the adjustment
// moves the cut between top and bottom and is kept as shown. Millimetres count in tenths,
// inches in hundredths; the finished-size ranges come from the sheet the trimmer cuts.
//
// Conversions use 25.4 and 2.54 rounded to single precision, as the stored values always were.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "InchMMControls.h"
#include "InchMMUnits.h"
#include "TrimmerPaper.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// The parts of the three-edge window; the trimmer window's controls behave as width controls.
enum class TrimmerPart { Height = 0, Width = 1, Adjust = 2 };

// One part's numbers for one sheet. For heights and widths a finished size F is kept as the cut
// base − F; the adjustment's base is 0 and it is kept as shown.
struct TrimmerScale {
  int baseMM = 0;    // tenths of a millimetre
  int baseInch = 0;  // hundredths of an inch
  ValueRange mm;     // finished sizes (the adjustment: the shift) in tenths of a millimetre
  ValueRange inch;   // the same in hundredths of an inch
  int Base(LengthUnit unit) const { return unit == LengthUnit::Millimetre ? baseMM : baseInch; }
  ValueRange Range(LengthUnit unit) const { return unit == LengthUnit::Millimetre ? mm : inch; }
};

TrimmerScale TrimmerScaleFor(TrimmerPart part, const TrimmerPaperLengths& paper);

// The cut a three-edge height leaves at each edge must lie within 6.0 and 25.0 mm (inches:
// 0.23 to 0.98, which keeps both ends of every inch height range usable), and the sheet's short
// side must be longer than 193.9 mm.
enum class TrimmerCheck { kOK, kOutOfRange, kEdgeCut, kShortSide };
inline constexpr ValueRange kEdgeCutMM{60, 250};
inline constexpr ValueRange kEdgeCutInch{23, 98};
inline constexpr int kShortSideMinExclusiveMM = 1939;
inline constexpr int kShortSideMinExclusiveInch = 763;

// A field's number: an optional leading "-" (only where `signedAllowed`), then digits with at
// most one ".", not starting with "."; nullopt for anything else.
std::optional<double> ParseTrimmerNumber(std::string_view text, bool signedAllowed);
// lrint(value x 10) for millimetres, x 100 for inches.
int TrimmerStepsOf(double value, LengthUnit unit);
// "202.0" from 2020 tenths, "-0.08" from -8 hundredths.
std::string TrimmerText(int steps, LengthUnit unit);
// "190.0", "-0.08": one end of a range as the labels and messages show it (the string tables
// put the ends into their own wording, "190.0 to 208.0 mm").
std::string TrimmerRangeBound(int steps, LengthUnit unit);

// The field text of one unit converted from the other unit's text. The result is held in
// `ownRange`; the other unit's range ends (and, where given, its default) map onto this unit's
// ends (default) exactly, so a length at a limit stays at the limit in both units. Empty when
// `otherText` is no number.
struct TrimmerConversion {
  ValueRange ownRange;
  ValueRange otherRange;
  // The other unit's default finished size and this unit's, both in steps.
  std::optional<std::pair<int, int>> defaults;
};
std::string TrimmerMMFromInchText(std::string_view inchText, const TrimmerConversion& c);
std::string TrimmerInchFromMMText(std::string_view mmText, const TrimmerConversion& c);

// The three-edge check of a field's value `steps` (already within its range). `adjustSteps` is
// the adjustment in the same unit; `shortSide` the height part's scale (its base is the short
// side).
TrimmerCheck CheckThreeEdge(TrimmerPart part, LengthUnit unit, int steps, int adjustSteps,
                            const TrimmerScale& partScale, const TrimmerScale& heightScale);

// The finished heights, within the height's range, whose top and bottom cuts both pass the edge
// check with the adjustment `adjustSteps`: what the edge-cut message asks for, so that it never
// names the height that was just refused. Nullopt when no height does.
std::optional<ValueRange> ThreeEdgeHeightsFor(LengthUnit unit, int adjustSteps,
                                              const TrimmerScale& heightScale);

// `format` with its "%@" placeholders (or "%1$@", "%2$@" for another order) replaced by `args`;
// "%%" is a "%". Every other character, "%" included, is kept as it is: a translated text never
// becomes a printf format.
std::string FillPlaceholders(std::string_view format, std::span<const std::string> args);

VQ_PDE_END
