#pragma once

// Document numbers: one running counter per profile and document type in document_counters,
// advanced under a row lock and sent to change capture in the same transaction.

#include "core/database/db_adapters.h"

#include <QString>

#include <optional>

namespace documents {

// The two document types, as stored and passed around.
struct DocType {
  static inline const QString invoice = QStringLiteral("invoice");
  static inline const QString receipt = QStringLiteral("receipt");
  static bool is_valid(const QString& doc_type) { return doc_type == invoice || doc_type == receipt; }
};

// "PREFIX-YYYY-n": the trimmed prefix ("DOC" when absent or blank), the year of the local clock and
// the raised counter, committed with its change event before this returns. Bad arguments raise
// core::ValidationError before any database access; database errors propagate after the rollback.
QString get_next_document_no(core::BaseDBAdapter& db, const QString& profile_id, const QString& doc_type,
                             const std::optional<QString>& prefix);

}  // namespace documents
