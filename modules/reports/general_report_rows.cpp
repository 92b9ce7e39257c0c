/*
 * Decides which records of a period become report rows, and turns single records into display
 * texts. GeneralRowCollector takes the sales before the ledger lines, and money and stock
 * movements at any point before finish(), which adds the sales without a matching line and sorts
 * the keys. The row builders later work on one record at a time, keep no state between calls and
 * return nothing when the record's date cannot be read. A ledger line whose description holds a
 * JSON object takes its texts mainly from that object, other lines from the plain description and
 * the amounts.
 */
#include "modules/reports/general_report_rows.h"

#include "core/config.h"
#include "core/stored_json.h"
#include "core/text_case.h"


#include <algorithm>
#include <exception>
#include <ranges>
#include <stdexcept>
#include <utility>

namespace reports::general {
namespace {

const QString kDateOnly = QStringLiteral("dd.MM.yyyy");
const QString kDateMinute = QStringLiteral("dd.MM.yyyy HH:mm");

// The match is case-sensitive and also hits inside longer words, so callers bring the text to the
// needles' letter case first where case may vary.
bool row_contains_any(const QString& text, std::initializer_list<const char*> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](const char* needle) { return text.contains(QString::fromUtf8(needle)); });
}

Json member_or_null(const Json& object, const char* key) {
  if (!object.is_object()) return Json();
  const auto it = object.find(key);
  return it == object.end() ? Json() : *it;
}

// Without a payload the mode is empty, so each test for a word in it fails and the callers go on
// to their other signs.
QString mode_of(const std::optional<Json>& payload) { return payload ? member_plain_text(*payload, "mode") : QString(); }

QString currency_of(const core::db::CustomerHistoryEvent& event) { return event.currency.value_or(QString()).trimmed(); }

// "1,500 TRY"
QString amount_text(double amount, const QString& currency) {
  return core::format_number(amount) + QLatin1Char(' ') + currency;
}

// Sets sort_dt for each row a builder makes; a row without it is the default one that stands for a
// record that is gone.
GeneralReportRow plain_row(const QDateTime& sort_dt, const QString& date_format) {
  GeneralReportRow row;
  row.sort_dt = sort_dt;
  row.date_text = sort_dt.toString(date_format);
  return row;
}

// A karat entry as its text; null counts as blank.
QString karat_text(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return QString();
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
  // A number whose plain text is empty is written as "0", or the caller would drop it as a blank
  // karat.
  if (value.is_number()) return plain_text(value).isEmpty() ? QStringLiteral("0") : plain_text(value);
  return QString::fromStdString(value.dump());
}

}  // namespace

// True keeps the movement out of the report, as add_transactions skips it. A person, a related id,
// a "cari:" prefix or one of the words below is enough on its own; the description is lower-cased
// first because the needles are in lower case.
bool is_customer_related_financial_transaction(const core::db::FinancialTransaction& transaction) {
  if (!transaction.person_full_name.value_or(QString()).trimmed().isEmpty()) return true;
  if (!transaction.related_id.value_or(QString()).trimmed().isEmpty()) return true;
  const QString description = core::unicode_lower(transaction.description.trimmed());
  if (description.startsWith(QStringLiteral("cari:"))) return true;
  return row_contains_any(description, {"pos", "alış", "sati", "peşin"});
}

std::optional<GeneralReportRow> build_general_financial_row(const core::db::FinancialTransaction& transaction,
                                                            const QHash<QString, QString>& account_name_map,
                                                            const LangLookup& lang) {
  const auto sort_dt = parse_general_datetime(transaction.transaction_date);
  if (!sort_dt) return std::nullopt;
  const QString account_id = transaction.account_id.trimmed();
  // An account missing from the map, such as a deleted one, is shown by its id, and a blank id as
  // "-".
  const QString account_name = account_name_map.contains(account_id)
                                   ? account_name_map.value(account_id)
                                   : (account_id.isEmpty() ? QStringLiteral("-") : account_id);
  const QString type = transaction.transaction_type.trimmed();
  GeneralReportRow row = plain_row(*sort_dt, kDateOnly);
  row.source = QStringLiteral("Finans");
  row.person_account = account_name;
  // The table is asked by the lower-cased type, while the fallback keeps the stored spelling; with
  // no lookup set, the stored type is shown as it is.
  row.transaction = lang ? lang(core::unicode_lower(type), type) : type;
  row.product_detail = normalize_text(transaction.description);
  row.payment_detail = core::format_number(transaction.original_amount, 2) + QLatin1Char(' ') + transaction.currency;
  row.record_type = QLatin1String(kFinancialTransaction);
  row.record_id = transaction.id;
  return row;
}

// For a transfer or manual movement one accessible depot is enough. For others, one accessible
// side counts unless the description names a purchase or sale slip. With only depot A accessible,
// a movement from A to B described as "satis fisi 12" is left out, but it is kept once its
// operation contains "transfer".
bool should_include_general_stock_movement(const core::db::StockMovement& movement,
                                           const QStringList& accessible_depots) {
  const QString operation = core::unicode_lower(movement.operation_type);
  const QString description = core::unicode_lower(movement.description);
  const bool source_ok = accessible_depots.contains(movement.source.trimmed());
  const bool destination_ok = accessible_depots.contains(movement.destination.trimmed());
  const bool transfer_or_manual = row_contains_any(operation, {"transfer", "manuel"}) ||
                                  row_contains_any(description, {"transfer", "manuel"});
  if (transfer_or_manual) return source_ok || destination_ok;
  if (source_ok && destination_ok) return true;
  if (source_ok || destination_ok) return !row_contains_any(description, {"alis fisi", "satis fisi"});
  return false;
}

std::optional<GeneralReportRow> build_general_stock_movement_row(const core::db::StockMovement& movement) {
  const auto sort_dt = parse_general_datetime(movement.date);
  if (!sort_dt) return std::nullopt;
  const QString route = movement.source.trimmed() + QStringLiteral(" -> ") + movement.destination.trimmed();
  QString detail = movement.product_name + QStringLiteral(" | ") + normalize_text(movement.description);
  // Blanks and bars only, as the two halves may each be missing.
  const auto is_edge = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('|'); };
  // Trims both ends by index. An empty name before "Sayım" gives " | Sayım", where `first` stops
  // at 3 and "Sayım" is left. With both halves empty, " | " lets `first` run up to `last`, and
  // mid() takes 0 characters.
  qsizetype first = 0, last = detail.size();
  while (first < last && is_edge(detail[first])) ++first;
  while (last > first && is_edge(detail[last - 1])) --last;
  detail = detail.mid(first, last - first);

  GeneralReportRow row = plain_row(*sort_dt, kDateMinute);
  row.source = QStringLiteral("Stok");
  row.person_account = route.trimmed();
  row.transaction = movement.operation_type.trimmed();
  row.product_detail = detail;
  row.payment_detail = core::format_number(movement.quantity, 3);
  row.depot = route;
  row.record_type = QLatin1String(kStockMovement);
  row.record_id = movement.id;
  return row;
}

// Compares calendar days, so the time in `target_date` plays no part. An empty person name matches
// events that have no person.
bool has_matching_event_row(const std::vector<GeneralReportRow>& existing_rows, const QVariant& person_name,
                            const QDateTime& target_date) {
  const QString target = core::unicode_lower(plain_text(person_name).trimmed());
  const QDate day = target_date.date();
  return std::any_of(existing_rows.begin(), existing_rows.end(), [&](const GeneralReportRow& row) {
    return row.record_type == QLatin1String(kCustomerEvent) &&
           core::unicode_lower(row.person_name.trimmed()) == target && row.sort_dt && row.sort_dt->date() == day;
  });
}

std::optional<GeneralReportRow> build_general_sale_fallback_row(const core::db::Sale& sale) {
  const auto sort_dt = parse_general_datetime(sale.sale_date);
  if (!sort_dt) return std::nullopt;
  QStringList parts, barcodes;
  QString depot;
  // Products that are not an array are passed over; the sale still gets its row, with no product,
  // barcode or depot.
  if (sale.products_sold.is_array()) {
    for (const Json& entry : sale.products_sold) {
      if (!entry.is_object()) continue;
      QString name = member_plain_text(entry, "type");
      if (name.isEmpty()) name = member_plain_text(entry, "urun");
      name = name.trimmed();
      // An entry without a name adds no product text, but its barcode and depot below still count.
      if (!name.isEmpty()) {
        QString part = name;
        const double quantity = safe_float(member_or_null(entry, "quantity"), 0.0);
        const double grams = safe_float(member_or_null(entry, "quantity_gr"), 0.0);
        if (quantity > 0) part += QStringLiteral(" (") + core::format_number(quantity, 3) + QLatin1Char(')');
        if (grams > 0) part += QLatin1Char(' ') + core::format_number(grams, 2) + QStringLiteral(" gr");
        parts << part;
      }
      QString barcode = member_plain_text(entry, "unique_barcode");
      if (barcode.isEmpty()) barcode = member_plain_text(entry, "barkod");
      barcode = barcode.trimmed();
      if (!barcode.isEmpty()) barcodes << barcode;
      // The first entry with a non-blank depot decides for the whole sale; later ones are not
      // read.
      if (depot.isEmpty()) depot = member_plain_text(entry, "depot_name").trimmed();
    }
  }
  GeneralReportRow row = plain_row(*sort_dt, kDateOnly);
  row.source = QStringLiteral("Satış");
  row.person_name = sale.customer_full_name.trimmed();
  row.person_account = row.person_name;
  row.transaction = QStringLiteral("Satış");
  row.product_detail = parts.join(QStringLiteral(" | "));
  row.payment_detail = core::format_number(sale.total_amount, 2) + QLatin1Char(' ') + sale.currency +
                       QStringLiteral(" | ") + sale.payment_method;
  row.depot = depot;
  // The barcode action needs at least two barcodes; with one or none, action_kind stays empty and
  // the row offers no action.
  if (barcodes.size() >= 2) {
    row.action_kind = QStringLiteral("barcodes");
    row.action_payload = barcodes;
  }
  row.record_type = QLatin1String(kSaleFallback);
  row.record_id = sale.id;
  return row;
}

// The test for a leading brace turns plain text away before any parsing. Text that does not parse,
// or an empty object, also gives no payload, which sends the callers down their plain-text path.
std::optional<Json> event_payload(const core::db::CustomerHistoryEvent& event) {
  if (!event.description.trimmed().startsWith(QLatin1Char('{'))) return std::nullopt;
  std::optional<Json> parsed = core::stored_json::read(event.description);
  if (!parsed || !parsed->is_object() || parsed->empty()) return std::nullopt;
  return parsed;
}

ProductDetail build_general_product_detail(const core::db::CustomerHistoryEvent& event,
                                           const std::optional<Json>& payload, const EventTextRules& rules) {
  if (!payload) {
    const QString text = normalize_text(event.description);
    return ProductDetail{text, extract_barcodes_from_text(text)};
  }
  const QString mode = mode_of(payload);
  QString product = member_plain_text(*payload, "main_product");
  // A payload that names no main product shows the event's currency in its place.
  if (product.isEmpty()) product = plain_text(QVariant(event.currency.value_or(QString())));
  product = product.trimmed();
  const double quantity = safe_float(member_or_null(*payload, "main_qty"), 0.0);
  const double grams = safe_float(member_or_null(*payload, "main_total_gram"), 0.0);
  const Json karats = member_or_null(*payload, "main_karats");

  QStringList parts;
  if (!product.isEmpty()) parts << product;
  // The same quantity field is labelled by mode: grams when the mode contains "Scrap", pieces
  // otherwise.
  if (quantity > 0)
    parts << core::format_number(quantity, 3) + QLatin1Char(' ') +
                 (mode.contains(QStringLiteral("Scrap")) ? QStringLiteral("gr") : QStringLiteral("Adet"));
  if (grams > 0) parts << core::format_number(grams, 2) + QStringLiteral(" gr");
  if (karats.is_array() && !karats.empty()) {
    QStringList shown;
    for (const Json& karat : karats) {
      const QString text = karat_text(karat);
      if (!text.trimmed().isEmpty()) shown << text;
    }
    parts << shown.join(QStringLiteral(", "));
  }
  QString text = parts.join(QStringLiteral(" | "));

  const QStringList entries = extract_barcodes_from_json(*payload);
  if (!entries.isEmpty()) {
    // The text shows two barcodes and counts the rest: five entries give the first two and then
    // "+3 barkod". The full list still goes back in barcode_entries for the row's action.
    const QString preview = entries.mid(0, 2).join(QStringLiteral(" | "));
    text = text.isEmpty() ? preview : text + QStringLiteral(" | ") + preview;
    if (entries.size() > 2) text += QStringLiteral(" | +") + QString::number(entries.size() - 2) + QStringLiteral(" barkod");
  }
  // Reached when the payload gave no product, amount, karat or barcode text. The normalized
  // description is set before the rule is called, so a rule that throws leaves a usable text
  // behind.
  if (text.isEmpty()) {
    text = normalize_text(event.description);
    if (rules.bedelli_desc) {
      try {
        text = rules.bedelli_desc(event);
      } catch (const std::exception&) {
        // The description itself stands in.
      }
    }
  }
  return ProductDetail{text, entries};
}

// The first hit wins, and the mode is asked before the title within each test. A mode containing
// both "Product" and "Exchange" therefore counts as the shopping screen. Without a payload the
// upper-cased title decides alone, and a title with none of the words falls to "Cari".
QString build_general_event_source(const QString& event_type, const std::optional<Json>& payload) {
  const QString mode = mode_of(payload);
  const QString title = core::unicode_upper(event_type);
  if (row_contains_any(mode, {"Product", "Ziynet", "Scrap", "Purchase", "Sale", "(POS)"}))
    return QStringLiteral("Alışveriş ekranı");
  // Both spellings are listed because upper-casing may leave the word with a dotless or a dotted
  // capital I.
  if (mode.contains(QStringLiteral("Virman")) || row_contains_any(title, {"VIRMAN", "VİRMAN"})) return QStringLiteral("Virman");
  if (mode.contains(QStringLiteral("Exchange")) || row_contains_any(title, {"EXCHANGE", "ÇEVİR"})) return QStringLiteral("Çeviri");
  if (row_contains_any(title, {"ALIŞ", "SATIŞ", "ALTIN", "HURDA", "ZİYNET"})) return QStringLiteral("Alışveriş ekranı");
  return QStringLiteral("Cari");
}

std::optional<GeneralReportRow> build_general_event_row(const core::db::CustomerHistoryEvent& event,
                                                        const EventTextRules& rules) {
  const auto sort_dt = parse_general_datetime(event.event_date);
  if (!sort_dt) return std::nullopt;
  const std::optional<Json> payload = event_payload(event);
  QString title = event.event_type;
  if (rules.display_event_type) {
    try {
      title = rules.display_event_type(event);
    } catch (const std::exception&) {
      // Back to the stored type, so a failing display rule costs the row its nicer title and not
      // the row itself.
      title = event.event_type;
    }
  }
  const ProductDetail detail = build_general_product_detail(event, payload, rules);

  GeneralReportRow row = plain_row(*sort_dt, kDateMinute);
  if (payload) {
    row.payment_detail = build_general_payment_text(member_or_null(*payload, "exchange_items"));
    row.depot = member_plain_text(*payload, "main_depot").trimmed();
    // Two or more barcodes take the action for themselves. With fewer, the row offers its raw
    // description as the detail, which the plain-text branch below does not do.
    if (detail.barcode_entries.size() > 1) {
      row.action_kind = QStringLiteral("barcodes");
      row.action_payload = detail.barcode_entries;
    } else {
      row.action_kind = QStringLiteral("detail");
      row.action_payload = event.description;
    }
  } else {
    row.depot = extract_depot_from_text(event.description);
    if (detail.barcode_entries.size() > 1) {
      row.action_kind = QStringLiteral("barcodes");
      row.action_payload = detail.barcode_entries;
    }
    const QString currency = currency_of(event);
    static const QStringList money{QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                   QStringLiteral("GBP")};
    // Amounts are written for these four currencies alone; a plain line in another unit leaves
    // payment_detail empty. A debt of 1500 in TRY with no credit gives "Borç 1,500 TRY", and when
    // both are positive the two are joined by " | ".
    if (money.contains(currency)) {
      QStringList parts;
      if (event.debt_original > 0) parts << QStringLiteral("Borç ") + amount_text(event.debt_original, currency);
      if (event.credit_original > 0) parts << QStringLiteral("Alacak ") + amount_text(event.credit_original, currency);
      row.payment_detail = parts.join(QStringLiteral(" | "));
    }
  }
  const RemainingInfo remaining = build_general_remaining_info(event, payload);
  // The source is judged by the title as shown, not by the stored type, so a display rule that
  // changes the title can also change the source.
  row.source = build_general_event_source(title, payload);
  row.person_name = event.person_full_name.trimmed();
  row.person_account = row.person_name;
  row.transaction = title;
  row.product_detail = detail.text;
  row.remaining_text = remaining.label;
  // Both optionals are set for each event row, even to empty texts, so a set value does not mean
  // there is something to show.
  row.remaining_tooltip = remaining.tooltip;
  row.remaining_detail = remaining.detail;
  row.raw_json = payload ? event.description : QString();
  row.record_type = QLatin1String(kCustomerEvent);
  row.record_id = event.id;
  return row;
}

// Amounts outrank the mode, and debt outranks credit when both are positive. Amounts need a
// currency to count; without one, the mode decides.
QString build_general_remaining_label(const core::db::CustomerHistoryEvent& event, const std::optional<Json>& payload) {
  const bool has_currency = !currency_of(event).isEmpty();
  if (event.debt_original > 0 && has_currency) return QStringLiteral("Borç");
  if (event.credit_original > 0 && has_currency) return QStringLiteral("Alacak");
  const QString mode = mode_of(payload);
  // This test comes first, so a mode with words of both groups is labelled "Alacak". "PaidOut"
  // stops here through "Out", while "PaidIn" has none of these words and gets "Borç" from the next
  // test.
  if (row_contains_any(mode, {"Out", "Sale", "PaidOut", "ExchangeReceivable"})) return QStringLiteral("Alacak");
  if (row_contains_any(mode, {"In", "Purchase", "PaidIn", "ExchangePayable"})) return QStringLiteral("Borç");
  return QString();
}

// Picks one source for the remaining balance. POS lines use their amounts and never reach the
// exchange items; other payloads prefer the items and fall back to debt, then credit. When nothing
// fits, all three texts are empty.
RemainingInfo build_general_remaining_info(const core::db::CustomerHistoryEvent& event,
                                           const std::optional<Json>& payload) {
  const QString label = build_general_remaining_label(event, payload);
  const auto or_label = [&](const char* fallback) { return label.isEmpty() ? QString::fromUtf8(fallback) : label; };
  const QString currency = currency_of(event);
  const bool has_currency = !currency.isEmpty();
  const auto debt_side = [&] {
    const QString amount = amount_text(event.debt_original, currency);
    return RemainingInfo{or_label("Borç"), QStringLiteral("Borç: ") + amount, QStringLiteral("Borç detayı\n\n") + amount};
  };
  const auto credit_side = [&] {
    const QString amount = amount_text(event.credit_original, currency);
    return RemainingInfo{or_label("Alacak"), QStringLiteral("Alacak: ") + amount,
                         QStringLiteral("Alacak detayı\n\n") + amount};
  };

  if (mode_of(payload).contains(QStringLiteral("(POS)"))) {
    if (event.debt_original > 0 && has_currency) return debt_side();
    if (event.credit_original > 0 && has_currency) return credit_side();
    // The label may still come from the mode while the tooltip says "Cari Kalan": a mode "Sale
    // (POS)" with a transaction amount but no debt or credit is labelled "Alacak".
    if (event.transaction_amount > 0 && has_currency) {
      const QString amount = amount_text(event.transaction_amount, currency);
      return RemainingInfo{or_label("Cari Kalan"), QStringLiteral("Cari Kalan: ") + amount,
                           QStringLiteral("Cari kalan detayı\n\n") + amount};
    }
    return RemainingInfo{};
  }
  if (payload) {
    const Json items = member_or_null(*payload, "exchange_items");
    QStringList lines;
    if (items.is_array()) {
      for (const Json& item : items) {
        if (!item.is_object()) continue;
        const QString text = format_exchange_item_text(item);
        if (!text.isEmpty()) lines << text;
      }
    }
    // Items that are no objects or give no text do not count; if none is left, the debt and credit
    // below are used. Items "A" and "B" under "Borç" give the tooltip "Borç: A | B" and a detail
    // with one item per line.
    if (!lines.isEmpty()) {
      const QString header = or_label("Cari Kalan");
      return RemainingInfo{header, header + QStringLiteral(": ") + lines.join(QStringLiteral(" | ")),
                           header + QStringLiteral(" detayı\n\n") + lines.join(QLatin1Char('\n'))};
    }
  }
  if (event.debt_original > 0 && has_currency) return debt_side();
  if (event.credit_original > 0 && has_currency) return credit_side();
  return RemainingInfo{};
}

// The end is stretched to 23:59:59 of its day, whatever time `end_dt` carries. The start is used
// as given, so the caller must pass the day's 00:00 to have that day in full.
GeneralRowCollector::GeneralRowCollector(const QDateTime& start_dt, const QDateTime& end_dt)
    : start_(start_dt), end_(end_dt.date(), QTime(23, 59, 59)) {}

// An unreadable date counts as outside the period, so callers may dereference the moment once this
// returns true.
bool GeneralRowCollector::in_period(const std::optional<QDateTime>& moment) const {
  return moment && start_ <= *moment && *moment <= end_;
}

// `moment` must hold a value, as it is dereferenced without a test. The id's text goes into the
// pool, and the key keeps a reference to it.
void GeneralRowCollector::add(const std::optional<QDateTime>& moment, RowSource source, const QString& id) {
  keys_.keys.push_back(GeneralRowKey{moment->toMSecsSinceEpoch(), keys_.ids.add(id), source});
}

void GeneralRowCollector::add_sales(const std::vector<core::db::Sale>& sales) {
  // Lines already added were matched without these sales, so a sale coming later would show up
  // beside its own ledger line.
  if (events_added_) throw std::logic_error("sales must reach the general report's rows before its ledger lines");
  for (const core::db::Sale& sale : sales) {
    const auto moment = parse_general_datetime(sale.sale_date);
    if (!in_period(moment)) continue;
    PersonDay person_day{core::unicode_lower(sale.customer_full_name.trimmed()), moment->date().toJulianDay()};
    // Sales of one person on one day share an entry. Inserting it again sets it back to false,
    // which loses nothing because no ledger line can have marked it yet.
    sale_days_.insert(person_day, false);
    sales_.push_back({*moment, sale.id, std::move(person_day)});
  }
}

void GeneralRowCollector::add_events(const std::vector<core::db::CustomerHistoryEvent>& events) {
  // Set before the loop, so even an empty batch closes the door for sales.
  events_added_ = true;
  for (const core::db::CustomerHistoryEvent& event : events) {
    const auto moment = parse_general_datetime(event.event_date);
    if (!in_period(moment)) continue;
    // With no sales to match, the lower-casing and lookup for each line are skipped.
    if (!sale_days_.isEmpty()) {
      const auto it =
          sale_days_.find({core::unicode_lower(event.person_full_name.trimmed()), moment->date().toJulianDay()});
      // The entry is marked and not removed, so finish() can still look it up for each sale that
      // shares it.
      if (it != sale_days_.end()) it.value() = true;
    }
    add(moment, RowSource::CustomerEvent, event.id);
  }
}

// Reading the batch backwards hands over the oldest first, the order the stable sort keeps for
// equal moments. This works within one call only. There is no period test here, so a movement
// outside the period would get a row.
void GeneralRowCollector::add_transactions(const std::vector<core::db::FinancialTransaction>& transactions) {
  // An account's movements come newest first.
  for (const core::db::FinancialTransaction& transaction : std::ranges::reverse_view(transactions)) {
    if (is_customer_related_financial_transaction(transaction)) continue;
    if (const auto moment = parse_general_datetime(transaction.transaction_date))
      add(moment, RowSource::FinancialTransaction, transaction.id);
  }
}

// Depot names are compared exactly, apart from blanks around the movement's own names, so the list
// must hold them trimmed and in the same letter case.
void GeneralRowCollector::add_stock_movements(const std::vector<core::db::StockMovement>& movements,
                                              const QStringList& accessible_depots) {
  for (const core::db::StockMovement& movement : movements) {
    const auto moment = parse_general_datetime(movement.date);
    if (!in_period(moment)) continue;
    if (should_include_general_stock_movement(movement, accessible_depots))
      add(moment, RowSource::StockMovement, movement.id);
  }
}

// Call once, after all records are in: it empties the collector and moves the keys out.
GeneralRowKeys GeneralRowCollector::finish() {
  // One ledger line covers all sales of its person on that day: two sales and one line give no
  // fallback row. Without a line, both sales get one.
  for (const PendingSale& sale : sales_)
    if (!sale_days_.value(sale.person_day)) add(sale.moment, RowSource::SaleFallback, sale.id);
  sales_.clear();
  sale_days_.clear();
  // Each source arrives in the order its lines were written, so rows of one moment and kind keep it.
  std::stable_sort(keys_.keys.begin(), keys_.keys.end(), [](const GeneralRowKey& a, const GeneralRowKey& b) {
    // Equal milliseconds fall back to the enum's order, so a ledger line stands before a stock
    // movement of the same moment, whichever was added first. Reordering RowSource would reorder
    // the report.
    if (a.moment_ms != b.moment_ms) return a.moment_ms < b.moment_ms;
    return a.source < b.source;
  });
  // The keys live as long as the report's pages, so the spare room left by push_back is given
  // back.
  keys_.keys.shrink_to_fit();
  // A member is not moved on return by itself; without std::move the keys and the pool would be
  // copied. They leave together because a key's id can be read only through its pool.
  return std::move(keys_);
}

}  // namespace reports::general
