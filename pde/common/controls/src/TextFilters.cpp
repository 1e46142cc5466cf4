#include "pde/controls/TextFilters.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "pde/StringHelpers.h"

VQ_PDE_BEGIN

namespace {

constexpr char16_t kVoicedMark = 0xFF9E;
constexpr char16_t kSemiVoicedMark = 0xFF9F;

bool InRanges(std::int32_t value, const InputFilterData& filter) {
  // Clamping keeps the loop inside the array whatever count says; a count of zero or less matches
  // nothing.
  int count = std::clamp(filter.count, 0, static_cast<int>(filter.ranges.size()));
  for (int i = 0; i < count; ++i)
    if (value >= filter.ranges[i][0] && value <= filter.ranges[i][1]) return true;
  return false;
}

// Calls `visit(start, length)` for every grapheme cluster of `text`, as ICU's character break
// iterator finds them; stops early when `visit` answers false. False when ICU fails.
template <class Visit>
bool ForEachCluster(std::u16string_view text, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) return false;
  // This constructor aliases the caller's buffer without copying, so text must stay alive and
  // unchanged during the walk.
  icu::UnicodeString ustr(false, reinterpret_cast<const UChar*>(text.data()),
                          static_cast<int32_t>(text.size()));
  it->setText(ustr);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
    if (!visit(start, end - start)) break;
  return true;
}

std::u16string ToUtf16(std::string_view utf8) {
  // Malformed UTF-8 becomes U+FFFD here, so bad bytes are judged as that character.
  icu::UnicodeString ustr = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(reinterpret_cast<const char16_t*>(ustr.getBuffer()),
                        static_cast<std::size_t>(ustr.length()));
}

int Width(std::string_view utf8) { return ::vqpde::GetStringLength(ToUtf16(utf8)); }

}  // namespace

bool validateInput(std::u16string_view text, const TextEditFilterData* filter) {
  if (text.empty()) return true;
  if (!filter) return false;
  const InputFilterData& chars = filter->characterFilter;
  bool valid = true;
  bool walked = ForEachCluster(text, [&](int32_t start, int32_t length) {
    std::u16string_view cluster =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    if (cluster.size() == 1) {
      valid = InRanges(cluster[0], chars);
    } else {
      // A longer cluster passes only as base units plus a final halfwidth sound mark: U+FF76
      // U+FF9E needs just U+FF76 in the ranges. A surrogate pair ends in neither mark and is
      // refused.
      char16_t last = cluster.back();
      valid = last == kVoicedMark || last == kSemiVoicedMark;
      for (std::size_t i = 0; valid && i + 1 < cluster.size(); ++i)
        valid = InRanges(cluster[i], chars);
    }
    return valid;
  });
  // If ICU fails, the callback never runs and valid is still true, so walked must be tested too.
  return walked && valid;
}

bool validateInput(std::string_view utf8, const TextEditFilterData* filter) {
  return validateInput(ToUtf16(utf8), filter);
}

bool validateInputForUTF8(std::u16string_view text, const TextEditFilterData* filter) {
  if (text.empty()) return true;
  if (!filter || filter->characterFilter.count <= 0) return false;
  // No cluster exception here: a sound mark must itself lie in a range.
  for (char16_t unit : text)
    if (!InRanges(unit, filter->characterFilter)) return false;
  return true;
}

bool ISWordValid(const char16_t* unit, const InputFilterData& filter) {
  return unit && InRanges(*unit, filter);
}

bool ISWordSpace(const char16_t* unit, const InputFilterData& filter) {
  return ISWordValid(unit, filter);
}

bool ISByteValid(const unsigned char* byte, const InputFilterData& filter) {
  return byte && filter.count > 0 && InRanges(*byte, filter);
}

bool validateDensityInput(const char* text, const TextEditFilterData* filter) {
  if (!text || !*text) return true;
  if (!filter) return false;
  // The unsigned cast makes bytes from 0x80 up compare as 128 to 255, not as negatives.
  for (const char* p = text; *p; ++p)
    if (!ISByteValid(reinterpret_cast<const unsigned char*>(p), filter->byteFilter)) return false;
  return true;
}

int getOldLocationlength(std::u16string_view text, int index) {
  if (index <= 0) return 0;
  int sum = 0;
  // With clusters starting at 0, 1 and 3 and lengths 1, 2 and 1, index 1 gives 1, but index 2,
  // inside the second cluster, gives 4.
  ForEachCluster(text, [&](int32_t start, int32_t length) {
    if (start == index) return false;  // a cluster starts exactly there
    sum += length;
    return start <= index;  // include the first cluster that starts beyond it
  });
  return sum;
}

// ---- TextEditFormatter -----------------------------------------------------------------------

TextEditFormatter::TextEditFormatter(const TextEditFilterData* filter, int maxlength,
                                     vq::ui::Toolkit* toolkit)
    : FilterDataPtr(filter), maxlength(maxlength), toolkit_(toolkit) {}

bool TextEditFormatter::isPartialStringValid(const std::string& newText, std::string& error) {
  // The limit counts width, not characters: 10 admits ten ASCII letters or five kanji of one unit
  // each.
  if (validateInput(newText, FilterDataPtr) && Width(newText) <= maxlength) return true;
  error = kRejectDescription;
  if (toolkit_) toolkit_->beep();
  return false;
}

VQ_PDE_END
