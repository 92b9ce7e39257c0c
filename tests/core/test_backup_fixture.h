#pragma once

// Helpers of the backup tests: bundle bytes made and unpacked by the system's gzip (not by the
// code under test), files placed in the backups folder, documents ordered as another writer may
// order them, and the reader's limits for one test.

#include "core/backup/backup_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace backuptest {

using Json = nlohmann::ordered_json;

// Runs the system's gzip with `arguments` over `input` and returns what it printed.
inline QByteArray run_gzip(const QStringList& arguments, const QByteArray& input) {
  QProcess gzip;
  gzip.start(QStringLiteral("gzip"), arguments);
  EXPECT_TRUE(gzip.waitForStarted());
  gzip.write(input);
  gzip.closeWriteChannel();
  EXPECT_TRUE(gzip.waitForFinished(60000));
  return gzip.readAllStandardOutput();
}

inline QByteArray gzip_bytes(const QByteArray& text, int level = 6) {
  return run_gzip({QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("-%1").arg(level)}, text);
}
inline QByteArray gunzip_bytes(const QByteArray& data) { return run_gzip({QStringLiteral("-dc")}, data); }

inline QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write_all(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

inline std::string sha256_hex(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// A bundle made by hand around `manifest`: its canonical text hashed and framed, gzipped by the
// system's gzip, so tests can hold snapshots the writer would never make.
inline void write_bundle(const QString& path, const Json& manifest) {
  const std::string text = core::backup_service::canonical_json(manifest);
  const std::string payload = "{\"checksum_sha256\":\"" + sha256_hex(text) + "\",\"manifest\":" + text + "}";
  write_all(path, gzip_bytes(QByteArray::fromStdString(payload)));
}

// The reader's answer for a file: "ok" or the error's message.
inline std::string read_outcome(const QString& path) {
  try {
    core::backup_service::_read_backup_bundle(path);
    return "ok";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Empty files with these names in the backups folder.
inline void place_bundles(const QStringList& names) {
  const QDir folder(core::backup_service::backup_storage_dir());
  for (const QString& name : names) write_all(folder.filePath(name), QByteArray("x"));
}

inline QStringList bundle_names() {
  return QDir(core::backup_service::backup_storage_dir()).entryList(QDir::Files, QDir::Name);
}

// The same document with its members in reverse order at every level, as another writer may order them.
inline Json reversed_members(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(reversed_members(item));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  std::vector<std::string> keys;
  for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) out[*it] = reversed_members(value.at(*it));
  return out;
}

// The reader's and writer's limits for one scope.
class ScopedLimits {
 public:
  explicit ScopedLimits(const core::backup_service::BackupLimits& limits)
      : previous_(core::backup_service::backup_limits()) {
    core::backup_service::set_backup_limits(limits);
  }
  ~ScopedLimits() { core::backup_service::set_backup_limits(previous_); }
  ScopedLimits(const ScopedLimits&) = delete;
  ScopedLimits& operator=(const ScopedLimits&) = delete;

 private:
  core::backup_service::BackupLimits previous_;
};

}  // namespace backuptest
