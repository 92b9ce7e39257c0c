#pragma once

// Ledger lines for the statement tests, with the columns the statement reads.

#include "core/config.h"
#include "core/records/records_people.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <optional>

namespace statementtest {

struct Line {
  const char* description = "";
  std::optional<const char*> currency = std::nullopt;
  double debt = 0.0;
  double credit = 0.0;
  double amount = 0.0;
  const char* event_type = "Nakit";
  const char* date = "05.03.2024 10:15";
};

inline core::db::CustomerHistoryEvent event(const Line& line) {
  core::db::CustomerHistoryEvent e{.person_full_name = QStringLiteral("Ayşe Demir"),
                                   .event_date = QString::fromUtf8(line.date),
                                   .event_type = QString::fromUtf8(line.event_type),
                                   .description = QString::fromUtf8(line.description)};
  e.debt_original = line.debt;
  e.credit_original = line.credit;
  e.transaction_amount = line.amount;
  if (line.currency) e.currency = QString::fromUtf8(*line.currency);
  return e;
}

// The Turkish language file as shipped, loaded the way the program loads it.
inline core::SafeLangDict shipped_turkish() {
  QDir().mkpath(core::LANG_DIR());
  const QString target = core::LANG_DIR() + QStringLiteral("/TR.json");
  QFile::remove(target);
  QFile::copy(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"), target);
  return core::load_language(QStringLiteral("TR"));
}

}  // namespace statementtest
