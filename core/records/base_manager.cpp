/*
 * Reads and writes the rows of one table for the open profile, and reads across several profiles
 * in the aggregate view. The constructor derives the table from a data key; the query methods then
 * build SQL from checked names and bound values. Insert and delete run on the caller's cursor or
 * in a transaction of their own, update on the caller's cursor, and all three queue a sync event
 * on the cursor that made the change. The remaining methods convert values between database,
 * record and display form.
 */
#include "core/records/base_manager.h"

#include "core/records/row_columns.h"
#include "core/records/sync_support.h"
#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/stored_json.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>
#include <utility>

namespace core::db {

namespace {

bool is_text(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool is_integer(const QVariant& v) { return is_integer_type(v.metaType().id()); }

// Decimal and the JSON type get their type ids at run time, so they are compared by meta type and
// not by a constant.
bool is_decimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<Decimal>(); }
bool is_json(const QVariant& v) { return v.metaType() == QMetaType::fromType<nlohmann::ordered_json>(); }

// "5.3.2024", "05.03.2024 14:30", "05.03.2024 14:30:05": one or two digits except the year.
std::optional<QDateTime> parse_display(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // The captures come as day, month, year. QDate refuses a day that does not exist, such as
  // 31.02.2024, which the pattern alone would let through.
  const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  if (!date.isValid()) return std::nullopt;
  QTime time(0, 0, 0);
  if (m.capturedLength(4) > 0) {
    time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                 m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
    if (!time.isValid()) return std::nullopt;
  }
  return QDateTime(date, time);
}

// ISO 8601 date-time: date, "T" or a blank, hours with optional minutes, seconds and fraction,
// optional offset (dropped: stored times are wall-clock times).
std::optional<QDateTime> parse_iso_datetime(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?)?(?:[+-]\d{2}:?\d{2})?$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  int ms = 0;
  // The fraction is padded to six digits before it is cut to milliseconds: .5 becomes 500000 and
  // then 500, where reading it directly would give 5.
  if (m.capturedLength(7) > 0) ms = (m.captured(7) + QStringLiteral("000000")).left(6).toInt() / 1000;
  const QTime time(m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0,
                   m.capturedLength(5) > 0 ? m.captured(5).toInt() : 0,
                   m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0, ms);
  if (!time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

std::optional<QDate> parse_iso_date(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
  // Looks at the first ten characters only, so text after a leading 2024-03-05 is ignored and the
  // date is still found.
  const auto m = re.match(text.left(10));
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString display(const QDateTime& dt, bool with_time) {
  return dt.toString(with_time ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy"));
}

// A page number or size as given: numbers, number text; anything else gives `fallback`.
qint64 normalise_positive(const QVariant& value, qint64 fallback) {
  if (!value.isValid() || value.isNull()) return fallback;
  qint64 n = fallback;
  bool ok = false;
  if (is_text(value)) {
    // toLongLong takes whole numbers only: the text 2.5 gives the fallback, while the number 2.5
    // is cut to 2 below.
    n = value.toString().trimmed().toLongLong(&ok);
  } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
    const double d = value.toDouble();
    // Converting a double outside the qint64 range is undefined; 9e18 lies just below the maximum
    // of about 9.22e18. Infinity and NaN are refused as well.
    ok = std::isfinite(d) && std::fabs(d) < 9e18;
    if (ok) n = static_cast<qint64>(std::trunc(d));
  } else if (is_decimal(value)) {
    try {
      n = value.value<Decimal>().to_int64();
      ok = true;
    } catch (const std::exception&) {
      ok = false;
    }
  } else if (is_integer(value) || value.metaType().id() == QMetaType::Bool) {
    n = value.toLongLong(&ok);
    // true counts as 1; false is 0 and so ends in the fallback below.
    if (value.metaType().id() == QMetaType::Bool) ok = true;
  }
  if (!ok || n < 1) return fallback;
  return n;
}

// Makes the text for log lines. The quotes tell the text 5 from the number 5 and show blanks at
// the ends of a string.
QString repr(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("None");
  if (is_text(v)) return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
  if (is_decimal(v)) return QStringLiteral("Decimal('") + v.value<Decimal>().to_string() + QStringLiteral("')");
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
  return v.toString();
}

}  // namespace

BaseManagerBase::BaseManagerBase(DataManager& dm, const QString& data_key)
    : data_manager(dm), db(dm.db), profile_id(dm.profile_id) {
  if (data_key.contains(QLatin1String("cash_transactions_")) ||
      data_key.contains(QLatin1String("card_transactions_"))) {
    // The account id is what follows the last underscore: cash_transactions_12 gives 12.
    // _query_all later narrows its rows to that account.
    filter_account_id = data_key.mid(data_key.lastIndexOf(QLatin1Char('_')) + 1);
  }
  table_name = _map_key_to_table(data_key);
}

BaseManagerBase::~BaseManagerBase() = default;

QString BaseManagerBase::_map_key_to_table(const QString& data_key) {
  // Tested with contains and before the table below, because these keys may carry an account id at
  // their end and would not match an exact entry.
  if (data_key.contains(QLatin1String("cash_transactions")) ||
      data_key.contains(QLatin1String("card_transactions"))) {
    return QStringLiteral("financial_transactions");
  }
  static const QMap<QString, QString> tables{
      {QStringLiteral("categories"), QStringLiteral("categories")},
      {QStringLiteral("products"), QStringLiteral("product_definitions")},
      {QStringLiteral("ziynet_products"), QStringLiteral("product_definitions")},
      {QStringLiteral("scrap_products"), QStringLiteral("product_definitions")},
      {QStringLiteral("persons"), QStringLiteral("persons")},
      {QStringLiteral("stock"), QStringLiteral("stock_items")},
      {QStringLiteral("ziynet_stock"), QStringLiteral("stock_items")},
      {QStringLiteral("scrap_stock"), QStringLiteral("stock_items")},
      {QStringLiteral("stock_movements"), QStringLiteral("stock_movements")},
      {QStringLiteral("barcode_history"), QStringLiteral("barcode_history")},
      {QStringLiteral("debt_records"), QStringLiteral("debt_records")},
      {QStringLiteral("repairs"), QStringLiteral("repair_records")},
      {QStringLiteral("sales"), QStringLiteral("sales")},
      {QStringLiteral("cash_accounts"), QStringLiteral("financial_accounts")},
      {QStringLiteral("card_accounts"), QStringLiteral("financial_accounts")},
      {QStringLiteral("depots"), QStringLiteral("depots")},
      {QStringLiteral("scheduled_transactions"), QStringLiteral("scheduled_transactions")},
      {QStringLiteral("customer_history"), QStringLiteral("customer_history_events")},
      {QStringLiteral("service_definitions"), QStringLiteral("service_definitions")},
      {QStringLiteral("service_jobs"), QStringLiteral("service_jobs")},
      {QStringLiteral("agenda_notes"), QStringLiteral("agenda_notes")},
  };
  // An unknown key is taken as the table name itself. _quoted_table checks it before it goes into
  // a query built here.
  return tables.value(data_key, data_key);
}

const QStringList& BaseManagerBase::date_fields() {
  static const QStringList list{
      QStringLiteral("transaction_date"), QStringLiteral("sale_date"),  QStringLiteral("buy_date"),
      QStringLiteral("sell_date"),        QStringLiteral("due_date"),   QStringLiteral("payment_date"),
      QStringLiteral("receipt_date"),     QStringLiteral("start_date"), QStringLiteral("delivery_date"),
      QStringLiteral("event_date"),       QStringLiteral("date")};
  return list;
}

// These fields keep their time of day; the other entries of date_fields are cut to a plain date by
// parse_date_value.
const QStringList& BaseManagerBase::datetime_fields() {
  static const QStringList list{QStringLiteral("sell_date"), QStringLiteral("date"),
                                QStringLiteral("event_date"), QStringLiteral("buy_date")};
  return list;
}

// In these tables delete_item sets a flag, in others it removes the row.
// _soft_delete_filter_applies keeps lists of its own, so adding a table here does not by itself
// hide its deleted rows from queries.
const QStringList& BaseManagerBase::tables_with_soft_delete() {
  static const QStringList list{
      QStringLiteral("product_definitions"),    QStringLiteral("stock_items"),
      QStringLiteral("financial_accounts"),     QStringLiteral("financial_transactions"),
      QStringLiteral("sales"),                  QStringLiteral("debt_records"),
      QStringLiteral("repair_records"),         QStringLiteral("scheduled_transactions"),
      QStringLiteral("persons"),                QStringLiteral("depots")};
  return list;
}

// Tries the display form first, then an ISO date-time, then an ISO date at the start of the text.
// The field name decides the result type: 05.03.2024 14:30 becomes a date-time for sell_date and a
// plain date for due_date. Empty text becomes null, and text that matches no form comes back as
// given instead of raising an error.
QVariant BaseManagerBase::parse_date_value(const QString& field_name, const QVariant& value) {
  const bool with_time = datetime_fields().contains(field_name);
  if (!value.isValid() || value.isNull()) return QVariant();
  const int id = value.metaType().id();
  if (id == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return QVariant();
    if (auto dt = parse_display(text)) return with_time ? QVariant(*dt) : QVariant(dt->date());
    // A plain ISO date has neither a T nor a colon and goes straight to parse_iso_date.
    if (text.contains(QLatin1Char('T')) || text.contains(QLatin1Char(':'))) {
      QString iso = text;
      iso.remove(QLatin1Char('Z'));
      if (auto dt = parse_iso_datetime(iso)) return with_time ? QVariant(*dt) : QVariant(dt->date());
    }
    if (auto d = parse_iso_date(text)) return with_time ? QVariant(QDateTime(*d, QTime(0, 0))) : QVariant(*d);
    return value;
  }
  if (id == QMetaType::QDateTime) return with_time ? value : QVariant(value.toDateTime().date());
  if (id == QMetaType::QDate) return with_time ? QVariant(QDateTime(value.toDate(), QTime(0, 0))) : value;
  return value;
}

// The way back from parse_date_value, with the same split between fields with and without a time
// of day. Null gives empty text, and text that cannot be read as a date is returned trimmed.
QString BaseManagerBase::format_date(const QString& field_name, const QVariant& val) {
  const bool with_time = datetime_fields().contains(field_name);
  if (!val.isValid() || val.isNull()) return QString(QLatin1String(""));
  const int id = val.metaType().id();
  if (id == QMetaType::QDateTime) return display(val.toDateTime(), with_time);
  if (id == QMetaType::QDate) return display_date_text(val.toDate());
  if (is_text(val)) {
    const QString text = val.toString().trimmed();
    if (text.isEmpty()) return QString(QLatin1String(""));
    // Two or more dots mark text that is already in display form, so 05.03.2024 is returned as it
    // stands and not parsed again.
    if (text.contains(QLatin1Char('.')) && text.split(QLatin1Char('.')).size() >= 3) return text;
    if (text.contains(QLatin1Char('T')) || text.contains(QLatin1Char(':'))) {
      QString iso = text;
      iso.remove(QLatin1Char('Z'));
      if (auto dt = parse_iso_datetime(iso)) return display(*dt, with_time);
    }
    if (auto d = parse_iso_date(text)) return display_date_text(*d);
    return text;
  }
  if (is_decimal(val)) {
    const Decimal d = val.value<Decimal>();
    // Zero in a date field shows as empty text, here for decimals and below for integers,
    // floating-point numbers and false.
    return d.is_zero() ? QString(QLatin1String("")) : d.to_string();
  }
  if (is_integer(val) || id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Bool) {
    if (val.toDouble() == 0.0) return QString(QLatin1String(""));
    if (id == QMetaType::Double || id == QMetaType::Float)
      return QString::fromStdString(core::json::format_double(val.toDouble()));
  }
  return val.toString();
}

// Throws ReadOnlyError in the aggregate view. delete_item calls it before anything else;
// _insert_columns and _update_columns do not, so it has to come before them in the calling code.
void BaseManagerBase::_ensure_write_allowed(const QString& aggregate_message) const {
  if (data_manager.is_aggregate) throw core::ReadOnlyError(aggregate_message);
}

std::set<QString> BaseManagerBase::_read_table_columns() { return db.get_table_columns(table_name); }

// Whether soft-deleted rows are left out depends on the kind of query: sales are filtered in pages
// and in full lists, but not in a lookup by attribute.
bool BaseManagerBase::_soft_delete_filter_applies(QueryKind kind) {
  static const QStringList page_tables{QStringLiteral("stock_items"), QStringLiteral("financial_transactions"),
                                       QStringLiteral("sales"), QStringLiteral("debt_records")};
  static const QStringList all_tables{
      QStringLiteral("product_definitions"), QStringLiteral("stock_items"),
      QStringLiteral("financial_accounts"),  QStringLiteral("financial_transactions"),
      QStringLiteral("sales"),               QStringLiteral("debt_records"),
      QStringLiteral("repair_records"),      QStringLiteral("scheduled_transactions"),
      QStringLiteral("persons"),             QStringLiteral("depots"),
      QStringLiteral("users")};
  static const QStringList attribute_tables{QStringLiteral("product_definitions"), QStringLiteral("stock_items"),
                                            QStringLiteral("persons"), QStringLiteral("depots")};
  const QStringList& tables =
      kind == QueryKind::Page ? page_tables : (kind == QueryKind::All ? all_tables : attribute_tables);
  if (!tables.contains(table_name)) return false;
  // The column must also exist in the table, as a condition on an unknown column would make the
  // whole query fail.
  return _read_table_columns().count(QStringLiteral("is_deleted")) > 0;
}

// Names cannot be bound as parameters, so each one is checked before it goes between backticks. A
// refused name throws ValidationError while the SQL text is still being built.
QString BaseManagerBase::_quote_identifier(const QString& name) {
  if (!_is_safe_identifier(name)) throw core::ValidationError(QStringLiteral("Gecersiz tablo/kolon adi: ") + name);
  return QLatin1Char('`') + name + QLatin1Char('`');
}

QString BaseManagerBase::_quoted_table() const { return _quote_identifier(table_name); }

// Fetches one column for many ids of the open profile. The result is keyed by _id_key, so a lookup
// has to pass its id through _id_key too. Ids without a row are missing from the result, and an
// empty set runs no query.
QHash<QString, QVariant> BaseManagerBase::_values_by_id(const QString& table, const QString& column,
                                                       const QSet<QString>& ids) {
  // Bounds the length of a single statement: 2500 ids make three queries, with 1000, 1000 and 500
  // ids.
  constexpr qsizetype kIdsPerQuery = 1000;
  QHash<QString, QVariant> out;
  const QString head = QStringLiteral("SELECT id, ") + _quote_identifier(column) + QStringLiteral(" AS v FROM ") +
                       _quote_identifier(table) + QStringLiteral(" WHERE profile_id = %s AND id IN (");
  const QStringList all(ids.begin(), ids.end());
  for (qsizetype first = 0; first < all.size(); first += kIdsPerQuery) {
    const QStringList part = all.mid(first, kIdsPerQuery);
    // The profile id fills the first placeholder, so it has to stand before the ids.
    Params params{profile_id};
    for (const QString& id : part) params << id;
    QStringList marks(part.size(), QStringLiteral("%s"));
    for (const Row& row : db.fetch_all(head + marks.join(QStringLiteral(", ")) + QLatin1Char(')'), params))
      out.insert(_id_key(row.value(QStringLiteral("id")).toString()), row.value(QStringLiteral("v")));
  }
  return out;
}

// Brings ids that differ only in case or in trailing blanks to one key: Ab1 with a blank at its
// end and ab1 both give ab1. A leading blank stays part of the key.
QString BaseManagerBase::_id_key(const QString& id) {
  qsizetype end = id.size();
  while (end > 0 && id.at(end - 1) == QLatin1Char(' ')) --end;
  return id.left(end).toCaseFolded();
}

QSet<QString> BaseManagerBase::_ids_in(const Rows& rows, const QString& column) {
  QSet<QString> ids;
  RowColumns cells({column});
  for (const Row& row : rows) {
    const QVariant* value = cells.read(row).front();
    // Null and empty cells add nothing, so the set can go to _values_by_id without an id that
    // matches no real record.
    if (!value || value->isNull()) continue;
    const QString id = value->toString();
    if (!id.isEmpty()) ids.insert(id);
  }
  return ids;
}

QString BaseManagerBase::_branch_name_for(const QString& row_profile_id) const {
  // A profile missing from the map still gets a name to show, the UNKNOWN_BRANCH text.
  return data_manager.profile_map.value(row_profile_id, QString::fromUtf8(UNKNOWN_BRANCH));
}

namespace {

// " WHERE profile_id ..." of the open profile, or of every profile of the boss view.
bool profile_scope(const DataManager& dm, const QString& profile_id, QString& sql, Params& params) {
  if (dm.is_aggregate) {
    // An IN list without entries is not valid SQL. False tells the caller to return an empty
    // result without a query; after true, the text ends in a WHERE clause to which more conditions
    // can be joined with AND.
    if (dm.profile_ids.isEmpty()) return false;
    QStringList marks;
    for (const QString& id : dm.profile_ids) {
      marks << QStringLiteral("%s");
      params.append(id);
    }
    sql += QStringLiteral(" WHERE profile_id IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return true;
  }
  sql += QStringLiteral(" WHERE profile_id = %s");
  params.append(profile_id);
  return true;
}

}  // namespace

// Returns the rows of one page together with the number of rows on all pages. Pages count from 1,
// and a missing or unusable page or size becomes page 1 or 50 rows. Page 3 with a size of 20 skips
// 40 rows.
std::pair<Rows, qint64> BaseManagerBase::_query_page(const QVariant& page, const QVariant& page_size,
                                                     const ColumnMap& filters) {
  const qint64 p = normalise_positive(page, 1);
  const qint64 size = normalise_positive(page_size, 50);
  const qint64 offset = std::max<qint64>(0, (p - 1) * size);

  QString from = QStringLiteral(" FROM ") + _quoted_table();
  Params params;
  if (!profile_scope(data_manager, profile_id, from, params)) return {Rows(), 0};
  if (_soft_delete_filter_applies(QueryKind::Page)) from += QStringLiteral(" AND is_deleted = 0");
  for (const QString& key : filters.keys()) {
    const QVariant value = filters.value(key);
    // A null filter value means no condition on that column, not a search for NULL, which an
    // equals sign would never match.
    if (!value.isValid() || value.isNull()) continue;
    from += QStringLiteral(" AND ") + _quote_identifier(key) + QStringLiteral(" = %s");
    params.append(value);
  }

  // The count and the page share one FROM text and one parameter list, so a condition added above
  // applies to both.
  const qint64 total = _count_rows(QStringLiteral("SELECT COUNT(*)") + from, params);
  // Without an order the server may hand out rows differently per page; id keeps pages disjoint.
  QString order;
  if (_read_table_columns().count(QStringLiteral("id")) > 0) order = QStringLiteral(" ORDER BY id");
  // size and offset are integers by now, so they can be written into the text instead of being
  // bound.
  const QString sql = QStringLiteral("SELECT *") + from + order + QStringLiteral(" LIMIT ") +
                      QString::number(size) + QStringLiteral(" OFFSET ") + QString::number(offset);
  return {db.fetch_all(sql, params), total};
}

// Keeps each count until the write generation changes, so turning the pages of an unchanged list
// does not run the COUNT query again. The key joins the SQL text with its parameters.
qint64 BaseManagerBase::_count_rows(const QString& sql, const Params& params) {
  QString key = sql;
  for (const QVariant& value : params)
    key += QChar(0x1f) + QString::fromLatin1(value.typeName()) + QChar(0x1e) + value.toString();
  // Taken before counting: a write that lands while the count runs moves it on and so
  // invalidates what is stored below.
  const quint64 generation = database_write_generation();
  {
    const std::lock_guard lock(counts_mutex_);
    const auto it = counts_.constFind(key);
    if (it != counts_.constEnd() && it->generation == generation) return it->count;
  }
  // The mutex is not held during the query, so a slow count does not block other threads. Two
  // threads may count the same thing at once; the later result then replaces the earlier one.
  qint64 total = 0;
  if (auto row = db.fetch_one(sql, params)) total = row->value(QStringLiteral("COUNT(*)"), 0).toLongLong();
  const std::lock_guard lock(counts_mutex_);
  counts_.insert(key, {generation, total});
  return total;
}

bool BaseManagerBase::_profile_scope(QString& sql, Params& params) const {
  return profile_scope(data_manager, profile_id, sql, params);
}

// Returns the rows in scope without paging. condition must use %s placeholders in the order of
// condition_params, and tail, for example an ORDER BY, is appended as it stands.
Rows BaseManagerBase::_query_all(const QString& condition, const Params& condition_params, const QString& tail) {
  QString sql = QStringLiteral("SELECT * FROM ") + _quoted_table();
  Params params;
  if (!profile_scope(data_manager, profile_id, sql, params)) return {};
  if (filter_account_id && !filter_account_id->isEmpty() &&
      table_name == QLatin1String("financial_transactions")) {
    sql += QStringLiteral(" AND account_id = %s");
    params.append(*filter_account_id);
  }
  if (_soft_delete_filter_applies(QueryKind::All)) sql += QStringLiteral(" AND is_deleted = 0");
  if (!condition.isEmpty()) {
    // The brackets keep an OR inside the condition from reaching around the profile scope in front
    // of it.
    sql += QStringLiteral(" AND (") + condition + QLatin1Char(')');
    // Placeholders are matched by position, so these values have to follow those of the profiles
    // and the account.
    params += condition_params;
  }
  return db.fetch_all(sql + tail, params);
}

// Searches the open profile only, and finds soft-deleted rows too, since no is_deleted condition
// is added.
std::optional<Row> BaseManagerBase::_query_by_id(const QString& item_id, Cursor* cursor) {
  QString sql = QStringLiteral("SELECT * FROM ") + _quoted_table() +
                QStringLiteral(" WHERE id = %s AND profile_id = %s");
  const Params params{item_id, profile_id};
  if (!cursor) return db.fetch_one(sql, params);
  // Inside a writer's transaction the row stays locked until it commits.
  sql += QStringLiteral(" FOR UPDATE");
  cursor->execute(sql, params);
  return cursor->fetchone();
}

std::optional<Row> BaseManagerBase::_query_by_attribute(const QString& attr_name, const QVariant& value) {
  // Two record fields have another name in the table: a search of product_definitions by
  // product_name runs on the column name, and one of stock_items by item_type on item_type_name.
  QString column = attr_name;
  if (table_name == QLatin1String("product_definitions") && attr_name == QLatin1String("product_name")) {
    column = QStringLiteral("name");
  } else if (table_name == QLatin1String("stock_items") && attr_name == QLatin1String("item_type")) {
    column = QStringLiteral("item_type_name");
  }
  QString sql = QStringLiteral("SELECT * FROM ") + _quoted_table() + QStringLiteral(" WHERE ") +
                _quote_identifier(column) + QStringLiteral(" = %s AND profile_id = %s");
  if (_soft_delete_filter_applies(QueryKind::ByAttribute)) sql += QStringLiteral(" AND is_deleted = 0");
  sql += QStringLiteral(" LIMIT 1");
  return db.fetch_one(sql, Params{value, profile_id});
}

// Turns a database cell into the type of a record field. Where no conversion fits, the value comes
// back as it was instead of raising an error, so the result may still have another type than the
// kind asks for.
QVariant BaseManagerBase::_row_value_for_field(const QString& field_name, FieldKind kind, const QVariant& raw) {
  QVariant value = raw;
  // Goes by the field name, before the kind is looked at: a date-time in sell_date is text such as
  // 05.03.2024 14:30 from here on.
  if (field_name.contains(QLatin1String("date"))) value = format_date(field_name, value);
  const bool null = !value.isValid() || value.isNull();
  switch (kind) {
    case FieldKind::Real:
      if (is_decimal(value)) return value.value<Decimal>().to_double();
      if (is_integer(value)) return value.toDouble();
      if (is_text(value)) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok) return d;
      }
      return value;
    case FieldKind::Integer:
      if (is_decimal(value)) {
        try {
          // to_int64 may throw; the decimal is then kept as it is, so the number is not lost.
          return QVariant::fromValue<qint64>(value.value<Decimal>().to_int64());
        } catch (const std::exception&) {
          return value;
        }
      }
      if (is_text(value)) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Text is read as a floating-point number and cut toward zero: 12.9 gives 12 and -12.9
        // gives -12. Text such as inf is left unconverted.
        if (ok && std::isfinite(d)) return QVariant::fromValue<qint64>(static_cast<qint64>(std::trunc(d)));
      }
      return value;
    case FieldKind::Boolean: {
      if (is_text(value)) {
        static const QStringList truthy{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("True"),
                                        QStringLiteral("yes"), QStringLiteral("YES")};
        // The comparison is exact apart from blanks at the ends, so text that is not in the list,
        // empty text included, gives false.
        return truthy.contains(value.toString().trimmed());
      }
      if (null) return false;
      if (is_decimal(value)) return !value.value<Decimal>().is_zero();
      if (is_integer(value) || value.metaType().id() == QMetaType::Double) return value.toDouble() != 0.0;
      if (value.metaType().id() == QMetaType::Bool) return value.toBool();
      return value;
    }
    case FieldKind::TextList:
    case FieldKind::Json:
      if (is_text(value)) {
        // If the text cannot be read as JSON, the text itself is returned below, so the stored
        // content stays visible.
        if (std::optional<nlohmann::ordered_json> parsed = core::stored_json::read(value.toString()))
          return QVariant::fromValue(std::move(*parsed));
        return value;
      }
      return value;
    case FieldKind::Text:
    case FieldKind::OptionalText:
      return value;
  }
  return value;
}

void BaseManagerBase::_log_mapping_error(const QString& error, const Row& row) const {
  QStringList parts;
  for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
    parts << QLatin1Char('\'') + it.key() + QStringLiteral("': ") + repr(it.value());
  }
  // noquote stops Qt from putting the text in quotes and escaping the quotes that repr has added.
  qCCritical(lc_config).noquote() << QStringLiteral("Generic Mapping error for ") + table_name +
                                         QStringLiteral(": ") + error + QStringLiteral(" | Row: {") +
                                         parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void BaseManagerBase::_parse_date_fields(ColumnMap& map) {
  for (const QString& name : date_fields()) {
    // Absent fields stay absent, so an update does not gain columns it was not given.
    if (map.contains(name)) map.insert(name, parse_date_value(name, map.value(name)));
  }
}

// Prepares a map for binding. JSON values, variant lists and maps, and string lists become text,
// booleans become 1 or 0, and the two time stamps are taken out, so a record read earlier does not
// write its old ones back.
void BaseManagerBase::_finish_sql_fields(ColumnMap& map) {
  map.remove(QStringLiteral("created_at"));
  map.remove(QStringLiteral("updated_at"));
  for (const QString& key : map.keys()) {
    const QVariant v = map.value(key);
    const int id = v.metaType().id();
    if (is_json(v)) {
      // Reads the JSON in place without copying the tree. v is a local value, so j stays valid
      // while map.insert replaces the entry.
      const auto& j = *static_cast<const nlohmann::ordered_json*>(v.constData());
      if (j.is_string()) {
        // Stored as bare text: dumps_compact would add quotes, and they would become part of the
        // column's content.
        map.insert(key, QString::fromStdString(j.get<std::string>()));
      } else if (j.is_null()) {
        map.insert(key, QVariant());
      } else if (j.is_boolean()) {
        map.insert(key, j.get<bool>() ? 1 : 0);
      } else {
        map.insert(key, QString::fromStdString(core::json::dumps_compact(j)));
      }
    } else if (id == QMetaType::QVariantList || id == QMetaType::QVariantMap || id == QMetaType::QStringList) {
      map.insert(key, QString::fromStdString(core::json::dumps_compact(core::json::from_variant(v))));
    } else if (id == QMetaType::Bool) {
      map.insert(key, v.toBool() ? 1 : 0);
    }
  }
}

void BaseManagerBase::_log_not_found(const QString& item_id) const {
  qCWarning(lc_config).noquote() << QStringLiteral("Update failed: Item ") + item_id +
                                        QStringLiteral(" not found in memory (") + table_name +
                                        QStringLiteral(").");
}

// Inserts one row and queues its add event, on the caller's cursor or in a transaction of its own.
// An error is logged and thrown on in both cases, whereas delete_item without a cursor reports a
// failed write as false.
void BaseManagerBase::_insert_columns(const ColumnMap& columns, const QString& record_id, Cursor* cursor) {
  QStringList names;
  QStringList marks;
  for (const QString& column : columns.keys()) {
    names << _quote_identifier(column);
    marks << QStringLiteral("%s");
  }
  const QString sql = QStringLiteral("INSERT INTO ") + _quoted_table() + QStringLiteral(" (") +
                      names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                      marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  // Values are matched to placeholders by position, so they must come in the same order as the
  // keys from which the names were built.
  const Params params = columns.values();
  // Takes the cursor as a parameter so that both branches below run the same steps, with the
  // insert, the read-back and the event on one cursor.
  auto step = [&](Cursor& cur) {
    const QString tx = new_record_id();
    std::optional<OrderedRow> after = _insert_returning_row(cur, sql, params, record_id);
    // When the stored row cannot be read back, the event carries the columns as they were given.
    if (!after) after = columns;
    queue_row_sync_event(db, table_name, profile_id, QString::fromLatin1(SYNC_ACTION_ADD), record_id,
                         std::nullopt, after, &cur, tx,
                         OrderedRow{{QStringLiteral("source"), QStringLiteral("BaseManager.add_item")}});
  };
  try {
    if (cursor) {
      step(*cursor);
    } else {
      db.transaction_scope(step);
    }
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Add Item Error in ") + table_name + QStringLiteral(": ") +
                                           QString::fromUtf8(e.what());
    throw;
  }
}

namespace {

// One pointer per thread, so a cursor set on one thread is not seen by another.
thread_local Cursor* adding_on_cursor = nullptr;

}  // namespace

Cursor* BaseManagerBase::_adding_on() { return adding_on_cursor; }

// Sets the thread's cursor for the lifetime of this object and remembers the one before it. Nested
// objects must end in reverse order and on the same thread, so that each puts back what it found.
BaseManagerBase::AddingOn::AddingOn(Cursor* cursor) : outer_(std::exchange(adding_on_cursor, cursor)) {}

BaseManagerBase::AddingOn::~AddingOn() { adding_on_cursor = outer_; }

std::optional<OrderedRow> BaseManagerBase::_insert_returning_row(Cursor& cur, const QString& insert_sql,
                                                                  const Params& params, const QString& record_id) {
  // The stored row, server defaults included, comes back with the INSERT itself: one round trip
  // where the read-back took two.
  if (!record_id.isEmpty()) {
    cur.execute(insert_sql + QStringLiteral(" RETURNING *"), params);
    const std::optional<Row> row = cur.fetchone();
    // Reads row without a test, so it may be called only after the check of row in the condition
    // below. Comparing through _id_key accepts an id that comes back with other case or trailing
    // blanks.
    const auto same = [&row](const char* column, const QString& expected) {
      return _id_key(row->value(QString::fromLatin1(column)).toString()) == _id_key(expected);
    };
    if (row && !row->isEmpty() && same("id", record_id) && (profile_id.isEmpty() || same("profile_id", profile_id)))
      return OrderedRow::from_row(*row, cur.column_names());
    // Stored under another id or profile: what the SELECT by both finds, as before.
    return fetch_row_snapshot_by_id(db, table_name, record_id, profile_id, &cur);
  }
  cur.execute(insert_sql, params);
  return fetch_row_snapshot_by_id(db, table_name, record_id, profile_id, &cur);
}

// Runs step and decides what becomes of its errors. One thrown after step has begun but before it
// sets writing, such as a failed check, goes to the caller without a log line. Others, a
// transaction that cannot be opened included, are logged and, without a caller's cursor, turned
// into false.
bool BaseManagerBase::_write_frame(Cursor* cursor, const char* error_prefix,
                                   const std::function<bool(Cursor&, bool& writing)>& step) {
  bool entered = false;
  bool writing = false;
  try {
    if (cursor) {
      entered = true;
      return step(*cursor, writing);
    }
    return db.transaction_scope([&](Cursor& cur) {
      entered = true;
      return step(cur, writing);
    });
  } catch (const std::exception& e) {
    if (entered && !writing) throw;
    qCCritical(lc_config).noquote() << QString::fromLatin1(error_prefix) + table_name + QStringLiteral(": ") +
                                           QString::fromUtf8(e.what());
    // The outer transaction belongs to the caller and must learn of the failure; with a mere false
    // it might commit half of the work.
    if (cursor) throw;
    return false;
  }
}

// Returns false without queuing an event when the UPDATE reports no affected row. A caller that
// has already read the row can pass it as known_before and save one read.
bool BaseManagerBase::_update_columns(Cursor& cur, const QString& item_id, ColumnMap columns,
                                      const std::optional<OrderedRow>& known_before) {
  // Both serve to find the row in the WHERE clause, so an update must not move a record to another
  // id or profile.
  columns.remove(QStringLiteral("id"));
  columns.remove(QStringLiteral("profile_id"));
  QStringList sets;
  Params params;
  for (const QString& column : columns.keys()) {
    // A name that fails a check is left out here, where _quote_identifier would throw. The update
    // fails only if no column remains.
    if (!is_plain_identifier(column) || !_is_safe_identifier(column)) continue;
    sets << QLatin1Char('`') + column + QStringLiteral("` = %s");
    params.append(columns.value(column));
  }
  if (sets.isEmpty()) throw core::ValidationError(QStringLiteral("Guncellenecek kolon yok"));
  // Bound last, because their placeholders stand behind the SET list.
  params.append(item_id);
  params.append(profile_id);
  const QString sql = QStringLiteral("UPDATE ") + _quoted_table() + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = %s AND profile_id = %s");

  const QString tx = new_record_id();
  // Has to be read before the UPDATE runs, as the old values are gone afterwards.
  const std::optional<OrderedRow> before =
      known_before ? known_before : fetch_row_snapshot_by_id(db, table_name, item_id, profile_id, &cur);
  cur.execute(sql, params);
  if (cur.rowcount() <= 0) return false;
  // Read again instead of being merged from columns, so the event shows the row as it is stored,
  // with whatever the server changed itself.
  std::optional<OrderedRow> after = fetch_row_snapshot_by_id(db, table_name, item_id, profile_id, &cur);
  queue_row_sync_event(db, table_name, profile_id, QString::fromLatin1(SYNC_ACTION_UPDATE), item_id, before, after,
                       &cur, tx, OrderedRow{{QStringLiteral("source"), QStringLiteral("BaseManager.update_item")}});
  return true;
}

// Deletes within the open profile. Returns false when no row matched or, without a cursor, when
// the write failed; a refusal in the aggregate view is thrown.
bool BaseManagerBase::delete_item(const QString& item_id, Cursor* cursor) {
  _ensure_write_allowed(QString::fromUtf8(DELETE_REFUSAL));
  bool soft = false;
  if (tables_with_soft_delete().contains(table_name)) {
    // These rows are kept with their flag set; when the flag cannot be confirmed the delete
    // fails rather than removing the row for good.
    if (_read_table_columns().count(QStringLiteral("is_deleted")) == 0) {
      const QString message = QStringLiteral("Kolon listesi alinamadi, kayit silinmedi (") + table_name +
                              QStringLiteral(")");
      qCCritical(lc_config).noquote() << QStringLiteral("Delete Item Error in ") + table_name +
                                             QStringLiteral(": ") + message;
      // Follows the rule of _write_frame: a caller with its own transaction gets an exception, any
      // other gets false.
      if (cursor) throw core::DatabaseError(message);
      return false;
    }
    soft = true;
  }
  const QString sql = soft ? QStringLiteral("UPDATE ") + _quoted_table() +
                                 QStringLiteral(" SET is_deleted = 1 WHERE id = %s AND profile_id = %s")
                           : QStringLiteral("DELETE FROM ") + _quoted_table() +
                                 QStringLiteral(" WHERE id = %s AND profile_id = %s");
  const Params params{item_id, profile_id};
  return _write_frame(cursor, "Delete Item Error in ", [&](Cursor& cur, bool& writing) -> bool {
    // Set before the first statement, so _write_frame treats each error from here on as a failed
    // write and logs it.
    writing = true;
    const QString tx = new_record_id();
    std::optional<OrderedRow> before = fetch_row_snapshot_by_id(db, table_name, item_id, profile_id, &cur);
    cur.execute(sql, params);
    // Nothing matched in this profile, so no event may be queued.
    if (cur.rowcount() <= 0) return false;
    // After a soft delete this reads the row with its flag set; after a DELETE there is no row
    // left to read.
    std::optional<OrderedRow> after = fetch_row_snapshot_by_id(db, table_name, item_id, profile_id, &cur);
    queue_row_sync_event(db, table_name, profile_id, QString::fromLatin1(SYNC_ACTION_DELETE), item_id, before,
                         after, &cur, tx,
                         OrderedRow{{QStringLiteral("source"), QStringLiteral("BaseManager.delete_item")}});
    return true;
  });
}

}  // namespace core::db
