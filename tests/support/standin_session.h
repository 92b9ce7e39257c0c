#pragma once

// Signs the stand-in's demo account in over loopback and stores its API token, as the cloud
// sign-in would.

#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "core/http_client.h"

namespace testsupport {

inline void sign_in_to_standin(const cloud_standin::CloudStandin& standin, const core::TenantManager& tm) {
  const auto resp = core::http_client::post_form(
      QUrl(QString::fromStdString(standin.base_url()) + QStringLiteral("/api/login.php")),
      {{QStringLiteral("username"), QString::fromStdString(standin.settings().username)},
       {QStringLiteral("password"), QString::fromStdString(standin.settings().password)},
       {QStringLiteral("device_name"), QStringLiteral("PC")}},
      core::http_client::RequestOptions{});
  const nlohmann::ordered_json data = nlohmann::ordered_json::parse(resp.body.toStdString())["data"];
  tm.save_from_api(nlohmann::ordered_json{{"api_token", data["api_token"]},
                                          {"api_token_expires_at", data["api_token_expires_at"]}});
}

}  // namespace testsupport
