/*
 * Opens a non-blocking IPv4 socket and sends bytes through it, with poll bounding each wait. Once
 * a socket step fails, fail() records the reason and closes the descriptor, so the object stays
 * closed and further sends return false; a new attempt needs a new object.
 */
#include "modules/hardware/tcp_connection.h"

#include "core/error_number_text.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hardware {

TcpConnection::TcpConnection(const QString& ip_addr, quint16 port, int timeout_ms) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, ip_addr.toLatin1().constData(), &address.sin_addr) != 1) {
    error_ = QStringLiteral("gecersiz IPv4 adresi");
    return;
  }
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) {
    fail(errno);
    return;
  }
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
  if (errno != EINPROGRESS) {
    fail(errno);
    return;
  }
  if (!wait_writable(timeout_ms)) return;
  // Writable only means that the connection attempt has ended; SO_ERROR tells how, with 0 for
  // connected or a code such as ECONNREFUSED.
  int result = 0;
  socklen_t length = sizeof result;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &result, &length) != 0) result = errno;
  if (result != 0) fail(result);
}

TcpConnection::~TcpConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool TcpConnection::send_all(const QByteArray& data, int timeout_ms) {
  if (fd_ < 0) return false;
  // One deadline covers the whole buffer: with 5000 ms, a first wait of 3000 ms leaves 2000 ms for
  // the rest.
  const QDeadlineTimer deadline(timeout_ms);
  qsizetype sent = 0;
  while (sent < data.size()) {
    // The kernel may take only part of the data. MSG_NOSIGNAL makes a connection closed by the
    // peer an EPIPE error instead of a signal that would end the program.
    const ssize_t n = ::send(fd_, data.constData() + sent, static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
    if (n >= 0) {
      sent += n;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      fail(errno);
      return false;
    }
    if (!wait_writable(static_cast<int>(deadline.remainingTime()))) return false;
  }
  return true;
}

bool TcpConnection::wait_writable(int remaining_ms) {
  const QDeadlineTimer deadline(remaining_ms);
  for (;;) {
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
    // Socket errors and hang-ups also count as ready; the caller's next getsockopt or send brings
    // out the actual error.
    if (ready > 0) return true;
    if (ready == 0) {
      fail(ETIMEDOUT);
      return false;
    }
    if (errno != EINTR) {
      fail(errno);
      return false;
    }
  }
}

void TcpConnection::fail(int error_number) {
  error_ = QString::fromStdString(core::error_number_text(error_number));
  if (fd_ >= 0) ::close(fd_);
  // Keeps the destructor from closing the same descriptor again.
  fd_ = -1;
}

}  // namespace hardware
