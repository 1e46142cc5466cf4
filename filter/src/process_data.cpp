#include "process_data.h"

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

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Waits for the converter; false (with a message naming it) when it did not finish cleanly, since
// then the document it wrote is incomplete.
bool ReapConverter(pid_t pid, const std::string& converterPath) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return true;  // nothing to judge by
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

}  // namespace

int ProcessData(int argc, char* argv[], const vq::config::DriverConfig& config,
                std::string& documentPath, PDFDocInfo& info) {
  documentPath.clear();
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  std::string converterPath;
  std::string newOptions;
  const int mode = PrepFormat(argv, config, converterPath, newOptions);
  if (mode < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
  }
  // Nothing buffered may be written twice by the child.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ExecuteFilter(converterPath, argc, argv, newOptions, mode);
    // No converter could be started: the converted document is empty. Say so for the
    // administrator; the child writes only to standard error, never to the job copy.
    std::fprintf(stderr, "ERROR: converter %s could not be started: %s\n", converterPath.c_str(),
                 std::strerror(errno));
    ::_exit(0);
  }
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
  ::close(fds[1]);
  const SavedFile saved = SaveToTempFile(STDIN_FILENO);
  const bool converterOk = ReapConverter(pid, converterPath);
  if (!converterOk || !saved.complete) {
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
