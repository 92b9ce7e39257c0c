/*
 * Runs an HTTP server on a thread of its own and keeps its port taken between runs. The bind
 * happens on the caller's thread, so its failure reaches the caller as an exception; only then
 * does the new thread enter the accept loop. Stopping ends that loop, joins the thread and binds a
 * plain socket to the same port, which the next start or the destructor closes.
 */
#include "cloud_standin/loopback_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace cloud_standin {
namespace {

// Bound without listening: connections are refused, and no other listener can take the port.
int hold_port(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // Takes dotted IPv4 only: a name such as "localhost" gives -1, and the port is then not held.
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets the bind through while the port's last connections sit in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(server ? std::move(server) : std::make_unique<httplib::Server>()), scheme_(std::move(scheme)) {}

LoopbackServer::~LoopbackServer() {
  // Must come first: it joins the thread and may open the very socket that is closed next.
  stop();
  if (held_port_fd_ >= 0) ::close(held_port_fd_);
}

std::string LoopbackServer::base_url() const { return scheme_ + "://" + host_ + ":" + std::to_string(port_); }

int LoopbackServer::start(const std::string& host, int port) {
  // A start during a run keeps the first binding and ignores both arguments.
  if (thread_.joinable()) return port_;
  if (held_port_fd_ >= 0) {
    ::close(held_port_fd_);
    held_port_fd_ = -1;
  }
  host_ = host;
  int bound = 0;
  if (port == 0)
    bound = server_->bind_to_any_port(host);
  else if (server_->bind_to_port(host, port))
    bound = port;
  if (bound <= 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  port_ = bound;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only reaches a server that has entered its accept loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return port_;
}

void LoopbackServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
  held_port_fd_ = hold_port(host_, port_);
}

}  // namespace cloud_standin
