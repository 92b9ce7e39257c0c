#pragma once

// A stand-in on loopback with the program's cloud URL pointed at it, a signed-in account whose
// API token the stand-in knows, and a worker whose steps a test may script.

#include "core/account/tenant_manager.h"
#include "core/http_client.h"
#include "core/sync/sync_worker.h"

#include "cloud_standin/standin_server.h"
#include "scoped_env.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace synctest {

using json = nlohmann::ordered_json;

// Signs the demo account in at the stand-in and stores the account record; returns its API token.
inline QString sign_in(const cloud_standin::CloudStandin& standin) {
  namespace hc = core::http_client;
  const auto reply = hc::post_form(QUrl(QString::fromStdString(standin.base_url() + "/api/login.php")),
                                   {{QStringLiteral("username"), QStringLiteral("demo")},
                                    {QStringLiteral("password"), QStringLiteral("demo1234")},
                                    {QStringLiteral("device_name"), QStringLiteral("PC")}},
                                   hc::request_options());
  const json body = json::parse(reply.body.toStdString());
  json data = body.at("data");
  core::TenantManager().save_from_api(data);
  return QString::fromStdString(data.at("api_token").get<std::string>());
}

// The stand-in started and the cloud URL pointed at it for the life of the object.
struct StandinScope {
  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  std::optional<ScopedEnv> cloud_url;

  StandinScope() {
    standin.start();
    cloud_url.emplace("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
  }
  std::string path_of(const QString& url) const { return QUrl(url).path().toStdString(); }
};

// A worker whose pass steps run what the test sets (each does nothing when unset).
class ScriptedWorker : public core::SyncWorker {
 public:
  using core::SyncWorker::SyncWorker;
  ~ScriptedWorker() override {
    requestInterruption();
    wait();
  }
  std::function<void(ScriptedWorker&)> on_reconcile, on_push, on_pull;

  void _run_profile_reconciliation_if_due(bool) override {
    if (on_reconcile) on_reconcile(*this);
  }
  void push_to_vps() override {
    if (on_push) on_push(*this);
  }
  void pull_from_vps() override {
    if (on_pull) on_pull(*this);
  }
};

// Polls `done` every 10 ms for up to `limit`, which only catches a hang.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace synctest
