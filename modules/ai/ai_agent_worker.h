#pragma once

// One question to the cloud assistant, carried on a thread of its own: the question goes to the
// service, the read-only queries the service asks for run on the local database and their rows go
// back, for at most five requests; then one answer or one error text.

#include "core/http_client.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <nlohmann/json.hpp>

#include <functional>

namespace core {
class BaseDBAdapter;
class TenantManager;
}  // namespace core

namespace ai {

class AIAgentWorker : public QThread {
  Q_OBJECT

 public:
  // Created without a parent; it deletes itself once its thread has finished.
  AIAgentWorker(core::TenantManager* tenant_manager, core::BaseDBAdapter* db, QString profile_id, QString question);
  ~AIAgentWorker() override;

  core::TenantManager* tenant_manager;
  core::BaseDBAdapter* db;
  QString profile_id;
  // The profiles whose rows the service's queries may read: the open one, or every profile of
  // the boss view (set by the tab before start).
  QStringList profile_ids;
  QString question;
  QString api_url;
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();

  // The running system ("windows", "macos", ...); tests pretend another one.
  std::function<QString()> platform;
  // Time limit of one query, in seconds.
  int query_seconds = 10;

  // Read-only test of a query: a SELECT without a writing word, and without the server functions
  // a read needs none of (locks, sleeping, waiting, the thread list, server variables and the
  // tables that list them or the server's status).
  static bool is_safe_sql(const QString& sql);
  static QString _extract_server_error(const core::http_client::HttpResponse& resp);
  // Headers, time-out (40 s, 60 s on macOS) and certificate checks of every request.
  static core::http_client::RequestOptions _request_options(const QString& token, bool macos);

  // Asks every worker still running to stop and waits for each (before the database closes).
  static void wait_for_running_workers();

 signals:
  void response_ready(const QString& text, int quota);
  void status_update(const QString& text);
  void error_occurred(const QString& text);

 protected:
  void run() override;

 private:
  void exchange();
  void answer_tool_call(const nlohmann::ordered_json& call);
};

}  // namespace ai
