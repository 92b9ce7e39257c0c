#pragma once

// The statement log of one posting, captured from the server's general query log, and its replay
// with fresh ids: the raw floor the posting benchmarks measure against.

#include "raw_session.h"
#include "core/ids.h"
#include "support/test_database.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace benchshop {

// The statements `posting` sends, without transaction control and session set-up, which the
// replay does itself.
inline std::vector<QByteArray> capture_statements(const std::function<void()>& posting) {
  RawSession admin(testsupport::test_server(), QString());
  admin.run("SET GLOBAL log_output = 'TABLE'");
  admin.run("TRUNCATE TABLE mysql.general_log");
  admin.run("SET GLOBAL general_log = 1");
  posting();
  admin.run("SET GLOBAL general_log = 0");
  const std::vector<QByteArray> logged = admin.column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND argument NOT LIKE '%general_log%'");
  admin.run("TRUNCATE TABLE mysql.general_log");

  static const QRegularExpression control(
      QStringLiteral(R"(^\s*(START\s+TRANSACTION|BEGIN|COMMIT|ROLLBACK|SET\s|USE\s|SELECT\s+@@|SHOW\s+WARNINGS))"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<QByteArray> out;
  for (const QByteArray& sql : logged) {
    if (!control.match(QString::fromUtf8(sql)).hasMatch()) out.push_back(sql);
  }
  return out;
}

// The ids of `tables` in `database`: they stay as they are when a log is replayed.
inline QSet<QByteArray> fixed_ids_of(const QString& database, std::initializer_list<const char*> tables) {
  RawSession reader(testsupport::test_server(), database);
  QSet<QByteArray> ids;
  for (const char* table : tables)
    for (const QByteArray& id : reader.column(QByteArray("SELECT id FROM ") + table)) ids.insert(id);
  return ids;
}

// The logged statements with every id the posting made replaced by a fresh one, consistently
// within one replay, so inserts never collide.
inline std::vector<QByteArray> fresh_statements(const std::vector<QByteArray>& log, const QSet<QByteArray>& fixed_ids) {
  static const QRegularExpression uuid(
      QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  QHash<QString, QString> mapping;
  std::vector<QByteArray> out;
  out.reserve(log.size());
  for (const QByteArray& sql : log) {
    const QString text = QString::fromUtf8(sql);
    QString result;
    qsizetype last = 0;
    auto it = uuid.globalMatch(text);
    while (it.hasNext()) {
      const auto m = it.next();
      const QString id = m.captured(0);
      result += text.mid(last, m.capturedStart(0) - last);
      if (fixed_ids.contains(id.toUtf8())) {
        result += id;
      } else {
        auto found = mapping.find(id);
        if (found == mapping.end()) found = mapping.insert(id, core::new_uuid());
        result += found.value();
      }
      last = m.capturedEnd(0);
    }
    result += text.mid(last);
    out.push_back(result.toUtf8());
  }
  return out;
}

// `copies` fresh copies of the log, made before any is timed.
inline std::vector<std::vector<QByteArray>> fresh_copies(const std::vector<QByteArray>& log,
                                                         const QSet<QByteArray>& fixed_ids, int copies) {
  std::vector<std::vector<QByteArray>> prepared;
  prepared.reserve(static_cast<size_t>(copies));
  for (int i = 0; i < copies; ++i) prepared.push_back(fresh_statements(log, fixed_ids));
  return prepared;
}

// One copy sent raw in a transaction of its own.
inline void replay_copy(RawSession& raw, const std::vector<QByteArray>& copy) {
  raw.run("START TRANSACTION");
  for (const QByteArray& sql : copy) raw.run(sql);
  raw.run("COMMIT");
}

// The floor of a posting benchmark: each iteration sends one fresh copy of the log raw in its own
// transaction. The copies are made beforehand; returns the mean seconds per transaction.
inline double replay_raw(benchmark::State& state, RawSession& raw, const std::vector<QByteArray>& log,
                         const QSet<QByteArray>& fixed_ids, int copies) {
  const std::vector<std::vector<QByteArray>> prepared = fresh_copies(log, fixed_ids, copies);
  size_t next = 0;
  double total = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    replay_copy(raw, prepared[next++ % prepared.size()]);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  return total / static_cast<double>(state.iterations());
}

}  // namespace benchshop
