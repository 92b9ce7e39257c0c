// The devices and phone scanner endpoints of the stand-in: the account's linked devices, pairing
// codes that a phone redeems (or that run out), and scan requests that a phone answers. Nothing
// here talks to a phone: tests and the demo stand in for it through the control hooks.

#include "cloud_standin/standin_server.h"

#include <httplib.h>

#include <random>

namespace cloud_standin {
namespace {

using json = nlohmann::ordered_json;

constexpr long long kPairingSeconds = 300;

json& devices_state(json& doc) {
  json& state = doc["devices"];
  if (!state.is_object()) state = json::object();
  for (const char* list : {"list", "pairings", "scans"})
    if (!state.contains(list) || !state[list].is_array()) state[list] = json::array();
  if (!state.contains("next_id") || !state["next_id"].is_number_integer()) state["next_id"] = 1;
  return state;
}

const json& devices_view(const json& doc) {
  static const json empty = json{{"list", json::array()}, {"pairings", json::array()}, {"scans", json::array()}};
  return doc.contains("devices") && doc["devices"].is_object() ? doc["devices"] : empty;
}

std::string random_pin() {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 9);
  std::string pin;
  for (int i = 0; i < 6; ++i) pin.push_back(static_cast<char>('0' + digit(device)));
  return pin;
}

// The id as the phone's records carry it: a number, or the text of one.
bool same_id(const json& stored, const json& asked) {
  if (stored.is_number_integer() && asked.is_number_integer()) return stored.get<long long>() == asked.get<long long>();
  const auto text = [](const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); };
  return text(stored) == text(asked);
}

json* find_by(json& list, const char* key, const json& value) {
  for (json& entry : list)
    if (entry.is_object() && entry.contains(key) && same_id(entry[key], value)) return &entry;
  return nullptr;
}

std::string newest_with(const json& list, const char* key, const char* status_key) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it).value(status_key, std::string()) == "pending") return (*it).value(key, std::string());
  return {};
}

}  // namespace

void CloudStandin::install_device_routes() {
  httplib::Server& svr = server_.server();
  // Every endpoint records the request, serves a queued reply first, and refuses callers without
  // an active session; the handler gets the JSON body (an empty object for none).
  using Handler = std::function<void(const json& body, httplib::Response& res)>;
  const auto endpoint = [this](Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      replies_.record(req);
      if (replies_.serve(req, res)) return;
      if (!session_for(req)) {
        reply(res, 401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}, {"message", "Oturum bulunamadi."}});
        return;
      }
      json body = req.body.empty() ? json::object() : json::parse(req.body, nullptr, false);
      if (!body.is_object()) {
        reply(res, 400, json{{"status", "error"}, {"code", "INVALID_REQUEST"}, {"message", "Gecersiz istek."}});
        return;
      }
      handler(body, res);
    };
  };

  svr.Get("/api/devices/list.php", endpoint([this](const json&, httplib::Response& res) {
    json list;
    state_.read([&](const json& doc) { list = devices_view(doc)["list"]; });
    reply(res, 200, json{{"status", "ok"}, {"devices", list}});
  }));

  svr.Post("/api/devices/remove.php", endpoint([this](const json& body, httplib::Response& res) {
    bool removed = false;
    if (body.contains("device_id")) {
      state_.update([&](json& doc) {
        json& list = devices_state(doc)["list"];
        for (auto it = list.begin(); it != list.end(); ++it) {
          if (it->is_object() && it->contains("id") && same_id((*it)["id"], body["device_id"])) {
            list.erase(it);
            removed = true;
            break;
          }
        }
        return removed;
      });
    }
    reply(res, 200, removed ? json{{"status", "ok"}, {"message", "Cihaz silindi."}}
                            : json{{"status", "error"}, {"message", "Cihaz bulunamadi."}});
  }));

  svr.Post("/api/devices/generate_qr.php", endpoint([this](const json&, httplib::Response& res) {
    const json pairing{{"pairing_token", random_token(16)},
                       {"pin_code", random_pin()},
                       {"pairing_status", "pending"},
                       {"expires_at", utc_iso_time(kPairingSeconds)}};
    state_.update([&](json& doc) {
      devices_state(doc)["pairings"].push_back(pairing);
      return true;
    });
    reply(res, 200, json{{"status", "ok"},
                         {"pairing_token", pairing["pairing_token"]},
                         {"pin_code", pairing["pin_code"]},
                         {"expires_in", kPairingSeconds}});
  }));

  svr.Post("/api/devices/check_qr_status.php", endpoint([this](const json& body, httplib::Response& res) {
    std::string status;
    const std::string now = utc_iso_time();
    state_.update([&](json& doc) {
      json* pairing = find_by(devices_state(doc)["pairings"], "pairing_token", body.value("pairing_token", json()));
      if (!pairing) return false;
      status = pairing->value("pairing_status", std::string("pending"));
      // Same fixed-width UTC form on both sides, so text order is time order.
      if (status == "pending" && pairing->value("expires_at", std::string()) <= now) {
        status = "expired";
        (*pairing)["pairing_status"] = status;
        return true;
      }
      return false;
    });
    if (status.empty()) {
      reply(res, 404, json{{"status", "error"}, {"message", "Kod bulunamadi."}});
      return;
    }
    reply(res, 200, json{{"status", "ok"}, {"pairing_status", status}});
  }));

  svr.Post("/api/scanner/request.php", endpoint([this](const json& body, httplib::Response& res) {
    std::string request_id;
    state_.update([&](json& doc) {
      json& state = devices_state(doc);
      const json* device = find_by(state["list"], "id", body.value("device_id", json()));
      if (!device || device->value("device_type", json()) != "web" || device->value("is_blocked", json(0)) == 1)
        return false;
      request_id = random_token(8);
      state["scans"].push_back(json{{"request_id", request_id},
                                    {"device_id", (*device)["id"]},
                                    {"scan_status", "pending"},
                                    {"barcode", nullptr}});
      return true;
    });
    if (request_id.empty()) {
      reply(res, 200, json{{"status", "error"}, {"message", "Cihaz bulunamadi."}});
      return;
    }
    reply(res, 200, json{{"status", "ok"}, {"request_id", request_id}});
  }));

  svr.Post("/api/scanner/poll.php", endpoint([this](const json& body, httplib::Response& res) {
    std::optional<json> scan;
    state_.read([&](const json& doc) {
      json scans = devices_view(doc)["scans"];
      if (const json* found = find_by(scans, "request_id", body.value("request_id", json()))) scan = *found;
    });
    if (!scan) {
      reply(res, 404, json{{"status", "error"}, {"message", "Istek bulunamadi."}});
      return;
    }
    json answer{{"status", "ok"}, {"scan_status", (*scan)["scan_status"]}};
    if (!(*scan)["barcode"].is_null()) answer["barcode"] = (*scan)["barcode"];
    reply(res, 200, answer);
  }));
}

void CloudStandin::add_device(nlohmann::ordered_json record) {
  state_.update([&](json& doc) {
    json& state = devices_state(doc);
    if (record.is_object() && !record.contains("id")) {
      record["id"] = state["next_id"];
      state["next_id"] = state["next_id"].get<long long>() + 1;
    }
    state["list"].push_back(std::move(record));
    return true;
  });
}

nlohmann::ordered_json CloudStandin::devices() const {
  json list;
  state_.read([&](const json& doc) { list = devices_view(doc)["list"]; });
  return list;
}

std::string CloudStandin::pending_pairing_token() const {
  std::string token;
  state_.read([&](const json& doc) { token = newest_with(devices_view(doc)["pairings"], "pairing_token", "pairing_status"); });
  return token;
}

bool CloudStandin::pair_device(const std::string& pairing_token, const std::string& device_name) {
  bool paired = false;
  state_.update([&](json& doc) {
    json& state = devices_state(doc);
    json* pairing = find_by(state["pairings"], "pairing_token", pairing_token);
    if (!pairing || pairing->value("pairing_status", std::string()) != "pending") return false;
    (*pairing)["pairing_status"] = "paired";
    const long long id = state["next_id"].get<long long>();
    state["next_id"] = id + 1;
    state["list"].push_back(json{{"id", id},
                                 {"device_type", "web"},
                                 {"device_name", device_name},
                                 {"last_seen_at", utc_iso_time()},
                                 {"active_sessions", 1},
                                 {"ip_address", "127.0.0.1"},
                                 {"is_active_device", 1},
                                 {"is_blocked", 0}});
    paired = true;
    return true;
  });
  return paired;
}

bool CloudStandin::expire_pairing(const std::string& pairing_token) {
  bool expired = false;
  state_.update([&](json& doc) {
    json* pairing = find_by(devices_state(doc)["pairings"], "pairing_token", pairing_token);
    if (!pairing || pairing->value("pairing_status", std::string()) != "pending") return false;
    (*pairing)["pairing_status"] = "expired";
    expired = true;
    return true;
  });
  return expired;
}

std::string CloudStandin::pending_scan_request() const {
  std::string request_id;
  state_.read([&](const json& doc) { request_id = newest_with(devices_view(doc)["scans"], "request_id", "scan_status"); });
  return request_id;
}

bool CloudStandin::finish_scan(const std::string& request_id, const std::string& scan_status,
                               const std::optional<std::string>& barcode) {
  bool finished = false;
  state_.update([&](json& doc) {
    json* scan = find_by(devices_state(doc)["scans"], "request_id", request_id);
    if (!scan || scan->value("scan_status", std::string()) != "pending") return false;
    (*scan)["scan_status"] = scan_status;
    (*scan)["barcode"] = barcode ? json(*barcode) : json(nullptr);
    finished = true;
    return true;
  });
  return finished;
}

bool CloudStandin::complete_scan(const std::string& request_id, const std::optional<std::string>& barcode) {
  return finish_scan(request_id, "completed", barcode);
}

bool CloudStandin::cancel_scan(const std::string& request_id) { return finish_scan(request_id, "cancelled", std::nullopt); }

}  // namespace cloud_standin
