#include "process_data.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "conversion.h"
#include "output.h"

namespace jobfilter {
namespace {

// What the converter may write ahead of the filter's reading: the largest an unprivileged pipe
// is allowed by default.
constexpr int kConverterPipeSize = 1 << 20;

// The shells' status for a program that could not be run.
constexpr int kExecFailedStatus = 127;

// Waits for the child; false when there is no status to judge by.
bool WaitForChild(pid_t pid, int& status) {
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r == pid;
}

// Waits for the converter; false (with a message naming it) when it did not finish cleanly, since
// then the document it wrote is incomplete.
bool ReapConverter(pid_t pid, const std::string& converterPath) {
  int status = 0;
  if (!WaitForChild(pid, status)) return true;  // nothing to judge by
  char message[256];
  if (WIFSIGNALED(status)) {
    std::snprintf(message, sizeof message, "ERROR: converter %s was killed by signal %d\n",
                  converterPath.c_str(), WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::snprintf(message, sizeof message, "ERROR: converter %s exited with status %d\n",
                  converterPath.c_str(), WEXITSTATUS(status));
  } else {
    return true;
  }
  Utlfputs(message, stderr);
  return false;
}

// The errno of the child's failed exec, or 0 once the exec closed the pipe unwritten.
int ReadExecError(int fd) {
  int execErrno = 0;
  ssize_t n;
  do {
    n = ::read(fd, &execErrno, sizeof execErrno);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof execErrno) ? execErrno : 0;
}

// Sends `in` from its current position to its end on the pipe or socket `out` inside the
// kernel (sendfile splices the file's cached pages), leaving `in` after what was sent. A file
// is left to the caller's plain blocks: on ext4 copy_file_range copies the pages as a write
// does and measured no cheaper.
void SendInKernel(int in, int out) {
  struct stat st {};
  if (::fstat(out, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return;
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  for (;;) {
    const ssize_t n = ::sendfile(out, in, nullptr, kChunk);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

int ProcessData(const JobArguments& job, const vq::config::DriverConfig& config,
                std::string& documentPath, PDFDocInfo& info) {
  documentPath.clear();
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  // A larger pipe lets the converter write ahead instead of waking the filter every 64 KiB. The
  // size is only a request: the system's limit for unprivileged pipes may refuse it.
  ::fcntl(fds[0], F_SETPIPE_SZ, kConverterPipeSize);
  std::string converterPath;
  std::string newOptions;
  const int mode = PrepFormat(job, config, converterPath, newOptions);
  // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
  int execFds[2] = {-1, -1};
  if (mode < 0 || ::pipe2(execFds, O_CLOEXEC) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
  }
  // Nothing buffered may be written twice by the child.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {fds[0], fds[1], execFds[0], execFds[1]}) ::close(fd);
    return 0;
  }
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::close(execFds[0]);
    ExecuteFilter(converterPath, job, newOptions, mode);
    const int execErrno = errno;
    [[maybe_unused]] const ssize_t n = ::write(execFds[1], &execErrno, sizeof execErrno);
    ::_exit(kExecFailedStatus);
  }
  ::close(fds[1]);
  ::close(execFds[1]);
  const int execErrno = ReadExecError(execFds[0]);
  ::close(execFds[0]);
  if (execErrno != 0) {
    // No converter ran, so there is no document: the job must not go out as if printed.
    ::close(fds[0]);
    int status = 0;
    WaitForChild(pid, status);
    Utlfputs("ERROR: converter " + converterPath +
                 " could not be started: " + std::strerror(execErrno) + "\n",
             stderr);
    return 0;
  }
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
  const SavedFile saved = SaveToTempFile(STDIN_FILENO);
  const bool converterOk = ReapConverter(pid, converterPath);
  if (!converterOk || !saved.complete || saved.path.empty()) {
    if (!saved.path.empty()) ::unlink(saved.path.c_str());
    return 0;
  }

  documentPath = saved.path;
  // A document the options do not ask to edit is sent as it is, so it is not parsed either:
  // parsing a large one costs more than sending it.
  if (!OptionsMayNeedEdit(job.parsed)) {
    pdfDocInfo_init(info, std::string());
    return 1;
  }
  pdfDocInfo_init(info, saved.path);
  if (CheckIfNeedEdit(info, job.parsed) == 1) {
    std::string edited;
    if (PreProcess(info, edited) == 1) {
      ::unlink(saved.path.c_str());
      documentPath = edited;
    }
  }
  pdfDocInfo_release(info);
  return 1;
}

void WritePDFData(const std::string& documentPath) {
  const int in = ::open(documentPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  // The PJL header and the ticket wait in the stream buffer; they go before the document.
  std::fflush(stdout);
  // With no job copy to feed, the kernel moves the bytes itself. Whatever it could not send is
  // then copied through the block below from where it stopped.
  if (gJobFilefp == nullptr) SendInKernel(in, STDOUT_FILENO);
  // Blocks as large as the stream buffers pass through neither of them: read straight into the
  // block and written straight from it. The bytes are the same as piece by piece.
  std::vector<char> block(kStreamBufferSize);
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    Utlfwrite(block.data(), 1, static_cast<std::size_t>(n), stdout);
  }
  ::close(in);
  ::unlink(documentPath.c_str());
}

}  // namespace jobfilter
