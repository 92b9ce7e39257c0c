/*
 * Looks for a MySQL installation by trying sources in a fixed order and stopping at the first hit:
 * the prefix reported by brew, the data folders, the Cellar folders, then the socket files. A hit
 * sets available and the fields for its source, and the other fields stay empty. A check that
 * fails counts as not found, so the search goes on to the next place.
 */
#include "core/database/homebrew_mysql.h"

#include <cmath>

namespace core {
namespace {

ProcessRunner& runner_of(const HomebrewProbe& probe) {
  return probe.runner ? *probe.runner : *default_process_runner();
}

}  // namespace

QString HomebrewMySQLInfo::detected_path_for_log() const {
  // A hit through brew sets two fields, and the order here makes the prefix win over the path of
  // brew itself.
  for (const auto* field : {&mysql_prefix, &var_mysql_dir, &cellar_mysql_dir, &socket_path, &brew_executable})
    if (*field && !(*field)->isEmpty()) return **field;
  return QStringLiteral("unknown");
}

bool _path_exists(const QString& path, const HomebrewProbe& probe) {
  try {
    return probe.files ? probe.files->exists(path) : default_file_probe()->exists(path);
  } catch (...) {
    return false;
  }
}

std::optional<QString> _run_brew_prefix(const QString& brew_cmd, double timeout_seconds, const HomebrewProbe& probe) {
  try {
    // Seconds become whole milliseconds: 2.0 gives 2000.
    const int timeout_ms = static_cast<int>(std::lround(timeout_seconds * 1000.0));
    const ProcessResult result =
        runner_of(probe).run(brew_cmd, {QStringLiteral("--prefix"), QStringLiteral("mysql")}, QString(), timeout_ms);
    // Output of a failed or cut-off run is not used, even if it holds a path.
    if (!result.started || result.timed_out || result.exit_code != 0) return std::nullopt;
    // brew ends its output with a line break, which would make the later path check fail.
    const QString prefix = QString::fromUtf8(result.standard_output).trimmed();
    if (prefix.isEmpty()) return std::nullopt;
    return prefix;
  } catch (...) {
    return std::nullopt;
  }
}

HomebrewMySQLInfo detect_homebrew_mysql(const HomebrewProbe& probe) {
  HomebrewMySQLInfo info;
  const QString bare = QStringLiteral("brew");
  for (const QString& candidate :
       {QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("/usr/local/bin/brew"), bare}) {
    // A full path that is not there costs no process launch.
    if (candidate != bare && !_path_exists(candidate, probe)) continue;
    const auto prefix = _run_brew_prefix(candidate, 2.0, probe);
    // brew can name a prefix for a formula that is not installed, so the folder itself has to
    // exist too.
    if (prefix && _path_exists(*prefix, probe)) {
      info.available = true;
      info.brew_executable = candidate;
      info.mysql_prefix = prefix;
      return info;
    }
  }
  for (const QString& dir : {QStringLiteral("/opt/homebrew/var/mysql"), QStringLiteral("/usr/local/var/mysql")}) {
    if (_path_exists(dir, probe)) {
      info.available = true;
      info.var_mysql_dir = dir;
      return info;
    }
  }
  for (const QString& dir : {QStringLiteral("/opt/homebrew/Cellar/mysql"), QStringLiteral("/usr/local/Cellar/mysql")}) {
    if (_path_exists(dir, probe)) {
      info.available = true;
      info.cellar_mysql_dir = dir;
      return info;
    }
  }
  for (const QString& socket : {QStringLiteral("/tmp/mysql.sock"), QStringLiteral("/opt/homebrew/var/mysql/mysql.sock"),
                                QStringLiteral("/usr/local/var/mysql/mysql.sock")}) {
    if (_path_exists(socket, probe)) {
      info.available = true;
      info.socket_path = socket;
      return info;
    }
  }
  return info;
}

bool is_homebrew_mysql_available(const HomebrewProbe& probe) { return detect_homebrew_mysql(probe).available; }

}  // namespace core
