/*
 * Fills one profile with bulk rows by sending INSERT ... SELECT statements over the server's seq_
 * tables, so no row data crosses the connection. seed_backup_shop writes the profile's row, then
 * hands each table's INSERT head and SELECT list to seed_table, which adds the FROM range and
 * commits piece by piece. Ids are computed from the row number by uuid_of, so a movement can name
 * its customer without a lookup. Foreign key checks stay off on the session until the last table
 * is filled.
 */
#pragma once

// The profile the backup benchmarks back up and restore: customers, customer history lines,
// movements and stock rows over ten years, made by the server itself from its sequence engine.

#include "raw_session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace benchshop {

// Callers brace-initialise this by position, so the field order is part of the contract: all four
// are ints and a swap would still compile. rows() leaves out the profile's own row.
struct BackupShopSizes {
  int movements = 0;
  int history = 0;
  int customers = 0;
  int stock = 0;
  qint64 rows() const { return static_cast<qint64>(movements) + history + customers + stock; }
};

// The tables the seed fills, each with a profile_id column.
inline const QStringList kBackupShopTables = {QStringLiteral("persons"), QStringLiteral("customer_history_events"),
                                              QStringLiteral("financial_transactions"),
                                              QStringLiteral("stock_items")};

// Rows made by the server from its sequence engine, in pieces so no statement grows too big.
inline void seed_table(RawSession& raw, const QByteArray& head, const QByteArray& select, int count) {
  const int piece = 50000;
  for (int first = 0; first < count; first += piece) {
    // A seq_ table includes both its ends, hence the - 1: a count of 120000 gives 0 to 49999,
    // 50000 to 99999 and 100000 to 119999. A count of 0 sends nothing.
    const int last = std::min(first + piece, count) - 1;
    raw.run(head + " " + select + " FROM seq_" + QByteArray::number(first) + "_to_" + QByteArray::number(last));
    raw.run("COMMIT");
  }
}

// Returns an SQL expression, not an id: kind 'c' with number 12 evaluates on the server to
// c0000000-0000-4000-8000-000000000012. A different kind per table keeps their ids apart.
inline QByteArray uuid_of(char kind, const QByteArray& number) {
  return "CONCAT('" + QByteArray(1, kind) + "0000000-0000-4000-8000-', LPAD(" + number + ", 12, '0'))";
}

// The profile `profile_id` named `name` with `sizes` rows, in the database `raw` is on.
inline void seed_backup_shop(RawSession& raw, const QString& profile_id, const QByteArray& name,
                             const BackupShopSizes& sizes) {
  const QByteArray profile = "'" + profile_id.toUtf8() + "'";
  // The movements name an account and the stock rows name depots that are not inserted here, so
  // these checks must be off.
  raw.run("SET foreign_key_checks = 0");
  raw.run("INSERT INTO profiles (id, name) VALUES (" + profile + ", '" + name + "')");
  seed_table(raw, "INSERT INTO persons (id, profile_id, full_name, phone_number)",
             "SELECT " + uuid_of('c', "seq") + ", " + profile + ", CONCAT('Müşteri ', seq), CONCAT('0532', LPAD(seq, 7, '0'))",
             sizes.customers);
  seed_table(raw,
             "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
             "description, debt_original, credit_original, currency, transaction_amount)",
             "SELECT " + uuid_of('d', "seq") + ", " + profile + ", CONCAT('Müşteri ', seq % " +
                 QByteArray::number(sizes.customers) + "), TIMESTAMP('2016-01-01') + INTERVAL seq % 3650 DAY, 'Satış', "
                 "CONCAT('Satış fişi ', seq, ' 22 ayar bilezik'), 10 + seq % 97 + 0.5, seq % 7 + 0.25, "
                 "IF(seq % 5 = 0, 'USD', 'TRY'), 10 + seq % 97 + 0.5",
             sizes.history);
  // Every third row is an Expense without a customer. With 50,000 customers, row 50,002 is an
  // Income of customer 2, whose id uuid_of builds just as the persons insert did.
  seed_table(raw,
             "INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, "
             "amount, currency, base_amount, description, related_person_id, created_at)",
             "SELECT " + uuid_of('e', "seq") + ", " + profile + ", 'f0000000-0000-4000-8000-000000000001', "
                 "DATE('2016-01-01') + INTERVAL seq % 3650 DAY, IF(seq % 3 = 0, 'Expense', 'Income'), "
                 "10 + seq % 997, 'TRY', 10 + seq % 997, CONCAT('Satış ', seq), IF(seq % 3 = 0, NULL, " +
                 uuid_of('c', "seq % " + QByteArray::number(sizes.customers)) +
                 "), TIMESTAMP('2016-01-01 09:00:00') + INTERVAL seq MINUTE",
             sizes.movements);
  seed_table(raw,
             "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr, "
             "purchase_price_base, unique_barcode)",
             "SELECT " + uuid_of('a', "seq") + ", " + profile + ", CONCAT('D', seq % 4), 'Product', "
                 "CONCAT('Bilezik 22 ayar ', seq), 1, 2.25 + seq % 7, 1250.5 + seq % 13, IF(seq % 3 = 0, CONCAT('SYS-', seq), NULL)",
             sizes.stock);
  raw.run("SET foreign_key_checks = 1");
}

}  // namespace benchshop
