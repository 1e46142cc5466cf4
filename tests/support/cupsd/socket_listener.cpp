/*
 * Finds and probes loopback ports, and plays a printer that records what is sent to it. The
 * constructor opens the socket and starts a thread in Run, which takes one connection at a time,
 * reads it to the end and appends it to received_. Next hands these streams out in order of
 * arrival. mutex_ guards received_, taken_ and stopping_, and ready_ wakes a waiting Next.
 */
#include "socket_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vqsupport {

// Binding with port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is closed again so that the caller's server can bind there.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// The probe is a real connection that closes without sending; a SocketListener would record it as
// an empty stream.
bool AcceptsOnLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

SocketListener::SocketListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return;
  port_ = ntohs(addr.sin_port);
  // Started last, when the socket is listening and port_ is set. After an earlier failure port_
  // stays 0 and there is no thread to join.
  thread_ = std::thread([this] { Run(); });
}

// The join has to come before the close, because Run still polls and accepts on fd_ until it sees
// the flag.
SocketListener::~SocketListener() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string SocketListener::uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

void SocketListener::Run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    // The 200 ms limit brings an idle thread back to the stopping_ check, so destruction does not
    // hang without a client.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The printer reads until the sender shuts its side down, then closes.
    std::string data;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    ::close(client);
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(data));
    ready_.notify_all();
  }
}

std::optional<std::string> SocketListener::Next(int seconds) {
  std::unique_lock lock(mutex_);
  // The predicate also covers streams that arrived before the call, so an earlier notification is
  // not lost.
  if (!ready_.wait_for(lock, std::chrono::seconds(seconds),
                       [this] { return received_.size() > taken_; }))
    return std::nullopt;
  return received_[taken_++];
}

}  // namespace vqsupport
