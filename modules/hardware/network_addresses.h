#pragma once

// The look-ups of the printer scan that ask the system about names and routes. They wait on the
// resolver, which a test cannot drive, so the scan takes them through this interface.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace hardware {

class NetworkAddresses {
 public:
  virtual ~NetworkAddresses() = default;
  // The local address the system would send from towards the public internet; nothing when
  // there is no route or the socket fails.
  virtual std::optional<QString> outgoing_route_address() = 0;
  // The IPv4 stream answers for this machine's own host name, in the resolver's order (an answer
  // without an address gives an empty text); empty when the name does not resolve.
  virtual QStringList host_name_addresses() = 0;
  // The primary name of a reverse look-up; nothing when the look-up fails.
  virtual std::optional<QString> reverse_lookup(const QString& ip_addr) = 0;
};

// BSD sockets and the system resolver; stateless, safe on any number of threads.
std::shared_ptr<NetworkAddresses> default_network_addresses();

}  // namespace hardware
