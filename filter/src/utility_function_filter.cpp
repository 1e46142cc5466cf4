/*
 * Reads the host name and converts job text for the printer; both converters share one step that
 * reports invalid text and yields an empty string.
 */
#include "utility_function_filter.h"

#include <unistd.h>

#include <optional>

#include "output.h"
#include "vq/text.h"

namespace jobfilter {

std::string getHostName(bool utf8Mode) {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
  std::string name(buffer);
  // 32 units need at most 32 * 3 = 96 UTF-8 bytes, so the byte cut below splits no character in
  // this mode.
  if (utf8Mode) name = vq::text::FirstUtf16Units(name, 32);
  return name.substr(0, 96);
}

namespace {

std::string ReportedIfInvalid(std::optional<std::string> converted) {
  if (!converted) Utlfputs("CFStringCreateWithCString fail\n", stderr);
  return converted.value_or(std::string());
}

}  // namespace

std::string ConvertUTF8ToEncoding(std::string_view utf8, std::size_t size) {
  return ReportedIfInvalid(vq::text::Utf8ToPrinterShiftJis(utf8, size));
}

std::string ConvertUTF8ToEncodingForUTF8(std::string_view utf8, std::size_t size) {
  return ReportedIfInvalid(vq::text::Utf8ToPrinterUtf8(utf8, size));
}

}  // namespace jobfilter
