/*
 * Writes the bytes to a temporary file beside the target, flushes it and renames it over the
 * target, so a reader opening the path finds the old content or the new, not a partial write. The
 * first error is kept, later steps are skipped and the temporary file is unlinked.
 */
#include "pde/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

VQ_PDE_BEGIN

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                           std::string* error) {
  auto fail = [&](int err) {
    if (error) *error = "cannot write '" + path.string() + "': " + std::strerror(err);
    return false;
  };
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  int err = 0;
  if (fchmod(fd, mode) != 0) err = errno;
  std::size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A short write resumes at done; a return of 0 becomes EIO, so the loop cannot spin.
    if (n <= 0) err = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err == 0) return true;
  unlink(temp.c_str());
  return fail(err);
}

VQ_PDE_END
