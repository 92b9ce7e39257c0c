#pragma once

// Finds a MySQL server installed with Homebrew (macOS). Looks only at fixed paths and may run
// `brew --prefix mysql`; the file probe and process runner are injectable for tests.

#include "core/database/process_runner.h"

#include <QString>

#include <memory>
#include <optional>

namespace core {

struct HomebrewMySQLInfo {
  bool available = false;
  std::optional<QString> brew_executable;
  std::optional<QString> mysql_prefix;
  std::optional<QString> var_mysql_dir;
  std::optional<QString> cellar_mysql_dir;
  std::optional<QString> socket_path;

  QString detected_path_for_log() const;
  bool operator==(const HomebrewMySQLInfo&) const = default;
};

struct HomebrewProbe {
  std::shared_ptr<ProcessRunner> runner;  // empty: the real ones
  std::shared_ptr<FileProbe> files;
};

HomebrewMySQLInfo detect_homebrew_mysql(const HomebrewProbe& probe = {});
bool is_homebrew_mysql_available(const HomebrewProbe& probe = {});
std::optional<QString> _run_brew_prefix(const QString& brew_cmd, double timeout_seconds = 2.0,
                                        const HomebrewProbe& probe = {});
bool _path_exists(const QString& path, const HomebrewProbe& probe = {});

}  // namespace core
