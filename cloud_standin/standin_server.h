#pragma once

#include "cloud_standin/loopback_server.h"
#include "cloud_standin/scripted_replies.h"
#include "cloud_standin/standin_state.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}

namespace cloud_standin {

// A JSON answer with its status, as every endpoint gives it.
void reply(httplib::Response& res, int status, const nlohmann::ordered_json& body);

// Faults of the change sync endpoints a test sets. Each count goes down as its fault strikes;
// the stand-in's own rules are the same with or without them.
struct SyncFaults {
  // Pushes that are stored and then lose their reply: the connection drops before the answer.
  int lost_push_replies = 0;
  // Stored pushes answered as usual before the first lost reply.
  int answered_before_loss = 0;
  // Pull replies cut midway: the first half of the body is sent, then the connection drops.
  int cut_pull_replies = 0;
  // Events one pull reply holds at most.
  std::size_t pull_event_cap = 500;
  // Pull replies that end at `pull_event_cap` even inside an operation (saying more follow), as a
  // cloud that does not keep operations whole would; spent by each reply it cuts so.
  int pull_replies_cut_in_operations = 0;
  // Operations of two or more events of another device above a pulling device's cursor that the
  // log takes again with the operation after them (another device's, that the pulling device
  // gets too) between their first event and the rest, the stretch's ids given again in the new
  // order, as a cloud that logs events as they come would; spent by each pull that finds one.
  // The two operations' row images stay as they were: tests give them different rows.
  int interleaved_operations = 0;
  // Pull replies that end right after the first event of an operation of two or more events
  // (saying more follow), that event's `operation_size` given as `lone_first_size` (null leaves it
  // out), as a cloud that sizes an operation by what it has logged so far would; spent by each
  // reply it cuts so. The rest comes in later replies as the rule has it.
  int lone_first_events = 0;
  nlohmann::ordered_json lone_first_size = 1;
};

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

  // Puts a profile into the demo account's cloud catalogue without a snapshot.
  void add_catalogue_profile(const std::string& profile_id, const std::string& name = {});
  // The accepted change events of the demo account, oldest first.
  nlohmann::ordered_json sync_events() const;

  // For tests: faults of the sync endpoints from now on (replacing any left), and what is left.
  void set_sync_faults(const SyncFaults& faults);
  SyncFaults sync_faults() const;

  // For tests: the next request to `path` (a sync endpoint, or a path without a handler) gets
  // `reply` instead; replies queued for one path go out in order.
  void queue_reply(const std::string& path, CannedReply reply) { replies_.queue(path, std::move(reply)); }
  // The query the assistant endpoint's tool call asks for (RIDODA_STANDIN_AI_QUERY, else a list
  // of the profiles).
  void set_ai_query(std::string query);
  // The members the backup quota endpoint reports beside "status" ("backup_used",
  // "restore_used"), as given: a member left out is not sent, a malformed one is sent as it is.
  void set_backup_quota(nlohmann::ordered_json quota);

  // The linked devices of the demo account (devices and scanner endpoints). A record goes into the
  // list as given; one without "id" gets the next free id.
  void add_device(nlohmann::ordered_json record);
  nlohmann::ordered_json devices() const;
  // Stand-ins for the phone: the newest pending pairing code or scan request (empty when none),
  // and their endings. Each gives false when the code or request is unknown or no longer pending.
  std::string pending_pairing_token() const;
  bool pair_device(const std::string& pairing_token, const std::string& device_name = "Telefon");
  bool expire_pairing(const std::string& pairing_token);
  std::string pending_scan_request() const;
  bool complete_scan(const std::string& request_id, const std::optional<std::string>& barcode);
  bool cancel_scan(const std::string& request_id);

  // Requests that reached the sync endpoints or unhandled paths, oldest first.
  std::vector<ReceivedRequest> received(const std::string& path = {}) const { return replies_.received(path); }

 private:
  void install_routes();
  void install_sync_routes();
  void install_ai_routes();
  void install_backup_routes();
  void install_device_routes();
  bool finish_scan(const std::string& request_id, const std::string& scan_status,
                   const std::optional<std::string>& barcode);
  void install_profile_routes();
  // `stored` tells whether the push became a new event.
  nlohmann::ordered_json handle_push(const nlohmann::ordered_json& body, bool& stored);
  nlohmann::ordered_json handle_pull(const nlohmann::ordered_json& body);
  // One strike of the fault counted by `member`, when any is left.
  void spend_fault(int SyncFaults::*member);

  // What every push looks up in an account's change log, kept up with the log as it grows, so a
  // log of many thousand events costs no scan per push (standin_sync.cpp; under the state's lock).
  struct SyncLogIndex {
    std::size_t indexed = 0;                   // events of the log taken in
    std::set<std::string> pushes;              // device and queue id of every stored push
    std::map<std::string, std::size_t> last_row;  // profile, table, record: its last event
  };
  SyncLogIndex& sync_index(const nlohmann::ordered_json& events);
  std::map<const void*, SyncLogIndex> sync_indexes_;  // by the log's array

  StandinSettings settings_;
  StandinState state_;
  ScriptedReplies replies_;
  LoopbackServer server_;
  mutable std::mutex faults_mutex_;
  SyncFaults faults_;
  std::mutex ai_mutex_;
  std::string ai_query_;
};

}  // namespace cloud_standin
