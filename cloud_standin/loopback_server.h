#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace cloud_standin {

// An httplib server answering on its own thread, bound to loopback; the stand-in and the tests'
// scripted servers both run on it.
class LoopbackServer {
 public:
  // Pass an httplib::SSLServer (and "https") to serve TLS.
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = nullptr, std::string scheme = "http");
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return *server_; }

  // Port 0 takes a free one. Returns the port; throws std::runtime_error when it cannot bind.
  int start(const std::string& host = "127.0.0.1", int port = 0);
  // The port stays bound (not listening) until start or destruction: a client still calling it is
  // refused, never answered by another process's server that took the freed port meanwhile.
  void stop();

  int port() const { return port_; }
  std::string base_url() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread thread_;
  std::string host_ = "127.0.0.1";
  int port_ = 0;
  int held_port_fd_ = -1;
};

}  // namespace cloud_standin
