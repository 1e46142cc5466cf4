#include "process_data.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "conversion.h"
#include "output.h"

namespace jobfilter {
namespace {

constexpr std::size_t kPieceMax = 8065;
// The shells' status for a program that could not be run.
constexpr int kExecFailedStatus = 127;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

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

}  // namespace

int ProcessData(int argc, char* argv[], const vq::config::DriverConfig& config,
                std::string& documentPath, PDFDocInfo& info) {
  documentPath.clear();
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  std::string converterPath;
  std::string newOptions;
  const int mode = PrepFormat(argv, config, converterPath, newOptions);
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
    ExecuteFilter(converterPath, argc, argv, newOptions, mode);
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

  pdfDocInfo_init(info, saved.path);
  documentPath = saved.path;
  if (CheckIfNeedEdit(info, argc, argv) == 1) {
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
  std::vector<char> readBuffer(kStreamBufferSize);  // outlives the stream that uses it
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(documentPath.c_str(), "rb"));
  if (!in) return;
  std::setvbuf(in.get(), readBuffer.data(), _IOFBF, readBuffer.size());
  char buffer[kPieceMax];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) Utlfwrite(buffer, 1, n, stdout);
  in.reset();
  ::unlink(documentPath.c_str());
}

}  // namespace jobfilter
