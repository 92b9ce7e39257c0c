#include "cloud_standin/loopback_server.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace cloud_standin {

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(server ? std::move(server) : std::make_unique<httplib::Server>()), scheme_(std::move(scheme)) {}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::base_url() const { return scheme_ + "://" + host_ + ":" + std::to_string(port_); }

int LoopbackServer::start(const std::string& host, int port) {
  if (thread_.joinable()) return port_;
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
}

}  // namespace cloud_standin
