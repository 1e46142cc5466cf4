// The numbers behind the millimetre/inch field pairs of the Features panel's setup windows: what
// a field accepts, the stepper value typed text gives, the conversion that fills the hidden unit's
// field, and the text a stepper writes into its field.
//
// A stepper counts in the field's smallest step: tenths of a millimetre, hundredths of an inch.
// Conversions are done in single precision, as the stored tickets were always computed, so that
// a value converts to the same text it always did.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// An inclusive range in stepper units.
struct ValueRange {
  int minimum = 0;
  int maximum = 0;
  bool Contains(long value) const { return value >= minimum && value <= maximum; }
};

// The number in text made of digits with at most one ".", read without the locale; nullopt for
// anything else (a sign, an empty text, a number too large to be a length).
std::optional<double> ParseUnsignedDecimal(std::string_view text);

// A millimetre text: digits, not starting or ending with ".", at most one "." with exactly one
// digit after it, and lrint(value x 10) within `range`.
bool IsMillimetreTextValid(std::string_view text, ValueRange range);
// An inch text: digits, not starting or ending with ".", at most one "." and then at least three
// characters in all, and lrint(value x 100) within `range`.
bool IsInchTextValid(std::string_view text, ValueRange range);

// The stepper value typed text gives: lrint(value x 10) for millimetres; hundredths of an inch
// rounded half up in single precision for inches. 0 for a text that is no number.
int MillimetreStepperValue(std::string_view text);
int InchStepperValue(std::string_view text);

// The text of the hidden unit's field from the visible one's text (a leading "-" rounds towards
// the minimum and keeps the sign), capped to the hidden field's range in stepper units.
std::string InchTextToMillimetreText(std::string_view inches, ValueRange millimetreRange);
std::string MillimetreTextToInchText(std::string_view millimetres, ValueRange inchRange);

// What a stepper writes into its field: "12.7" from 127 tenths, "0.50" from 50 hundredths, cut to
// the field's longest text. Inches of one or more keep their integer part ("1.25"), where the
// two-digit form of the tab margin (at most 0.59) would run the digits together.
std::string MillimetreStepperText(int tenths, std::size_t maxLength);
std::string InchStepperText(int hundredths, std::size_t maxLength);

// Whole-number fields (counts, not lengths): digits only, non-empty, and the value within `range`.
// A text too long to be a count is refused, never wrapped into the range.
bool IsWholeNumberTextValid(std::string_view text, ValueRange range);
// The count of valid text; 0 for a text that is no whole number.
int WholeNumberValue(std::string_view text);
// What a stepper writes into a whole-number field: "%d", cut to the field's longest text.
std::string WholeNumberText(int value, std::size_t maxLength);

// The booklet margin's pair counts in whole millimetres and tenths of an inch.
// An inch text: digits, not starting or ending with ".", at most one "." with exactly one digit
// after it, and lrint(value x 10) within `range`.
bool IsBookletInchTextValid(std::string_view text, ValueRange range);
// Tenths of an inch of valid text: lrint(value x 10); 0 for a text that is no number.
int BookletInchStepperValue(std::string_view text);
// Whole millimetres from inches, rounded half away from zero; tenths of an inch from millimetres
// (2.54 in single precision), rounded the same way. Both are held inside the target range, and a
// leading "-" keeps its sign only while the result is not 0.
std::string BookletInchTextToMillimetreText(std::string_view inches, ValueRange millimetreRange);
std::string BookletMillimetreTextToInchText(std::string_view millimetres, ValueRange inchRange);
// What the inch stepper writes into its field: "0.5" from 5 tenths, cut to the field's longest
// text.
std::string BookletInchStepperText(int tenths, std::size_t maxLength);

VQ_PDE_END
