// The profile sync endpoints of the stand-in: per account a catalogue of live profiles, the last
// snapshot uploaded for each and the tombstones of profiles deleted at the cloud.

#include "cloud_standin/standin_profiles.h"
#include "cloud_standin/standin_server.h"

#include <httplib.h>

#include <functional>

namespace cloud_standin {
namespace {

using json = nlohmann::ordered_json;

// Each path also answers with a trailing "/".
constexpr const char* kCatalogRoute = R"(/api/sync/profiles/catalog\.php/?)";
constexpr const char* kExportRoute = R"(/api/sync/profiles/export\.php/?)";
constexpr const char* kImportRoute = R"(/api/sync/profiles/import\.php/?)";
constexpr const char* kDeleteRoute = R"(/api/sync/profiles/delete\.php/?)";

// The members a catalogue row keeps, in this order.
constexpr const char* kCatalogueMembers[] = {"id", "name", "is_active", "is_deleted", "updated_at"};

struct Answer {
  int status = 200;
  json body;
  bool changed = false;  // the handler wrote to the state
};

Answer error(int status, const char* code, const char* message) {
  return {status, json{{"status", "error"}, {"code", code}, {"message", message}}};
}

std::string text_member(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return {};
  const json& value = object[key];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

json& member_object(json& sync, const char* key) {
  if (!sync.contains(key) || !sync[key].is_object()) sync[key] = json::object();
  return sync[key];
}

// The log's highest event id: a download then pulls exactly the events after the snapshot.
long long highest_event_id(const json& sync) {
  return sync.value("next_event_id", 1LL) - 1;
}

json catalogue_row(const json& profile, const std::string& profile_id) {
  json row{{"id", profile_id}};
  for (const char* key : kCatalogueMembers)
    if (std::string(key) != "id" && profile.contains(key)) row[key] = profile[key];
  return row;
}

}  // namespace

void apply_profile_event(json& sync, const std::string& profile_id, const std::string& table,
                         const std::string& action, const json& payload) {
  if (table != "profiles" || (action != "UPDATE" && action != "ADD")) return;
  if (!payload.is_object() || !payload.contains("after") || !payload["after"].is_object()) return;
  // Adding a member to the state moves the others: both exist before either is held.
  member_object(sync, "snapshots");
  json& profiles = member_object(sync, "profiles");
  json& snapshots = member_object(sync, "snapshots");
  if (!profiles.contains(profile_id)) return;
  const json& after = payload["after"];
  json* snapshot_profile = nullptr;
  if (snapshots.contains(profile_id) && snapshots[profile_id]["snapshot"].value("profile", json()).is_object())
    snapshot_profile = &snapshots[profile_id]["snapshot"]["profile"];
  for (const char* key : kCatalogueMembers) {
    if (std::string(key) == "id" || !after.contains(key)) continue;
    profiles[profile_id][key] = after[key];
    if (snapshot_profile) (*snapshot_profile)[key] = after[key];
  }
}

void CloudStandin::install_profile_routes() {
  httplib::Server& svr = server_.server();
  using Handler = std::function<Answer(json& sync, const json& body)>;
  // Scripted replies first, then the session, then the body; the handler works inside one
  // update of the state, which is saved only when the handler wrote.
  const auto endpoint = [this](bool has_body, Handler handler) {
    return [this, has_body, handler](const httplib::Request& req, httplib::Response& res) {
      replies_.record(req);
      if (replies_.serve(req, res)) return;
      Answer answer;
      if (!session_for(req)) {
        answer = {401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}}};
      } else {
        const json body = has_body ? json::parse(req.body, nullptr, false) : json::object();
        if (!body.is_object()) {
          answer = error(400, "INVALID_REQUEST", "JSON object expected.");
        } else {
          state_.update([&](json& doc) {
            answer = handler(account_sync_state(doc), body);
            return answer.changed;
          });
        }
      }
      res.status = answer.status;
      res.set_content(answer.body.dump(), "application/json; charset=utf-8");
    };
  };

  svr.Get(kCatalogRoute, endpoint(false, [](json& sync, const json&) {
    json profiles = json::array();
    for (const auto& [id, row] : member_object(sync, "profiles").items()) profiles.push_back(catalogue_row(row, id));
    json deleted = json::array();
    for (const auto& [id, tombstone] : member_object(sync, "deleted_profiles").items()) deleted.push_back(tombstone);
    return Answer{200, json{{"status", "ok"}, {"profiles", profiles}, {"deleted_profiles", deleted}}};
  }));

  svr.Post(kExportRoute, endpoint(true, [](json& sync, const json& body) {
    const std::string profile_id = text_member(body, "profile_id");
    if (profile_id.empty()) return error(400, "MISSING_PROFILE_ID", "profile_id is required.");
    // Adding a member to the state moves the others: the catalogue is asked before a member is held.
    const bool listed = member_object(sync, "profiles").contains(profile_id);
    json& snapshots = member_object(sync, "snapshots");
    if (!listed || !snapshots.contains(profile_id))
      return error(404, "PROFILE_NOT_FOUND", "Profile snapshot not found.");
    const json& stored = snapshots[profile_id];
    return Answer{200, json{{"status", "ok"},
                            {"profile_id", profile_id},
                            {"snapshot", stored["snapshot"]},
                            {"max_event_id", stored["max_event_id"]}}};
  }));

  svr.Post(kImportRoute, endpoint(true, [](json& sync, const json& body) {
    const json snapshot = body.value("snapshot", json());
    const json profile = snapshot.is_object() ? snapshot.value("profile", json()) : json();
    const std::string profile_id = text_member(profile, "id");
    if (!profile.is_object() || profile_id.empty())
      return error(400, "INVALID_SNAPSHOT", "Snapshot with a profile id expected.");
    if (member_object(sync, "deleted_profiles").contains(profile_id))
      return error(409, "PROFILE_DELETED", "Profile was deleted at the cloud service.");
    const long long max_event_id = highest_event_id(sync);
    member_object(sync, "snapshots")[profile_id] = json{{"snapshot", snapshot}, {"max_event_id", max_event_id}};
    member_object(sync, "profiles")[profile_id] = catalogue_row(profile, profile_id);
    return Answer{200, json{{"status", "ok"}, {"profile_id", profile_id}, {"max_event_id", max_event_id}},
                  true};
  }));

  svr.Post(kDeleteRoute, endpoint(true, [](json& sync, const json& body) {
    const std::string profile_id = text_member(body, "profile_id");
    if (profile_id.empty()) return error(400, "MISSING_PROFILE_ID", "profile_id is required.");
    json& profiles = member_object(sync, "profiles");
    std::string name = text_member(body, "profile_name");
    if (name.empty() && profiles.contains(profile_id)) name = text_member(profiles[profile_id], "name");
    profiles.erase(profile_id);
    member_object(sync, "snapshots").erase(profile_id);
    member_object(sync, "deleted_profiles")[profile_id] = json{{"profile_id", profile_id},
                                                               {"profile_name", name},
                                                               {"transaction_uuid", body.value("transaction_uuid", json())},
                                                               {"device_id", body.value("device_id", json())},
                                                               {"deleted_at", utc_iso_time()}};
    return Answer{200, json{{"status", "ok"}, {"profile_id", profile_id}}, true};
  }));
}

}  // namespace cloud_standin
