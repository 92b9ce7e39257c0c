// The backup quota endpoint of the stand-in: today's manual backups and restores of the account,
// as the state holds them. The program only reads them; tests set them with set_backup_quota.

#include "cloud_standin/standin_server.h"

#include <httplib.h>

namespace cloud_standin {
namespace {

using json = nlohmann::ordered_json;

const json& default_quota() {
  static const json quota{{"backup_used", 0}, {"restore_used", 0}};
  return quota;
}

}  // namespace

void CloudStandin::install_backup_routes() {
  server_.server().Post("/api/backup/quota.php", [this](const httplib::Request& req, httplib::Response& res) {
    replies_.record(req);
    if (replies_.serve(req, res)) return;
    if (!session_for(req)) {
      reply(res, 401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}, {"message", "Oturum bulunamadi."}});
      return;
    }
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || body.value("action", json()) != "get") {
      reply(res, 400, json{{"status", "error"}, {"code", "INVALID_ACTION"}, {"message", "Gecersiz islem."}});
      return;
    }
    json answer{{"status", "ok"}};
    state_.read([&](const json& doc) {
      const json& quota = doc.contains("backup_quota") && doc["backup_quota"].is_object() ? doc["backup_quota"]
                                                                                           : default_quota();
      for (const auto& [key, value] : quota.items()) answer[key] = value;
    });
    reply(res, 200, answer);
  });
}

void CloudStandin::set_backup_quota(nlohmann::ordered_json quota) {
  state_.update([&](json& doc) {
    doc["backup_quota"] = std::move(quota);
    return true;
  });
}

}  // namespace cloud_standin
