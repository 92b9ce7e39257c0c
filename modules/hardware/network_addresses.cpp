/*
 * Asks the system three IPv4 questions: which local address outgoing traffic would use, what this
 * machine's host name resolves to, and which name belongs to an address. Every call creates and
 * releases its own socket or answer list, and failures come back as nothing or an empty list. One
 * object, made at the first request, serves all callers.
 */
#include "modules/hardware/network_addresses.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace hardware {
namespace {

// Any routable public address does: a datagram connect only picks the route, nothing is sent.
constexpr const char* ROUTE_PROBE_ADDRESS = "8.8.8.8";
constexpr quint16 ROUTE_PROBE_PORT = 80;

QString address_text(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &address, text, sizeof text)) return {};
  return QString::fromLatin1(text);
}

class SystemNetworkAddresses : public NetworkAddresses {
 public:
  std::optional<QString> outgoing_route_address() override {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(ROUTE_PROBE_PORT);
    ::inet_pton(AF_INET, ROUTE_PROBE_ADDRESS, &target.sin_addr);
    std::optional<QString> found;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // The connect must come first: until then the socket is unbound and getsockname would report
    // 0.0.0.0. When either call fails `found` stays empty, and the socket is still closed below.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET)
      found = address_text(local.sin_addr);
    ::close(fd);
    return found;
  }

  QStringList host_name_addresses() override {
    // The spare zeroed byte is kept from gethostname, so a name cut to fit is still terminated.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list the same address once per type, giving
    // duplicates.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answers = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &answers) != 0) return {};
    QStringList texts;
    for (const addrinfo* a = answers; a; a = a->ai_next) {
      if (a->ai_addr && a->ai_family == AF_INET)
        texts << address_text(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
      else
        texts << QString();
    }
    ::freeaddrinfo(answers);
    return texts;
  }

  std::optional<QString> reverse_lookup(const QString& ip_addr) override {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, ip_addr.toLatin1().constData(), &address.sin_addr) != 1) return std::nullopt;
    // getnameinfo rather than gethostbyaddr: the probes run on many threads at once.
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD turns a missing name into a failure; without it the numeric address would come
    // back as if it were a name.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0,
                      NI_NAMEREQD) != 0)
      return std::nullopt;
    return QString::fromUtf8(host);
  }
};

}  // namespace

std::shared_ptr<NetworkAddresses> default_network_addresses() {
  static const auto addresses = std::make_shared<SystemNetworkAddresses>();
  return addresses;
}

}  // namespace hardware
