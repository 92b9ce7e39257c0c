/*
 * Keeps a history card for a barcode: its current purchase and sale stand in columns, its trail of
 * movements in a JSON list. Buying, selling and logging build a movement and pass it with the
 * loaded card to one append step, which writes list and changed columns in a single update and
 * refuses a card whose stored list did not read. Undo movements name the cancelled movement by its
 * position in the list, so entries must keep their places. The list of sold pieces is worked out
 * from the movements, with the card's sale columns as fallback.
 */
#include "modules/stock/barcode_history_manager.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/records/cursor_reads.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/stored_json.h"
#include "core/text_case.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <ranges>
#include <set>
#include <tuple>

namespace stock {

using core::db::BarcodeHistory;
using core::db::ColumnMap;
using core::db::OrderedRow;
using core::Params;
using json = nlohmann::ordered_json;

namespace {

// Movement dates are written in this form: day_part cuts it at the blank and _parse_event_datetime
// reads it back. It has no seconds, so two sales within one minute carry equal dates.
const QString kDisplayFormat = QStringLiteral("dd.MM.yyyy HH:mm");

// NULL gives "". A column that arrives as something other than a QDateTime is passed on as its own
// text, so the result need not be in the display format.
QString display_datetime(const core::Row& row, const char* column) {
  const QVariant v = row.value(QString::fromLatin1(column));
  if (v.isNull()) return QString();
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(kDisplayFormat);
  return v.toString();
}

// A value that strict_number does not accept counts as 0, so a bad number in one column does not
// keep the card from loading.
double number_or_zero(const core::Row& row, const char* column) {
  return strict_number(row.value(QString::fromLatin1(column))).value_or(0.0);
}

// For values a new card can't do without: register_buy calls it before the card is added, so a
// weight or price that does not read raises with nothing written.
double required_number(const QVariant& value, const char* what) {
  const std::optional<double> number = strict_number(value);
  if (!number) {
    throw core::ValidationError(QStringLiteral("Geçersiz sayı (") + QString::fromLatin1(what) + QStringLiteral("): ") +
                                value.toString());
  }
  return *number;
}

QString trimmed_text(const QVariant& value) { return value.isNull() ? QString() : value.toString().trimmed(); }

// movements_json as stored: the movement list as the row reads, and whether a write must leave
// the text alone (not JSON, or JSON that is neither a list nor null).
std::pair<json, bool> read_movements(const QVariant& stored) {
  // NULL and empty text are a list not yet begun, so a write may start it.
  if (stored.isNull()) return {json::array(), false};
  const QString text = stored.toString();
  if (text.isEmpty()) return {json::array(), false};
  std::optional<json> read = core::stored_json::read(text);
  // The flag is what protects the text: the caller sees an empty list, and without the flag the
  // next append would replace the stored text with a list of one movement.
  if (!read) return {json::array(), true};
  json parsed = std::move(*read);
  // JSON null also counts as a list not yet begun. So "null" gives an empty list that may be
  // written, "{}" an empty list that may not, and {"a":1} comes back as that object, also closed
  // to writes.
  if (parsed.is_array() || parsed.is_null()) return {parsed.is_null() ? json::array() : parsed, false};
  // Any other value that is not empty is kept as read; only a list can be appended to.
  const bool empty = (parsed.is_object() && parsed.empty()) ||
                     (parsed.is_string() && parsed.get<std::string>().empty()) ||
                     (parsed.is_boolean() && !parsed.get<bool>()) || (parsed.is_number() && parsed == 0);
  return {empty ? json::array() : parsed, true};
}

// The movements come in already read, because the callers that write need the unreadable flag from
// the same reading and the record has no place for it.
BarcodeHistory record_from_row(const core::Row& row, json movements) {
  BarcodeHistory record{};
  record.barcode = row_text(row, "barcode");
  record.product_type = row_text(row, "product_type");
  record.gram = number_or_zero(row, "gram");
  record.karat = row_text(row, "karat");
  record.buy_date = display_datetime(row, "buy_date");
  record.buy_from = row_text(row, "buy_from");
  record.buy_price = number_or_zero(row, "buy_price");
  record.buy_method = row_text(row, "buy_method");
  record.is_sold = number_or_zero(row, "is_sold") != 0.0;
  record.sell_date = display_datetime(row, "sell_date");
  record.sell_to = row_text(row, "sell_to");
  record.sell_price = number_or_zero(row, "sell_price");
  record.sell_method = row_text(row, "sell_method");
  record.movements = std::move(movements);
  const QString id = row_text(row, "id");
  // A row with an empty id still gives a record with one; the new id exists in memory and is not
  // written here.
  record.id = id.isEmpty() ? core::new_uuid() : id;
  record.created_at = row_stamp_text(row, "created_at");
  record.updated_at = row_stamp_text(row, "updated_at");
  record.profile_id = row_text(row, "profile_id");
  return record;
}

// The five keys every movement built here starts with. Callers add event, amounts or record
// afterwards, and ordered_json keeps the keys in the order they were put in.
json movement(const QString& date, const QString& from, const QString& to, const QString& desc, const QString& user) {
  json m = json::object();
  m["date"] = date.toStdString();
  m["from"] = from.toStdString();
  m["to"] = to.toStdString();
  m["desc"] = desc.toStdString();
  m["user"] = user.toStdString();
  return m;
}

QString now_text() { return core::now().toString(kDisplayFormat); }

// A movement's value as text; a missing key and the empty values (null, "", 0, false, [] and {})
// give "".
QString movement_text(const json& m, const char* key) {
  const auto it = m.find(key);
  if (it == m.end() || it->is_null()) return QString();
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  if (it->is_boolean()) return it->get<bool>() ? QStringLiteral("True") : QString();
  // empty() is false for a JSON number, even 0, so numbers need their own comparison; without it 0
  // would come out as text instead of "".
  if (it->is_number() ? *it == 0 : it->empty()) return QString();
  return core::json::value_text(*it);
}

// The position a movement of the undo `event` names, none for any other movement.
std::optional<std::size_t> undone_position(const json& m, const char* event) {
  if (!m.is_object() || movement_text(m, "event") != QLatin1String(event)) return std::nullopt;
  const auto it = m.find("undoes");
  // The position must be a non-negative whole number. A negative, fractional or text value gives
  // none, and such an undo then cancels nothing.
  if (it == m.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::size_t>();
}

// Emptiness is tested before trimming: a text of blanks counts as present, gives "" and ends the
// search.
QString first_non_empty_trimmed(std::initializer_list<QString> texts) {
  for (const QString& text : texts) {
    if (!text.isEmpty()) return text.trimmed();
  }
  return QString();
}

// The day of a "DD.MM.YYYY HH:MM" text: what stands before the first blank.
QString day_part(const QString& date_time) {
  const qsizetype blank = date_time.indexOf(QLatin1Char(' '));
  return blank < 0 ? date_time : date_time.left(blank);
}

// Whether every JSON writer puts `text` into a string as it stands: printable ASCII that no writer
// escapes (some escape "/").
bool written_as_itself(const QString& text) {
  // The day is searched for with LIKE in the stored JSON text. A character that a writer may
  // escape can stand there in another form, and the search would miss rows that belong to the day.
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('"') && c != QLatin1Char('\\') &&
           c != QLatin1Char('/');
  });
}

using SoldKey = std::tuple<QString, QString, QString, QString, QString>;
// Two sales of a barcode with the same minute, buyer, method and depot have the same key and are
// listed once. The product type is not part of it.
SoldKey key_of(const SoldEntry& e) { return {e.barcode, e.sell_date, e.sell_to, e.sell_method, e.depot}; }

}  // namespace

BarcodeHistoryManager::BarcodeHistoryManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("barcode_history")) {}

// The record's field is called movements, its column movements_json. The list is added only when
// the map already names movements, so an update without it leaves the stored list alone. A null
// list is stored as an empty one.
std::optional<ColumnMap> BarcodeHistoryManager::_custom_map_to_sql(const BarcodeHistory& item, ColumnMap& sql_data) {
  if (sql_data.contains(QStringLiteral("movements"))) {
    const json movements = item.movements.is_null() ? json::array() : item.movements;
    sql_data.remove(QStringLiteral("movements"));
    sql_data.insert(QStringLiteral("movements_json"), QVariant::fromValue(movements));
  }
  return sql_data;
}

std::optional<BarcodeHistory> BarcodeHistoryManager::_custom_map_from_sql(const core::Row& row) {
  // The unreadable flag is dropped here, so a record mapped this way can't tell a damaged list
  // from an empty one. Code that appends must use _load, or read the row itself as register_sell
  // does.
  return record_from_row(row, read_movements(row.value(QStringLiteral("movements_json"))).first);
}

std::optional<BarcodeHistoryManager::Loaded> BarcodeHistoryManager::_load(const QString& barcode, core::Cursor* cursor) {
  const QString sql = QStringLiteral("SELECT * FROM barcode_history WHERE profile_id = %s AND barcode = %s");
  const std::optional<core::Row> row = core::db::fetch_one_on(db, cursor, sql, {profile_id, barcode});
  if (!row || row->isEmpty()) return std::nullopt;
  // The flag stays beside the record up to _append_and_update, which decides on it.
  auto [movements, unreadable] = read_movements(row->value(QStringLiteral("movements_json")));
  return Loaded{record_from_row(*row, std::move(movements)), unreadable};
}

std::optional<BarcodeHistory> BarcodeHistoryManager::get_history(const QString& barcode, core::Cursor* cursor) {
  std::optional<Loaded> loaded = _load(barcode, cursor);
  if (!loaded) return std::nullopt;
  return std::move(loaded->record);
}

// Tries day-first texts, then ISO ones. Nothing is thrown for a text that does not read:
// _format_event_datetime then takes the current time, and the sold list puts the entry last.
std::optional<QDateTime> BarcodeHistoryManager::_parse_event_datetime(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime();
  QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;

  // Day, month and time parts may have one digit: "5.3.2024 9:05" reads as 05.03.2024 09:05. The
  // anchors keep a longer text from matching by its beginning.
  static const QRegularExpression with_seconds(
      QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
  static const QRegularExpression with_minutes(
      QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s+(\\d{1,2}):(\\d{1,2})$"));
  static const QRegularExpression date_only(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));

  auto build = [](const QRegularExpressionMatch& m, bool has_time, bool has_seconds) -> std::optional<QDateTime> {
    // The text has the day first, QDate takes the year first. An impossible day such as 31.02.2024
    // matches the pattern but is turned down here.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid()) return std::nullopt;
    QTime time;
    if (has_time) {
      time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), has_seconds ? m.captured(6).toInt() : 0);
    } else {
      // A date without a time gets the present time of day: "05.03.2024" read at 14:30:10 becomes
      // 05.03.2024 14:30:10. Two readings of the same text can therefore differ.
      const QTime now = core::now().time();
      time = QTime(now.hour(), now.minute(), now.second());
    }
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
  };
  if (auto m = with_seconds.match(text); m.hasMatch()) {
    if (auto dt = build(m, true, true)) return dt;
  }
  if (auto m = with_minutes.match(text); m.hasMatch()) {
    if (auto dt = build(m, true, false)) return dt;
  }
  if (auto m = date_only.match(text); m.hasMatch()) {
    if (auto dt = build(m, false, false)) return dt;
  }
  // What reaches this point is tried as ISO. A bare "2024-03-05" has neither T nor a colon and is
  // not read.
  if (text.contains(QLatin1Char('T')) || text.contains(QLatin1Char(':'))) {
    // With the Z gone the clock reading is taken as it stands, without a shift from UTC.
    text.remove(QLatin1Char('Z'));
    // Position 10 is the one right after a ten-character date: "2024-03-05 14:30:00" becomes
    // "2024-03-05T14:30:00".
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid()) return dt;
  }
  return std::nullopt;
}

// A missing or unreadable value becomes the current time, so a sale passed without its moment is
// dated now. Seconds are cut off: 14:30:59 gives 14:30.
QString BarcodeHistoryManager::_format_event_datetime(const QVariant& value) {
  const std::optional<QDateTime> dt = _parse_event_datetime(value);
  return (dt ? *dt : core::now()).toString(kDisplayFormat);
}

// The shared way to lengthen a stored list. The list is written back whole, so the one in `loaded`
// must still be current; register_sell makes sure of that by reading the row under a lock.
// `updates` is a copy, so adding the list does not touch the caller's map.
void BarcodeHistoryManager::_append_and_update(Loaded& loaded, const json& movement, ColumnMap updates,
                                               core::Cursor* cursor, bool may_miss, const OrderedRow* locked) {
  const QString barcode = loaded.record.barcode;
  // Checked before the update is built: writing would replace text that could not be read as a
  // list, and the earlier movements would be lost.
  if (loaded.movements_unreadable || !loaded.record.movements.is_array()) {
    throw core::RidodaError(QStringLiteral("Barkod geçmişi okunamadı, kayıt değiştirilmedi: ") + barcode);
  }
  json movements = loaded.record.movements;
  movements.push_back(movement);
  updates.insert(QStringLiteral("movements"), QVariant::fromValue(movements));
  // A row the caller has already read and locked is updated through that row; otherwise the update
  // goes by the record's id.
  const bool written = locked && cursor ? update_locked_row(*locked, updates, *cursor)
                                        : update_item(loaded.record.id, updates, cursor);
  if (!written && !may_miss) {
    throw core::DatabaseError(QStringLiteral("Barkod geçmişi güncellenemedi: ") + barcode);
  }
}

// A barcode without a card is passed over silently. With a cursor, an update that finds no row
// raises; without one it is tolerated.
void BarcodeHistoryManager::log_movement(const QString& barcode, const QString& from_loc, const QString& to_loc,
                                         const QString& desc, const QString& user, core::Cursor* cursor) {
  std::optional<Loaded> loaded = _load(barcode, cursor);
  if (!loaded) return;
  _append_and_update(*loaded, movement(now_text(), from_loc, to_loc, desc, user), ColumnMap(), cursor,
                     cursor == nullptr);
}

// A barcode without a card gets a new one, with its first movement inside. A known barcode is
// opened again: the purchase columns take the new values and a "Tekrar Giriş" movement joins the
// list.
void BarcodeHistoryManager::register_buy(const QString& barcode, const QString& p_type, const QVariant& gram,
                                         const QString& karat, const QString& source, const QVariant& price,
                                         const QString& method, core::Cursor* cursor, const QString& record) {
  std::optional<Loaded> loaded = _load(barcode, cursor);
  const QString now = now_text();
  if (!loaded) {
    BarcodeHistory card{};
    card.barcode = barcode;
    card.product_type = p_type;
    card.gram = required_number(gram, "gram");
    card.karat = karat;
    card.buy_date = now;
    card.buy_from = source;
    card.buy_price = required_number(price, "price");
    card.buy_method = method;
    // The method goes between the brackets because _buy_undone_movement takes it from there again.
    json entry = movement(now, source, core::get_default_depot_name(),
                          QStringLiteral("İlk Giriş (") + method + QLatin1Char(')'), QStringLiteral("Sistem"));
    entry["gram"] = card.gram;
    entry["price"] = card.buy_price;
    if (!record.isEmpty()) entry["record"] = record.toStdString();
    card.movements = json::array({entry});
    add_item(card, cursor);
    return;
  }
  ColumnMap updates;
  // The sale columns keep the last sale. Since the list now ends with an entry instead of a sale,
  // get_sold_entries does not take that earlier sale for a voided one.
  updates.insert(QStringLiteral("is_sold"), false);
  updates.insert(QStringLiteral("buy_date"), now);
  json entry = movement(now, source, QStringLiteral("Depo"), QStringLiteral("Tekrar Giriş (") + method + QLatin1Char(')'),
                        QStringLiteral("Sistem"));
  // A piece bought back at another weight is that weight from now on; a value that does not read
  // leaves the card's.
  if (const std::optional<double> grams = strict_number(gram); grams && *grams > 0) {
    updates.insert(QStringLiteral("gram"), *grams);
    entry["gram"] = *grams;
  }
  // Unlike the weight, a price of 0 is accepted and replaces the card's; _movement_cost later
  // reads an entry's 0 as no known cost.
  if (const std::optional<double> paid = strict_number(price)) {
    updates.insert(QStringLiteral("buy_price"), *paid);
    entry["price"] = *paid;
  }
  if (!record.isEmpty()) entry["record"] = record.toStdString();
  _append_and_update(*loaded, entry, updates, cursor);
}

// The movement and the columns are prepared first; the writing then runs on the caller's cursor or
// in a transaction of its own. A barcode without a card leaves no trace and raises nothing.
void BarcodeHistoryManager::register_sell(const QString& barcode, const QVariant& target, const QVariant& price,
                                          const QVariant& method, core::Cursor* cursor, const QVariant& depot,
                                          const QVariant& sold_at, const QString& user, const QString& record,
                                          const std::optional<PieceHeld>& held) {
  const QString sell_dt_text = _format_event_datetime(sold_at);
  QString source_depot = trimmed_text(depot);
  // "Depo" stands for no depot named: get_sold_entries turns it back into an empty depot.
  if (source_depot.isEmpty()) source_depot = QStringLiteral("Depo");
  const QString target_name = trimmed_text(target);
  const QString method_name = trimmed_text(method);
  // A price that does not read is recorded as 0, whereas register_buy raises for one on a new
  // card.
  const double sell_price = strict_number(price).value_or(0.0);

  json sale = movement(sell_dt_text, source_depot, target_name,
                       QStringLiteral("Satış/Çıkış (") + method_name + QLatin1Char(')'), user);
  // This is what makes _is_sell_movement recognise the sale; the description alone would not pass
  // its word test.
  sale["event"] = "sell";
  sale["depot"] = source_depot.toStdString();
  sale["target"] = target_name.toStdString();
  sale["method"] = method_name.toStdString();
  sale["price"] = sell_price;

  ColumnMap updates;
  updates.insert(QStringLiteral("is_sold"), true);
  updates.insert(QStringLiteral("sell_date"), sell_dt_text);
  updates.insert(QStringLiteral("sell_to"), target_name);
  updates.insert(QStringLiteral("sell_price"), sell_price);
  updates.insert(QStringLiteral("sell_method"), method_name);

  // The card of the barcode (the first by id, as the lookup by barcode reads them) takes its sale
  // order first, which locks it; then it is read once, locked, for the record and the change's
  // before. Sale movements carry the minute only: the day's sold list orders a minute's sales by
  // this order.
  const Params by_barcode{profile_id, barcode};
  // arg() fills %1 and %2 with the column and sequence names; the %s markers stay for the bound
  // values, profile first, then barcode.
  const QString order_sql =
      QStringLiteral("UPDATE barcode_history SET `%1` = NEXT VALUE FOR `%2` WHERE profile_id = %s AND barcode = %s "
                     "ORDER BY id LIMIT 1")
          .arg(QString::fromLatin1(core::db::SELL_ORDER_COLUMN), QString::fromLatin1(core::db::SELL_ORDER_SEQUENCE));
  auto write = [&](core::Cursor& cur) {
    cur.execute(order_sql, by_barcode);
    if (cur.rowcount() <= 0) return;
    // The same conditions, order and limit as the update, so the same row comes back, now with its
    // new sale order. FOR UPDATE holds it until the transaction ends.
    cur.execute(QStringLiteral("SELECT * FROM barcode_history WHERE profile_id = %s AND barcode = %s "
                               "ORDER BY id LIMIT 1 FOR UPDATE"),
                by_barcode);
    const std::optional<core::Row> row = cur.fetchone();
    if (!row || row->isEmpty()) return;
    const OrderedRow locked = OrderedRow::from_row(*row, cur.column_names());
    auto [movements, unreadable] = read_movements(row->value(QStringLiteral("movements_json")));
    Loaded loaded{record_from_row(*row, std::move(movements)), unreadable};
    json told = sale;
    // What the caller knows of the piece goes before the card: with 9.8 g held and 10 g on the
    // card, the movement says 9.8. _movement_grams and _movement_cost read these two keys later.
    told["gram"] = held ? held->grams : loaded.record.gram;
    told["cost"] = held ? held->cost : loaded.record.buy_price;
    if (!record.isEmpty()) told["record"] = record.toStdString();
    _append_and_update(loaded, told, updates, &cur, false, &locked);
  };
  // Without a cursor the three statements need one common transaction; otherwise the lock would be
  // gone before the list is written back.
  if (cursor)
    write(*cursor);
  else
    db.transaction_scope(write);
}

QString BarcodeHistoryManager::_movement_text(const json& movement, const char* key) {
  return movement_text(movement, key);
}

namespace {

// Accepts JSON numbers only, not digits in a string, and gives nothing instead of 0, so callers
// can tell a missing amount from a real zero.
std::optional<double> movement_number(const json& movement, const char* key) {
  if (!movement.is_object()) return std::nullopt;
  const auto it = movement.find(key);
  if (it == movement.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace

// A weight of 0 or less counts as not known.
std::optional<double> BarcodeHistoryManager::_movement_grams(const json& movement) {
  const std::optional<double> grams = movement_number(movement, "gram");
  return grams && *grams > 0 ? grams : std::nullopt;
}

// A sale with price 5000 and cost 4200 gives 4200, and one with cost 0 gives 0. An entry with
// price 4200 gives 4200, one with price 0 gives nothing. Negative amounts give nothing for either.
std::optional<double> BarcodeHistoryManager::_movement_cost(const json& movement) {
  // A sale's "price" is what the buyer paid, its piece's cost stands apart; an entry's price is
  // what the piece was bought at. A sale writes the cost of the row it took, nothing included; an
  // entry's price of 0 may be one that named none.
  const bool sale = _is_sell_movement(movement);
  const std::optional<double> cost = movement_number(movement, sale ? "cost" : "price");
  if (!cost || *cost < 0) return std::nullopt;
  return sale || *cost > 0 ? cost : std::nullopt;
}

// Reads entries as well as sales: _buy_undone_movement uses it too. A missing record, or one that
// is not text, gives "".
QString BarcodeHistoryManager::_sale_record(const json& movement) {
  if (!movement.is_object()) return QString();
  const auto it = movement.find("record");
  return it != movement.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Builds the movement and leaves the writing to the caller. `index` must be the sale's position in
// the very list the result is appended to. For a sale at position 3 from "Merkez" to "Ali", the
// undo runs from "Ali" to "Merkez" with undoes 3; when the piece does not come back, the target is
// empty and the text says so.
json BarcodeHistoryManager::_sale_undone_movement(const json& sale, std::size_t index, bool back) {
  const QString buyer = first_non_empty_trimmed({movement_text(sale, "target"), movement_text(sale, "to")});
  const QString depot = first_non_empty_trimmed({movement_text(sale, "depot"), movement_text(sale, "from")});
  json undone = movement(now_text(), buyer, back ? depot : QString(),
                         QStringLiteral("Satış İptali (") + movement_text(sale, "method").trimmed() +
                             (back ? QString() : QStringLiteral(", parça yerinde kaldı")) + QLatin1Char(')'),
                         QStringLiteral("Sistem"));
  undone["event"] = "sell_undone";
  undone["undoes"] = index;
  const QString record = _sale_record(sale);
  if (!record.isEmpty()) undone["record"] = record.toStdString();
  return undone;
}

// Entries carry no event, so they are known by how their text begins. The two beginnings must stay
// the same as those register_buy writes.
bool BarcodeHistoryManager::_is_buy_movement(const json& movement) {
  if (!movement.is_object()) return false;
  const QString desc = movement_text(movement, "desc").trimmed();
  return desc.startsWith(QStringLiteral("İlk Giriş")) || desc.startsWith(QStringLiteral("Tekrar Giriş"));
}

json BarcodeHistoryManager::_buy_undone_movement(const json& buy, std::size_t index, const QString& depot) {
  // The entry's method stands in its text's brackets: "Tekrar Giriş (Peşin Alış)".
  const QString desc = movement_text(buy, "desc").trimmed();
  // From the first opening bracket to the closing one at the very end, so a method with brackets
  // of its own stays whole. In "Tekrar Giriş (Peşin Alış)" the bracket is at 13 of 25 characters:
  // mid(14, 10) gives "Peşin Alış".
  const qsizetype open = desc.indexOf(QLatin1Char('('));
  const QString method =
      open >= 0 && desc.endsWith(QLatin1Char(')')) ? desc.mid(open + 1, desc.size() - open - 2).trimmed() : QString();
  // The way back: from the depot to whoever the piece was bought from.
  json undone = movement(now_text(), depot.trimmed(), movement_text(buy, "from").trimmed(),
                         method.isEmpty() ? QStringLiteral("Alış İptali")
                                          : QStringLiteral("Alış İptali (") + method + QLatin1Char(')'),
                         QStringLiteral("Sistem"));
  undone["event"] = "buy_undone";
  undone["undoes"] = index;
  const QString record = _sale_record(buy);
  if (!record.isEmpty()) undone["record"] = record.toStdString();
  return undone;
}

std::optional<std::size_t> BarcodeHistoryManager::_undone_buy(const json& movement) {
  return undone_position(movement, "buy_undone");
}

std::optional<std::size_t> BarcodeHistoryManager::_undone_sale(const json& movement) {
  return undone_position(movement, "sell_undone");
}

// Positions, not movements: the caller must compare them with indexes of the same list. A value
// that is not a list gives an empty set.
std::set<std::size_t> BarcodeHistoryManager::_undone_sales(const json& movements) {
  std::set<std::size_t> undone;
  if (!movements.is_array()) return undone;
  for (const json& m : movements)
    if (const auto index = _undone_sale(m)) undone.insert(*index);
  return undone;
}

bool BarcodeHistoryManager::_is_sell_movement(const json& movement) {
  if (!movement.is_object()) return false;
  const QString event = movement_text(movement, "event");
  // Undo movements are ruled out first. Their text repeats the original method, so an undone sale
  // could otherwise pass the word test below and count as a sale.
  if (event == QLatin1String("sell_undone") || event == QLatin1String("buy_undone")) return false;
  if (core::unicode_lower(event.trimmed()) == QLatin1String("sell")) return true;
  // Default (not Turkish) lower-casing: the store's own "Satış/Çıkış" keeps its dotless ı and is
  // known by its event; the same words typed with "i" or in capitals pass.
  const QString desc = core::unicode_lower(movement_text(movement, "desc").trimmed());
  // For movements without the event: both words must occur, so a text that merely mentions a sale
  // is not enough.
  return desc.contains(QLatin1String("sat")) &&
         (desc.contains(QLatin1String("cik")) || desc.contains(QStringLiteral("çik")));
}

// Narrows the query for speed and never decides alone. Without a day, or with one that may be
// stored escaped, no condition is given and the walk in get_sold_entries does all the filtering.
QString BarcodeHistoryManager::_day_condition(const QString& day, core::Params& params) {
  if (day.isEmpty() || !written_as_itself(day)) return QString();
  // A superset of the rows that give entries for the day: its text in some movement, or the
  // fallback's sell date on it. The exact test stays in the walk below.
  QString condition = QStringLiteral("movements_json LIKE %s ESCAPE '") + kLikeEscape + QLatin1Char('\'');
  // Escaped so that % or _ in the day are searched for as themselves. The parameters are added in
  // the order their %s markers appear.
  params << QStringLiteral("%") + escape_like(day) + QStringLiteral("%");
  // Formatting the date back guards against a text that reads as a date but is written
  // differently. For 05.03.2024 the range runs from 2024-03-05 up to, but without, 2024-03-06,
  // which takes in every time of that day.
  const QDate date = QDate::fromString(day, QStringLiteral("dd.MM.yyyy"));
  if (date.isValid() && date.toString(QStringLiteral("dd.MM.yyyy")) == day) {
    condition += QStringLiteral(" OR (sell_date >= %s AND sell_date < %s)");
    params << date.toString(Qt::ISODate) << date.addDays(1).toString(Qt::ISODate);
  }
  return condition;
}

std::vector<SoldEntry> BarcodeHistoryManager::get_sold_entries(const QString& date_str, const QString& depot_name) {
  // The day is compared as text, so it must be written like the stored dates: "5.3.2024" does not
  // find "05.03.2024 14:30".
  const QString wanted_day = date_str.trimmed();
  const QString wanted_depot = core::unicode_lower(depot_name.trimmed());
  core::Params params;
  const QString condition = _day_condition(wanted_day, params);
  // Latest sale first: a minute's sales are listed in the reverse of the order they were made.
  const RecordList records = _records_from_rows(
      _query_all(condition, params,
                 QStringLiteral(" ORDER BY `%1` DESC, id").arg(QString::fromLatin1(core::db::SELL_ORDER_COLUMN))));

  std::vector<SoldEntry> results;
  std::set<SoldKey> seen;
  const json no_movements = json::array();
  for (const BarcodeHistory& rec : records) {
    // A reference, not a copy: sale_moves below holds pointers into this list.
    const json& moves = rec.movements.is_array() ? rec.movements : no_movements;
    const std::set<std::size_t> undone = _undone_sales(moves);
    std::vector<const json*> sale_moves;
    // Walked by index because the undo movements name positions.
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (_is_sell_movement(moves[i]) && !undone.contains(i)) sale_moves.push_back(&moves[i]);
    }
    // A piece marked unsold whose last movement is a sale had that sale voided: every sale of the
    // same moment goes with it.
    if (!rec.is_sold && !moves.empty() && _is_sell_movement(moves.back())) {
      // With sales at 14:10, 14:30 and 14:30 on one day, both of 14:30 drop out and 14:10 stays. A
      // list that ends with an undo movement does not come here; there only the position it names
      // is left out.
      const QString last_dt = movement_text(moves.back(), "date").trimmed();
      std::erase_if(sale_moves, [&](const json* m) { return movement_text(*m, "date").trimmed() == last_dt; });
    }

    for (const json* m : std::ranges::reverse_view(sale_moves)) {
      const QString sell_dt_text = movement_text(*m, "date").trimmed();
      if (sell_dt_text.isEmpty()) continue;
      if (!wanted_day.isEmpty() && day_part(sell_dt_text) != wanted_day) continue;
      // A sale without a "depot" key is placed by where the piece came from.
      const QString raw_depot = first_non_empty_trimmed({movement_text(*m, "depot"), movement_text(*m, "from")});
      const QString lowered = core::unicode_lower(raw_depot);
      // These words name no particular depot. The entry is listed with an empty one, and is left
      // out when a certain depot is asked for.
      const bool unnamed = lowered == QLatin1String("depo") || lowered == QLatin1String("stock") ||
                           lowered == QLatin1String("stok");
      const QString depot = unnamed ? QString() : raw_depot;
      if (!wanted_depot.isEmpty() && core::unicode_lower(depot) != wanted_depot) continue;
      SoldEntry entry{sell_dt_text,
                      rec.barcode,
                      rec.product_type,
                      first_non_empty_trimmed({movement_text(*m, "target"), movement_text(*m, "to"), rec.sell_to}),
                      first_non_empty_trimmed({movement_text(*m, "method"), rec.sell_method}),
                      depot};
      // The set spans all cards, so an entry is also dropped when another card of the same barcode
      // has already given it.
      if (!seen.insert(key_of(entry)).second) continue;
      results.push_back(std::move(entry));
    }

    // Fallback entries carry no depot, so they are listed only when no depot is asked for.
    if (!sale_moves.empty() || rec.sell_date.isEmpty()) continue;
    // Reached by a card with a sell date but no sale movement left. A date column was already
    // turned into display text, so its day part can be compared with the wanted day.
    if (!wanted_day.isEmpty() && day_part(rec.sell_date) != wanted_day) continue;
    SoldEntry fallback{rec.sell_date, rec.barcode, rec.product_type, rec.sell_to, rec.sell_method, QString()};
    if (seen.contains(key_of(fallback)) || !wanted_depot.isEmpty()) continue;
    seen.insert(key_of(fallback));
    results.push_back(std::move(fallback));
  }

  // Newest first; dates that do not read go last; equal moments keep the order of the walk (a
  // piece's latest sale first, then its own sales from the latest).
  std::vector<std::pair<std::optional<QDateTime>, std::size_t>> order;
  order.reserve(results.size());
  // Each date is read once, before sorting. Read inside the comparison, a date without a time
  // would take a new present time at each call, and the order could contradict itself.
  for (std::size_t i = 0; i < results.size(); ++i) order.emplace_back(_parse_event_datetime(results[i].sell_date), i);
  // Two unreadable dates, like two equal moments, compare as neither before the other, and the
  // stable sort leaves them as they were.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first && (!b.first || *a.first > *b.first);
  });
  std::vector<SoldEntry> sorted;
  sorted.reserve(results.size());
  // Each index occurs once in `order`, so no entry is moved from twice.
  for (const auto& [at, index] : order) sorted.push_back(std::move(results[index]));
  return sorted;
}

}  // namespace stock
