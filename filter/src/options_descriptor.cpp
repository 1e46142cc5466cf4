/*
 * Replaces an empty argv[5] with option text read from an inherited descriptor, before the filter
 * parses its arguments. The number comes from the environment and is checked, the variable is
 * removed, and the descriptor is read to end of file. On success argv[5] points into the caller's
 * string, which must then outlive argv's use and stay unmodified.
 */
#include "options_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace jobfilter {

bool TakeOptionsFromDescriptor(int argc, char* argv[], std::string& options, std::string& error) {
  const char* text = std::getenv(kOptionsDescriptorVariable);
  if (text == nullptr) return true;
  const std::string_view value(text);
  int fd = -1;
  // The number must fill the whole value: "7" passes, while "7x" stops before the end and is
  // refused.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), fd);
  // 0 to 2 are the document, the stream and the messages.
  if (ec != std::errc() || end != value.data() + value.size() || fd < 3) {
    error = std::string(kOptionsDescriptorVariable) + " is not a descriptor number: '" +
            std::string(value) + "'";
    return false;
  }
  ::unsetenv(kOptionsDescriptorVariable);
  if (argc < 6 || argv[5][0] != '\0') {
    error =
        std::string("options given both on the command line and in ") + kOptionsDescriptorVariable;
    ::close(fd);
    return false;
  }
  options.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the options from descriptor ") + std::to_string(fd) + ": " +
              std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // Checked before appending, so the string never grows past the limit; a text of exactly the
    // limit is accepted.
    if (options.size() + static_cast<std::size_t>(n) > kOptionsDescriptorLimit) {
      error = "the options from descriptor " + std::to_string(fd) + " are longer than " +
              std::to_string(kOptionsDescriptorLimit) + " bytes";
      ::close(fd);
      return false;
    }
    options.append(buffer, static_cast<std::size_t>(n));
  }
  ::explicit_bzero(buffer, sizeof buffer);
  ::close(fd);
  argv[5] = options.data();
  return true;
}

}  // namespace jobfilter
