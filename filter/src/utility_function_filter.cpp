#include "utility_function_filter.h"

#include <unistd.h>

#include "encoding.h"

namespace jobfilter {

std::string getHostName(bool utf8Mode) {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
  std::string name(buffer);
  if (utf8Mode) name = FirstUtf16Units(name, 32);
  return name.substr(0, 96);
}

}  // namespace jobfilter
