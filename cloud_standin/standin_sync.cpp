// The change sync endpoints of the stand-in: per account a catalogue of profiles and a log of
// accepted change events with growing ids. A push is settled by the first rule that fits; a pull
// hands a device the events of one profile that other devices pushed after its cursor.

#include "cloud_standin/ascii_text.h"
#include "cloud_standin/standin_profiles.h"
#include "cloud_standin/standin_server.h"
#include "cloud_standin/standin_stock.h"

#include <httplib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cloud_standin {
namespace {

using json = nlohmann::ordered_json;

// "/api/sync/push/index.php" and ".../pull/index.php", with a trailing "/" or as its folder.
constexpr const char* kPushRoutes = R"(/api/sync/push(/|/index\.php/?))";
constexpr const char* kPullRoutes = R"(/api/sync/pull(/|/index\.php/?))";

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

std::string push_key(const json& device, const json& queue_id) { return device.dump() + '\n' + queue_id.dump(); }

std::string row_key(const json& profile, const json& table, const json& record) {
  return profile.dump() + '\n' + table.dump() + '\n' + record.dump();
}

// The rows the stand-in counts, per profile.
json& counted_rows(json& sync, const std::string& profile) {
  json& rows = sync["stock_rows"][profile];
  if (!rows.is_object()) rows = json::object();
  return rows;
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

namespace {

// Whether the log or an operation still arriving holds this (device, queue id) already.
bool holds_push(const json& sync, const std::set<std::string>& logged, const std::string& device,
                const json& queue_id) {
  if (logged.contains(push_key(json(device), queue_id))) return true;
  for (const auto& [key, operation] : sync["arriving"].items()) {
    if (operation["device_id"] != device) continue;
    for (const json& pushed : operation["events"])
      if (pushed["queue_id"] == queue_id) return true;
  }
  return false;
}

// Logs one accepted push under the next event ids: the change itself, then what the cloud changed
// to cover a depot shortfall it caused.
void log_push(json& sync, const json& body) {
  const std::string device = text_of(body, "device_id");
  const std::string profile = text_of(body, "profile_id");
  const std::string table = text_of(body, "table_name");
  const std::string action = upper_trimmed(text_of(body, "action_type"));
  const std::string record = text_of(body, "record_id");
  const json payload = body.contains("payload_json") && body["payload_json"].is_object() ? body["payload_json"]
                                                                                          : json::object();
  const bool has_queue_id = body.contains("queue_id") && !body["queue_id"].is_null();
  std::vector<stock_count::Change> changes;
  if (table == stock_count::kTable)
    changes = stock_count::settle(counted_rows(sync, profile), action, record, payload);
  else
    changes.push_back(stock_count::Change{record, payload});
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const long long id = sync["next_event_id"].get<long long>();
    sync["next_event_id"] = id + 1;
    // A shortfall taken from other rows is the cloud's own change: every device pulls it.
    const bool own = i == 0;
    sync["events"].push_back(json{{"id", id},
                                  {"device_id", own ? device : std::string()},
                                  {"queue_id", own && has_queue_id ? body["queue_id"] : json()},
                                  {"profile_id", profile},
                                  {"table_name", table},
                                  {"action_type", own ? text_of(body, "action_type") : std::string("UPDATE")},
                                  {"record_id", own ? body.value("record_id", json()) : json(changes[i].record)},
                                  {"transaction_uuid", body.value("transaction_uuid", json())},
                                  {"payload_json", changes[i].payload},
                                  {"created_at", utc_iso_time()}});
  }
  apply_profile_event(sync, profile, table, action, payload);
}

// An operation whose every event has arrived goes into the log whole, in the device's queue order,
// under consecutive ids.
void log_if_whole(json& sync, const std::string& key) {
  json& operation = sync["arriving"][key];
  if (static_cast<long long>(operation["events"].size()) < operation["size"].get<long long>()) return;
  std::vector<json> pushes(operation["events"].begin(), operation["events"].end());
  std::stable_sort(pushes.begin(), pushes.end(), [](const json& a, const json& b) {
    return whole_of(a, "queue_id") < whole_of(b, "queue_id");
  });
  for (const json& body : pushes) log_push(sync, body);
  sync["arriving"].erase(key);
}

// Refuses a device's operation whole: what of it arrived is dropped, and every event of it, sent
// now or again later, gets the same answer. The operation is no longer the device's, so another
// device's copy of it (an undo of the same line) is judged on its own.
void refuse_operation(json& sync, const std::string& key, const std::string& device, const json& transaction_uuid) {
  sync["arriving"].erase(key);
  sync["refused_operations"][key] = true;
  json& owners = sync["operation_devices"];
  if (transaction_uuid.is_string() && owners.is_object() && owners.contains(transaction_uuid.get<std::string>()) &&
      owners[transaction_uuid.get<std::string>()] == device)
    owners.erase(transaction_uuid.get<std::string>());
}

}  // namespace

CloudStandin::SyncLogIndex& CloudStandin::sync_index(const json& events) {
  SyncLogIndex& index = sync_indexes_[events.get_ptr<const json::array_t*>()];
  if (index.indexed > events.size()) index = SyncLogIndex{};
  for (; index.indexed < events.size(); ++index.indexed) {
    const json& event = events[index.indexed];
    if (!event["queue_id"].is_null()) index.pushes.insert(push_key(event["device_id"], event["queue_id"]));
    index.last_row[row_key(event["profile_id"], event["table_name"], event["record_id"])] = index.indexed;
  }
  return index;
}

json CloudStandin::handle_push(const json& body, bool& stored) {
  stored = false;
  const std::string device = text_of(body, "device_id");
  const std::string profile = text_of(body, "profile_id");
  const std::string table = text_of(body, "table_name");
  const std::string action = upper_trimmed(text_of(body, "action_type"));
  const std::string record = text_of(body, "record_id");
  const std::string operation_id = text_of(body, "transaction_uuid");
  const long long operation_size = whole_of(body, "operation_size");
  const json payload = body.contains("payload_json") && body["payload_json"].is_object() ? body["payload_json"]
                                                                                          : json::object();
  const bool has_queue_id = body.contains("queue_id") && !body["queue_id"].is_null();
  const std::string key = device + "\n" + operation_id;
  json answer;
  state_.update([&](json& doc) {
    json& sync = account_sync(doc);
    if (!sync.contains("arriving")) sync["arriving"] = json::object();
    if (!sync.contains("refused_operations")) sync["refused_operations"] = json::object();
    const json conflict{{"status", "conflict"}, {"code", "CONFLICT_REJECTED"}};
    // An operation refused once stays refused, for the events of it that come later and for those
    // sent again after a lost reply.
    const bool whole_kept = has_queue_id && !operation_id.empty();
    if (whole_kept && sync["refused_operations"].contains(key)) {
      answer = conflict;
      return false;
    }
    // The events of one transaction of a device arrive one by one and are kept apart until all
    // have; the size its first event gave holds (a device counts only what it still has to send).
    const bool in_operation = whole_kept && (operation_size > 1 || sync["arriving"].contains(key));
    const SyncLogIndex& index = sync_index(sync["events"]);
    if (has_queue_id && holds_push(sync, index.pushes, device, body["queue_id"])) {
      answer = ok();  // sent again after a lost reply: already stored
      return false;
    }
    if (!sync["profiles"].contains(profile)) {
      answer = json{{"status", "deferred"}, {"code", "PROFILE_NOT_READY"}};
      return false;
    }
    const json transaction_uuid = body.value("transaction_uuid", json());
    if (stock_count::repeats_operation(sync["operation_devices"], device, transaction_uuid)) {
      answer = json{{"status", "ok"}, {"code", "ALREADY_APPLIED"}};
      return false;
    }
    // A change of a row another device changed or removed meanwhile, made on the row as it was.
    const auto overtaken = [&](const json& event) {
      const std::string event_action = upper_trimmed(text_of(event, "action_type"));
      if (event_action != "UPDATE" && event_action != "DELETE") return false;
      const std::string event_table = text_of(event, "table_name");
      const auto held = event.find("payload_json");
      const json* before = held != event.end() && held->is_object() ? row_of(*held, "before") : nullptr;
      if (!before) return false;
      // The last event another device left for this record; none when the last one was ours.
      const auto last = index.last_row.find(row_key(json(profile), json(event_table), event.value("record_id", json())));
      if (last == index.last_row.end() || sync["events"][last->second]["device_id"] == device) return false;
      const json* theirs = row_of(sync["events"][last->second]["payload_json"], "after");
      return theirs ? stock_count::refuses(event_table, *before, *theirs) : event_table != stock_count::kTable;
    };
    if (overtaken(body)) {
      answer = conflict;
      if (!whole_kept) return false;
      refuse_operation(sync, key, device, transaction_uuid);
      return true;
    }
    if (in_operation) {
      if (!sync["arriving"].contains(key))
        sync["arriving"][key] = json{{"device_id", device}, {"size", operation_size}, {"events", json::array()}};
      json& arrived = sync["arriving"][key]["events"];
      // An event sent again after a lost reply is held already: counted twice, it would make the
      // operation look whole before its other events (one of them perhaps refused) arrive.
      const bool again = std::any_of(arrived.begin(), arrived.end(),
                                     [&](const json& held) { return held.value("queue_id", json()) == body["queue_id"]; });
      if (again) {
        answer = ok();
        return false;
      }
      arrived.push_back(body);
      // Another device's operation logged while this one was arriving may have changed a row it
      // changes: it is judged again, whole, as it goes into the log.
      if (static_cast<long long>(arrived.size()) >= sync["arriving"][key]["size"].get<long long>() &&
          std::any_of(arrived.begin(), arrived.end(), overtaken)) {
        answer = conflict;
        refuse_operation(sync, key, device, transaction_uuid);
        return true;
      }
      log_if_whole(sync, key);
    } else {
      log_push(sync, body);
    }
    stock_count::note_operation(sync["operation_devices"], device, transaction_uuid);
    answer = ok();
    stored = true;
    return true;
  });
  return answer;
}

namespace {

// The member that ties the events of one operation together where the log no longer holds them
// one after another (the interleaving fault writes it); otherwise an operation is a run of events
// with one transaction UUID.
constexpr const char* kOperationMark = "operation_mark";

std::string operation_of(const json& event) { return text_of(event, "transaction_uuid"); }

// The end of the run of log events from `from` that one operation holds.
std::size_t run_end(const json::array_t& log, std::size_t from) {
  std::size_t end = from + 1;
  const std::string uuid = operation_of(log[from]);
  while (end < log.size() && !uuid.empty() && operation_of(log[end]) == uuid && !log[end].contains(kOperationMark))
    ++end;
  return end;
}

// Takes the first operation of two or more events of another device than `device` above `cursor`
// whose next operation is another device's too, and logs it again with that next operation between
// its first event and the rest; false when there is none.
bool interleave_operation(json& sync, const std::string& profile, const std::string& device, long long cursor) {
  json::array_t& log = sync["events"].get_ref<json::array_t&>();
  const auto others = [&](const json& event) {
    return event["profile_id"] == profile && text_of(event, "device_id") != device && !operation_of(event).empty() &&
           !event.contains(kOperationMark);
  };
  for (std::size_t first = 0; first < log.size();) {
    const std::size_t end = run_end(log, first);
    if (log[first]["id"].get<long long>() > cursor && end - first >= 2 && end < log.size() && others(log[first]) &&
        others(log[end])) {
      const std::size_t next_end = run_end(log, end);
      std::vector<json> order{log[first]};
      order.insert(order.end(), log.begin() + static_cast<std::ptrdiff_t>(end),
                   log.begin() + static_cast<std::ptrdiff_t>(next_end));
      order.insert(order.end(), log.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                   log.begin() + static_cast<std::ptrdiff_t>(end));
      const std::string first_mark = std::to_string(log[first]["id"].get<long long>());
      const std::string next_mark = std::to_string(log[end]["id"].get<long long>());
      for (std::size_t i = 0; i < order.size(); ++i) {
        json& event = order[i];
        event[kOperationMark] = operation_of(event) == operation_of(log[first]) ? first_mark : next_mark;
        event["id"] = log[first + i]["id"];
      }
      std::move(order.begin(), order.end(), log.begin() + static_cast<std::ptrdiff_t>(first));
      return true;
    }
    first = end;
  }
  return false;
}

// How many events of each operation a device gets (every event of it from elsewhere): by the run of
// the log that holds it, or by its mark where the log holds it apart.
class OperationSizes {
 public:
  OperationSizes(const json::array_t& log, std::string device) : log_(log), device_(std::move(device)) {}

  long long of(std::size_t at) {
    const json& event = log_[at];
    if (operation_of(event).empty()) return 1;
    if (event.contains(kOperationMark)) {
      if (!marked_) {
        marked_.emplace();
        for (const json& other : log_)
          if (other.contains(kOperationMark) && counts(other)) ++(*marked_)[mark_key(other)];
      }
      return (*marked_)[mark_key(event)];
    }
    std::size_t first = at;
    while (first > 0 && operation_of(log_[first - 1]) == operation_of(event) && !log_[first - 1].contains(kOperationMark))
      --first;
    const auto [known, fresh] = runs_.try_emplace(first, 0);
    if (fresh)
      for (std::size_t i = first, end = run_end(log_, first); i < end; ++i) known->second += counts(log_[i]) ? 1 : 0;
    return known->second;
  }

 private:
  bool counts(const json& event) const { return text_of(event, "device_id") != device_; }
  static std::string mark_key(const json& event) { return text_of(event, kOperationMark) + '\n' + operation_of(event); }

  const json::array_t& log_;
  std::string device_;
  std::map<std::size_t, long long> runs_;  // by the run's first event
  std::optional<std::map<std::string, long long>> marked_;
};

}  // namespace

json CloudStandin::handle_pull(const json& body) {
  const std::string device = text_of(body, "device_id");
  const std::string profile = text_of(body, "profile_id");
  const long long cursor = whole_of(body, "last_pulled_event_id");
  const SyncFaults faults = sync_faults();
  const std::size_t cap = std::max<std::size_t>(1, faults.pull_event_cap);
  if (faults.interleaved_operations > 0) {
    bool interleaved = false;
    state_.update([&](json& doc) {
      json& sync = account_sync(doc);
      interleaved = interleave_operation(sync, profile, device, cursor);
      // The push's lookups hold places in the log, which moved.
      if (interleaved) sync_indexes_.clear();
      return interleaved;
    });
    if (interleaved) spend_fault(&SyncFaults::interleaved_operations);
  }
  json events = json::array();
  bool missing = true;
  bool more = false;
  bool cut_inside = false;
  bool lone_cut = false;
  state_.read([&](const json& doc) {
    const std::string key = account_key(doc);
    if (!doc.contains("sync") || !doc["sync"].contains(key)) return;
    const json& sync = doc["sync"][key];
    missing = !sync.value("profiles", json::object()).contains(profile);
    // A stock row's (and a piece's story's) version in the reply is the cloud's row after that
    // change and after the device's own changes of the row that follow it up to the next change
    // from elsewhere: the device holds those already, and landing the older version would take
    // them back.
    std::map<std::string, std::size_t> open;
    if (!sync.contains("events")) return;
    const json::array_t& log = sync["events"].get_ref<const json::array_t&>();
    OperationSizes sizes(log, device);
    // Ids grow along the log: the reply starts at the first event above the cursor.
    const auto first = std::partition_point(log.begin(), log.end(), [cursor](const json& event) {
      return event["id"].get<long long>() <= cursor;
    });
    for (auto it = first; it != log.end(); ++it) {
      const json& event = *it;
      if (event["profile_id"] != profile) continue;
      // A stock row and a piece's story: rows whose events carry the whole row.
      const bool counted = event["table_name"] == stock_count::kTable || event["table_name"] == "barcode_history";
      const std::string record = text_of(event, "table_name") + '\n' + text_of(event, "record_id");
      const json* after = counted ? row_of(event["payload_json"], "after") : nullptr;
      if (event["device_id"] == device) {
        const auto it = counted ? open.find(record) : open.end();
        if (it != open.end()) {
          if (after) {
            events[it->second]["payload_json"]["after"] = *after;
          } else {
            // The device removed the row since: after its own changes there is none.
            events[it->second]["action_type"] = "DELETE";
            events[it->second]["payload_json"]["after"] = nullptr;
            open.erase(it);
          }
        }
        continue;
      }
      // A reply ends between operations, never inside one (unless a fault cuts it there).
      const bool same_operation = !events.empty() && !text_of(event, "transaction_uuid").empty() &&
                                  events.back()["transaction_uuid"] == event["transaction_uuid"];
      if (lone_cut || (events.size() >= cap && (more || !same_operation || faults.pull_replies_cut_in_operations > 0))) {
        if (!more && same_operation && !lone_cut) cut_inside = true;
        more = true;
        if (counted) open.erase(record);
        if (open.empty()) break;
        continue;
      }
      if (counted) {
        if (after) open[record] = events.size();
        else open.erase(record);
      }
      const long long size = sizes.of(static_cast<std::size_t>(it - log.begin()));
      events.push_back(json{{"id", event["id"]},
                            {"table_name", event["table_name"]},
                            {"action_type", event["action_type"]},
                            {"record_id", event["record_id"]},
                            {"transaction_uuid", event["transaction_uuid"]},
                            {"operation_size", size},
                            {"payload_json", event["payload_json"]},
                            {"profile_id", event["profile_id"]}});
      if (faults.lone_first_events > 0 && size >= 2 && !same_operation) {
        lone_cut = true;
        if (faults.lone_first_size.is_null()) events.back().erase("operation_size");
        else events.back()["operation_size"] = faults.lone_first_size;
      }
    }
  });
  if (cut_inside) spend_fault(&SyncFaults::pull_replies_cut_in_operations);
  if (lone_cut) spend_fault(&SyncFaults::lone_first_events);
  return json{{"status", "ok"}, {"events", events}, {"profile_missing", missing}, {"more_events", more}};
}

void CloudStandin::spend_fault(int SyncFaults::*member) {
  const std::lock_guard lock(faults_mutex_);
  if (faults_.*member > 0) --(faults_.*member);
}

void CloudStandin::set_sync_faults(const SyncFaults& faults) {
  const std::lock_guard lock(faults_mutex_);
  faults_ = faults;
}

SyncFaults CloudStandin::sync_faults() const {
  const std::lock_guard lock(faults_mutex_);
  return faults_;
}

namespace {

// Sends the head of `body` and then drops the connection: the client sees a reply cut short.
void cut_reply(httplib::Response& res, std::string body, std::size_t sent) {
  res.status = 200;
  res.set_content_provider(
      body.size(), "application/json",
      [body = std::move(body), sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset < sent) sink.write(body.data() + offset, sent - offset);
        return false;
      });
}

}  // namespace

void CloudStandin::install_sync_routes() {
  httplib::Server& svr = server_.server();
  // Reads the request; false when it was answered already (a canned reply, no session, no object).
  const auto admit = [this](const httplib::Request& req, httplib::Response& res, json& body) {
    replies_.record(req);
    if (replies_.serve(req, res)) return false;
    if (!session_for(req)) {
      reply(res, 401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}});
      return false;
    }
    body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
      reply(res, 400, json{{"status", "error"}, {"code", "INVALID_REQUEST"}, {"message", "JSON object expected."}});
      return false;
    }
    return true;
  };
  // Whether the fault counted by `member` strikes now; it is spent when it does.
  const auto strikes = [this](int SyncFaults::*member) {
    const std::lock_guard lock(faults_mutex_);
    if (faults_.*member <= 0) return false;
    --(faults_.*member);
    return true;
  };
  const auto lost_reply_due = [this] {
    const std::lock_guard lock(faults_mutex_);
    if (faults_.lost_push_replies <= 0) return false;
    if (faults_.answered_before_loss > 0) {
      --faults_.answered_before_loss;
      return false;
    }
    --faults_.lost_push_replies;
    return true;
  };
  svr.Post(kPushRoutes, [this, admit, lost_reply_due](const httplib::Request& req, httplib::Response& res) {
    json body;
    if (!admit(req, res, body)) return;
    bool stored = false;
    const json answer = handle_push(body, stored);
    if (stored && lost_reply_due()) {
      cut_reply(res, answer.dump(), 0);
      return;
    }
    reply(res, 200, answer);
  });
  svr.Post(kPullRoutes, [this, admit, strikes](const httplib::Request& req, httplib::Response& res) {
    json body;
    if (!admit(req, res, body)) return;
    const json answer = handle_pull(body);
    if (strikes(&SyncFaults::cut_pull_replies)) {
      std::string text = answer.dump();
      const std::size_t half = text.size() / 2;
      cut_reply(res, std::move(text), half);
      return;
    }
    reply(res, 200, answer);
  });

  // Any other path answers only what a test queued for it.
  const auto scripted_only = [this](const httplib::Request& req, httplib::Response& res) {
    replies_.record(req);
    if (!replies_.serve(req, res)) reply(res, 404, json{{"status", "error"}, {"code", "NOT_FOUND"}});
  };
  svr.Post(".*", scripted_only);
  svr.Get(".*", scripted_only);
}

}  // namespace cloud_standin
