/*
 * Unlinks the owned file on destruction or before taking another's name, and empties the source of
 * a move.
 */
#include "vq/dialog/cups_handles.h"

#include <unistd.h>

namespace vq::dialog {

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

}  // namespace vq::dialog
