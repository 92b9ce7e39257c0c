#include "cloud_standin/standin_server.h"

#include "cloud_standin/demo_rates.h"

#include <httplib.h>

#include <map>
#include <cstdlib>
#include <stdexcept>

namespace cloud_standin {

void reply(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

namespace {

using json = nlohmann::ordered_json;

constexpr long long kApiTokenSeconds = 30LL * 24 * 3600;
constexpr long long kDesktopSessionSeconds = 90LL * 24 * 3600;

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string form_decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Form fields of an application/x-www-form-urlencoded body; the first of a repeated name wins.
std::map<std::string, std::string> form_fields(const std::string& body) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      const std::string name = form_decode(pair.substr(0, eq));
      const std::string value = eq == std::string::npos ? std::string() : form_decode(pair.substr(eq + 1));
      fields.emplace(name, value);
    }
    start = end + 1;
  }
  return fields;
}

std::string bearer_token(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (header.compare(0, prefix.size(), prefix) != 0) return {};
  std::string token = header.substr(prefix.size());
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.pop_back();
  return token;
}

json account_defaults(const StandinSettings& settings) {
  return json{{"customer_id", 1001},
              {"username", settings.username},
              {"email", "demo@ridoda.invalid"},
              {"phone_number", "05550000000"},
              {"db_host", "127.0.0.1"},
              {"db_name", "ridoda_demo"},
              {"db_user", "ridoda_demo"},
              {"db_pass", "demo-db-password"},
              {"last_pc_login_date", ""}};
}

bool session_active(const json& session, const std::string& now) {
  if (session.value("ended_at", std::string()) != "") return false;
  // Same fixed-width UTC form on both sides, so text order is time order.
  return session.value("api_token_expires_at", std::string()) > now ||
         session.value("desktop_session_token_expires_at", std::string()) > now;
}

}  // namespace

StandinSettings StandinSettings::from_environment() {
  StandinSettings settings;
  settings.username = env_or("RIDODA_STANDIN_USERNAME", settings.username);
  settings.password = env_or("RIDODA_STANDIN_PASSWORD", settings.password);
  return settings;
}

CloudStandin::CloudStandin(StandinSettings settings)
    : settings_(std::move(settings)), state_(settings_.state_file) {
  install_routes();
  // Before the sync routes: their catch-all for scripted paths would take the request.
  install_ai_routes();
  install_backup_routes();
  install_device_routes();
  install_profile_routes();
  install_sync_routes();
  set_ai_query(env_or("RIDODA_STANDIN_AI_QUERY",
                      "SELECT name AS Profil, DATE_FORMAT(created_at, '%d.%m.%Y') AS `Oluşturma` FROM profiles "
                      "WHERE is_deleted = 0 ORDER BY name"));
}

CloudStandin::~CloudStandin() { stop(); }

int CloudStandin::start(const std::string& host, int port) { return server_.start(host, port); }

void CloudStandin::stop() {
  replies_.stop();
  server_.stop();
}

std::optional<json> CloudStandin::session_for(const httplib::Request& request) {
  const std::string token = bearer_token(request);
  if (token.empty()) return std::nullopt;
  const std::string now = utc_iso_time();
  std::optional<json> found;
  state_.read([&](const json& doc) {
    for (const auto& session : doc["sessions"]) {
      if (!session_active(session, now)) continue;
      if (session.value("api_token", std::string()) == token ||
          session.value("desktop_session_token", std::string()) == token) {
        found = session;
        return;
      }
    }
  });
  return found;
}

void CloudStandin::install_routes() {
  httplib::Server& svr = server_.server();

  // Reachability probe of the base URL.
  svr.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    replies_.record(req);
    if (replies_.serve(req, res)) return;
    reply(res, 200, json{{"status", "ok"}, {"service", "ridoda-cloud-standin"}});
  });

  svr.Post("/api/login.php", [this](const httplib::Request& req, httplib::Response& res) {
    const auto fields = form_fields(req.body);
    const auto field = [&fields](const char* name) {
      const auto it = fields.find(name);
      return it == fields.end() ? std::string() : it->second;
    };
    const std::string username = field("username");
    const std::string password = field("password");
    if (username.empty() || password.empty()) {
      reply(res, 400, json{{"status", "error"}, {"code", "MISSING_FIELDS"},
                           {"message", "Kullanici adi ve sifre gerekli."}});
      return;
    }
    if (username != settings_.username || password != settings_.password) {
      reply(res, 200, json{{"status", "error"}, {"code", "INVALID_CREDENTIALS"},
                           {"message", "Kullanici adi veya sifre hatali."}});
      return;
    }
    std::string device_name = field("device_name");
    if (device_name.empty()) device_name = "PC";

    json session{{"api_token", random_token(32)},
                 {"api_token_expires_at", utc_iso_time(kApiTokenSeconds)},
                 {"desktop_session_token", random_token(32)},
                 {"desktop_session_token_expires_at", utc_iso_time(kDesktopSessionSeconds)},
                 {"device_name", device_name},
                 {"hardware_id", ""},
                 {"created_at", utc_iso_time()},
                 {"ended_at", ""}};
    json account;
    state_.update([&](json& doc) {
      if (!doc.contains("account") || !doc["account"].is_object()) doc["account"] = account_defaults(settings_);
      doc["account"]["username"] = settings_.username;
      account = doc["account"];
      doc["account"]["last_pc_login_date"] = utc_iso_time();
      doc["sessions"].push_back(session);
      return true;
    });

    const json customer{{"customer_id", account["customer_id"]},
                        {"username", account["username"]},
                        {"email", account["email"]},
                        {"phone_number", account["phone_number"]},
                        {"mysql_db_name", account["db_name"]},
                        {"mysql_db_user", account["db_user"]},
                        {"last_pc_login_date", account["last_pc_login_date"]}};
    json data{{"customer_id", account["customer_id"]},
              {"db_host", account["db_host"]},
              {"db_name", account["db_name"]},
              {"db_user", account["db_user"]},
              {"db_pass", account["db_pass"]},
              {"api_token", session["api_token"]},
              {"api_token_expires_at", session["api_token_expires_at"]},
              {"desktop_session_token", session["desktop_session_token"]},
              {"desktop_session_token_expires_at", session["desktop_session_token_expires_at"]},
              {"customers", json::array({customer})}};
    reply(res, 200, json{{"status", "success"}, {"message", "Giris basarili."}, {"data", data}});
  });

  svr.Post("/api/session/desktop_logout.php", [this](const httplib::Request& req, httplib::Response& res) {
    replies_.record(req);
    if (replies_.serve(req, res)) return;
    const std::string token = bearer_token(req);
    std::string hardware_id;
    try {
      const json body = json::parse(req.body);
      if (body.is_object() && body.contains("hardware_id") && body["hardware_id"].is_string())
        hardware_id = body["hardware_id"].get<std::string>();
    } catch (const nlohmann::json::exception&) {
    }
    bool ended = false;
    if (!token.empty()) {
      const std::string now = utc_iso_time();
      state_.update([&](json& doc) {
        for (auto& session : doc["sessions"]) {
          if (!session_active(session, now)) continue;
          if (session.value("api_token", std::string()) != token &&
              session.value("desktop_session_token", std::string()) != token)
            continue;
          session["ended_at"] = now;
          session["hardware_id"] = hardware_id;
          ended = true;
        }
        return ended;
      });
    }
    if (!ended) {
      reply(res, 401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}, {"message", "Oturum bulunamadi."}});
      return;
    }
    reply(res, 200, json{{"status", "success"}, {"message", "Masaustu oturumu kapatildi."}});
  });

  svr.Get("/kurlar/kurlar.json", [](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, demo_rates_document());
  });
  svr.Get("/today.json", [](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, demo_fallback_rates_document());
  });
}

}  // namespace cloud_standin
