#pragma once

// The business rows of one profile in a form two installations can compare: stock per item, type
// and depot; accounts; money movements; persons with their phones; customer events. Ids are left
// out where each installation makes its own (stock rows merge by item and depot).

#include "core/database/db_adapters.h"
#include "core/records/sync_support.h"
#include "support/synced_row.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace acceptance {

inline QJsonArray rows_of(core::BaseDBAdapter& db, const QString& sql, const QString& profile_id) {
  QJsonArray out;
  for (const core::Row& row : db.fetch_all(sql, {profile_id})) out.append(row.value("v").toString());
  return out;
}

// Every row of one profile's table whole, its stamps included, in id order; the write orders are
// each installation's own numbering and stay out.
inline QJsonArray stamped_rows(core::BaseDBAdapter& db, const QString& table, const QString& profile_id) {
  QJsonArray out;
  for (core::Row row : db.fetch_all(QStringLiteral("SELECT * FROM ") + table +
                                        QStringLiteral(" WHERE profile_id = %s ORDER BY id"),
                                    {profile_id}))
    out.append(testsupport::synced_row_text(std::move(row)));
  return out;
}

inline QJsonObject profile_rows(core::BaseDBAdapter& db, const QString& profile_id) {
  QJsonObject out;
  out.insert(QStringLiteral("stock"),
             rows_of(db,
                     QStringLiteral("SELECT CONCAT_WS('|', s.stock_type, s.item_type_name, d.name, SUM(s.quantity), "
                                    "SUM(s.quantity_gr)) AS v FROM stock_items s LEFT JOIN depots d ON d.id = s.depot_id "
                                    "WHERE s.profile_id = %s AND COALESCE(s.is_deleted, 0) = 0 "
                                    "GROUP BY s.stock_type, s.item_type_name, d.name ORDER BY v"),
                     profile_id));
  out.insert(QStringLiteral("accounts"),
             rows_of(db, QStringLiteral("SELECT CONCAT_WS('|', id, name) AS v FROM financial_accounts "
                                        "WHERE profile_id = %s ORDER BY v"),
                     profile_id));
  out.insert(QStringLiteral("money"),
             rows_of(db,
                     QStringLiteral("SELECT CONCAT_WS('|', id, account_id, transaction_type, amount, currency) AS v "
                                    "FROM financial_transactions WHERE profile_id = %s ORDER BY v"),
                     profile_id));
  out.insert(QStringLiteral("persons"),
             rows_of(db, QStringLiteral("SELECT CONCAT_WS('|', id, full_name, COALESCE(phone_number, '')) AS v "
                                        "FROM persons WHERE profile_id = %s ORDER BY v"),
                     profile_id));
  out.insert(QStringLiteral("customer_events"),
             rows_of(db,
                     QStringLiteral("SELECT CONCAT_WS('|', id, person_full_name, event_type, debt_original, "
                                    "credit_original, currency) AS v FROM customer_history_events "
                                    "WHERE profile_id = %s ORDER BY v"),
                     profile_id));
  return out;
}

}  // namespace acceptance
