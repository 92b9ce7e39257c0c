/*
 * Maps rows of financial_transactions to FinancialTransaction records and back for one account,
 * and answers balance, period and paging queries over them. The constructor reads the table's
 * column list once and picks the names that later mappings and queries build on. The balance,
 * period and page queries extend the WHERE text of _account_condition and append parameters in the
 * order of the text. Rows and cell pages both end in _map_cells. Person names are fetched in bulk
 * before a result set is mapped, held in a thread-local hash meanwhile, and cleared afterwards.
 */
#include "modules/cash/financial_transaction_manager.h"

#include "core/records/after_key.h"
#include "core/records/cursor_reads.h"
#include "core/decimal.h"
#include "core/records/cell_columns.h"
#include "core/records/row_columns.h"
#include "core/records/sync_support.h"
#include "core/logging.h"

#include <QDateTime>
#include <QMetaType>

#include <cmath>
#include <set>

namespace cash {

using core::db::ColumnMap;
using core::db::FinancialTransaction;
using core::db::stamp_text;
using core::Row;
using core::db::is_null_cell;

namespace {

// The people named by the result set being mapped on this thread, by id; unset outside a mapping.
// Per thread, not per manager: the dashboard worker maps an account's rows while the GUI thread
// may map the same account's.
thread_local std::optional<QHash<QString, QVariant>> person_names_in_mapping;

// The order of `names` is the order of preference: a table with both "amount" and
// "original_amount" gives "amount" when that is listed first. An empty string means that no name
// matched.
QString first_present(const std::set<QString>& columns, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (columns.count(QString::fromLatin1(name))) return QString::fromLatin1(name);
  return {};
}

// A NULL cell becomes empty text, so calculate_balance puts transactions without a currency under
// an empty key.
QString text_or_empty(const Row& row, const QString& column) {
  const QVariant value = row.value(column);
  return is_null_cell(value) ? QString() : value.toString();
}

// NULL or anything that is no plain number (a decimal comma included) reads as 0.
double number_or_zero(const QVariant& value) {
  if (is_null_cell(value)) return 0.0;
  // Decimal is tested first because QVariant converts only between types Qt knows or has a
  // converter for; a failed conversion further down would turn a real amount into 0.0.
  if (value.metaType() == QMetaType::fromType<core::Decimal>()) return value.value<core::Decimal>().to_double();
  // Text is parsed with a dot as the decimal separator: " 12.50 " gives 12.5, while "12,50" fails
  // and gives 0.0.
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
  }
  bool ok = false;
  const double d = value.toDouble(&ok);
  return ok ? d : 0.0;
}

// A date-time loses its time of day. Any other type, text included, passes through unchanged, so a
// date that arrives as text is neither checked nor reformatted.
QString display_date(const QVariant& value) {
  if (is_null_cell(value)) return {};
  if (value.typeId() == QMetaType::QDate) return core::db::display_date_text(value.toDate());
  if (value.typeId() == QMetaType::QDateTime) return core::db::display_date_text(value.toDateTime().date());
  return value.toString();
}

}  // namespace

FinancialTransactionManager::FinancialTransactionManager(core::db::DataManager& data_manager,
                                                         const QString& data_key)
    : BaseManager(data_manager, data_key) {
  // The account id is what follows the last underscore: "cash_transactions_42" gives "42", so an
  // id must hold no underscore itself. A key without one leaves account_id unset; balance, page
  // and filtered reads then return empty results, and get_newest falls back to get_all.
  if (data_key.contains(QLatin1Char('_'))) account_id = data_key.mid(data_key.lastIndexOf(QLatin1Char('_')) + 1);

  std::set<QString> columns;
  try {
    columns = db.get_table_columns(table_name);
  } catch (const std::exception&) {
    // Without the column list the manager works with the current schema's names.
  }
  // This one name is used to write, sum and select the amount, so it must not stay empty; hence
  // the fallback.
  _amount_col = first_present(columns, {"amount", "original_amount", "transaction_amount"});
  if (_amount_col.isEmpty()) _amount_col = QStringLiteral("amount");
  // related_person_id wins over person_full_name. With it, names are turned into ids on writing
  // and back into names on reading. With neither column _person_col stays unset, and a record's
  // person is left out of the write.
  const QString person = first_present(columns, {"related_person_id", "person_full_name"});
  if (!person.isEmpty()) _person_col = person;
  const QString related = first_present(columns, {"related_record_id", "related_id"});
  if (!related.isEmpty()) _related_record_col = related;
  // A link is written to one column, _related_record_col, but is read from either, so the narrow
  // period reads need each link column the table has.
  for (const char* link : {"related_record_id", "related_id"})
    if (columns.count(QString::fromLatin1(link))) _link_columns << QString::fromLatin1(link);
  _supports_soft_delete = columns.count(QStringLiteral("is_deleted")) > 0;
}

// Renames the record's generic fields to the columns this table has, editing `sql_data` in place
// and returning a copy of it. Fields without a matching column are taken out, since an INSERT or
// UPDATE naming an unknown column would fail.
std::optional<ColumnMap> FinancialTransactionManager::_custom_map_to_sql(const FinancialTransaction& item,
                                                                        ColumnMap& sql_data) {
  (void)item;
  const QString original = QStringLiteral("original_amount");
  // With _amount_col "amount", {original_amount: 50} becomes {amount: 50}. The name comparison
  // matters: if both names were the same, the insert followed by the remove would delete the
  // amount.
  if (sql_data.contains(original) && _amount_col != original) {
    sql_data.insert(_amount_col, sql_data.value(original));
    sql_data.remove(original);
  }

  const QString person_key = QStringLiteral("person_full_name");
  const QVariant person_value = sql_data.value(person_key);
  // The key has to go before a branch below inserts, because person_full_name can itself be the
  // table's column; removing it later would drop the value just written.
  sql_data.remove(person_key);
  const QString person_name = is_null_cell(person_value) ? QString() : person_value.toString();
  if (_person_col == QLatin1String("related_person_id")) {
    QVariant person_id;
    if (!person_name.isEmpty()) {
      // The search stays within this manager's profile, as another profile may hold a person of
      // the same name. When nobody matches, person_id stays null and the transaction is written
      // without a person instead of failing.
      const auto found = core::db::fetch_one_on(
          db, _adding_on(), QStringLiteral("SELECT id FROM persons WHERE full_name=%s AND profile_id=%s LIMIT 1"),
          {person_name, profile_id});
      if (found) person_id = found->value(QStringLiteral("id"));
    }
    sql_data.insert(QStringLiteral("related_person_id"), person_id);
  } else if (_person_col == QLatin1String("person_full_name")) {
    const QString trimmed = person_name.trimmed();
    sql_data.insert(person_key, person_name.isEmpty() ? QVariant() : QVariant(trimmed));
  }

  const QString related_key = QStringLiteral("related_id");
  const QVariant related = sql_data.value(related_key);
  // Removed before the insert for the same reason as the person: _related_record_col may be
  // "related_id" itself.
  sql_data.remove(related_key);
  if (_related_record_col) sql_data.insert(*_related_record_col, is_null_cell(related) ? QVariant() : related);

  const QString account_key = QStringLiteral("account_id");
  // The manager's account only fills a gap. An account id already present in the data is kept,
  // even if it differs from the manager's.
  if (account_id && (!sql_data.contains(account_key) || sql_data.value(account_key).toString().isEmpty()))
    sql_data.insert(account_key, *account_id);
  return sql_data;
}

// The positions are a contract with the Column enum in _map_cells, which reads cells by number.
// Adding, removing or moving a name here needs the same change there. _amount_col may repeat one
// of the three fixed amount names after it, which does no harm because the first one present is
// taken.
QStringList FinancialTransactionManager::_mapped_columns() const {
  return {QStringLiteral("person_full_name"), QStringLiteral("related_person_id"), _amount_col,
          QStringLiteral("amount"), QStringLiteral("original_amount"), QStringLiteral("transaction_amount"),
          QStringLiteral("related_record_id"), QStringLiteral("related_id"), QStringLiteral("transaction_date"),
          QStringLiteral("transaction_type"), QStringLiteral("currency"), QStringLiteral("base_amount"),
          QStringLiteral("description"), QStringLiteral("account_id"), QStringLiteral("id"),
          QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("profile_id")};
}

std::optional<FinancialTransaction> FinancialTransactionManager::_custom_map_from_sql(const Row& row) {
  // One per thread: the managers are read from workers too. The amount column's name is this
  // manager's, so a manager with another name learns its own list.
  thread_local std::optional<core::db::RowColumns> columns;
  thread_local QString columns_amount;
  // The amount name is the only entry of _mapped_columns that differs between managers, so
  // comparing it is enough to tell whether the list kept on this thread still fits.
  if (!columns || columns_amount != _amount_col) {
    columns.emplace(_mapped_columns());
    columns_amount = _amount_col;
  }
  return _map_cells(columns->read(row));
}

FinancialTransactionManager::RecordList FinancialTransactionManager::_records_from_cells(const core::CellPage& page) {
  core::db::CellColumns columns(page, _mapped_columns());
  // One bulk lookup replaces a query per row. The optional counts as set even when the hash comes
  // back empty, and that is what keeps _map_cells from querying for each person.
  person_names_in_mapping = _values_by_id(QStringLiteral("persons"), QStringLiteral("full_name"),
                                          columns.ids_in(QStringLiteral("related_person_id")));
  // The destructor clears the names on every way out, exceptions included. If they stayed set, a
  // row mapped alone later on this thread would be matched against this page's people, and a
  // person not among them would not be looked up.
  struct Forget {
    ~Forget() { person_names_in_mapping.reset(); }
  } forget;
  RecordList out;
  out.reserve(static_cast<std::size_t>(page.rows()));
  for (qsizetype row = 0; row < page.rows(); ++row) {
    FinancialTransaction record = _map_cells(columns.read(row));
    // In the aggregate view rows can come from several profiles, so the branch name is taken from
    // the record's own profile, not the manager's.
    if (data_manager.is_aggregate) record._branch_name = _branch_name_for(record.profile_id);
    out.push_back(std::move(record));
  }
  return out;
}

// `cells` holds one pointer per name of _mapped_columns, null where the result has no such column.
// This lets full rows and the narrow period reads share one mapping.
FinancialTransaction FinancialTransactionManager::_map_cells(const std::vector<const QVariant*>& cells) {
  enum Column {
    kPersonName, kPersonId, kAmountColumn, kAmount, kOriginalAmount, kTransactionAmount, kRelatedRecord,
    kRelatedId, kDate, kType, kCurrency, kBaseAmount, kDescription, kAccount, kId, kCreated, kUpdated, kProfile
  };
  const auto value = [&cells](Column column) { return core::db::cell_value(cells[column]); };
  const auto text = [&value](Column column) {
    const QVariant cell = value(column);
    return is_null_cell(cell) ? QString() : cell.toString();
  };

  std::optional<QString> person_name;
  const QString stored_name = text(kPersonName);
  // The name stored on the row is the fallback. It is replaced further down only when the person
  // id leads to a non-empty name.
  if (!stored_name.isEmpty()) person_name = stored_name;
  const QString person_id = text(kPersonId);
  if (!person_id.isEmpty()) {
    std::optional<QVariant> found;
    // During a bulk mapping an id missing from the hash is taken as not found, without a query.
    // Outside one, each row with a person id costs a query of its own.
    if (person_names_in_mapping) {
      const auto it = person_names_in_mapping->constFind(_id_key(person_id));
      if (it != person_names_in_mapping->constEnd()) found = it.value();
    } else if (const auto one = db.fetch_one(
                   QStringLiteral("SELECT full_name FROM persons WHERE id=%s AND profile_id=%s LIMIT 1"),
                   {person_id, profile_id})) {
      found = one->value(QStringLiteral("full_name"));
    }
    if (found) {
      const QString name = found->toString();
      if (!name.isEmpty()) person_name = name;
    }
  }

  QVariant amount;
  // The first column present in the result wins, even when its cell is NULL; the amount is then
  // 0.0 and the later columns are not tried. So the manager's own amount column takes precedence
  // over the fixed names.
  for (const Column column : {kAmountColumn, kAmount, kOriginalAmount, kTransactionAmount}) {
    if (cells[column]) {
      amount = *cells[column];
      break;
    }
  }

  std::optional<QString> related;
  const QString related_record = text(kRelatedRecord);
  // Empty text in related_record_id counts as no link, which gives related_id its turn.
  if (!related_record.isEmpty()) {
    related = related_record;
  } else {
    const QVariant related_id = value(kRelatedId);
    if (!is_null_cell(related_id)) related = related_id.toString();
  }

  // Every field is given, so none of the defaults (a fresh id, two clock stamps) is computed only
  // to be overwritten: that was most of a row's mapping time.
  return FinancialTransaction{
      .transaction_date = display_date(value(kDate)),
      .transaction_type = text(kType),
      .original_amount = number_or_zero(amount),
      .currency = text(kCurrency),
      .base_amount = number_or_zero(value(kBaseAmount)),
      .description = text(kDescription),
      .person_full_name = person_name,
      .related_id = related,
      .account_id = text(kAccount),
      .id = text(kId),
      .created_at = stamp_text(value(kCreated)),
      .updated_at = stamp_text(value(kUpdated)),
      .profile_id = text(kProfile),
      ._branch_name = std::nullopt,
  };
}

// Does for row results what _records_from_cells does for cell pages, filling the same thread-local
// hash. It has to be paired with _forget_related on the same thread, or the names outlive their
// result set.
void FinancialTransactionManager::_load_related(const core::Rows& rows) {
  person_names_in_mapping = _values_by_id(QStringLiteral("persons"), QStringLiteral("full_name"),
                                _ids_in(rows, QStringLiteral("related_person_id")));
}

void FinancialTransactionManager::_forget_related() { person_names_in_mapping.reset(); }

// Dereferences account_id without a test, so callers check it first. The text starts with WHERE
// and can be extended with " AND ..."; the account's parameter comes first, followed by the
// profiles, and callers must append theirs after these.
std::optional<std::pair<QString, core::Params>> FinancialTransactionManager::_account_condition() const {
  core::Params params{*account_id};
  QString condition;
  if (data_manager.is_aggregate) {
    // An IN list with no entries is not valid SQL in MySQL, so callers get nullopt and stop before
    // building a query.
    if (data_manager.profile_ids.isEmpty()) return std::nullopt;
    QStringList marks;
    // One placeholder per profile: two profiles give "IN (%s, %s)" and, with the account, three
    // parameters.
    for (const QString& id : data_manager.profile_ids) {
      marks << QStringLiteral("%s");
      params << id;
    }
    condition = QStringLiteral("WHERE account_id = %s AND profile_id IN (") + marks.join(QStringLiteral(", ")) +
                QStringLiteral(")");
  } else {
    condition = QStringLiteral("WHERE account_id = %s AND profile_id = %s");
    params << profile_id;
  }
  // Soft-deleted transactions are neither counted nor listed.
  if (_supports_soft_delete) condition += QStringLiteral(" AND is_deleted = 0");
  return std::make_pair(condition, params);
}

FinancialTransactionManager::RecordList FinancialTransactionManager::get_newest(int limit) {
  const auto condition = account_id ? _account_condition() : std::nullopt;
  if (!condition || limit <= 0) return get_all();
  // Finds the stamp of the limit-th newest row, then reads everything from that stamp on. With
  // limit 3 and stamps 9, 8, 7, 7 the offset is 2, the cutoff is 7 and four rows qualify, so
  // callers must accept more than `limit` records.
  const std::optional<Row> cutoff = db.fetch_one(
      QStringLiteral("SELECT created_at FROM financial_transactions ") + condition->first +
          QStringLiteral(" ORDER BY created_at DESC LIMIT 1 OFFSET ") + QString::number(limit - 1),
      condition->second);
  const QVariant stamp = cutoff ? cutoff->value(QStringLiteral("created_at")) : QVariant();
  // Fewer stamped rows than asked for: unstamped rows may still make up the number.
  if (is_null_cell(stamp)) return get_all();
  return _records_from_rows(_query_all(QStringLiteral("created_at >= %s"), {stamp}));
}

FinancialTransactionManager::ListPage FinancialTransactionManager::get_list_page(const std::optional<ListKey>& after,
                                                                                int limit) {
  ListPage page;
  const auto condition = account_id ? _account_condition() : std::nullopt;
  // Without an account, a readable profile or a positive limit the page is empty and has no next
  // key, which ends a paging loop.
  if (!condition || limit <= 0) return page;
  QString sql = QStringLiteral("SELECT * FROM financial_transactions ") + condition->first;
  core::Params params = condition->second;
  if (after) {
    // Parameters follow the text's order: the date's pair, then the stamp's, then the id.
    QString by_stamp;
    core::Params stamp_params;
    // Built from the inside out: the id decides between rows of equal stamp, and this text in turn
    // decides between rows of equal date. The nesting must follow the ORDER BY, or pages would
    // skip or repeat rows.
    core::db::add_after_descending(by_stamp, stamp_params, QStringLiteral("created_at"), after->created_at, QStringLiteral("id < %s"));
    stamp_params << after->id;
    sql += QStringLiteral(" AND ");
    core::db::add_after_descending(sql, params, QStringLiteral("transaction_date"), after->date, by_stamp);
    params << stamp_params;
  }
  // The id comes last so that rows equal in date and stamp still have a fixed order across pages.
  // One row more than asked for is read to learn whether another page follows: limit 50 reads 51.
  sql += QStringLiteral(" ORDER BY transaction_date DESC, created_at DESC, id DESC LIMIT ") + QString::number(limit + 1);
  try {
    core::Rows rows = db.fetch_all(sql, params);
    if (static_cast<int>(rows.size()) > limit) {
      // The extra row is cut off before the key is taken. A key made from it would make the next
      // page start after a row that was not shown. The key keeps the stored values, not the
      // display text, because it goes back into SQL.
      rows.resize(limit);
      const Row& last = rows.back();
      page.next = ListKey{last.value(QStringLiteral("transaction_date")), last.value(QStringLiteral("created_at")),
                          last.value(QStringLiteral("id")).toString()};
    }
    page.rows = _records_from_rows(rows);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("SQL Liste sayfası hatası (") + *account_id +
                                           QStringLiteral("): ") + QString::fromUtf8(e.what());
    throw;
  }
  return page;
}

QMap<QString, double> FinancialTransactionManager::calculate_balance(core::Cursor* cursor) {
  QMap<QString, double> balances;
  if (!account_id) return balances;
  // The name is put into the SQL text, where a parameter cannot stand for a column, so anything
  // but a plain identifier is replaced by "amount".
  const QString column = core::db::is_plain_identifier(_amount_col) ? _amount_col : QStringLiteral("amount");
  const auto condition = _account_condition();
  if (!condition) return balances;
  // Income of 100 and an expense of 30 in one currency give 70. A NULL type falls into the ELSE
  // branch and is subtracted too.
  const QString sql = QStringLiteral("SELECT currency, SUM(CASE WHEN transaction_type = 'Income' THEN `%1` "
                                     "ELSE -`%1` END) as net_balance FROM financial_transactions ")
                          .arg(column) +
                      condition->first + QStringLiteral(" GROUP BY currency");
  try {
    const core::Rows rows = core::db::fetch_all_on(db, cursor, sql, condition->second);
    // Parsed from text because 0.001 has no exact binary form; a threshold made from a double
    // could shift the comparison at the limit itself.
    const core::Decimal threshold = core::Decimal::from_string(QStringLiteral("0.001"));
    for (const Row& row : rows) {
      const QVariant net = row.value(QStringLiteral("net_balance"));
      const QString currency = text_or_empty(row, QStringLiteral("currency"));
      // Compared exactly where the server gives a decimal, so 0.001 stays out and 0.0011 is in.
      if (net.metaType() == QMetaType::fromType<core::Decimal>()) {
        const core::Decimal exact = net.value<core::Decimal>();
        // A currency missing from the map means a balance of about zero, so callers read it with a
        // default of 0.0. The absolute value keeps overdrawn currencies in.
        if (exact.abs() > threshold) balances.insert(currency, exact.to_double());
      } else {
        const double value = number_or_zero(net);
        if (std::abs(value) > 0.001) balances.insert(currency, value);
      }
    }
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("SQL Bakiye hesaplama hatası (") + *account_id +
                                           QStringLiteral("): ") + QString::fromUtf8(e.what());
    throw;
  }
  return balances;
}

std::vector<FinancialTransaction> FinancialTransactionManager::get_filtered_transactions(
    const std::optional<QDate>& start_date, const std::optional<QDate>& end_date) {
  // The star goes straight to _read_filtered, because _read_period_columns would quote it as if it
  // were a column name.
  return _read_filtered(QStringLiteral("*"), start_date, end_date);
}

std::vector<FinancialTransaction> FinancialTransactionManager::get_period_amounts(const QDate& start_date,
                                                                                 const QDate& end_date) {
  return _read_period_columns({QStringLiteral("transaction_type"), _amount_col, QStringLiteral("currency")}, start_date,
                              end_date);
}

std::vector<FinancialTransaction> FinancialTransactionManager::get_period_links(const QDate& start_date,
                                                                               const QDate& end_date) {
  QStringList columns{QStringLiteral("id"), QStringLiteral("transaction_date"), QStringLiteral("description")};
  // With related_person_id selected, the name is still filled in by the bulk lookup in
  // _records_from_cells.
  if (_person_col) columns << *_person_col;
  return _read_period_columns(std::move(columns), start_date, end_date);
}

std::vector<FinancialTransaction> FinancialTransactionManager::_read_period_columns(QStringList columns,
                                                                                   const QDate& start_date,
                                                                                   const QDate& end_date) {
  // The links are added before quoting so that they are quoted along with the rest.
  columns += _link_columns;
  for (QString& column : columns) column = _quote_identifier(column);
  return _read_filtered(columns.join(QStringLiteral(", ")), start_date, end_date);
}

std::vector<FinancialTransaction> FinancialTransactionManager::_read_filtered(const QString& columns,
                                                                             const std::optional<QDate>& start_date,
                                                                             const std::optional<QDate>& end_date) {
  std::vector<FinancialTransaction> result;
  if (!account_id) return result;
  const auto condition = _account_condition();
  if (!condition) return result;
  QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM financial_transactions ") + condition->first;
  core::Params params = condition->second;
  // Either bound may be missing, which leaves that side of the range open. Bounds are sent as ISO
  // text, for example 2024-03-31, independent of the locale.
  if (start_date) {
    sql += QStringLiteral(" AND transaction_date >= %s");
    params << start_date->toString(QStringLiteral("yyyy-MM-dd"));
  }
  if (end_date) {
    sql += QStringLiteral(" AND transaction_date <= %s");
    params << end_date->toString(QStringLiteral("yyyy-MM-dd"));
  }
  // created_at and entry_order sort the result even when the column list leaves them out, so the
  // narrow reads come in the same order as the full one.
  sql += QStringLiteral(" ORDER BY transaction_date DESC, created_at DESC, entry_order DESC");
  try {
    core::CellPage page;
    // Only the read happens inside with_cursor. Mapping looks up person names with a query of its
    // own and starts after the cursor callback has returned.
    db.with_cursor([&](core::Cursor& cursor) { page = core::read_cells(cursor, sql, params); });
    result = _records_from_cells(page);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("SQL Filtreleme hatası (") + *account_id +
                                           QStringLiteral("): ") + QString::fromUtf8(e.what());
    throw;
  }
  return result;
}

}  // namespace cash
