/*
 * Picks the database adapter for the running platform and keeps it in one process-wide slot. The
 * first request builds it under a mutex and later requests get the same shared pointer; a reset
 * swaps or empties the slot under that mutex. A build that throws, as for an unknown platform or a
 * Mac without Homebrew MySQL, leaves the slot empty, so the next request tries again.
 */
#include "core/database/db_factory.h"

#include "config/database.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/database/runtime_platform.h"

#include <mutex>

namespace core {
namespace {

std::mutex& factory_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Handed out by reference so that callers can assign to it; read or write it only while holding
// factory_mutex().
std::shared_ptr<BaseDBAdapter>& singleton() {
  static std::shared_ptr<BaseDBAdapter> adapter;
  return adapter;
}

}  // namespace

std::shared_ptr<BaseDBAdapter> _create_database_adapter(const AdapterFactoryInputs& inputs) {
  if (inputs.platform == QLatin1String("windows") || inputs.platform == QLatin1String("linux")) {
    qCInfo(lc_config).noquote() << QStringLiteral("[DB_FACTORY] Platform: %1 - Gomulu MariaDB Adapter seciliyor.")
                                       .arg(inputs.platform == QLatin1String("windows") ? QStringLiteral("Windows")
                                                                                        : QStringLiteral("Linux"));
    return std::make_shared<MariaDBAdapter>(QStringLiteral("Velmr"));
  }
  if (inputs.platform == QLatin1String("macos")) {
    qCInfo(lc_config).noquote() << QStringLiteral("[DB_FACTORY] Platform: macOS - Mimari: ") + inputs.machine_name;
    // An injected detection replaces the real one; an empty function means the machine itself is
    // examined.
    const HomebrewMySQLInfo info = inputs.detect_homebrew ? inputs.detect_homebrew() : detect_homebrew_mysql();
    if (!info.available)
      throw RidodaError(QStringLiteral("Homebrew MySQL bu cihazda algilanamadi.\n"
                                       "Lutfen terminal uzerinden kurun ve baslatin:\n"
                                       "  brew install mysql\n"
                                       "  brew services start mysql\n"
                                       "Ardindan uygulamayi yeniden baslatin."));
    qCInfo(lc_config).noquote() << QStringLiteral("[DB_FACTORY] Brew MySQL Soket Tespit Edildi: ") +
                                       info.detected_path_for_log();
    QVariantMap settings = config::get_unified_db_config_for(QStringLiteral("Darwin"), inputs.machine_name, info.socket_path);
    return std::make_shared<MySQLAdapter>(std::move(settings), QStringLiteral("Velmr"));
  }
  throw RidodaError(QStringLiteral("Unsupported platform: ") + inputs.platform);
}

std::shared_ptr<BaseDBAdapter> get_database_adapter_shared() {
  const std::lock_guard lock(factory_mutex());
  auto& adapter = singleton();
  if (adapter) return adapter;
  AdapterFactoryInputs inputs;
  inputs.platform = detect_runtime_platform();
  inputs.machine_name = config::current_machine_name();
  // Runs with the mutex held, and std::mutex is not recursive: nothing in an adapter's
  // construction may ask for the process-wide adapter, or the thread would block on itself.
  adapter = _create_database_adapter(inputs);
  return adapter;
}

// The reference owns nothing. Code that must outlive a reset holds the shared pointer instead.
BaseDBAdapter& get_database_adapter() { return *get_database_adapter_shared(); }

void reset_database_adapter(std::shared_ptr<BaseDBAdapter> adapter) {
  const std::lock_guard lock(factory_mutex());
  singleton() = std::move(adapter);
}

void _reset_database_adapter_for_tests() { reset_database_adapter(nullptr); }

}  // namespace core
