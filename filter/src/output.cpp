/*
 * Sends each piece of output to the optional job copy first and then to the requested stream. The
 * global gJobFilefp links the two halves: OpenJobCopy sets it, the helpers write to it while it is
 * not null, and FinishJobCopy closes and clears it. Callers see only the stream's result, so a
 * failing copy does not stop the job.
 */
#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace jobfilter {

std::FILE* gJobFilefp = nullptr;

namespace {
// The job-copy path is limited as a fixed field of 1034 bytes including its terminator.
constexpr std::size_t kJobCopyPathMax = 1033;
}  // namespace

std::size_t Utlfwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream) {
  if (gJobFilefp != nullptr) std::fwrite(data, size, count, gJobFilefp);
  return std::fwrite(data, size, count, stream);
}

int Utlfputs(const char* text, std::FILE* stream) {
  if (gJobFilefp != nullptr) std::fputs(text, gJobFilefp);
  return std::fputs(text, stream);
}

int Utlfputs(std::string_view text, std::FILE* stream) {
  if (gJobFilefp != nullptr) std::fwrite(text.data(), 1, text.size(), gJobFilefp);
  if (text.empty()) return 0;
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 1 : EOF;
}

int Utlfputc(int byte, std::FILE* stream) {
  if (gJobFilefp != nullptr) std::fputc(byte, gJobFilefp);
  return std::fputc(byte, stream);
}

std::string OpenJobCopy(const std::string& flagPath, const char* tmpdir) {
  struct stat st {};
  if (flagPath.empty() || ::stat(flagPath.c_str(), &st) != 0) return {};
  if (tmpdir == nullptr || *tmpdir == '\0') {
    std::fputs("INFO: TMPDIR is not set; no job copy is kept\n", stderr);
    return {};
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  std::string path = std::string(tmpdir) + "/vq" + stamp + ".job";
  // The name adds 21 bytes to the directory (3 + 14 + 4), so a TMPDIR of up to 1012 bytes fits.
  if (path.size() > kJobCopyPathMax) {
    std::fputs("INFO: TMPDIR is too long for the job copy path; no job copy is kept\n", stderr);
    return {};
  }
  // Owner-only while the job is being written; FinishJobCopy widens the mode at the end.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return {};
  gJobFilefp = ::fdopen(fd, "wb");
  // Without a stream nothing else owns the descriptor, so it is closed here and the empty file
  // removed.
  if (gJobFilefp == nullptr) {
    ::close(fd);
    ::unlink(path.c_str());
    return {};
  }
  return path;
}

void FinishJobCopy() {
  if (gJobFilefp == nullptr) return;
  // Documents and passcodes: owner and group only, never executable.
  ::fchmod(::fileno(gJobFilefp), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
  std::fclose(gJobFilefp);
  gJobFilefp = nullptr;
}

}  // namespace jobfilter
