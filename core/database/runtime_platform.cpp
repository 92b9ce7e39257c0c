/*
 * Turns the system and machine names that config reports into fixed lower-case labels; the
 * functions without arguments pass the current name to their _for counterparts, which hold the
 * whole mapping and accept a name from any caller.
 */
#include "core/database/runtime_platform.h"

#include "config/database.h"
#include "core/errors.h"

namespace core {

QString detect_runtime_platform() { return detect_runtime_platform_for(config::current_system_name()); }

QString detect_runtime_platform_for(const QString& system_name) {
  // Matching is exact and case-sensitive: "Linux" gives "linux", while "linux" or an empty name
  // reaches the throw.
  if (system_name == QLatin1String("Windows")) return QStringLiteral("windows");
  if (system_name == QLatin1String("Darwin")) return QStringLiteral("macos");
  if (system_name == QLatin1String("Linux")) return QStringLiteral("linux");
  throw RidodaError(QStringLiteral("Unsupported platform: ") + system_name);
}

QString detect_macos_architecture() { return detect_macos_architecture_for(config::current_machine_name()); }

QString detect_macos_architecture_for(const QString& machine_name) {
  if (machine_name == QLatin1String("x86_64")) return QStringLiteral("intel");
  if (machine_name == QLatin1String("arm64")) return QStringLiteral("apple_silicon");
  throw RidodaError(QStringLiteral("Unsupported macOS architecture: ") + machine_name);
}

}  // namespace core
