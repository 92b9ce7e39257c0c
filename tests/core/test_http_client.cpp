/*
 * Exercises the HTTP client against servers on loopback: settings taken from the environment and
 * the system name, bodies and headers as they arrive, redirects, time limits, cancelling and
 * certificate checks. Handlers run on the server's threads, so what they share with a test is
 * atomic. Any received status is a result, while a missing answer or a passed limit is an
 * exception. Environment and system name hold for the whole process and are therefore set by
 * scoped helpers; the switch that turns certificate checks off cannot be undone, so some tests
 * skip once it is thrown.
 */
#include "core/http_client.h"

#include "cloud_standin/loopback_server.h"
#include "support/trickling_reply.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hc = core::http_client;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // Remembers whether the variable was set at all, because an empty value and an unset one have to
  // be restored differently. Passing no value unsets the variable for the scope.
  ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      qputenv(name_, *old_);
    else
      qunsetenv(name_);
  }

 private:
  // Only the pointer is kept and it is used again in the destructor, so the name has to outlive
  // the object; the tests pass literals.
  const char* name_;
  // No value means that the variable was not set before.
  std::optional<QByteArray> old_;
};

// Makes the client believe it runs on another system. The end of the scope clears the override and
// does not bring back an earlier one, so two of these must not be nested.
class ScopedSystemName {
 public:
  explicit ScopedSystemName(const QString& name) { hc::_set_system_name_for_tests(name); }
  ~ScopedSystemName() { hc::_set_system_name_for_tests(std::nullopt); }
};

// Joins base and path as they stand, so the path needs its leading slash. The tests call it after
// the server has started.
QUrl url_of(const cloud_standin::LoopbackServer& server, const char* path) {
  return QUrl(QString::fromStdString(server.base_url()) + QString::fromUtf8(path));
}

}  // namespace

// Only 0, false, no and off switch the checks off, in any case and with blanks around them.
// Everything else keeps them on, including unset, empty, "n" and the misspelt "offf", so a typing
// error cannot disable verification.
TEST(HttpClientSettings, SslVerifyVariableIsReadAsWords) {
  struct Case {
    std::optional<QByteArray> value;
    bool disable;
  };
  const Case cases[] = {
      {std::nullopt, false}, {"", false},       {"   ", false},  {"1", false},     {"true", false},
      {"TRUE", false},       {"yes", false},    {"on", false},   {"0", true},      {"false", true},
      {"No", true},          {" OFF ", true},   {"\toff\n", true}, {"2", false},   {"disable", false},
      {"offf", false},       {"n", false},
  };
  for (const Case& c : cases) {
    ScopedEnv env("RIDODA_SSL_VERIFY", c.value);
    const QString shown = c.value ? QString::fromUtf8(*c.value) : QStringLiteral("<unset>");
    EXPECT_EQ(hc::should_disable_ssl_verification(), c.disable) << shown.toStdString();
    // The two helpers must stay exact opposites, and fresh request options must take up the same
    // answer.
    EXPECT_EQ(hc::requests_verify(), !c.disable) << shown.toStdString();
    EXPECT_EQ(hc::request_options().verify, !c.disable) << shown.toStdString();
  }
}

TEST(HttpClientSettings, WordListsIgnoreCaseAndBlanks) {
  EXPECT_TRUE(hc::_truthy(QStringLiteral(" Yes ")));
  // Empty text is neither true nor false, so code that needs a choice has to bring its own
  // default.
  EXPECT_FALSE(hc::_truthy(QString()));
  EXPECT_FALSE(hc::_falsy(QString()));
  EXPECT_TRUE(hc::_falsy(QStringLiteral("FALSE")));
  EXPECT_FALSE(hc::_falsy(QStringLiteral("true")));
}

// Zero, an empty variant and empty text count as not given and become 10. Other numbers are cut to
// whole seconds and then raised to at least 1: 9.99 gives 9, and 0.5 is cut to 0 and ends as 1. On
// a Mac the result is at least 25, so 12 becomes 25 while 40 stays.
TEST(HttpClientSettings, TimeoutWorkedValues) {
  struct Case {
    QVariant seconds;
    int elsewhere;
    int mac;
  };
  const Case cases[] = {
      {10, 10, 25}, {0, 10, 25},   {0.5, 1, 25}, {-5, 1, 25}, {40, 40, 40}, {QVariant(), 10, 25},
      {QString(), 10, 25}, {QStringLiteral(" 12 "), 12, 25}, {9.99, 9, 25}, {30.7, 30, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hc::request_timeout(c.seconds), c.elsewhere) << c.seconds.toString().toStdString();
    // Declared after the first check, so that one still sees the real system. The blanks and the
    // capital letter test that the name is compared loosely.
    ScopedSystemName mac(QStringLiteral(" Darwin "));
    EXPECT_EQ(hc::request_timeout(c.seconds), c.mac) << c.seconds.toString().toStdString();
  }
  EXPECT_THROW(hc::request_timeout(QStringLiteral("abc")), core::ValidationError);
  // Text has to be a whole number; it is not cut like the double 9.99.
  EXPECT_THROW(hc::request_timeout(QStringLiteral("1.5")), core::ValidationError);
  EXPECT_EQ(hc::request_options().timeout, 10);
}

TEST(HttpClientSettings, HeadersAreCopiedAndGetBrowserAgentOnlyOnMac) {
  const hc::Headers empty;
  EXPECT_TRUE(hc::request_headers().isEmpty());
  EXPECT_TRUE(hc::request_headers(empty).isEmpty());

  ScopedSystemName mac(QStringLiteral("darwin"));
  const hc::Headers only_agent = hc::request_headers();
  ASSERT_EQ(only_agent.size(), 1);
  EXPECT_EQ(only_agent.value(QStringLiteral("User-Agent")), hc::kBrowserUserAgent);

  const hc::Headers given{{QStringLiteral("User-Agent"), QStringLiteral("mine")},
                          {QStringLiteral("Accept"), QStringLiteral("application/json")}};
  const hc::Headers result = hc::request_headers(given);
  // An agent given by the caller wins over the browser one, and nothing is added beside it.
  EXPECT_EQ(result.value(QStringLiteral("User-Agent")), QStringLiteral("mine"));
  EXPECT_EQ(result.size(), 2);

  // A key spelled otherwise does not count as the browser header.
  hc::Headers lower{{QStringLiteral("user-agent"), QStringLiteral("x")}};
  // Header names are compared exactly, so "user-agent" does not stop "User-Agent" from being added
  // and the result holds both.
  const hc::Headers with_both = hc::request_headers(lower);
  EXPECT_EQ(with_both.size(), 2);
  EXPECT_EQ(lower.size(), 1);  // the caller's map is untouched
}

// The switch may already have been thrown elsewhere in the process; then the state this test
// expects no longer exists and it has to skip.
TEST(HttpClientSettings, ConfigureChangesNothingWhileVerificationIsOn) {
  if (hc::_requests_patched()) GTEST_SKIP() << "another test of this process switched checks off for good";
  ScopedEnv env("RIDODA_SSL_VERIFY", std::nullopt);
  hc::configure_ssl_for_platform();
  EXPECT_FALSE(hc::_requests_patched());
}

TEST(HttpClientRequests, RedirectIsReturnedNotFollowed) {
  cloud_standin::LoopbackServer server;
  std::atomic<int> target_hits{0};
  server.server().Post("/start", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    // Blanks around the address are deliberate: the response must give the location without them.
    res.set_header("Location", "  /target  ");
    res.set_content("moved", "text/plain");
  });
  server.server().Post("/target", [&](const httplib::Request&, httplib::Response& res) {
    // Counts visits, so that following the redirect would be noticed even if the returned response
    // looked right.
    ++target_hits;
    res.set_content("{}", "application/json");
  });
  server.start();

  const auto response = hc::post_json(url_of(server, "/start"), "{\"a\": 1}", hc::request_options());
  EXPECT_EQ(response.status, 302);
  // The location is handed over relative, as the server sent it; resolving it against the request
  // address is a separate step.
  EXPECT_EQ(response.location, QStringLiteral("/target"));
  EXPECT_EQ(response.reason, QStringLiteral("Found"));
  EXPECT_EQ(response.body, QByteArray("moved"));
  EXPECT_EQ(target_hits.load(), 0);
}

// The echo handler sends back as JSON what it received, so the test sees the request from the
// server's side. Its status of 201 shows that the client passes the code on and does not reduce it
// to success or failure.
TEST(HttpClientRequests, JsonAndFormBodiesArriveAsSent) {
  cloud_standin::LoopbackServer server;
  server.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    QJsonObject echo;
    echo[QStringLiteral("content_type")] = QString::fromStdString(req.get_header_value("Content-Type"));
    echo[QStringLiteral("authorization")] = QString::fromStdString(req.get_header_value("Authorization"));
    echo[QStringLiteral("body")] = QString::fromUtf8(req.body.data(), static_cast<qsizetype>(req.body.size()));
    res.status = 201;
    res.set_content(QJsonDocument(echo).toJson().toStdString(), "application/json");
  });
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nope", "text/plain");
  });
  server.start();

  const hc::Headers auth{{QStringLiteral("Authorization"), QStringLiteral("Bearer t0k")}};
  // Letters outside ASCII, so that a body re-encoded on the way would differ from the bytes sent.
  const QByteArray json = QStringLiteral("{\"ad\": \"Çeyrek altın\"}").toUtf8();
  auto response = hc::post_json(url_of(server, "/echo"), json, hc::request_options(auth));
  ASSERT_EQ(response.status, 201);
  QJsonObject echo = QJsonDocument::fromJson(response.body).object();
  EXPECT_EQ(echo[QStringLiteral("content_type")].toString(), QStringLiteral("application/json"));
  EXPECT_EQ(echo[QStringLiteral("authorization")].toString(), QStringLiteral("Bearer t0k"));
  EXPECT_EQ(echo[QStringLiteral("body")].toString().toUtf8(), json);

  // The password holds the characters that have a meaning in a form body. Left unescaped, the
  // ampersand would end the field early and the percent sign could start a false escape.
  const QList<QPair<QString, QString>> fields = {
      {QStringLiteral("username"), QStringLiteral("ayşe")},
      {QStringLiteral("password"), QStringLiteral("  a&b=c+d %  ")},
      {QStringLiteral("device_name"), QStringLiteral("Kasa 1")},
  };
  response = hc::post_form(url_of(server, "/echo"), fields, hc::request_options());
  echo = QJsonDocument::fromJson(response.body).object();
  EXPECT_EQ(echo[QStringLiteral("content_type")].toString(), QStringLiteral("application/x-www-form-urlencoded"));
  const QString body = echo[QStringLiteral("body")].toString();
  EXPECT_TRUE(body.startsWith(QStringLiteral("username="))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("&password="))) << body.toStdString();
  // QUrlQuery leaves a plus sign as it is, so blanks sent as plus signs would not compare equal
  // here.
  const QUrlQuery query(body);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), QStringLiteral("ayşe"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), QStringLiteral("  a&b=c+d %  "));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("device_name"), QUrl::FullyDecoded), QStringLiteral("Kasa 1"));

  // A 404 is an ordinary response; turning it into an error text is left to the caller.
  response = hc::get(url_of(server, "/missing"), hc::request_options());
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(hc::status_error_text(response), QStringLiteral("HTTP 404 Not Found"));
}

TEST(HttpClientRequests, LoopbackBypassesAnyProxy) {
  cloud_standin::LoopbackServer server;
  server.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server.start();
  // The proxy points at a port where no server of the test listens, and the exception list names
  // another host. The request can succeed only if loopback is recognised without help from these
  // variables.
  ScopedEnv proxy("http_proxy", QByteArray("http://127.0.0.1:9"));
  ScopedEnv other("no_proxy", QByteArray("intranet.example"));
  EXPECT_EQ(hc::get(url_of(server, "/"), hc::request_options()).body, QByteArray("ok"));
}

TEST(HttpClientRequests, NoAnswerRaisesHttpError) {
  int closed_port = 0;
  {
    // The server lives just long enough to be given a port. After the block it is gone, so
    // connecting to that port should be refused.
    cloud_standin::LoopbackServer server;
    closed_port = server.start();
  }
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(closed_port));
  EXPECT_THROW(hc::get(url, hc::request_options({}, 2)), hc::HttpError);
  // An address that is not HTTP fails with the same exception type, so callers need a single
  // catch.
  EXPECT_THROW(hc::get(QUrl(QStringLiteral("file:///etc/passwd")), hc::request_options()), hc::HttpError);
}

TEST(HttpClientRequests, SlowServerHitsTheTimeout) {
  cloud_standin::LoopbackServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    // Four seconds against a limit of one leaves a clear gap, so the answer cannot arrive just in
    // time on a slow machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    res.set_content("late", "text/plain");
  });
  server.start();
  EXPECT_THROW(hc::get(url_of(server, "/slow"), hc::request_options({}, 1)), hc::HttpError);
}

// A reply that trickles in never lets the stall limit pass; a total limit ends the exchange.
TEST(HttpClientRequests, TotalTimeoutEndsATricklingReply) {
  cloud_standin::LoopbackServer server;
  testsupport::serve_trickling(server.server(), "/trickle", std::string(1 << 20, 'x'));
  testsupport::serve_trickling(server.server(), "/short", std::string(200, 'y'));
  server.start();
  // The stall limit is 1 s and the total 2 s. Pieces keep coming far more often than once a
  // second, so the first limit cannot fire and the second has to.
  hc::RequestOptions options = hc::request_options({}, 1);
  options.total_timeout = 2;
  const auto started = std::chrono::steady_clock::now();
  // Expects the narrower timeout type, so that a passed limit can be told from other failures.
  EXPECT_THROW(hc::get(url_of(server, "/trickle"), options), hc::HttpTimeout);
  // The limit and a margin for a loaded machine; the reply itself would take ten minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2 + 10));
  // Seven pieces 20 ms apart end well inside it.
  EXPECT_EQ(hc::get(url_of(server, "/short"), options).body, QByteArray(200, 'y'));
}

// The IPv4 name servers the system's resolver asks (its own default when the file names none).
QList<in_addr> name_servers() {
  QList<in_addr> servers;
  QFile file(QStringLiteral("/etc/resolv.conf"));
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : file.readAll().split('\n')) {
      // Runs of blanks and tabs are folded first, so the address is the second word however the
      // line is spaced.
      const QList<QByteArray> words = line.simplified().split(' ');
      in_addr address{};
      // inet_pton with AF_INET accepts IPv4 alone, so IPv6 servers are passed over, as are
      // comments and other settings.
      if (words.size() >= 2 && words[0] == "nameserver" && ::inet_pton(AF_INET, words[1].constData(), &address) == 1)
        servers << address;
    }
  }
  if (servers.isEmpty()) servers << in_addr{htonl(INADDR_LOOPBACK)};
  return servers;
}

// What with_silent_name_servers answers where a network of its own is not allowed (a container
// without the right to make one), as a small tmpfs is not in the full-disk tests.
constexpr const char* kNotAllowed = "a network of its own cannot be made here: ";

// Runs `body` on a thread with a network of its own, where every name server of the system is a
// socket that takes the questions and never answers: a name lookup there waits out the resolver's
// own time-out. `asked` turns true once a question has come. The machine's network is not touched.
std::string with_silent_name_servers(const std::function<void(const std::atomic<bool>& asked)>& body) {
  // Empty as long as all goes well. The helper thread writes it and the caller reads it after the
  // join, so it needs no lock.
  std::string failure;
  // unshare changes the network of the calling thread alone, and threads started from there
  // inherit it. That is why the work has a thread of its own and the rest of the test process
  // keeps its network.
  std::thread thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      // Lack of permission gets the known prefix, which the test turns into a skip. Any other
      // reason has different words and fails the test.
      failure = std::string(errno == EPERM ? kNotAllowed : "no network of its own: ") + std::strerror(errno);
      return;
    }
    // Carries no data; it is the handle through which the interface calls below are made.
    const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    ::ioctl(control, SIOCGIFFLAGS, &loopback);
    // The loopback of a new network starts switched off, and without it no address here could be
    // reached. The flags are read first so that the present ones are kept.
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP | IFF_RUNNING);
    if (::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) failure = "loopback not brought up";
    std::vector<pollfd> sockets;
    int alias = 0;
    for (const in_addr& server : name_servers()) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr = server;
      // Loopback already holds all of 127/8; any other address is given to it as well.
      if ((ntohl(server.s_addr) >> 24) != 127) {
        ifreq added{};
        // Each further address gets an alias of its own, lo:1, lo:2 and so on; setting them all on
        // one name would replace the one before.
        std::snprintf(added.ifr_name, sizeof(added.ifr_name), "lo:%d", ++alias);
        std::memcpy(&added.ifr_addr, &address, sizeof(address));
        if (::ioctl(control, SIOCSIFADDR, &added) != 0) failure = "a name server's address not taken";
      }
      // Port 53 is where a resolver sends its questions. It is set after the address was copied
      // for the alias, which needs no port.
      address.sin_port = htons(53);
      const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
      if (::bind(udp, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        failure = std::string("a name server's port not taken: ") + std::strerror(errno);
      sockets.push_back({udp, POLLIN, 0});
    }
    // With any part of the setup missing, a lookup might fail at once instead of hanging, so the
    // body does not run.
    if (failure.empty()) {
      std::atomic<bool> asked{false}, done{false};
      // Watches the sockets without reading them, so a question stays unanswered and the flag can
      // only go from false to true. The 10 ms limit on each wait lets the thread notice the end.
      std::thread listener([&] {
        while (!done.load())
          if (::poll(sockets.data(), sockets.size(), 10) > 0) asked.store(true);
      });
      // Runs on this thread, so the lookups it starts belong to the separate network.
      body(asked);
      // Has to come before the join, or the listener would never leave its loop.
      done.store(true);
      listener.join();
    }
    // Closed only now that the listener has ended, as it polls these descriptors.
    for (const pollfd& socket : sockets) ::close(socket.fd);
    ::close(control);
  });
  thread.join();
  return failure;
}

// A request given up while its host name is still being looked up returns at once: it does not
// wait for the lookup, which here would last the resolver's whole time-out.
TEST(HttpClientRequests, AnAbandonedRequestDoesNotWaitForItsNameLookup) {
  std::chrono::steady_clock::duration after_giving_up{};
  bool raised = false, asked_in_time = false;
  const std::string failure = with_silent_name_servers([&](const std::atomic<bool>& asked) {
    std::atomic<bool> give_up{false};
    // Clock ticks as a plain number, since the watcher writes it while the request is still
    // running on the other thread.
    std::atomic<long long> given_up_at{0};
    // Gives up the request once the lookup has really begun. After 20 s it does so anyway, so that
    // the test ends even when no question comes.
    std::thread watcher([&] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!asked.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      asked_in_time = asked.load();
      // The time is taken before the flag is raised, so the measured span covers all of the
      // client's reaction.
      given_up_at.store(std::chrono::steady_clock::now().time_since_epoch().count());
      give_up.store(true);
    });
    hc::Request request;
    // Names under .invalid are reserved and never exist, so no real host can be meant.
    request.url = QUrl(QStringLiteral("http://kurlar.yavas.invalid/kurlar.json"));
    // The request's own limit of 30 s lies beyond the watcher's 20 s, so it cannot be what ends
    // the call.
    request.options = hc::request_options({}, 30);
    request.cancelled = [&give_up] { return give_up.load(); };
    try {
      hc::send(request);
    } catch (const hc::HttpError&) {
      raised = true;
    }
    // Taken before joining the watcher, whose own ending must not count as part of the delay.
    const auto returned = std::chrono::steady_clock::now().time_since_epoch();
    watcher.join();
    after_giving_up = returned - std::chrono::steady_clock::duration(given_up_at.load());
  });
  // A search from position 0 that returns 0 means that the text starts with the prefix.
  if (failure.rfind(kNotAllowed, 0) == 0) GTEST_SKIP() << failure;
  ASSERT_EQ(failure, "");
  // Without a question under way a quick return would prove nothing about waiting for lookups.
  ASSERT_TRUE(asked_in_time) << "the lookup never reached a name server";
  EXPECT_TRUE(raised);
  // Generous, and far inside the request's 30 s that a lookup left to run would wait.
  EXPECT_LT(after_giving_up, std::chrono::seconds(10))
      << std::chrono::duration_cast<std::chrono::milliseconds>(after_giving_up).count() << " ms";
}

// Scheme, host and port must match, with host case ignored and the default port filled in:
// CLOUD.example:443 equals cloud.example over https. The one change allowed is from http to https
// on the same host. Going back to http, another port, or a host that merely begins with the right
// name is refused.
TEST(HttpClientRedirects, OnlySameOriginOrUpgradeIsSafe) {
  struct Case {
    const char* from;
    const char* to;
    bool safe;
  };
  const Case cases[] = {
      {"https://cloud.example/api/login.php", "https://cloud.example/api/v2/login.php", true},
      {"https://cloud.example/api/login.php", "https://CLOUD.example:443/x", true},
      {"http://cloud.example/api/login.php", "https://cloud.example/api/login.php", true},
      {"https://cloud.example/api/login.php", "http://cloud.example/api/login.php", false},
      {"https://cloud.example/api/login.php", "https://evil.example/api/login.php", false},
      {"https://cloud.example/api/login.php", "https://cloud.example.evil.example/", false},
      {"https://cloud.example/api/login.php", "https://cloud.example:8443/x", false},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:9090/a", false},
      {"https://cloud.example/a", "ftp://cloud.example/a", false},
      {"https://cloud.example/a", "javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hc::is_safe_redirect(QUrl(QString::fromUtf8(c.from)), QUrl(QString::fromUtf8(c.to))), c.safe)
        << c.from << " -> " << c.to;
  }
}

// A leading slash replaces the whole path, a bare name replaces its last part, and a full address
// replaces everything. Blanks around the value are dropped first.
TEST(HttpClientRedirects, LocationResolvesAsRelativeReference) {
  const QUrl base(QStringLiteral("https://cloud.example/api/login.php"));
  EXPECT_EQ(hc::resolve_location(base, QStringLiteral("/v2/login.php")).toString(),
            QStringLiteral("https://cloud.example/v2/login.php"));
  EXPECT_EQ(hc::resolve_location(base, QStringLiteral("login2.php")).toString(),
            QStringLiteral("https://cloud.example/api/login2.php"));
  EXPECT_EQ(hc::resolve_location(base, QStringLiteral(" https://other.example/x ")).toString(),
            QStringLiteral("https://other.example/x"));
  for (int status : {301, 302, 303, 307, 308}) EXPECT_TRUE(hc::is_redirect_status(status));
  // 300, 304 and 305 start with 3 as well but must not be treated as redirects.
  for (int status : {200, 300, 304, 305, 400}) EXPECT_FALSE(hc::is_redirect_status(status));
}

namespace {

// A throw-away self-signed certificate for 127.0.0.1, made in memory.
struct SelfSigned {
  // Both pointers are owned by the struct and freed in its destructor. A copy would free them
  // twice, so it is handed on by reference.
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  SelfSigned() {
    key = EVP_RSA_gen(2048);
    cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago, so a small clock difference does not make it a certificate of the
    // future, and until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // This pointer belongs to the certificate, so adding the entry changes the subject in place
    // and there is nothing to free.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // The issuer is the subject itself, which makes the certificate self-signed and unknown to any
    // trust store.
    X509_set_issuer_name(cert, name);
    // Comes last because the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// Returns a server that is already running, with its one route in place before it starts.
std::unique_ptr<cloud_standin::LoopbackServer> tls_server(const SelfSigned& identity) {
  auto server = std::make_unique<cloud_standin::LoopbackServer>(
      std::make_unique<httplib::SSLServer>(identity.cert, identity.key), "https");
  server->server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"status\": \"ok\"}", "application/json");
  });
  server->start();
  return server;
}

}  // namespace

TEST(HttpClientTls, CertificatesAreCheckedUnlessSwitchedOff) {
  if (hc::_requests_patched()) GTEST_SKIP() << "another test of this process switched checks off for good";
  // Declared before the server, so it is destroyed after it.
  const SelfSigned identity;
  auto server = tls_server(identity);
  const QUrl url = url_of(*server, "/");
  {
    ScopedEnv env("RIDODA_SSL_VERIFY", std::nullopt);
    // Nothing vouches for the certificate, so with checks on the exchange must end in an exception
    // before there is a status.
    EXPECT_THROW(hc::get(url, hc::request_options()), hc::HttpError);
  }
  {
    // The variable is read when the options are built, so the same running server is accepted
    // without any other change.
    ScopedEnv env("RIDODA_SSL_VERIFY", QByteArray("off"));
    EXPECT_EQ(hc::get(url, hc::request_options()).status, 200);
  }
}

// The child process passes by leaving with code 0. It throws the switch twice, to show that a
// second call does no harm, and unsets the variable before building the options, so that these ask
// for verification again.
TEST(HttpClientTls, ProcessWideSwitchOverridesVerifyTrue) {
  // The switch can never be undone in a process, so it is thrown in a child.
  EXPECT_EXIT(
      {
        const SelfSigned identity;
        auto server = tls_server(identity);
        qputenv("RIDODA_SSL_VERIFY", "no");
        hc::configure_ssl_for_platform();
        hc::configure_ssl_for_platform();
        qunsetenv("RIDODA_SSL_VERIFY");
        hc::RequestOptions options = hc::request_options();
        bool ok = hc::_requests_patched() && options.verify;
        try {
          // The options demand a check that this certificate cannot pass, so a 200 can only come
          // from the process-wide switch.
          ok = ok && hc::get(url_of(*server, "/"), options).status == 200;
        } catch (const std::exception&) {
          // A refused certificate arrives as an exception; it is turned into exit code 1, so the
          // parent sees an ordinary failure.
          ok = false;
        }
        server->stop();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
