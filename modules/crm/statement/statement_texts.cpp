/*
 * Turns a ledger line and its JSON record into the texts people read: a title, a product label and
 * a one-line summary. The overloads that take only the event parse its description themselves; the
 * others take one already parsed, so a caller needing several texts parses once. Counter-values
 * pass through one filter, which the balances use as well, so the summary and the nets count the
 * same items.
 */
#include "modules/crm/statement/statement_texts.h"

#include "core/config.h"
#include "core/records/records_people.h"
#include "core/stored_json.h"
#include "modules/crm/history_description.h"
#include "modules/crm/statement/edited_line.h"
#include "modules/crm/stock_labels.h"
#include "modules/crm/value_readers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace crm {
namespace {

using Json = nlohmann::ordered_json;

// Gives null for a missing key or a value that is no object. The pointer leads into the object
// passed in and is good only while that lives unchanged.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

QString statement_number_text(double value, int precision) { return core::format_number(QVariant(value), precision); }

bool is_text_currency(const QString& code) { return core::SUPPORTED_CURRENCIES().contains(code); }

// `details_json` as the weight fallback reads it: a list, one object, or a text holding either.
Json details_rows(const Json* value) {
  if (!value) return Json::array();
  Json rows = *value;
  // A text that cannot be read becomes a null value, which the last line turns into an empty list,
  // so the caller can loop over the result in every case.
  if (rows.is_string()) rows = core::stored_json::read(rows.get_ref<const std::string&>()).value_or(Json());
  if (rows.is_object()) return Json::array({std::move(rows)});
  return rows.is_array() ? rows : Json::array();
}

double gram_sum(const Json& rows) {
  double total = 0.0;
  for (const Json& row : rows) {
    if (row.is_object()) total += json_member_number(row, "gram");
  }
  return total;
}

QString quantity_text(double quantity, const QString& mode) {
  if (quantity <= 0) return QString();
  if (mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet"))) {
    const double whole = std::trunc(quantity);
    // Whole counts drop their decimals: 3 gives "3 Adet", while 2.5 gives "2.500 Adet". The
    // allowance lets a count a hair above a whole number pass as whole.
    if (quantity - whole < 1e-9) return QString::number(whole, 'f', 0) + QStringLiteral(" Adet");
    return statement_number_text(quantity, 3) + QStringLiteral(" Adet");
  }
  if (mode.contains(QLatin1String("Scrap"))) return statement_number_text(quantity, 3) + QStringLiteral(" gr");
  return statement_number_text(quantity, 3);
}

}  // namespace

bool is_json_description(const QString& description) {
  // Looks at the first non-blank character only; whether the text parses is a separate question,
  // answered by the parsed description.
  return description.trimmed().startsWith(QLatin1Char('{'));
}

// Keeps the items that have a text type and an amount above zero. Each result points into the
// record, so the record must outlive the returned list.
std::vector<CounterValue> usable_counter_values(const Json& record) {
  std::vector<CounterValue> out;
  const Json* items = member(record, "exchange_items");
  if (!items || !items->is_array()) return out;
  int position = 0;
  for (const Json& item : *items) {
    // Counted before any item is skipped, so the position is the place in the stored list: if the
    // first of two items is unusable, the second still has position 1. The balances rely on this
    // to tell the given leg of an exchange from the rest.
    const int here = position++;
    if (!item.is_object()) continue;
    const Json* type = member(item, "type");
    if (!type || !type->is_string()) continue;
    const QString type_text = json_text(*type);
    const double amount = json_member_number(item, "amount");
    if (type_text.isEmpty() || !(amount > 0)) continue;
    out.push_back(CounterValue{here, type_text, amount, &item});
  }
  return out;
}

QString _format_main_product_label(const QVariant& product, const QString& mode) {
  const QString text = _normalize_text(product).trimmed();
  if (text.isEmpty()) return text;
  QString digits = text;
  digits.replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' '));
  const bool only_digits =
      !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
  // A product named by digits alone is shown as a fineness, but only in a gold product mode: "22"
  // becomes "22 Ayar" there and stays "22" under a scrap mode.
  if (only_digits && mode.contains(QLatin1String("Product"))) return text + QStringLiteral(" Ayar");
  return text;
}

QString _get_display_event_type(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event) {
  return _get_display_event_type(lang, event, HistoryDescription::read(event.description));
}

QString _get_display_event_type(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event,
                                const HistoryDescription& description) {
  const QString stored = _normalize_text(event.event_type);
  if (!description.is_json()) return stored;
  const QString title = _get_stock_event_title_for_mode(lang, description.mode(), stored);
  // The stored type stands in when the mode has no title of its own, so a known type is never
  // replaced by a blank.
  return title.isEmpty() ? stored : title;
}

QString _build_bedelli_desc(const core::db::CustomerHistoryEvent& event) {
  return _build_bedelli_desc(event, HistoryDescription::read(event.description));
}

QString _build_bedelli_desc(const core::db::CustomerHistoryEvent& event, const HistoryDescription& description) {
  if (!description.is_json()) return event.description;
  // A corrected line reads as its own text; its record is only what it moved.
  if (is_edited_record(description)) return _normalize_text(description.text("main_desc"));
  const Json& record = description.object();
  const QString mode = description.mode();
  QString product = description.main_product();
  // Without a product the currency serves as the label, so a money record still says what was
  // moved.
  if (product.isEmpty()) product = _normalize_text(event.currency.value_or(QString()));
  const QString label = _format_main_product_label(product, mode);

  const double quantity = description.main_qty();
  double weight = description.main_total_gram();
  // The weight is sought in three places, each only when the one before gave nothing: the record's
  // total, its detail rows, then its counter-values. A total of 0 with detail rows of 2.5 and 3
  // gives 5.5, and the counter-values are not asked.
  if (weight <= 0) weight += gram_sum(details_rows(member(record, "details_json")));
  if (weight <= 0) {
    const Json* items = member(record, "exchange_items");
    if (items && items->is_array()) weight += gram_sum(*items);
  }

  QStringList main_parts;
  // Empty pieces are dropped, so no stray blanks appear. Quantity 2, weight 7.5 and product "22"
  // in a gold product mode read "2 Adet (7.50 gr) 22 Ayar".
  for (const QString& part : {quantity_text(quantity, mode),
                              weight > 0 ? QStringLiteral("(") + statement_number_text(weight, 2) + QStringLiteral(" gr)") : QString(),
                              label}) {
    if (!part.isEmpty()) main_parts << part;
  }
  QString main_line = main_parts.join(QLatin1Char(' ')).trimmed();
  if (main_line.isEmpty()) main_line = description.text("main_desc");

  QStringList counter_texts;
  double net_gram = 0.0;
  for (const CounterValue& value : usable_counter_values(record)) {
    const double gram = json_member_number(*value.item, "gram");
    const QString karat = exchange_item_karat(*value.item);
    QStringList details;
    if (gram > 0) details << statement_number_text(gram, 2) + QStringLiteral(" gr");
    if (!karat.isEmpty()) details << karat;
    // An amount of 2 with gram 3.5 and karat "22K" reads "2.000 <type> (3.50 gr, 22K)".
    QString text = statement_number_text(value.amount, 3) + QLatin1Char(' ') + value.type;
    if (!details.isEmpty()) text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    counter_texts << text;
    // The sum takes the amount of each item that is no currency, not its "gram" member. It is
    // built for every mode but shown only for exchanges.
    if (!is_text_currency(value.type)) net_gram += value.amount;
  }

  QStringList parts;
  if (!main_line.isEmpty()) parts << main_line;
  if (!counter_texts.isEmpty()) parts << QStringLiteral("Bedel: ") + counter_texts.join(QStringLiteral(" + "));
  if (net_gram > 0 && mode.contains(QLatin1String("Exchange")))
    parts << QStringLiteral("Net Gram: ") + statement_number_text(net_gram, 3) + QStringLiteral(" gr");
  // A record that yields no piece at all shows its stored text, so the cell does not go blank.
  return parts.isEmpty() ? event.description : parts.join(QStringLiteral(" | "));
}

}  // namespace crm
