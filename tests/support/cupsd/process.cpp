/*
 * Runs child programs with captured output under a deadline, and reads and writes whole files. Run
 * works in two phases under one deadline: it drains the pipe until end of file, then polls for the
 * child's exit. Draining first keeps a talkative child from blocking on a full pipe.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vqsupport {

RunResult Run(const std::vector<std::string>& args, const RunOptions& options) {
  RunResult result;
  if (args.empty()) return result;
  int pipefd[2];
  // Close-on-exec drops the original pipe ends in the new program; the copies dup2 makes on 1 and
  // 2 do not carry the flag and stay open.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return result;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return result;
  }
  if (pid == 0) {
    // Its own process group, so that a timeout ends whatever it started too.
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(pipefd[1], 2);
    if (!options.standardOutput.empty()) {
      // If the file cannot be opened, standard output falls back to the pipe, so the output is
      // still captured.
      const int out = ::open(options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out < 0 ? pipefd[1] : out, 1);
    } else {
      ::dup2(pipefd[1], 1);
    }
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      result.timedOut = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    pollfd p{pipefd[0], POLLIN, 0};
    // Waits at most 500 ms at a time, or less near the deadline, which is checked again on each
    // round.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 500)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(pipefd[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes only when the last write end is closed, including those inherited by
    // programs the child started.
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipefd[0]);
  // A program may close its output and still run: the time limit holds until it exits.
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline && !result.timedOut) {
      result.timedOut = true;
      ::kill(-pid, SIGKILL);
    }
    ::usleep(20000);
  }
  // After a signal or a timeout the status stays -1. A 127 may come from the child branch above,
  // when execvp failed.
  if (!result.timedOut && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WriteFile(const std::string& path, const std::string& text, unsigned mode) {
  {
    // The inner block closes the stream before the mode is set; chmod then gives exactly `mode`,
    // whatever the umask.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << text)) return false;
  }
  return ::chmod(path.c_str(), mode) == 0;
}

}  // namespace vqsupport
