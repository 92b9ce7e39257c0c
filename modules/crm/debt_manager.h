#pragma once

// Receivables and payables of persons, in money or in goods.

#include "core/records/base_manager.h"
#include "core/records/records_people.h"

#include <QDate>
#include <QString>

#include <optional>

namespace crm {

class DebtManager : public core::db::BaseManager<core::db::DebtRecord> {
 public:
  explicit DebtManager(core::db::DataManager& data_manager);

  // Row -> record: debt_category and product_name carry debt_type and product_type, dates become
  // "DD.MM.YYYY", amounts reals (0.0 for NULL), created_at "YYYY-MM-DD HH:MM:SS".
  std::optional<core::db::DebtRecord> _custom_map_from_sql(const core::Row& row) override;
  // Record -> row: the reverse renames, and person_id looked up by the exact full name within the
  // profile (NULL when nobody has it; left as the record holds it for an empty name).
  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::DebtRecord& item,
                                                        core::db::ColumnMap& sql_data) override;

  // Live debts of one kind ("Receivable" / "Payable"), oldest first.
  RecordList get_debts_by_type(const QString& record_type);
  // A person's unpaid, live debts, oldest first; both kinds when `record_type` is empty.
  RecordList get_pending_debts_by_person(const QString& person_name,
                                         const std::optional<QString>& record_type = std::nullopt);
  // Unpaid, live debts of either kind due from `first` to `last`, both included, soonest first;
  // the server picks them, so a shop with years of settled debts reads only these.
  RecordList get_unpaid_due_between(const QDate& first, const QDate& last);
};

}  // namespace crm
