#include "stream_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "job_stream.h"

namespace printerapp {
namespace {

constexpr int kJobFds = 4;  // status socket, stdin, stdout, stderr
// Arguments and environment of one job. A packet must fit the socket's send buffer (about
// 208 KiB by default), or sendmsg refuses it and the kept helper would be given up; a larger job
// starts on its own instead.
constexpr std::size_t kMaxMessage = 64 * 1024;

// One message on the control socket: its text and room for one job's descriptors.
struct Envelope {
  Envelope(char* data, std::size_t size) : iov{data, size} {
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
  }
  Envelope(const Envelope&) = delete;
  Envelope& operator=(const Envelope&) = delete;
  iovec iov;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kJobFds)] = {};
  msghdr msg{};
};

// Message: argument count, environment count (4 bytes each), then every string NUL-terminated.
std::string Encode(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::string message(8, '\0');
  const std::uint32_t counts[2] = {static_cast<std::uint32_t>(argv.size()),
                                   static_cast<std::uint32_t>(env.size())};
  std::memcpy(message.data(), counts, sizeof counts);
  for (const auto* list : {&argv, &env})
    for (const auto& s : *list) message.append(s.c_str(), s.size() + 1);
  return message;
}

bool Decode(const char* data, std::size_t size, std::vector<std::string>& argv,
            std::vector<std::string>& env) {
  std::uint32_t counts[2];
  if (size < sizeof counts) return false;
  std::memcpy(counts, data, sizeof counts);
  std::size_t at = sizeof counts;
  for (int list = 0; list < 2; ++list)
    for (std::uint32_t i = 0; i < counts[list]; ++i) {
      const void* end = std::memchr(data + at, '\0', size - at);
      if (!end) return false;
      const std::size_t length = static_cast<const char*>(end) - (data + at);
      (list == 0 ? argv : env).emplace_back(data + at, length);
      at += length + 1;
    }
  return at == size && !argv.empty();
}

// In the forked runner: the job's descriptors, its environment, then the helper's own code.
[[noreturn]] void RunJob(int fds[kJobFds], std::vector<std::string> argv,
                         std::vector<std::string> env) {
  ::close(fds[0]);
  for (int target = 0; target < 3; ++target) ::dup2(fds[target + 1], target);
  for (int i = 1; i < kJobFds; ++i)
    if (fds[i] > 2) ::close(fds[i]);
  ::clearenv();
  for (auto& e : env) ::putenv(::strdup(e.c_str()));
  std::vector<char*> args = Pointers(argv);
  std::exit(RunJobStreamHelper(static_cast<int>(argv.size()), args.data()));
}

// In the forked waiter: runs the job in a child of its own and reports how it ended.
[[noreturn]] void WaitForJob(int control, int fds[kJobFds], std::vector<std::string> argv,
                             std::vector<std::string> env) {
  ::close(control);
  ::signal(SIGCHLD, SIG_DFL);
  const pid_t runner = ::fork();
  if (runner == 0) RunJob(fds, std::move(argv), std::move(env));
  for (int i = 1; i < kJobFds; ++i) ::close(fds[i]);
  int status = -1;
  if (runner > 0)
    while (::waitpid(runner, &status, 0) < 0 && errno == EINTR) {
    }
  while (::write(fds[0], &status, sizeof status) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

bool StreamServer::Start(const std::string& helperPath,
                         const std::vector<std::string>& environment) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
  Fd ours(pair[0]), theirs(pair[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), kStreamServerControlFd);
  std::vector<std::string> args = {"velmora-printer-app", kJobStreamServerArg};
  std::vector<std::string> env = environment;
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, helperPath.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  // Nobody waits for it: it ends when this end closes, and the server ends with it.
  std::lock_guard lock(mutex_);
  control_ = std::move(ours);
  return true;
}

Fd StreamServer::Submit(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment, int in, int out, int err) {
  std::lock_guard lock(mutex_);
  if (control_.get() < 0) return {};
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  Fd status(pair[0]), theirs(pair[1]);
  std::string message = Encode(argv, environment);
  if (message.size() > kMaxMessage) return {};

  const int fds[kJobFds] = {theirs.get(), in, out, err};
  Envelope envelope(message.data(), message.size());
  msghdr& msg = envelope.msg;
  cmsghdr* header = CMSG_FIRSTHDR(&msg);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof fds);
  std::memcpy(CMSG_DATA(header), fds, sizeof fds);
  ssize_t sent;
  while ((sent = ::sendmsg(control_.get(), &msg, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  if (sent != static_cast<ssize_t>(message.size())) {
    // The helper is gone: from now on each job starts its own.
    control_.reset();
    return {};
  }
  return status;
}

int RunStreamServer(int control) {
  ::fcntl(control, F_SETFD, FD_CLOEXEC);
  // Waiters are reaped by the system; each sets its own handling back before it runs a job.
  ::signal(SIGCHLD, SIG_IGN);
  std::vector<char> buffer(kMaxMessage);
  for (;;) {
    Envelope envelope(buffer.data(), buffer.size());
    msghdr& msg = envelope.msg;
    const ssize_t n = ::recvmsg(control, &msg, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? 0 : 1;  // the server closed its end, or it is broken

    int fds[kJobFds];
    int received = 0;
    for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h; h = CMSG_NXTHDR(&msg, h)) {
      if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
      const int count = static_cast<int>((h->cmsg_len - CMSG_LEN(0)) / sizeof(int));
      for (int i = 0; i < count; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
        if (received < kJobFds)
          fds[received++] = fd;
        else
          ::close(fd);
      }
    }
    std::vector<std::string> argv, env;
    const bool whole = !(msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) && received == kJobFds;
    if (whole && Decode(buffer.data(), static_cast<std::size_t>(n), argv, env)) {
      if (::fork() == 0) WaitForJob(control, fds, std::move(argv), std::move(env));
    }
    // A job that could not start: its status socket closes without a status.
    for (int i = 0; i < received; ++i) ::close(fds[i]);
  }
}

}  // namespace printerapp
