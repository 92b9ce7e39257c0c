#pragma once

// A loopback port that takes connections and never answers: a listening socket nobody accepts
// from, so the kernel completes each connection and takes the request, and no byte comes back (an
// internet line that is down behind the router, a feed that hangs).

#include <QByteArray>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  // 0 when no socket could be made.
  int port() const { return port_; }
  QByteArray url(const char* path) const { return "http://127.0.0.1:" + QByteArray::number(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
