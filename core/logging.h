#pragma once

#include <QLoggingCategory>

// The shared logger of the configuration module; most modules write through it. Modules with a
// logger of their own define it with Q_LOGGING_CATEGORY in their source file.
Q_DECLARE_LOGGING_CATEGORY(lc_config)  // "core.config"

namespace core {

// Installs the one message handler: "%(asctime)s - %(name)s - %(levelname)s - %(message)s" lines to
// standard output, and to app.log when its folder exists. Safe to call more than once.
void setup_logging();

}  // namespace core
