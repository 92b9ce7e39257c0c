#include "core/account/tenant_manager.h"

#include "core/account/account_store.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/http_client.h"

#include "cloud_standin/loopback_server.h"
#include "cloud_standin/standin_server.h"
#include "scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

using core::TenantManager;
using json = nlohmann::ordered_json;

namespace {

// Points the program at a cloud base URL for one scope.
class CloudUrl : public ScopedEnv {
 public:
  explicit CloudUrl(const std::string& url) : ScopedEnv("RIDODA_CLOUD_URL", QByteArray::fromStdString(url)) {}
};

int file_mode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 0777);
}

QByteArray file_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

core::AccountStore store() { return core::AccountStore(core::get_app_data_directory()); }

json record_with(const char* api_token, const char* api_expiry, const char* desktop_token = "",
                 const char* desktop_expiry = "") {
  return json{{"db_host", "127.0.0.1"},
              {"db_name", "shop_db"},
              {"customer_username", "demo"},
              {"api_token", api_token},
              {"api_token_expires_at", api_expiry},
              {"desktop_session_token", desktop_token},
              {"desktop_session_token_expires_at", desktop_expiry},
              {"customer_id", 7}};
}

class TenantManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { tm.clear_account_record(); }
  void TearDown() override { tm.clear_account_record(); }
  TenantManager tm;
};

// A one-route server for the sign-out replies the real service may give.
struct ScriptedLogout {
  cloud_standin::LoopbackServer server;
  std::atomic<int> hits{0};
  std::mutex mutex;
  std::string last_authorization;
  std::string last_body;
  std::string last_content_type;

  ScriptedLogout(int status, std::string body, std::string content_type = "application/json") {
    server.server().Post("/api/session/desktop_logout.php",
                         [this, status, body, content_type](const httplib::Request& req, httplib::Response& res) {
                           ++hits;
                           {
                             std::lock_guard lock(mutex);
                             last_authorization = req.get_header_value("Authorization");
                             last_body = req.body;
                             last_content_type = req.get_header_value("Content-Type");
                           }
                           res.status = status;
                           res.set_content(body, content_type);
                         });
    server.start();
  }
};

}  // namespace

TEST_F(TenantManagerTest, RecordIsStoredEncryptedWithoutDatabasePassword) {
  json api = record_with("tok-123-secret", "2099-01-01 00:00:00", "desk-456-secret", "");
  api["db_pass"] = " pw with blanks ";
  api["customer_email"] = "ayşe@örnek.com.tr";
  tm.save_from_api(api);

  const core::AccountRecord loaded = tm.load_account_record();
  EXPECT_FALSE(loaded.contains("db_pass"));
  EXPECT_EQ(loaded.text("api_token"), QStringLiteral("tok-123-secret"));
  EXPECT_EQ(loaded.text("customer_email"), QStringLiteral("ayşe@örnek.com.tr"));
  EXPECT_EQ(loaded.customer_id(), 7);
  // Member order as the sign-in built it.
  std::vector<std::string> keys;
  for (const auto& [key, value] : loaded.fields().items()) keys.push_back(key);
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], "db_host");
  EXPECT_EQ(keys[1], "db_name");

  const core::AccountStore files = store();
  EXPECT_EQ(file_mode(files.record_path()), 0600);
  EXPECT_EQ(file_mode(files.key_path()), 0600);
  const QByteArray raw = file_bytes(files.record_path());
  ASSERT_FALSE(raw.isEmpty());
  for (const char* secret : {"tok-123-secret", "desk-456-secret", "pw with blanks", "shop_db", "api_token"})
    EXPECT_FALSE(raw.contains(secret)) << secret;
  // No stray temporary files are left beside the record.
  const QStringList leftovers = QDir(QFileInfo(files.record_path()).absolutePath())
                                    .entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
  EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(',')).toStdString();

  tm.clear_account_record();
  EXPECT_TRUE(tm.load_account_record().empty());
  EXPECT_FALSE(QFile::exists(files.record_path()));
  EXPECT_FALSE(tm.get_api_token());
  tm.clear_account_record();  // clearing twice is fine
}

TEST_F(TenantManagerTest, SaveAccountRecordAlsoDropsDatabasePassword) {
  json fields = record_with("t", "");
  fields["db_pass"] = "x";
  tm.save_account_record(core::AccountRecord(fields));
  EXPECT_FALSE(tm.load_account_record().contains("db_pass"));
  EXPECT_THROW(tm.save_from_api(json::array({1, 2})), core::RidodaError);
  EXPECT_EQ(tm.load_account_record().text("api_token"), QStringLiteral("t"));
}

TEST_F(TenantManagerTest, DamagedRecordOrLostKeyReadsAsSignedOut) {
  tm.save_from_api(record_with("tok", ""));
  const core::AccountStore files = store();
  QByteArray raw = file_bytes(files.record_path());
  raw[raw.size() - 1] = static_cast<char>(raw[raw.size() - 1] ^ 0x01);
  core::write_private_file_atomically(files.record_path(), raw);
  EXPECT_TRUE(tm.load_account_record().empty());
  EXPECT_FALSE(tm.get_api_token());
  EXPECT_FALSE(tm.get_desktop_session_token());

  tm.save_from_api(record_with("tok2", ""));
  EXPECT_EQ(tm.get_api_token(), QStringLiteral("tok2"));
  ASSERT_TRUE(QFile::remove(files.key_path()));
  EXPECT_FALSE(tm.get_api_token());
  // A new sign-in works again with a fresh key.
  tm.save_from_api(record_with("tok3", ""));
  EXPECT_EQ(tm.get_api_token(), QStringLiteral("tok3"));
}

TEST_F(TenantManagerTest, TokenGetters) {
  EXPECT_FALSE(tm.get_api_token());
  EXPECT_FALSE(tm.get_desktop_session_token());

  tm.save_from_api(record_with("  spaced-token \t", ""));
  EXPECT_EQ(tm.get_api_token(), QStringLiteral("spaced-token"));
  // No desktop token: the API token stands in.
  EXPECT_EQ(tm.get_desktop_session_token(), QStringLiteral("spaced-token"));

  tm.save_from_api(record_with("api", "2099-12-31", " desk ", "2000-01-01 00:00:00"));
  EXPECT_EQ(tm.get_desktop_session_token(), QStringLiteral("api"));

  tm.save_from_api(record_with("api", "2000-01-01", "desk", "2099-01-01T00:00:00Z"));
  EXPECT_FALSE(tm.get_api_token());
  EXPECT_EQ(tm.get_desktop_session_token(), QStringLiteral("desk"));

  tm.save_from_api(record_with("api", "2000-01-01", "desk", "2000-01-01"));
  EXPECT_FALSE(tm.get_desktop_session_token());

  tm.save_from_api(record_with("api", "soon"));  // unreadable expiry never expires
  EXPECT_EQ(tm.get_api_token(), QStringLiteral("api"));

  tm.save_from_api(record_with("   ", ""));
  EXPECT_FALSE(tm.get_api_token());

  // A new instance sees a record another one stored; nothing is cached.
  TenantManager other;
  tm.save_from_api(record_with("fresh", ""));
  EXPECT_EQ(other.get_api_token(), QStringLiteral("fresh"));
}

TEST(TenantManagerExpiry, FormsAndStrictComparison) {
  // Noon UTC, seen in the machine's own zone.
  const QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(12, 0, 0), Qt::UTC).toLocalTime();
  const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  struct Case {
    QString text;
    bool expired;
  };
  const Case cases[] = {
      {now.addSecs(-1).toString(fmt), true},
      {now.toString(fmt), false},  // strictly earlier only
      {now.addSecs(1).toString(fmt), false},
      {now.date().toString(Qt::ISODate), false},  // valid until 23:59:59 that day
      {now.date().addDays(-1).toString(Qt::ISODate), true},
      {QStringLiteral("2026-06-15T11:59:59Z"), true},
      {QStringLiteral("2026-06-15T12:00:01Z"), false},
      {QStringLiteral("2026-06-15T11:59:59.500Z"), true},
      {QStringLiteral("2026-06-15T14:59:59+03:00"), true},
      {QStringLiteral("2026-06-15T15:00:01+03:00"), false},
      {QStringLiteral("2026-06-15 07:00:01-05:00"), false},
      {now.addSecs(-60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), true},  // ISO without offset: local
      {now.addSecs(60).toString(QStringLiteral("yyyy-MM-ddTHH:mm")), false},
      {QString(), false},
      {QStringLiteral("yarın"), false},
      {QStringLiteral("2026-13-45"), false},
      {QStringLiteral("15.06.2000"), false},
      {QStringLiteral("2000"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TenantManager::_is_expired(c.text, now), c.expired) << c.text.toStdString();

  const auto day = TenantManager::_parse_expiry(QStringLiteral("2026-06-15"));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->time(), QTime(23, 59, 59));
  EXPECT_EQ(day->timeSpec(), Qt::LocalTime);
}

TEST_F(TenantManagerTest, SignOutAgainstStandin) {
  QTemporaryDir state;
  cloud_standin::StandinSettings settings;
  settings.state_file = state.filePath(QStringLiteral("state.json")).toStdString();
  cloud_standin::CloudStandin standin(settings);
  standin.start();
  CloudUrl url(standin.base_url());

  namespace hc = core::http_client;
  const auto reply = hc::post_form(QUrl(core::cloud_url(QStringLiteral("/api/login.php"))),
                                   {{QStringLiteral("username"), QString::fromStdString(settings.username)},
                                    {QStringLiteral("password"), QString::fromStdString(settings.password)},
                                    {QStringLiteral("device_name"), QStringLiteral("PC")}},
                                   hc::request_options());
  ASSERT_EQ(reply.status, 200);
  const json data = json::parse(reply.body.toStdString())["data"];
  tm.save_from_api(data);
  const auto api_token = tm.get_api_token();
  ASSERT_TRUE(api_token);
  EXPECT_EQ(*api_token, QString::fromStdString(data["api_token"].get<std::string>()));

  EXPECT_TRUE(tm.logout_current_desktop_session());
  // The sign-out leaves the record; a second call reaches the service, which answers 401.
  EXPECT_EQ(tm.get_api_token(), api_token);
  EXPECT_TRUE(tm.logout_current_desktop_session());
}

TEST_F(TenantManagerTest, SignOutSendsTokenAndHardwareId) {
  ScriptedLogout server(200, R"({"status": " OK "})");
  CloudUrl url(server.server.base_url());

  EXPECT_TRUE(tm.logout_current_desktop_session());
  EXPECT_EQ(server.hits.load(), 0);  // no record: nothing is sent

  tm.save_from_api(record_with("api", "", "desk", ""));
  EXPECT_TRUE(tm.logout_current_desktop_session());
  EXPECT_EQ(server.hits.load(), 1);
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.last_authorization, "Bearer desk");
  EXPECT_EQ(server.last_content_type, "application/json");
  const json body = json::parse(server.last_body);
  EXPECT_EQ(body, json({{"hardware_id", tm.get_hardware_id().toStdString()}}));
}

TEST_F(TenantManagerTest, SignOutReplies) {
  struct Case {
    int status;
    std::string body;
    std::optional<QString> error;  // nullopt: success
  };
  const Case cases[] = {
      {401, R"({"status": "error", "message": "gone"})", std::nullopt},
      {401, "not json", std::nullopt},
      {200, R"({"status": "success"})", std::nullopt},
      {200, R"({"status": " OK "})", std::nullopt},
      {201, R"({"status": "ok"})", std::nullopt},
      {500, R"({"code": "E_SESSION"})", QStringLiteral("E_SESSION")},
      {500, R"({"message": " Oturum bulunamadi. ", "code": "X"})", QStringLiteral("Oturum bulunamadi.")},
      {400, R"({"message": "   ", "code": "X"})", QStringLiteral("Sunucu 400 hatasi dondurdu.")},
      {503, "<html>down</html>", QStringLiteral("Sunucu 503 hatasi dondurdu.")},
      {404, "[1, 2]", QStringLiteral("Sunucu 404 hatasi dondurdu.")},
      {200, R"({"status": "failed"})", QStringLiteral("Masaustu oturumu kapatilamadi.")},
      {200, R"({"status": "failed", "message": "Kapatilamadi"})", QStringLiteral("Kapatilamadi")},
      {200, "<html>ok</html>", QStringLiteral("Sunucudan gecersiz cikis yaniti geldi.")},
      {200, "[]", QStringLiteral("Sunucudan gecersiz cikis yaniti geldi.")},
  };
  tm.save_from_api(record_with("api", "", "desk", ""));
  for (const Case& c : cases) {
    ScriptedLogout server(c.status, c.body);
    CloudUrl url(server.server.base_url());
    const std::string label = std::to_string(c.status) + " " + c.body;
    if (!c.error) {
      EXPECT_NO_THROW(EXPECT_TRUE(tm.logout_current_desktop_session())) << label;
    } else {
      try {
        tm.logout_current_desktop_session();
        ADD_FAILURE() << "no error for " << label;
      } catch (const core::RidodaError& error) {
        EXPECT_EQ(error.qmessage(), *c.error) << label;
      }
    }
    EXPECT_EQ(tm.get_api_token(), QStringLiteral("api")) << label;  // the record stays
  }
}

TEST_F(TenantManagerTest, SignOutWithoutAnswerNamesTheFailure) {
  int closed_port = 0;
  {
    cloud_standin::LoopbackServer server;
    closed_port = server.start();
  }
  CloudUrl url("http://127.0.0.1:" + std::to_string(closed_port));
  tm.save_from_api(record_with("api", ""));
  try {
    tm.logout_current_desktop_session();
    ADD_FAILURE() << "no error";
  } catch (const core::RidodaError& error) {
    EXPECT_TRUE(error.qmessage().startsWith(QStringLiteral("Sunucuya cikis istegi gonderilemedi: ")))
        << error.what();
  }
}

TEST(TenantManagerHardwareId, MachineIdIsHashedAndStable) {
  QTemporaryDir dir;
  const QString machine_id = dir.filePath(QStringLiteral("machine-id"));
  core::write_private_file_atomically(machine_id, "0123456789abcdef0123456789abcdef\n");
  const QString first = TenantManager::_hardware_id_from({dir.filePath(QStringLiteral("missing")), machine_id},
                                                         dir.filePath(QStringLiteral("data")));
  EXPECT_FALSE(QUuid::fromString(first).isNull()) << first.toStdString();
  EXPECT_FALSE(first.contains(QStringLiteral("0123456789abcdef")));
  EXPECT_EQ(TenantManager::_hardware_id_from({machine_id}, dir.filePath(QStringLiteral("data"))), first);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/hardware_id"))));

  core::write_private_file_atomically(machine_id, "fedcba9876543210fedcba9876543210\n");
  EXPECT_NE(TenantManager::_hardware_id_from({machine_id}, dir.path()), first);
}

TEST(TenantManagerHardwareId, FallbackUuidIsCreatedOnceAndKept) {
  QTemporaryDir dir;
  const QStringList no_machine_id{dir.filePath(QStringLiteral("none"))};
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString first = TenantManager::_hardware_id_from(no_machine_id, data);
  EXPECT_FALSE(QUuid::fromString(first).isNull());
  const QString stored = data + QStringLiteral("/hardware_id");
  EXPECT_EQ(file_mode(stored), 0600);
  EXPECT_EQ(TenantManager::_hardware_id_from(no_machine_id, data), first);

  core::write_private_file_atomically(stored, "garbage");
  const QString replaced = TenantManager::_hardware_id_from(no_machine_id, data);
  EXPECT_FALSE(QUuid::fromString(replaced).isNull());
  EXPECT_EQ(TenantManager::_hardware_id_from(no_machine_id, data), replaced);

  TenantManager tm;
  EXPECT_EQ(tm.get_hardware_id(), tm.get_hardware_id());
}

TEST_F(TenantManagerTest, ReadersSeeOldOrNewRecordNeverAMixture) {
  tm.save_from_api(record_with("A", ""));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      TenantManager reader;
      while (!stop) {
        const auto token = reader.get_api_token();
        if (!token || (*token != QLatin1String("A") && *token != QLatin1String("B"))) ++bad;
      }
    });
  }
  for (int i = 0; i < 200; ++i) tm.save_from_api(record_with(i % 2 ? "A" : "B", ""));
  stop = true;
  for (auto& thread : readers) thread.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(CloudSettings, BaseUrlComesFromEnvironment) {
  {
    CloudUrl url("http://127.0.0.1:9999///");
    EXPECT_EQ(core::cloud_base_url(), QStringLiteral("http://127.0.0.1:9999"));
    EXPECT_EQ(core::desktop_logout_url(), QStringLiteral("http://127.0.0.1:9999/api/session/desktop_logout.php"));
  }
  qunsetenv("RIDODA_CLOUD_URL");
  EXPECT_EQ(core::cloud_base_url(), QStringLiteral("http://127.0.0.1:8765"));
}
