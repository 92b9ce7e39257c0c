#pragma once

// A person's name is the key the ledgers store (debts, sales, repairs, history, scheduled
// transactions keep the name as text): saving a new name carries it into every one of them, in
// the same transaction as the person's own row.

#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"

#include <QString>

#include <vector>

namespace crm {

class PersonManager;

// One table the rename walks: the column set and the column matched (the same column for the
// name tables; the person's id for financial_transactions, which a rename leaves as it is).
struct RenamedColumn {
  const char* table;
  const char* column;
  bool by_person_id;
};

// The six tables in the order they are locked and rewritten.
const std::vector<RenamedColumn>& renamed_columns();

inline constexpr const char* PERSON_RENAME_SOURCE = "CRMManager._add_update_person";

// On `cur`: locks the profile's rows that carry `old_name` (deleted rows too), sets `new_name`
// and queues one UPDATE event per row that changed. Raises on any failure.
void rename_person_in_ledgers(core::BaseDBAdapter& db, core::Cursor& cur, const QString& profile_id,
                              const QString& person_id, const QString& old_name, const QString& new_name);

// Writes the person's columns and, when the name differs (exactly) from `stored_name`, renames it
// in the ledgers, all in one transaction. False when the person row was not found (nothing is
// written then). Raises on any failure; the transaction then rolls back whole.
bool update_person_with_rename(PersonManager& persons, const QString& person_id, const core::db::ColumnMap& data,
                               const QString& stored_name);

}  // namespace crm
