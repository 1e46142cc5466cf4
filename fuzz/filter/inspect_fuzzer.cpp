/*
 * Inspects arbitrary bytes and renders the result as JSON and text; the output is discarded, not
 * checked.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "inspect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result =
      jobstream::Inspect(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)jobstream::ToJson(result);
  (void)jobstream::ToText(result);
  return 0;
}
