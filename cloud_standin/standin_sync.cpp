// The change sync endpoints of the stand-in: per account a catalogue of profiles and a log of
// accepted change events with growing ids. A push is settled by the first rule that fits; a pull
// hands a device the events of one profile that other devices pushed after its cursor.

#include "cloud_standin/ascii_text.h"
#include "cloud_standin/standin_profiles.h"
#include "cloud_standin/standin_server.h"

#include <httplib.h>

#include <algorithm>

namespace cloud_standin {
namespace {

using json = nlohmann::ordered_json;

// "/api/sync/push/index.php" and ".../pull/index.php", with a trailing "/" or as its folder.
constexpr const char* kPushRoutes = R"(/api/sync/push(/|/index\.php/?))";
constexpr const char* kPullRoutes = R"(/api/sync/pull(/|/index\.php/?))";
// Events in one pull reply at most; the device asks again from its new cursor.
constexpr std::size_t kPullBatch = 500;

// Every account's sync data lives under its customer id; the stand-in has the demo account only.
std::string account_key(const json& doc) {
  if (doc.contains("account") && doc["account"].is_object() && doc["account"].contains("customer_id"))
    return doc["account"]["customer_id"].dump();
  return "1001";
}

json& account_sync(json& doc) {
  json& sync = doc["sync"][account_key(doc)];
  if (!sync.contains("profiles")) sync["profiles"] = json::object();
  if (!sync.contains("events")) sync["events"] = json::array();
  if (!sync.contains("next_event_id")) sync["next_event_id"] = 1;
  return sync;
}

std::string text_of(const json& body, const char* key) {
  if (!body.contains(key)) return {};
  const json& value = body[key];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

long long whole_of(const json& body, const char* key) {
  if (!body.contains(key)) return 0;
  const json& value = body[key];
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<long long>();
  if (value.is_number_float()) return static_cast<long long>(value.get<double>());
  if (value.is_string()) {
    try {
      return std::stoll(value.get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

std::string upper_trimmed(std::string text) {
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), ascii_blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), ascii_blank).base(), text.end());
  for (char& c : text) c = ascii_upper(c);
  return text;
}

const json* row_of(const json& payload, const char* key) {
  if (!payload.is_object() || !payload.contains(key) || !payload[key].is_object()) return nullptr;
  return &payload[key];
}

// The row image another device last left for this record, or null when the last one was ours.
const json* foreign_last_after(const json& events, const std::string& device, const std::string& profile,
                               const std::string& table, const std::string& record) {
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    const json& event = *it;
    if (event["profile_id"] != profile || event["table_name"] != table || event["record_id"] != record) continue;
    const json* after = row_of(event["payload_json"], "after");
    if (!after) continue;
    return event["device_id"] == device ? nullptr : after;
  }
  return nullptr;
}

// The stamp is no business column: it is each writer's local wall-clock time, and tells nothing
// of which version a change was made on.
bool differs_in_shared_column(const json& before, const json& after) {
  for (const auto& [column, value] : before.items())
    if (column != "updated_at" && after.contains(column) && after[column] != value) return true;
  return false;
}

json ok() { return json{{"status", "ok"}}; }

}  // namespace

json& account_sync_state(json& doc) { return account_sync(doc); }

void CloudStandin::add_catalogue_profile(const std::string& profile_id, const std::string& name) {
  state_.update([&](json& doc) {
    account_sync(doc)["profiles"][profile_id] = json{{"id", profile_id}, {"name", name}};
    return true;
  });
}

json CloudStandin::sync_events() const {
  json events = json::array();
  state_.read([&](const json& doc) {
    const std::string key = account_key(doc);
    if (doc.contains("sync") && doc["sync"].contains(key)) events = doc["sync"][key].value("events", json::array());
  });
  return events;
}

json CloudStandin::handle_push(const json& /*session*/, const json& body) {
  const std::string device = text_of(body, "device_id");
  const std::string profile = text_of(body, "profile_id");
  const std::string table = text_of(body, "table_name");
  const std::string action = upper_trimmed(text_of(body, "action_type"));
  const std::string record = text_of(body, "record_id");
  const json payload = body.contains("payload_json") && body["payload_json"].is_object() ? body["payload_json"]
                                                                                          : json::object();
  const bool has_queue_id = body.contains("queue_id") && !body["queue_id"].is_null();
  json answer;
  state_.update([&](json& doc) {
    json& sync = account_sync(doc);
    json& events = sync["events"];
    if (has_queue_id) {
      for (const json& event : events) {
        if (event["device_id"] == device && event["queue_id"] == body["queue_id"]) {
          answer = ok();  // sent again after a lost reply: already stored
          return false;
        }
      }
    }
    if (!sync["profiles"].contains(profile)) {
      answer = json{{"status", "deferred"}, {"code", "PROFILE_NOT_READY"}};
      return false;
    }
    if (action == "UPDATE" || action == "DELETE") {
      const json* before = row_of(payload, "before");
      const json* theirs = foreign_last_after(events, device, profile, table, record);
      if (before && theirs && differs_in_shared_column(*before, *theirs)) {
        answer = json{{"status", "conflict"}, {"code", "CONFLICT_REJECTED"}};
        return false;
      }
    }
    const long long id = sync["next_event_id"].get<long long>();
    sync["next_event_id"] = id + 1;
    events.push_back(json{{"id", id},
                          {"device_id", device},
                          {"queue_id", has_queue_id ? body["queue_id"] : json()},
                          {"profile_id", profile},
                          {"table_name", table},
                          {"action_type", text_of(body, "action_type")},
                          {"record_id", body.value("record_id", json())},
                          {"transaction_uuid", body.value("transaction_uuid", json())},
                          {"payload_json", payload},
                          {"created_at", utc_iso_time()}});
    apply_profile_event(sync, profile, table, action, payload);
    answer = ok();
    return true;
  });
  return answer;
}

json CloudStandin::handle_pull(const json& /*session*/, const json& body) {
  const std::string device = text_of(body, "device_id");
  const std::string profile = text_of(body, "profile_id");
  const long long cursor = whole_of(body, "last_pulled_event_id");
  json events = json::array();
  bool missing = true;
  state_.read([&](const json& doc) {
    const std::string key = account_key(doc);
    if (!doc.contains("sync") || !doc["sync"].contains(key)) return;
    const json& sync = doc["sync"][key];
    missing = !sync.value("profiles", json::object()).contains(profile);
    for (const json& event : sync.value("events", json::array())) {
      if (events.size() >= kPullBatch) break;
      if (event["profile_id"] != profile || event["device_id"] == device) continue;
      if (event["id"].get<long long>() <= cursor) continue;
      events.push_back(json{{"id", event["id"]},
                            {"table_name", event["table_name"]},
                            {"action_type", event["action_type"]},
                            {"record_id", event["record_id"]},
                            {"transaction_uuid", event["transaction_uuid"]},
                            {"payload_json", event["payload_json"]},
                            {"profile_id", event["profile_id"]}});
    }
  });
  return json{{"status", "ok"}, {"events", events}, {"profile_missing", missing}};
}

void CloudStandin::install_sync_routes() {
  httplib::Server& svr = server_.server();
  using Handler = json (CloudStandin::*)(const json&, const json&);
  const auto endpoint = [this](Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      replies_.record(req);
      if (replies_.serve(req, res)) return;
      const std::optional<json> session = session_for(req);
      if (!session) {
        reply(res, 401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}});
        return;
      }
      const json body = json::parse(req.body, nullptr, false);
      if (!body.is_object()) {
        reply(res, 400, json{{"status", "error"}, {"code", "INVALID_REQUEST"}, {"message", "JSON object expected."}});
        return;
      }
      reply(res, 200, (this->*handler)(*session, body));
    };
  };
  svr.Post(kPushRoutes, endpoint(&CloudStandin::handle_push));
  svr.Post(kPullRoutes, endpoint(&CloudStandin::handle_pull));

  // Any other path answers only what a test queued for it.
  const auto scripted_only = [this](const httplib::Request& req, httplib::Response& res) {
    replies_.record(req);
    if (!replies_.serve(req, res)) reply(res, 404, json{{"status", "error"}, {"code", "NOT_FOUND"}});
  };
  svr.Post(".*", scripted_only);
  svr.Get(".*", scripted_only);
}

}  // namespace cloud_standin
