// An AppSocket printer on 127.0.0.1: accepts connections and keeps what each one sent.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vqsupport {

// A port of 127.0.0.1 that nobody listens on right now (0 when none could be had).
int FreeLoopbackPort();
// Whether something accepts connections on 127.0.0.1:port.
bool AcceptsOnLoopback(int port);

class SocketListener {
 public:
  SocketListener();
  ~SocketListener();
  SocketListener(const SocketListener&) = delete;
  SocketListener& operator=(const SocketListener&) = delete;

  // 0 when no port could be opened.
  int port() const { return port_; }
  // "socket://127.0.0.1:PORT", the device URI of a queue that prints here.
  std::string uri() const;
  // The bytes of the next finished connection, waiting at most `seconds`.
  std::optional<std::string> Next(int seconds);

 private:
  void Run();
  int fd_ = -1;
  int port_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> received_;
  std::size_t taken_ = 0;
  std::thread thread_;
};

}  // namespace vqsupport
