// The window's runtime services: the sync worker with its offline notice, the screen refresh after
// pulled changes, the conflict notices and the automatic backup.

#include "ui/window/main_window.h"

#include "core/account/tenant_manager.h"
#include "core/backup/auto_backup_jobs.h"
#include "core/bounded_json.h"
#include "core/errors.h"
#include "core/http_client.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "core/sync/sync_worker.h"
#include "modules/container.h"
#include "modules/devices/cloud_call.h"
#include "modules/prompts.h"
#include "ui/customers/crm_manager.h"
#include "ui/money/finance_manager.h"
#include "ui/window/sync_refresh_watch.h"

#include <QSet>
#include <QTimer>

#include <exception>
#include <memory>
#include <mutex>

namespace {

constexpr int kProbeTimeoutSeconds = 3;
const QString kProbeName = QStringLiteral("reachability_probe");
constexpr int kOfflineNoticeDelayMs = 600;
constexpr int kOfflineStatusMs = 15000;
constexpr int kAutoBackupDelayMs = 2000;

const QString kOfflineText = QStringLiteral(
    "Internet baglantisi veya bulut oturumu su anda kullanilamiyor. Uygulama cevrimdisi calismaya devam edecek; "
    "senkronizasyon simdilik yapilmayacak.");

// Any answer, whatever its status, means the service is reachable; no answer raises. A reachable
// service replies whether the account is signed in, which the notice needs as well.
devices::CloudCall::Work reachability_probe(bool signed_in) {
  core::http_client::RequestOptions options;
  options.timeout = kProbeTimeoutSeconds;
  options.verify = core::http_client::requests_verify();
  options.max_body = core::bounded_json::kReplyLimit;
  return [url = QUrl(core::cloud_base_url()), options, signed_in](const devices::Abandoned&) {
    core::http_client::get(url, options);
    return devices::Json(signed_in);
  };
}

bool touches_theme(const QVariant& payload) {
  if (payload.typeId() != QMetaType::QVariantMap) return false;
  const QVariantMap map = payload.toMap();
  for (const char* side : {"after", "before"}) {
    const QVariant row = map.value(QLatin1String(side));
    if (row.typeId() != QMetaType::QVariantMap) continue;
    const QString key = row.toMap().value(QStringLiteral("setting_key")).toString();
    if (key == QLatin1String("custom_themes_json") || key == QLatin1String("theme_name")) return true;
  }
  return false;
}

bool any_of(const QSet<QString>& tables, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (tables.contains(QLatin1String(name))) return true;
  return false;
}

// Clears the conflict box flag however the box ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// Notices shown in one box; the rest wait for the next check, so a flood of them still fits the
// screen.
constexpr int kNoticesPerBox = 8;

// A stored notice as the box shows it. The notice of a pulled change the database refused keeps
// the server's own words, and that of a failed local undo its raw error, for whoever reads the
// table: the box says what happened in its own words instead.
QString shown_notice(const QString& stored) {
  QStringList lines = stored.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    const qsizetype database_words = core::database_failure_message_at(line);
    if (database_words >= 0) {
      line.truncate(database_words);
      line = line.trimmed();
      if (line.endsWith(QLatin1Char(':'))) line.chop(1);
      line += line.isEmpty() ? QStringLiteral("Veritabanı bu değişikliği kabul etmedi.")
                             : QStringLiteral(". Veritabanı bu değişikliği kabul etmedi.");
    } else if (line.startsWith(QStringLiteral("Yerel geri alma hatası: "))) {
      line = QStringLiteral("Bu kasadaki geri alma tamamlanamadı.");
    }
  }
  return lines.join(QLatin1Char('\n')).trimmed();
}

std::mutex watcher_mutex;
std::function<void(const QString&)> watcher;

}  // namespace

namespace sync_refresh {

void set_watcher(std::function<void(const QString& step)> new_watcher) {
  const std::lock_guard lock(watcher_mutex);
  watcher = std::move(new_watcher);
}

void notify(const QString& step) {
  std::function<void(const QString&)> current;
  {
    const std::lock_guard lock(watcher_mutex);
    current = watcher;
  }
  if (current) current(step);
}

}  // namespace sync_refresh

void ZivazezEdovaRaz::_start_sync_worker() {
  if (!window_runtime_services_enabled()) return;
  std::unique_ptr<core::TenantManager> own_account;
  const core::TenantManager* account = tenant_manager;
  if (!account) {
    own_account = std::make_unique<core::TenantManager>();
    account = own_account.get();
  }
  if (data_manager && data_manager->is_read_only()) {
    qCInfo(lc_config).noquote() << QStringLiteral("Salt-okunur mod aktif. Sync worker baslatilmadi.");
    return;
  }
  const std::optional<QString> token = account->get_api_token();
  const bool signed_in = token && !token->isEmpty();
  // The probe runs on a worker so a slow network never holds the window; one at a time.
  auto* probe = findChild<devices::CloudCall*>(kProbeName, Qt::FindDirectChildrenOnly);
  if (!probe) {
    probe = new devices::CloudCall(this);
    probe->setObjectName(kProbeName);
    connect(probe, &devices::CloudCall::finished, this, [this](const devices::CallOutcome& outcome) {
      if (outcome.ok && outcome.reply.get<bool>()) return;
      qCWarning(lc_config).noquote() << QStringLiteral("Bulut oturumu kullanilamiyor veya internet yok.");
      QTimer::singleShot(kOfflineNoticeDelayMs, this, [this] {
        // A window already being left shows nothing more.
        if (!runtime_services_stopped_) _show_sync_deferred_notice();
      });
    });
  }
  probe->start(reachability_probe(signed_in));
  if (_sync_worker && _sync_worker->isRunning()) return;
  try {
    if (!data_manager) throw core::RidodaError(QStringLiteral("data manager missing"));
    const core::WindowSyncTiming timing = core::window_sync_timing();
    auto* worker = new core::SyncWorker(data_manager->db, data_manager->profile_id, this, timing.poll_seconds);
    worker->_reconcile_interval_seconds = timing.reconcile_seconds;
    _sync_worker = worker;
    connect(worker, &core::SyncWorker::events_applied, this, &ZivazezEdovaRaz::_on_sync_events_applied);
    connect(worker, &core::SyncWorker::profile_deleted, this, &ZivazezEdovaRaz::_on_profile_deleted);
    worker->start();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Sync worker could not be started: ") + QString::fromUtf8(e.what());
  }
}

void ZivazezEdovaRaz::_show_sync_deferred_notice() {
  if (_sync_deferred_notice_shown) return;
  _sync_deferred_notice_shown = true;
  try {
    _show_status_message(kOfflineText, kOfflineStatusMs);
  } catch (...) {
  }
  try {
    prompts::information(this, QStringLiteral("Cevrimdisi Calisma"), kOfflineText);
  } catch (...) {
  }
}

void ZivazezEdovaRaz::_on_sync_events_applied(const QVariantList& events) {
  try {
    QSet<QString> tables;
    bool theme_changed = false;
    for (const QVariant& item : events) {
      if (item.typeId() != QMetaType::QVariantMap) continue;
      const QVariantMap event = item.toMap();
      const QString table = event.value(QStringLiteral("table_name")).toString();
      tables.insert(table);
      if (table == QLatin1String("app_settings") && touches_theme(event.value(QStringLiteral("payload_json"))))
        theme_changed = true;
    }

    if (theme_changed) {
      _reload_theme_state_from_settings();
      _show_status_message(QStringLiteral("Tema ayarları senkronize edildi."));
    }

    const auto step = [this](const char* name, const std::function<void()>& call) {
      const QString step_name = QString::fromLatin1(name);
      _safe_ui_call(step_name, [&] {
        sync_refresh::notify(step_name);
        call();
      });
    };
    if (any_of(tables, {"persons", "debt_records", "customer_history_events"})) {
      step("_refresh_crm_ui", [this] { _refresh_crm_ui(); });
      if (crm_manager)
        step("crm_manager._update_new_accounts_tab_view", [this] { crm_manager->_update_new_accounts_tab_view(); });
    }
    if (any_of(tables,
               {"stock_items", "product_definitions", "categories", "depots", "barcode_history", "stock_movements"})) {
      step("_refresh_stock_ops_ui", [this] { _refresh_stock_ops_ui(); });
      step("update_product_comboboxes", [this] { update_product_comboboxes(true); });
      step("_refresh_category_list", [this] { _refresh_category_list(); });
      step("reload_related_combos", [this] { reload_related_combos(); });
    }
    if (any_of(tables, {"financial_transactions", "financial_accounts"})) {
      // An account opened or removed on another till needs its manager here, or every screen that
      // reads the managers leaves its movements out until the next start.
      if (tables.contains(QStringLiteral("financial_accounts")) && container)
        step("container.sync_financial_managers", [this] { container->sync_financial_managers(); });
      step("_refresh_finance_ui", [this] { _refresh_finance_ui(); });
      step("reload_related_combos", [this] { reload_related_combos(); });
      if (finance_manager) {
        step("finance_manager.update_cash_transaction_display",
             [this] { finance_manager->update_cash_transaction_display(); });
        step("finance_manager.update_card_transaction_display",
             [this] { finance_manager->update_card_transaction_display(); });
      }
    }
    if (any_of(tables, {"repair_records", "service_jobs", "service_definitions"})) {
      step("_refresh_repairs_ui", [this] { _refresh_repairs_ui(); });
      step("_refresh_services_ui", [this] { _refresh_services_ui(QStringLiteral("services"), QVariantMap()); });
    }
    step("_refresh_dashboard_if_visible", [this] { _refresh_dashboard_if_visible(); });
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Sync event UI handler failed: ") + QString::fromUtf8(e.what());
  } catch (...) {
    qCCritical(lc_config).noquote() << QStringLiteral("Sync event UI handler failed: unknown error");
  }
}

void ZivazezEdovaRaz::_check_conflict_logs() {
  // The box runs its own event loop while the timer keeps firing: one box at a time.
  if (!window_runtime_services_enabled() || _conflict_box_open) return;
  try {
    if (!data_manager) throw core::RidodaError(QStringLiteral("data manager missing"));
    // One more than a box shows, to know whether others wait for the next one.
    const core::Rows rows = data_manager->db.fetch_all(
        QStringLiteral("SELECT id, message FROM conflict_logs WHERE is_read = 0 ORDER BY created_at ASC, id ASC "
                       "LIMIT %1")
            .arg(kNoticesPerBox + 1));
    if (rows.isEmpty()) return;
    core::Params ids;
    QStringList placeholders;
    QStringList texts;
    for (const core::Row& row : rows.mid(0, kNoticesPerBox)) {
      const QVariant id = row.value(QStringLiteral("id"));
      if (!id.isNull()) {
        ids.append(id.toLongLong());
        placeholders.append(QStringLiteral("%s"));
      }
      const QString text = shown_notice(row.value(QStringLiteral("message")).toString());
      if (!text.isEmpty()) texts.append(text);
    }
    if (!texts.isEmpty() && rows.size() > kNoticesPerBox)
      texts.append(QStringLiteral("Diğer bildirimler bir sonraki kutuda gösterilecek."));
    if (!texts.isEmpty()) {
      const FlagScope open(_conflict_box_open);
      prompts::critical(this, QStringLiteral("Senkronizasyon Çakışması"), texts.join(QStringLiteral("\n\n")));
    }
    if (ids.isEmpty()) return;
    data_manager->db.execute_non_query(
        QStringLiteral("UPDATE conflict_logs SET is_read = 1 WHERE id IN (") + placeholders.join(QStringLiteral(", ")) +
            QLatin1Char(')'),
        ids);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Conflict log check failed: ") + QString::fromUtf8(e.what());
  }
}

void ZivazezEdovaRaz::_schedule_auto_backup() {
  if (!window_runtime_services_enabled()) return;
  QTimer::singleShot(kAutoBackupDelayMs, this, [this] {
    // The job keeps the adapter and the id, not the window, which may be gone before it ends.
    if (runtime_services_stopped_ || !data_manager) return;
    core::backup_service::start_auto_backup_thread(data_manager->db, data_manager->profile_id);
  });
}
