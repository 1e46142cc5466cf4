// File descriptors for the programs that run a child or write a file in place: an owner that
// closes the descriptor with its scope, and a write that does not stop at a short write.
#pragma once

#include <string_view>
#include <utility>

namespace vq::fdio {

// Owns one descriptor (or none, -1) and closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held and takes `fd`.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Writes all of `data`, retrying after signals and short writes; false when a write fails or
// writes nothing (errno tells why).
bool WriteAll(int fd, std::string_view data);

}  // namespace vq::fdio
