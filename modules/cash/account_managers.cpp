/*
 * Narrows the base manager's reads to one kind of account and lists a profile's pending scheduled
 * transactions. For accounts, the base does the lookup and a predicate on `type` then drops
 * records of the other kind, so the filtering happens in memory after the query. Raw rows are
 * tested before mapping, finished records after it, both through the same two predicates.
 * Scheduled transactions bypass this filter and use their own SQL.
 */
#include "modules/cash/account_managers.h"

#include <QMetaType>

namespace cash {

using core::Row;
using core::db::CardAccount;
using core::db::CashAccount;
using core::db::ScheduledTransaction;

namespace {

// Lower-cased, but surrounding blanks are kept: " cash" is no cash account.
QString type_text(const QVariant& type) {
  // A null of a non-string type counts as empty here, since toString could turn a null integer
  // into "0", which is neither kind.
  if (!type.isValid() || (type.isNull() && type.typeId() != QMetaType::QString)) return {};
  return type.toString().toLower();
}

// The filter works on the mapped record's `type`, which holds the row's column as stored.
template <class R, class Pred>
std::optional<R> keep_if(std::optional<R> record, Pred is_kind) {
  // A record of the wrong kind becomes the same empty result as no record, so callers can't tell
  // the two apart.
  if (record && !is_kind(QVariant(record->type))) return std::nullopt;
  return record;
}

template <class List, class Pred>
List filtered(List records, Pred is_kind) {
  List out;
  out.reserve(records.size());
  for (auto& record : records)
    if (is_kind(QVariant(record.type))) out.push_back(std::move(record));
  return out;
}

}  // namespace

bool is_cash_account_type(const QVariant& type) {
  const QString text = type_text(type);
  // Rows without a type belong to cash: null, "" and "CASH" pass here, while the card test needs
  // "card" itself.
  return text.isEmpty() || text == QLatin1String("cash");
}

bool is_card_account_type(const QVariant& type) { return type_text(type) == QLatin1String("card"); }

template <class R, bool (*is_kind)(const QVariant&)>
std::optional<R> AccountKindManager<R, is_kind>::_map_sql_to_dataclass(const Row& row) {
  if (!is_kind(row.value(QStringLiteral("type")))) return std::nullopt;
  return Base::_map_sql_to_dataclass(row);
}

template <class R, bool (*is_kind)(const QVariant&)>
auto AccountKindManager<R, is_kind>::get_page(const QVariant& page, const QVariant& page_size,
                                              const core::db::ColumnMap& filters)
    -> std::pair<RecordList, qint64> {
  auto [records, total] = Base::get_page(page, page_size, filters);
  // The total is passed on as the base gave it: if 3 of 50 records are dropped, 47 come back
  // beside an unchanged total.
  return {filtered(std::move(records), is_kind), total};
}

template <class R, bool (*is_kind)(const QVariant&)>
auto AccountKindManager<R, is_kind>::get_all() -> RecordList {
  return filtered(Base::get_all(), is_kind);
}

template <class R, bool (*is_kind)(const QVariant&)>
std::optional<R> AccountKindManager<R, is_kind>::find_by_id(const QString& item_id, core::Cursor* cursor) {
  return keep_if(Base::find_by_id(item_id, cursor), is_kind);
}

template <class R, bool (*is_kind)(const QVariant&)>
std::optional<R> AccountKindManager<R, is_kind>::find_by_attribute(const QString& attr_name, const QVariant& value) {
  // Only the record the base returns is judged; if it is of the other kind, no further match is
  // looked for.
  return keep_if(Base::find_by_attribute(attr_name, value), is_kind);
}

// The template bodies are visible only in this source, so another kind needs its own instantiation
// here.
template class AccountKindManager<CashAccount, &is_cash_account_type>;
template class AccountKindManager<CardAccount, &is_card_account_type>;

CashAccountManager::CashAccountManager(core::db::DataManager& data_manager)
    : AccountKindManager(data_manager, QStringLiteral("cash_accounts")) {}

CardAccountManager::CardAccountManager(core::db::DataManager& data_manager)
    : AccountKindManager(data_manager, QStringLiteral("card_accounts")) {}

ScheduledTransactionManager::ScheduledTransactionManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("scheduled_transactions")) {}

std::vector<ScheduledTransaction> ScheduledTransactionManager::get_pending_transactions() {
  const core::Rows rows = db.fetch_all(
      QStringLiteral("SELECT * FROM scheduled_transactions WHERE status = 'Pending' AND profile_id = %s "
                     "AND is_deleted = 0"),
      {profile_id});
  std::vector<ScheduledTransaction> result;
  // Rows the mapping gives no record for are skipped, so the result can be shorter than the
  // query's.
  for (const Row& row : rows)
    if (auto record = _map_sql_to_dataclass(row)) result.push_back(std::move(*record));
  return result;
}

}  // namespace cash
