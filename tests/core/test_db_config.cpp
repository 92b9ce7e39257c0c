/*
 * Pins how connection settings follow from operating system, machine and environment, how platform
 * names are translated, and how the factory turns the result into an adapter. Adapters are built
 * and inspected rather than connected; the one connect() call is on the base class and must throw.
 * Two kinds of process-wide state are shared between tests, the RIDODA_DB_* variables and the
 * factory's stored adapter, so tests that change them put them back before they end.
 */
#include "config/database.h"
#include "core/database/db_factory.h"
#include "core/errors.h"
#include "core/database/runtime_platform.h"
#include "test_db_log_capture.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>


namespace {

QStringList sorted_keys(const QVariantMap& map) {
  QStringList keys = map.keys();
  keys.sort();
  return keys;
}

// Keys expected on every platform. The whole key list is compared, so a surplus key fails the test
// just like a missing one.
const QStringList kDefaults = {"allow_local_infile", "autocommit", "charset", "database", "host",
                               "password", "pool_name", "pool_reset_session", "pool_size", "user"};

// One combination of system, machine and socket, with the settings and the number of warnings it
// must produce.
struct PlatformRow {
  const char* system;
  const char* machine;
  const char* socket;  // nullptr: none given
  // Keys expected on top of kDefaults.
  QStringList added_keys;
  int port;  // 0: no port key
  const char* password;
  int warnings;
};

class UnifiedDbConfig : public ::testing::TestWithParam<PlatformRow> {};

TEST_P(UnifiedDbConfig, PlatformTable) {
  const auto& row = GetParam();
  // Both variables override the built-in values, so one inherited from the shell would upset the
  // password and port columns of the table.
  qunsetenv("RIDODA_DB_PASSWORD");
  qunsetenv("RIDODA_DB_PORT");
  dbtest::LogCapture capture("config.database");
  // An empty optional means that no socket was given, which an empty path would not express.
  const std::optional<QString> socket =
      row.socket ? std::optional<QString>(QString::fromUtf8(row.socket)) : std::nullopt;
  const QVariantMap config =
      config::get_unified_db_config_for(QString::fromUtf8(row.system), QString::fromUtf8(row.machine), socket);
  // Appending puts "port" behind "user", so the list is sorted again before it is compared.
  QStringList expected = kDefaults + row.added_keys;
  expected.sort();
  EXPECT_EQ(sorted_keys(config), expected);
  EXPECT_EQ(config.value("host").toString(), "127.0.0.1");
  EXPECT_EQ(config.value("user").toString(), "root");
  EXPECT_EQ(config.value("database").toString(), "Velmr");
  EXPECT_EQ(config.value("pool_size").toInt(), 10);
  EXPECT_FALSE(config.value("autocommit").toBool());
  EXPECT_FALSE(config.value("allow_local_infile").toBool());
  EXPECT_EQ(config.value("password").toString(), QString::fromUtf8(row.password));
  if (row.port) {
    EXPECT_EQ(config.value("port").toInt(), row.port);
  } else {
    EXPECT_FALSE(config.contains("port"));
  }
  EXPECT_EQ(capture.warnings().size(), row.warnings) << capture.warnings().join('|').toStdString();
}

// The two Darwin rows differ in machine and socket at once, so they do not tell by themselves
// which one empties the password. The factory test with a socket on x86_64 settles it: the
// password is empty there too. An unknown system keeps the common keys, gets no port and logs one
// warning.
INSTANTIATE_TEST_SUITE_P(
    Platforms, UnifiedDbConfig,
    ::testing::Values(
        // Windows ignores a given socket.
        PlatformRow{"Windows", "x86_64", "/tmp/x.sock", {"port", "auth_plugin"}, 3308, "qzvx", 0},
        // Linux takes the Windows road: its own server on 3308, no warning.
        PlatformRow{"Linux", "x86_64", nullptr, {"port", "auth_plugin"}, 3308, "qzvx", 0},
        PlatformRow{"Darwin", "arm64", "/tmp/mysql.sock", {"port", "unix_socket"}, 3306, "qzvx", 0},
        PlatformRow{"Darwin", "x86_64", nullptr, {"port"}, 3306, "", 1},
        PlatformRow{"FreeBSD", "amd64", nullptr, {}, 0, "qzvx", 1}));

TEST(UnifiedDbConfigTest, UnknownSystemWarningNamesIt) {
  dbtest::LogCapture capture("config.database");
  config::get_unified_db_config_for("FreeBSD", "amd64");
  ASSERT_EQ(capture.warnings().size(), 1);
  EXPECT_EQ(capture.warnings().first(), "Desteklenmeyen isletim sistemi: FreeBSD. Varsayilan ayarlar kullaniliyor.");
}

// Shows that the variables are read at each call and that each call returns its own map.
TEST(UnifiedDbConfigTest, SettingsComeFromTheEnvironmentAndAreNeverShared) {
  // The apostrophe must come through unchanged, without quoting or escaping.
  qputenv("RIDODA_DB_PASSWORD", "s3cr'et");
  qputenv("RIDODA_DB_PORT", "3410");
  QVariantMap first = config::get_unified_db_config_for("Linux", "x86_64");
  EXPECT_EQ(first.value("password").toString(), "s3cr'et");
  EXPECT_EQ(first.value("port").toInt(), 3410);
  // Removed before the second call, which must fall back to the built-in password and port.
  qunsetenv("RIDODA_DB_PASSWORD");
  qunsetenv("RIDODA_DB_PORT");
  // Changes only the caller's copy; the next call must still answer 127.0.0.1.
  first.insert("host", "elsewhere");
  const QVariantMap second = config::get_unified_db_config_for("Linux", "x86_64");
  EXPECT_EQ(second.value("host").toString(), "127.0.0.1");
  EXPECT_EQ(second.value("password").toString(), "qzvx");
  EXPECT_EQ(second.value("port").toInt(), 3308);
  // value() gives an invalid QVariant for a missing key, so this checks that no socket was set.
  EXPECT_EQ(second.value("unix_socket"), QVariant());
}

TEST(RuntimePlatform, NamesAndFailures) {
  EXPECT_EQ(core::detect_runtime_platform_for("Windows"), "windows");
  EXPECT_EQ(core::detect_runtime_platform_for("Darwin"), "macos");
  EXPECT_EQ(core::detect_runtime_platform_for("Linux"), "linux");
  // The form without an argument asks the running system, so this expectation holds on Linux only.
  EXPECT_EQ(core::detect_runtime_platform(), "linux");
  try {
    // Input names are matched exactly: "Windows" is accepted, while "windows", the function's own
    // result for it, is refused.
    core::detect_runtime_platform_for("windows");
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_EQ(error.qmessage(), "Unsupported platform: windows");
  }
  EXPECT_EQ(core::detect_macos_architecture_for("x86_64"), "intel");
  EXPECT_EQ(core::detect_macos_architecture_for("arm64"), "apple_silicon");
  try {
    // Only the spelling arm64 is known; the other common name of the same architecture is an
    // error.
    core::detect_macos_architecture_for("aarch64");
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_EQ(error.qmessage(), "Unsupported macOS architecture: aarch64");
  }
}

TEST(AdapterFactory, MacosWithoutHomebrewFailsEveryTimeAndStoresNothing) {
  int detections = 0;
  // The third member is the detection callback, so the test can count how often the factory asks.
  // A default-constructed result means that nothing was found.
  core::AdapterFactoryInputs inputs{"macos", "arm64", [&] {
                                      ++detections;
                                      return core::HomebrewMySQLInfo{};
                                    }};
  // Two rounds must give two detections: a failure is not remembered, so a server installed in the
  // meantime can be found by the next attempt.
  for (int i = 0; i < 2; ++i) {
    try {
      core::_create_database_adapter(inputs);
      FAIL();
    } catch (const core::RidodaError& error) {
      EXPECT_EQ(error.qmessage(),
                "Homebrew MySQL bu cihazda algilanamadi.\nLutfen terminal uzerinden kurun ve baslatin:\n"
                "  brew install mysql\n  brew services start mysql\nArdindan uygulamayi yeniden baslatin.");
    }
  }
  EXPECT_EQ(detections, 2);
}

TEST(AdapterFactory, MacosAdapterGetsTheSocketOnlyWhenFoundBySocket) {
  // Found, but with the last field, the socket path, left empty: the adapter then gets port 3306
  // and no unix_socket key.
  core::HomebrewMySQLInfo by_brew{true, "/opt/homebrew/bin/brew", "/opt/homebrew/opt/mysql", {}, {}, {}};
  auto adapter = core::_create_database_adapter({"macos", "arm64", [&] { return by_brew; }});
  ASSERT_TRUE(dynamic_cast<core::MySQLAdapter*>(adapter.get()));
  EXPECT_FALSE(adapter->db_config().contains("unix_socket"));
  EXPECT_EQ(adapter->db_config().value("port").toInt(), 3306);
  core::HomebrewMySQLInfo by_socket{true, {}, {}, {}, {}, "/tmp/mysql.sock"};
  adapter = core::_create_database_adapter({"macos", "x86_64", [&] { return by_socket; }});
  EXPECT_EQ(adapter->db_config().value("unix_socket").toString(), "/tmp/mysql.sock");
  // Empty as in the Intel row of the platform table, here with a socket present.
  EXPECT_EQ(adapter->db_config().value("password").toString(), "");
  EXPECT_FALSE(adapter->is_connected());
}

TEST(AdapterFactory, WindowsAndLinuxBuildTheLocalServerAdapterWithoutStartingIt) {
  for (const char* platform : {"windows", "linux"}) {
    // No detection callback is supplied, since these platforms do not depend on a Homebrew lookup.
    auto adapter = core::_create_database_adapter({platform, "x86_64", {}});
    auto* mariadb = dynamic_cast<core::MariaDBAdapter*>(adapter.get());
    ASSERT_TRUE(mariadb);
    EXPECT_EQ(adapter->db_config().value("database").toString(), "Velmr");
    // Building the adapter starts no server and creates no manager; that is left to connect().
    EXPECT_FALSE(mariadb->embedded_started());
    EXPECT_EQ(mariadb->embedded_db_server(), nullptr);
    EXPECT_EQ(mariadb->preferred_drivers(), QStringList({"pooling-client", "plain-client", "qmark-client"}));
  }
  EXPECT_THROW(core::_create_database_adapter({"solaris", "", {}}), core::RidodaError);
}

TEST(AdapterFactory, OneAdapterPerProcessUntilReset) {
  // Drops an adapter that an earlier test in this process may have left stored.
  core::_reset_database_adapter_for_tests();
  auto first = core::get_database_adapter_shared();
  EXPECT_EQ(&core::get_database_adapter(), first.get());
  EXPECT_TRUE(dynamic_cast<core::MariaDBAdapter*>(first.get()));
  core::_reset_database_adapter_for_tests();
  auto second = core::get_database_adapter_shared();
  // first still holds the old adapter, so its address cannot be reused and differing pointers
  // really mean two objects.
  EXPECT_NE(first.get(), second.get());
  core::_reset_database_adapter_for_tests();
}

TEST(AdapterConstruction, RuntimeOptionsAreKeptApartAndDatabaseNameWins) {
  // _cloud_mode is moved to runtime_options() and so stays out of the connection settings. The
  // database name argument replaces "other".
  core::BaseDBAdapter adapter({{"host", "h"}, {"_cloud_mode", true}, {"database", "other"}, {"pool_size", 3}},
                              "Velmr");
  EXPECT_FALSE(adapter.db_config().contains("_cloud_mode"));
  EXPECT_EQ(adapter.runtime_options().value("_cloud_mode").toBool(), true);
  EXPECT_EQ(adapter.db_config().value("database").toString(), "Velmr");
  EXPECT_FALSE(adapter.is_connected());
  // A pool_size in the settings does not create a pool by itself.
  EXPECT_FALSE(adapter.has_pool());
  try {
    adapter.connect();
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_EQ(error.qmessage(), "BaseDBAdapter.connect must be implemented");
  }
}

TEST(DriverSelection, CatalogueRules) {
  core::BaseDBAdapter adapter({}, "x");
  try {
    // The list is checked as a whole: odbc is reported although the valid plain-client stands
    // before it.
    adapter._select_driver({"plain-client", "odbc", "pooling-client"});
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_EQ(error.qmessage(), "Bilinmeyen veritabani surucusu tercihi: odbc");
  }
  try {
    adapter._select_driver({});
    FAIL();
  } catch (const core::RidodaError& error) {
    EXPECT_TRUE(error.qmessage().startsWith("Hicbir MySQL/MariaDB surucusu bulunamadi. Lutfen birini kurun:\n  "));
    EXPECT_TRUE(error.qmessage().endsWith('\n'));
  }
  // pooling-client is chosen although qmark-client is listed first, so position in the list alone
  // does not decide.
  adapter._select_driver({"qmark-client", "pooling-client"});
  EXPECT_EQ(adapter.driver_name(), "pooling-client");
}

TEST(DriverSelection, ConnectOptionsPerDriver) {
  const QVariantMap settings = config::get_unified_db_config_for("Windows", "x86_64");
  core::BaseDBAdapter adapter(settings, "Velmr");
  adapter._select_driver({"pooling-client"});
  const QVariantMap with_db = adapter._driver_connect_options(true);
  EXPECT_EQ(with_db.value("database").toString(), "Velmr");
  EXPECT_TRUE(with_db.contains("pool_size"));
  EXPECT_TRUE(with_db.contains("auth_plugin"));
  // Leaving out the database allows a login before it exists; naming a missing one would make the
  // server refuse the connection.
  EXPECT_FALSE(adapter._driver_connect_options(false).contains("database"));
}

}  // namespace
