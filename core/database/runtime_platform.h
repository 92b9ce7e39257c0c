#pragma once

#include <QString>

namespace core {

// "windows", "macos" or "linux" (Linux runs the local-server flow of Windows); any other system
// throws core::RidodaError "Unsupported platform: <name>".
QString detect_runtime_platform();
QString detect_runtime_platform_for(const QString& system_name);

// "intel" or "apple_silicon"; any other machine throws "Unsupported macOS architecture: <name>".
QString detect_macos_architecture();
QString detect_macos_architecture_for(const QString& machine_name);

}  // namespace core
