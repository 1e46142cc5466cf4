// The character and byte filters of the text fields, and the typing formatter built on them;
// the plug-in specific fields share the filter routines.
//
// Widths follow rule A: 1 per UTF-16 unit that is one UTF-8 byte, 2 otherwise.
#pragma once

#include <string>
#include <string_view>

#include "pde/controls/Descriptors.h"
#include "pde/namespace.h"
#include "vq/ui/widgets.h"

VQ_PDE_BEGIN

// True when every user-perceived character (grapheme cluster) passes the character filter. A
// cluster of one unit passes when the unit is in a range; a longer one only when it ends in a
// halfwidth (semi-)voiced sound mark (U+FF9E, U+FF9F) and its other units are in ranges. True for
// the empty text; a filter without character ranges fails every other text.
bool validateInput(std::u16string_view text, const TextEditFilterData* filter);
bool validateInput(std::string_view utf8, const TextEditFilterData* filter);
// True when every UTF-16 unit is in a character range; true for the empty text, false for a
// filter without ranges.
bool validateInputForUTF8(std::u16string_view text, const TextEditFilterData* filter);
bool ISWordValid(const char16_t* unit, const InputFilterData& filter);
bool ISWordSpace(const char16_t* unit, const InputFilterData& filter);
bool ISByteValid(const unsigned char* byte, const InputFilterData& filter);
// True when every byte is in the byte filter; true for the empty text.
bool validateDensityInput(const char* text, const TextEditFilterData* filter);
// The UTF-16 length of the characters up to `index`: whole clusters are added until one starts
// exactly at `index`, or the first one that starts beyond it is included. 0 for index 0.
int getOldLocationlength(std::u16string_view text, int index);
// The width of UTF-8 text by rule A, malformed bytes counting as U+FFFD.
int TextWidth(std::string_view utf8);

// The input formatter of a text field: each edit, as a whole new text, must pass the character
// filter and fit the maximum width; a refused edit beeps and reports "String too long.".
class TextEditFormatter : public vq::ui::Formatter {
 public:
  static constexpr const char* kRejectDescription = "String too long.";
  TextEditFormatter(const TextEditFilterData* filter, int maxlength, vq::ui::Toolkit* toolkit);
  bool isPartialStringValid(const std::string& newText, std::string& error) override;
  std::string getObjectValue(const std::string& text) const { return text; }
  const std::string* stringForObjectValue(const std::string* object) const { return object; }

 private:
  const TextEditFilterData* FilterDataPtr;
  int maxlength;
  vq::ui::Toolkit* toolkit_;
};

VQ_PDE_END
