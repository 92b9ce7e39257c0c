#pragma once

#include <QByteArray>
#include <QString>

namespace hardware {

// One IPv4 TCP connection owned by the scope that opened it; the destructor closes it. Connect and
// send each wait at most their own limit, so a printer that stops answering cannot hold the caller.
class TcpConnection {
 public:
  // Connects to the dotted address `ip_addr` (no name look-up). On failure is_open() is false and
  // error() says why.
  TcpConnection(const QString& ip_addr, quint16 port, int timeout_ms);
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  bool is_open() const { return fd_ >= 0; }
  const QString& error() const { return error_; }
  // Every byte, before `timeout_ms` has passed; false with error() otherwise.
  bool send_all(const QByteArray& data, int timeout_ms);

 private:
  bool wait_writable(int remaining_ms);
  void fail(int error_number);

  int fd_ = -1;
  QString error_;
};

}  // namespace hardware
