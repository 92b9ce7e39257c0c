#include "support/window_cloud.h"
#include "support/window_fixture.h"

#include "cloud_standin/demo_rates.h"
#include "cloud_standin/loopback_server.h"
#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "core/config.h"
#include "core/http_client.h"
#include "core/records/record.h"
#include "ui/startup/tenant_login.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/window/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

namespace testsupport {
namespace {

void write_language_file() {
  QDir().mkpath(core::LANG_DIR());
  QFile file(core::LANG_DIR() + QStringLiteral("/TR.json"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(QStringLiteral(R"({
    "app_title": "%1",
    "warning": "Uyarı",
    "missing_info": "Eksik Bilgi",
    "error": "Hata",
    "invalid_value": "Geçersiz Değer",
    "invalid_format": "Geçersiz Biçim",
    "yes": "Evet",
    "no": "Hayır",
    "default_cash_account_name": "Ana Kasa",
    "default_depot_name": "Merkez"
})")
                 .arg(QString::fromUtf8(TEST_APP_TITLE))
                 .toUtf8());
}

// One window test runs at a time in a process; its stand-in lives from SetUp to TearDown.
std::unique_ptr<cloud_standin::CloudStandin> running_cloud;

// The demo account signed in as the cloud sign-in does it: the login reply's data, read by the
// sign-in's own reader, stored as the account record.
void sign_in_demo_account(const cloud_standin::CloudStandin& cloud) {
  const QString username = QString::fromStdString(cloud.settings().username);
  const auto reply = core::http_client::post_form(
      QUrl(QString::fromStdString(cloud.base_url()) + QStringLiteral("/api/login.php")),
      {{QStringLiteral("username"), username},
       {QStringLiteral("password"), QString::fromStdString(cloud.settings().password)},
       {QStringLiteral("device_name"), QStringLiteral("PC")}},
      core::http_client::RequestOptions{});
  const auto answer = TenantLoginDialog::_parse_api_response(reply);
  core::TenantManager().save_from_api(TenantLoginDialog::_normalize_api_data(answer.at("data"), username));
}

QMutex log_mutex;
QStringList* log_sink = nullptr;
QtMessageHandler previous_handler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const char* level = "DEBUG";
  switch (type) {
    case QtInfoMsg: level = "INFO"; break;
    case QtWarningMsg: level = "WARNING"; break;
    case QtCriticalMsg: level = "ERROR"; break;
    case QtFatalMsg: level = "CRITICAL"; break;
    default: break;
  }
  QMutexLocker lock(&log_mutex);
  if (log_sink)
    log_sink->append(QString::fromUtf8(context.category ? context.category : "default") + QStringLiteral(" - ") +
                     QString::fromLatin1(level) + QStringLiteral(" - ") + message);
}

}  // namespace

LogLines::LogLines() {
  QMutexLocker lock(&log_mutex);
  log_sink = new QStringList;
  previous_handler = qInstallMessageHandler(&capture);
}

LogLines::~LogLines() {
  qInstallMessageHandler(previous_handler);
  QMutexLocker lock(&log_mutex);
  delete log_sink;
  log_sink = nullptr;
}

QStringList LogLines::lines() const {
  QMutexLocker lock(&log_mutex);
  return log_sink ? *log_sink : QStringList();
}

int LogLines::count_containing(const QString& text) const {
  int n = 0;
  for (const QString& line : lines()) n += line.contains(text) ? 1 : 0;
  return n;
}

bool use_shipped_language(const QString& source_dir) {
  const QString target = core::LANG_DIR() + QStringLiteral("/TR.json");
  QFile::remove(target);
  return QFile::copy(source_dir + QStringLiteral("/lang/TR.json"), target);
}

WindowTest::WindowTest() = default;
WindowTest::~WindowTest() = default;

void WindowTest::SetUp() {
  DatabaseTest::SetUp();
  set_window_runtime_services_enabled(false);
  write_language_file();
  // A cache left by an earlier test would make the first rates refresh skip the network.
  QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json"));

  rates_server_ = std::make_unique<cloud_standin::LoopbackServer>();
  auto hits = rates_hits_;
  auto first_hit = first_rates_hit_ns_;
  auto served = rates_served_;
  rates_server_->server().Get(".*", [hits, first_hit, served](const httplib::Request& req, httplib::Response& res) {
    long long none = 0;
    first_hit->compare_exchange_strong(
        none, std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1));
    ++*hits;
    if (!served->load()) {
      res.status = 503;
      return;
    }
    const bool fallback = req.path.find("fallback") != std::string::npos;
    res.set_content((fallback ? cloud_standin::demo_fallback_rates_document() : cloud_standin::demo_rates_document()).dump(),
                    "application/json");
  });
  rates_server_->start();
  running_cloud = std::make_unique<cloud_standin::CloudStandin>(cloud_standin::StandinSettings{});
  running_cloud->start();
  qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(rates_server_->base_url() + "/kurlar.json"));
  qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(rates_server_->base_url() + "/fallback.json"));
  qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(running_cloud->base_url()));
  sign_in_demo_account(*running_cloud);

  profile_id = add_profile(QStringLiteral("Merkez"));
}

void WindowTest::TearDown() {
  QApplication::processEvents();
  if (rates_server_) rates_server_->stop();
  // Later tests of this process must not find a signed-in account.
  core::TenantManager().clear_account_record();
  if (running_cloud) running_cloud->stop();
  running_cloud.reset();
  qunsetenv("RIDODA_RATES_URL");
  qunsetenv("RIDODA_RATES_FALLBACK_URL");
  qunsetenv("RIDODA_CLOUD_URL");
  DatabaseTest::TearDown();
}

QString WindowTest::add_profile(const QString& name) {
  const QString id = core::db::new_record_id();
  db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_active) VALUES (%s, %s, 1)"), {id, name});
  return id;
}

QVariantMap WindowTest::admin_user(const QString& name) {
  return QVariantMap{{"username", "admin"},         {"role", "admin"},
                     {"name", name},                {"permissions", "ALL"},
                     {"allowed_depots", QVariant()}, {"allowed_cash_accounts", QVariant()},
                     {"allowed_card_accounts", QVariant()}};
}

QVariantMap WindowTest::employee_user(const QString& name, const QStringList& permissions, const QStringList& depots,
                                      const QStringList& cash_accounts, const QStringList& card_accounts) {
  return QVariantMap{{"username", name.toLower()},
                     {"role", "employee"},
                     {"name", name},
                     {"permissions", QVariant(permissions).toList()},
                     {"allowed_depots", QVariant(depots).toList()},
                     {"allowed_cash_accounts", QVariant(cash_accounts).toList()},
                     {"allowed_card_accounts", QVariant(card_accounts).toList()}};
}

testsupport::OwnedWindow WindowTest::open_window(const std::optional<QVariantMap>& user, const QString& profile_name) {
  auto window = testsupport::make_window(profile_name, profile_name, user);
  // A test starts on the whole window, as one built at once; the pages built from the event loop
  // have tests of their own.
  window->finish_building_pages();
  return window;
}

cloud_standin::CloudStandin& window_cloud() { return *running_cloud; }

std::shared_ptr<QString> on_next_modal(std::function<void(QWidget*)> act, int timeout_ms) {
  auto seen = std::make_shared<QString>();
  // The wait is counted in polls, not wall time: work that blocks the event loop before the box
  // opens (a slow query on a loaded machine) must not use it up.
  auto polls_left = std::make_shared<int>(timeout_ms / 20);
  auto poll = std::make_shared<std::function<void()>>();
  // A wait ends with its test: a box the test never saw must not be handed to a later test's act.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  *poll = [seen, polls_left, act, poll, test]() {
    if (::testing::UnitTest::GetInstance()->current_test_info() != test) return;
    QWidget* modal = QApplication::activeModalWidget();
    // The window's busy dialog (its first load may run inside the test's own dialog) is never the box
    // a test waits for.
    if (qobject_cast<LoadingDialog*>(modal)) modal = nullptr;
    if (!modal) {
      if (--*polls_left > 0) QTimer::singleShot(20, *poll);
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      *seen = box->text();
    else
      *seen = modal->windowTitle();
    act(modal);
  };
  QTimer::singleShot(0, *poll);
  return seen;
}

std::shared_ptr<QString> answer_next_message_box(const QString& button_text) {
  return on_next_modal([button_text](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      for (QAbstractButton* button : box->buttons()) {
        if (button_text.isEmpty() || button->text() == button_text) {
          button->click();
          return;
        }
      }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
}

}  // namespace testsupport
