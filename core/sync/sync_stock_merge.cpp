// Remote stock rows land in the local row that holds the same stock position (its natural key),
// whatever id the sender gave it, so two installations that booked the same position never end
// up with two rows of it. Two live rows of one position under two ids (one till bought at a price
// while the other repriced its row to it) end as the row of the smaller id, which every till
// chooses alike, holding both rows' coins; the other is marked merged into it, and that merge is
// queued here as a change of both rows, so the cloud and every till take it as a repricing's merge.

#include "core/sync/sync_worker.h"

#include "core/decimal.h"
#include "core/records/change_capture.h"
#include "core/records/stock_row_change.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

using namespace sync_rows;

struct NaturalKey {
  QString profile, depot, stock_type, name, barcode;
  double price = 0;
};

// A price that does not read as a finite number is looked up as 0.
double price_of(const Json& row) {
  if (!row.is_object() || !row.contains("purchase_price_base")) return 0;
  const Json& value = row["purchase_price_base"];
  double price = 0;
  if (value.is_number()) {
    price = value.get<double>();
  } else if (value.is_string()) {
    bool ok = false;
    price = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    if (!ok) price = 0;
  }
  return std::isfinite(price) ? price : 0;
}

NaturalKey natural_key(const Json& row) {
  NaturalKey key;
  key.profile = member_text(row, "profile_id").trimmed();
  key.depot = member_text(row, "depot_id").trimmed();
  key.stock_type = member_text(row, "stock_type").trimmed();
  if (key.stock_type.isEmpty()) key.stock_type = QStringLiteral("Product");
  key.name = member_text(row, "item_type_name").trimmed();
  key.barcode = member_text(row, "unique_barcode").trimmed();
  key.price = price_of(row);
  return key;
}

// The statement that finds the row of a position, selecting `what`; empty when the row names no
// whole position.
std::pair<QString, Params> natural_key_lookup(const Json& row_data, bool match_stock_type, const QString& what) {
  const NaturalKey key = natural_key(row_data);
  if (key.profile.isEmpty() || key.depot.isEmpty() || key.name.isEmpty()) return {};
  QString sql = QStringLiteral("SELECT ") + what +
                QStringLiteral(" FROM `stock_items` WHERE profile_id = %s AND depot_id = %s AND item_type_name = %s "
                               "AND ABS(COALESCE(purchase_price_base, 0) - %s) < 0.0001 AND COALESCE(unique_barcode, '') = %s");
  Params values{key.profile, key.depot, key.name, key.price, key.barcode};
  if (match_stock_type) {
    // COALESCE(stock_type, 'Product') = %s, written so that the unique index serves the lookup.
    sql += QStringLiteral(" AND (stock_type = %s OR (stock_type IS NULL AND %s = 'Product'))");
    values << key.stock_type;
    values << key.stock_type;
  }
  sql += QStringLiteral(" ORDER BY COALESCE(is_deleted, 0) ASC, updated_at DESC, created_at DESC LIMIT 1");
  return {sql, values};
}

QString natural_id_of(const std::optional<Row>& found) {
  return found ? found->value(QStringLiteral("id")).toString().trimmed() : QString();
}

// The row a merged-away row's quantity went to here; empty for a row not merged away.
QString keeper_here(Cursor& cursor, const QString& id) {
  cursor.execute(QStringLiteral("SELECT unique_barcode FROM `stock_items` WHERE id = %s"), {id});
  const std::optional<Row> row = cursor.fetchone();
  return row ? db::merged_stock_keeper(row->value(QStringLiteral("unique_barcode")).toString()) : QString();
}

// Where a merged-away row's quantity ends here, through later merges of its keeper: the end of the
// chain, or, for a cycle of merges (made by installations that chose keepers by their own stamps),
// its smallest id, which the cloud and every installation choose alike.
QString final_keeper(Cursor& cursor, const QString& keeper) {
  QStringList chain{keeper};
  for (;;) {
    const QString next = keeper_here(cursor, chain.back());
    if (next.isEmpty()) return chain.back();
    const qsizetype seen = chain.indexOf(next);
    if (seen >= 0) return *std::min_element(chain.cbegin() + seen, chain.cend());
    chain << next;
  }
}

// Whether this installation's own merge of the row is still queued: the cloud then holds the row
// as it was, and what is queued on it stays its own until that merge arrives there.
bool merge_queued_here(Cursor& cursor, const QString& id) {
  // Read from the payload's row after, whatever spacing its JSON text has.
  const QString mark = db::merged_stock_barcode(id, QString());
  cursor.execute(QStringLiteral("SELECT 1 FROM local_sync_queue WHERE table_name = 'stock_items' AND record_id = %s "
                                "AND LEFT(JSON_VALUE(payload_json, '$.after.unique_barcode'), %s) = %s LIMIT 1"),
                 {id, mark.size(), mark});
  return cursor.fetchone().has_value();
}

// The row and the rows merged into it that the cloud holds as merged (and those merged into them):
// what is queued on any of them belongs to the row.
QStringList counted_on(Cursor& cursor, const QString& id) {
  QStringList out{id};
  for (qsizetype i = 0; i < out.size() && out.size() < 1000; ++i) {
    cursor.execute(QStringLiteral("SELECT m.id FROM `stock_items` k JOIN `stock_items` m ON m.profile_id = k.profile_id "
                                  "AND m.depot_id = k.depot_id AND m.stock_type <=> k.stock_type "
                                  "AND m.item_type_name = k.item_type_name WHERE k.id = %s "
                                  "AND LEFT(m.unique_barcode, 10) = '__MERGED__' "
                                  "AND SUBSTRING_INDEX(m.unique_barcode, '__INTO__', -1) = k.id"),
                   {out[i]});
    for (const Row& row : cursor.fetchall()) {
      const QString merged = row.value(QStringLiteral("id")).toString();
      if (!out.contains(merged)) out << merged;
    }
  }
  for (qsizetype i = out.size() - 1; i > 0; --i)
    if (merge_queued_here(cursor, out[i])) out.removeAt(i);
  return out;
}

bool is_set(const QString& flag) { return flag == QLatin1String("1") || flag == QLatin1String("true"); }

// A live row of no barcode: a position's own count, which a meeting moves.
bool counts_position(const QString& barcode, const QString& deleted) {
  return barcode.trimmed().isEmpty() && !is_set(deleted.trimmed());
}

bool counts_position_here(Cursor& cursor, const QString& id) {
  cursor.execute(QStringLiteral("SELECT unique_barcode, is_deleted FROM `stock_items` WHERE id = %s"), {id});
  const std::optional<Row> row = cursor.fetchone();
  return row && counts_position(row->value(QStringLiteral("unique_barcode")).toString(),
                                row->value(QStringLiteral("is_deleted")).toString());
}

// What a row holds here, as the difference that moves it out.
db::StockRowChange moved_out(Cursor& cursor, const QString& id, const QString& keeper) {
  cursor.execute(QStringLiteral("SELECT quantity, quantity_gr FROM `stock_items` WHERE id = %s"), {id});
  const std::optional<Row> row = cursor.fetchone();
  const auto held = [&row](const char* column) {
    return row ? Decimal::parse(row->value(QLatin1String(column)).toString()).value_or(Decimal(0)) : Decimal(0);
  };
  return db::StockRowChange{-held("quantity"),
                            -held("quantity_gr"),
                            {QStringLiteral("is_deleted = 1"), QStringLiteral("unique_barcode = %s")},
                            {db::merged_stock_barcode(id, keeper)}};
}

}  // namespace

QString SyncWorker::_stock_row_holding(Cursor& cursor, const QString& row_id) {
  const QString keeper = keeper_here(cursor, row_id);
  return keeper.isEmpty() ? row_id : final_keeper(cursor, keeper);
}

std::optional<Row> SyncWorker::_find_stock_item_by_natural_key(const Json& row_data, Cursor& cursor,
                                                               bool match_stock_type) {
  const auto [sql, values] = natural_key_lookup(row_data, match_stock_type, QStringLiteral("*"));
  if (sql.isEmpty()) return std::nullopt;
  cursor.execute(sql, values);
  return cursor.fetchone();
}

void SyncWorker::_upsert_stock_item_row(const Json& row_data, Cursor& cursor, const QString& action_type,
                                        const Json& changed_from) {
  const QString row_id = member_text(row_data, "id").trimmed();
  // Empty for a restore.
  const QString action = unicode_upper(action_type).trimmed();
  // A version of a row merged away here that the cloud still holds live (a change or a booking of
  // another installation that reached it before the merge): what it brought belongs to the keeper.
  if (!row_id.isEmpty() && !action.isEmpty() &&
      db::merged_stock_keeper(member_text(row_data, "unique_barcode")).isEmpty()) {
    const QString keeper = keeper_here(cursor, row_id);
    // A cycle of merges ending at the row itself makes it live again, with what it holds.
    if (!keeper.isEmpty() && final_keeper(cursor, keeper) != row_id) {
      _land_on_merged_row(row_data, merge_queued_here(cursor, row_id), cursor);
      return;
    }
  }
  bool has_id_row = false;
  QString natural_id;
  // A version sent before the sender's repricing of the row, landing here while this till's own
  // repricing of it is still queued, holds the repriced position here, not the one it left: looked
  // up or written at the old one it would meet the row booked there since (in the stock index too)
  // and merge two rows the cloud keeps apart.
  const Json positioned = action.isEmpty() ? row_data : _stock_row_at_queued_price(row_data, changed_from, cursor);
  const auto [lookup, lookup_values] = natural_key_lookup(positioned, true, QStringLiteral("id"));
  if (!row_id.isEmpty() && !lookup.isEmpty()) {
    // Both questions in one round trip: is the incoming id here, and which row holds the position.
    cursor.execute(QStringLiteral("SELECT EXISTS(SELECT 1 FROM `stock_items` WHERE id = %s) AS has_id, (") + lookup +
                       QStringLiteral(") AS natural_id"),
                   Params{row_id} + lookup_values);
    const std::optional<Row> found = cursor.fetchone();
    has_id_row = found && found->value(QStringLiteral("has_id")).toInt() == 1;
    natural_id = found ? found->value(QStringLiteral("natural_id")).toString().trimmed() : QString();
  } else if (!row_id.isEmpty()) {
    cursor.execute(QStringLiteral("SELECT id FROM `stock_items` WHERE id = %s LIMIT 1"), {row_id});
    has_id_row = cursor.fetchone().has_value();
  } else if (!lookup.isEmpty()) {
    cursor.execute(lookup, lookup_values);
    natural_id = natural_id_of(cursor.fetchone());
  }
  // Only a newly booked position without a barcode adds to what is held; every other event
  // carries the sender's whole row, and a restore (no action) must never add.
  const bool add_quantities = action == QLatin1String(db::SYNC_ACTION_ADD) &&
                              !has_id_row && member_text(row_data, "unique_barcode").trimmed().isEmpty();
  // A pulled version replaces the row's quantities; what this installation changed and has not
  // sent yet stays on top of it (a restore, or an ADD that adds, keeps the row's own).
  const bool keeps_pending = !action.isEmpty() && !add_quantities;
  // A row merged away by a repricing holds nothing: what is queued on it belongs to its keeper,
  // from the version that brings the merge on; the keeper lands with it on top.
  const auto keep_pending = [&](const QString& target, bool merged_before) {
    if (!keeps_pending) return;
    const QString keeper = keeper_here(cursor, target);
    if (keeper.isEmpty()) {
      _keep_pending_stock_changes(counted_on(cursor, target), target, cursor);
      return;
    }
    if (!merged_before) _keep_pending_stock_changes({target}, final_keeper(cursor, keeper), cursor);
    _keep_pending_merged_row_columns(target, cursor);
  };
  const auto merge_into = [&](const QString& natural_id) {
    const bool merged_before = !keeper_here(cursor, natural_id).isEmpty();
    _update_row_by_id(QStringLiteral("stock_items"), natural_id, row_data, cursor, add_quantities);
    if (has_id_row && row_id != natural_id)
      cursor.execute(QStringLiteral("DELETE FROM `stock_items` WHERE id = %s"), {row_id});
    keep_pending(natural_id, merged_before);
  };

  const auto land = [&](const Json& data) {
    const bool merged_before = has_id_row && !keeper_here(cursor, row_id).isEmpty();
    _execute_upsert_sql(QStringLiteral("stock_items"), data, cursor);
    keep_pending(row_id, merged_before);
  };
  // The incoming row and the local row `other` both count the position: the row of the smaller id
  // keeps, whichever came first, and both rows stay, as at the cloud. Each row lands as its own
  // version with what is queued on it; the merged row's count then moves into the keeper as a
  // queued difference, so a till that merges the same two rows too counts them once at the cloud
  // (whatever reaches a merged row there goes on to its keeper).
  // A restore (no action) puts one row back as it was and moves no count.
  const auto meets = [&](const QString& other) {
    return !action.isEmpty() && !row_id.isEmpty() && other != row_id &&
           counts_position(member_text(row_data, "unique_barcode"), member_text(row_data, "is_deleted")) &&
           counts_position_here(cursor, other);
  };
  const auto meet = [&](const QString& other) {
    const QString keeper = std::min(row_id, other), gone = std::max(row_id, other);
    const QString profile = member_text(row_data, "profile_id");
    const db::OrderedRow meta{{QStringLiteral("source"), QStringLiteral("sync_natural_key")}};
    db::OrderedRow as_held;
    if (gone == row_id) {
      // Landed marked already: as it came it would hold the keeper's place in the stock index.
      Json marked = row_data;
      marked["unique_barcode"] = db::merged_stock_barcode(row_id, keeper).toStdString();
      marked["is_deleted"] = 1;
      _execute_upsert_sql(QStringLiteral("stock_items"), marked, cursor);
      if (keeps_pending) _keep_pending_stock_changes({row_id}, row_id, cursor);
      for (const char* column : {"unique_barcode", "is_deleted"})
        if (row_data.contains(column)) as_held.insert(QLatin1String(column), bound(row_data.at(column)));
    }
    const db::StockRowChange out = moved_out(cursor, gone, keeper);
    const db::sync_replay_mode queued(false);
    db::write_stock_row_change(db, cursor, profile, gone, out, meta, as_held);
    if (gone == other) {
      const db::sync_replay_mode landing(true);
      land(row_data);
    }
    db::write_stock_row_change(db, cursor, profile, keeper, {-out.quantity, -out.grams, {}, {}}, meta);
  };
  const auto settle_with = [&](const QString& other) {
    if (meets(other))
      meet(other);
    else
      merge_into(other);
  };

  if (!natural_id.isEmpty() && natural_id != row_id) {
    settle_with(natural_id);
    return;
  }
  try {
    land(positioned);
  } catch (const std::exception& e) {
    if (!_is_duplicate_key_error(e)) throw;
    const std::exception_ptr upsert_error = std::current_exception();
    // The failed statement leaves the transaction open; the recovery runs on the same cursor.
    std::optional<Row> found = _find_stock_item_by_natural_key(positioned, cursor, true);
    if (!found) found = _find_stock_item_by_natural_key(positioned, cursor, false);
    const QString recovered_id = natural_id_of(found);
    if (recovered_id.isEmpty()) std::rethrow_exception(upsert_error);
    settle_with(recovered_id);
  }
}

}  // namespace core
