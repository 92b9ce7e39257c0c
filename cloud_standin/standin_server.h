#pragma once

#include "cloud_standin/loopback_server.h"
#include "cloud_standin/standin_state.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace cloud_standin {

struct StandinSettings {
  std::string state_file;  // empty: state in memory only
  std::string username = "demo";
  std::string password = "demo1234";

  // RIDODA_STANDIN_USERNAME and RIDODA_STANDIN_PASSWORD over the defaults above.
  static StandinSettings from_environment();
};

// A small HTTP server on loopback that answers the cloud endpoints the program calls, with one demo
// account. Tests start it in-process on a free port; the executable wraps it.
class CloudStandin {
 public:
  explicit CloudStandin(StandinSettings settings);
  ~CloudStandin();
  CloudStandin(const CloudStandin&) = delete;
  CloudStandin& operator=(const CloudStandin&) = delete;

  // Binds and starts serving on its own thread; port 0 takes a free one. Returns the port, or
  // throws std::runtime_error when the address cannot be bound.
  int start(const std::string& host = "127.0.0.1", int port = 0);
  void stop();

  int port() const { return server_.port(); }
  std::string base_url() const { return server_.base_url(); }
  const StandinSettings& settings() const { return settings_; }

  // The active session whose API token (or desktop session token) the request's Bearer header
  // carries; endpoints that later features add use it to refuse unknown callers.
  std::optional<nlohmann::ordered_json> session_for(const httplib::Request& request);

 private:
  void install_routes();

  StandinSettings settings_;
  StandinState state_;
  LoopbackServer server_;
};

}  // namespace cloud_standin
