/*
 * Prices a basket and its taxes into a JSON snapshot, and turns such a snapshot into a record.
 * compute_snapshot works in a fixed order: lines are priced, selected taxes split into fixed and
 * percent, percent taxes computed per line, fixed ones once for the whole basket, and the totals
 * summed last. Amounts are added as Decimals already rounded to two places and become doubles on
 * entering the JSON. create_tax_application_payload takes its totals from the snapshot and
 * recomputes nothing.
 */
#include "modules/tax/tax_engine.h"

#include "core/records/data_manager.h"
#include "core/errors.h"
#include "core/json_writer.h"

#include <QMap>
#include <QStringList>

#include <cmath>
#include <string>
#include <vector>

namespace tax {

using core::Decimal;
using core::json::value_text;

namespace {

// The pointer leads into `object` and lasts no longer than it. Null means the key is absent; a
// stored JSON null still gives a pointer.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

Json member_or_null(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return v ? *v : Json();
}

// The breakdown keeps a tax's rate as the plain number it was defined with; a text that is not one
// stops the computation, as the selection dialog always supplies numbers.
double plain_rate(const Json& tax) {
  const Json* rate = member(tax, "rate");
  // A missing or null rate counts as 0 and true as 1, whereas _to_decimal gives its default for
  // booleans.
  if (!rate || rate->is_null()) return 0.0;
  if (rate->is_boolean()) return rate->get<bool>() ? 1.0 : 0.0;
  if (rate->is_number()) return rate->get<double>();
  if (rate->is_string()) {
    const std::optional<Decimal> parsed = Decimal::parse(QString::fromStdString(rate->get<std::string>()).trimmed());
    if (parsed) return parsed->to_double();
  }
  throw core::ValidationError(QStringLiteral("Vergi oranı sayı değil: ") + value_text(*rate));
}

const Json& list_argument(const Json& value, const char* name) {
  // Static because a reference is returned: a local empty list would be gone by the time the
  // caller loops over it.
  static const Json empty = Json::array();
  if (value.is_null()) return empty;
  if (!value.is_array()) {
    throw core::ValidationError(QStringLiteral("'%1' bir liste olmalı").arg(QString::fromLatin1(name)));
  }
  return value;
}

void require_map(const Json& value, const char* what) {
  if (!value.is_object()) {
    throw core::ValidationError(QStringLiteral("%1 bir sözlük olmalı: ").arg(QString::fromLatin1(what)) +
                                value_text(value));
  }
}

double as_double(const Decimal& value) { return value.to_double(); }

}  // namespace

Decimal _to_decimal(const Decimal& value, const Decimal& default_value) {
  (void)default_value;
  return value;
}

Decimal _to_decimal(const Json& value, const Decimal& default_value) {
  if (value.is_null()) return default_value;
  QString text;
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return default_value;
    return Decimal::from_double(d);
  }
  if (value.is_number_integer()) {
    // Unsigned values are read as such, since one above the signed 64-bit maximum would turn
    // negative.
    text = value.is_number_unsigned() ? QString::number(value.get<unsigned long long>())
                                      : QString::number(value.get<long long>());
  } else if (value.is_string()) {
    text = QString::fromStdString(value.get<std::string>());
  } else {
    // Booleans, lists and maps have no number text.
    return default_value;
  }
  // The comma is taken as a decimal mark, not a thousands separator: "12,5" reads as 12.5 and
  // "1,234" as 1.234.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<Decimal> parsed = Decimal::parse_rounded(text);
  return parsed ? *parsed : default_value;
}

Decimal _money(const Decimal& value) { return value.quantize(2, core::Rounding::HalfUp); }

TaxEngine::TaxEngine(core::db::DataManager& dm) : data_manager(dm), profile_id(dm.profile_id) {}

Json TaxEngine::compute_snapshot(const Json& items, const std::optional<QString>& currency,
                                 const Json& selected_taxes, const QString& customer_name, const QString& note,
                                 bool apply_taxes) const {
  QString code = currency.value_or(QString());
  // The default is applied twice: here for a missing or empty code, and after trimming for one
  // made of blanks.
  if (code.isEmpty()) code = QStringLiteral("TRY");
  code = code.trimmed();
  if (code.isEmpty()) code = QStringLiteral("TRY");

  struct Line {
    Json entry;
    Decimal subtotal;
  };
  std::vector<Line> lines;
  Decimal subtotal(0);
  for (const Json& item : list_argument(items, "items")) {
    require_map(item, "Sepet kalemi");
    const QString name = value_text(member_or_null(item, "name")).trimmed();
    const Decimal qty = _to_decimal(member_or_null(item, "qty"));
    const Decimal unit_price = _to_decimal(member_or_null(item, "unit_price"));
    // The line is priced from the unrounded unit price; the rounded one is for display only.
    const Decimal line_subtotal = _money(qty * unit_price);
    subtotal += line_subtotal;
    Json entry = Json::object();
    entry["name"] = name.toStdString();
    entry["qty"] = as_double(qty);
    // Three at 0.335 make 1.005, kept as 1.01; from the displayed price of 0.34 they would make
    // 1.02.
    entry["unit_price"] = as_double(_money(unit_price));
    entry["line_subtotal"] = as_double(line_subtotal);
    lines.push_back({std::move(entry), line_subtotal});
  }

  std::vector<const Json*> selection;
  // With apply_taxes off the selected taxes are not looked at, so a malformed list raises nothing.
  if (apply_taxes) {
    for (const Json& t : list_argument(selected_taxes, "selected_taxes")) {
      require_map(t, "Seçili vergi");
      selection.push_back(&t);
    }
  }
  std::vector<const Json*> fixed_taxes;
  std::vector<const Json*> percent_taxes;
  for (const Json* t : selection) {
    // Case is ignored, and whatever is not "fixed", a missing type included, counts as percent.
    const QString type = value_text(member_or_null(*t, "type")).toLower();
    (type == QLatin1String("fixed") ? fixed_taxes : percent_taxes).push_back(t);
  }

  // Taxes sharing an id share one running total, as the breakdown is keyed by id.
  QMap<QString, Decimal> running;
  for (const Json* t : percent_taxes) running.insert(value_text(member_or_null(*t, "id")), Decimal(0));
  Decimal percent_total(0);

  Json line_list = Json::array();
  for (Line& line : lines) {
    const Decimal base = line.subtotal;
    Decimal line_tax(0);
    Json tax_items = Json::array();
    // Each percent tax is taken on the line's own subtotal, not on top of the others: 10% and 5%
    // on 200 give 20 and 10, a line total of 230. Rounding happens per line, so three lines of
    // 0.33 at 10% give 0.09 in tax, where 0.99 at once would give 0.10.
    for (const Json* t : percent_taxes) {
      const Decimal rate = _to_decimal(member_or_null(*t, "rate"));
      const Decimal amount = _money(base * rate / Decimal(100));
      // An amount that rounds to zero is left out of this line, yet the tax keeps its entry in the
      // breakdown.
      if (!amount.is_zero()) {
        Json ti = Json::object();
        ti["tax_id"] = member_or_null(*t, "id");
        ti["amount"] = as_double(amount);
        tax_items.push_back(std::move(ti));
      }
      running[value_text(member_or_null(*t, "id"))] += amount;
      line_tax += amount;
    }
    percent_total += line_tax;
    line.entry["line_tax_total"] = as_double(_money(line_tax));
    line.entry["line_total"] = as_double(_money(base + line_tax));
    line.entry["tax_items"] = std::move(tax_items);
    line_list.push_back(std::move(line.entry));
  }

  Decimal fixed_total(0);
  Json fixed_items = Json::array();
  Json breakdown = Json::array();
  // Fixed taxes stand outside the lines: they count once, even for an empty basket, and are in no
  // line_total, so the line totals add up to the grand total less fixed_total.
  for (const Json* t : fixed_taxes) {
    const Decimal amount = _money(_to_decimal(member_or_null(*t, "rate")));
    fixed_total += amount;
    Json fi = Json::object();
    fi["tax_id"] = member_or_null(*t, "id");
    fi["amount"] = as_double(amount);
    fixed_items.push_back(std::move(fi));
    Json entry = Json::object();
    entry["tax_id"] = member_or_null(*t, "id");
    entry["name"] = member_or_null(*t, "name");
    entry["type"] = "fixed";
    entry["rate"] = plain_rate(*t);
    entry["amount"] = as_double(amount);
    breakdown.push_back(std::move(entry));
  }
  for (const Json* t : percent_taxes) {
    Json entry = Json::object();
    entry["tax_id"] = member_or_null(*t, "id");
    entry["name"] = member_or_null(*t, "name");
    entry["type"] = "percent";
    entry["rate"] = plain_rate(*t);
    // Two percent taxes with one id both show their joint sum here, which is why tax_total is
    // built from percent_total and not from these entries.
    entry["amount"] = as_double(running.value(value_text(member_or_null(*t, "id"))));
    breakdown.push_back(std::move(entry));
  }

  const Decimal tax_total = percent_total + fixed_total;
  const Decimal grand_total = subtotal + tax_total;

  QStringList names;
  // Names keep the order of selection, while the breakdown lists fixed taxes before percent ones.
  for (const Json* t : selection) names << value_text(member_or_null(*t, "name"));

  Json snapshot = Json::object();
  snapshot["version"] = SNAPSHOT_VERSION;
  // Asking for taxes with an empty selection is recorded as false.
  snapshot["apply_taxes"] = apply_taxes && !selection.empty();
  snapshot["currency"] = code.toStdString();
  snapshot["customer_name"] = customer_name.trimmed().toStdString();
  snapshot["note"] = note.trimmed().toStdString();
  snapshot["subtotal"] = as_double(_money(subtotal));
  snapshot["tax_total"] = as_double(_money(tax_total));
  snapshot["grand_total"] = as_double(_money(grand_total));
  snapshot["applied_taxes_summary"] = names.join(QStringLiteral(", ")).toStdString();
  snapshot["taxes"] = std::move(breakdown);
  snapshot["fixed_items"] = std::move(fixed_items);
  snapshot["lines"] = std::move(line_list);
  return snapshot;
}

core::db::TaxApplication TaxEngine::create_tax_application_payload(
    const QString& source_table, const QString& source_id, const Json& snapshot,
    const std::optional<QString>& tax_application_id) const {
  const Json empty = Json::object();
  // A snapshot that is not an object leaves the totals at _to_decimal's default, while
  // snapshot_json still receives the value as it came.
  const Json& snap = snapshot.is_object() ? snapshot : empty;
  QString code = value_text(member_or_null(snap, "currency"));
  if (code.isEmpty()) code = QStringLiteral("TRY");
  auto total = [&](const char* key) { return _to_decimal(member_or_null(snap, key)).to_double(); };
  core::db::TaxApplication app{
      .source_table = source_table,
      .source_id = source_id,
      .subtotal = total("subtotal"),
      .tax_total = total("tax_total"),
      .grand_total = total("grand_total"),
      .currency = code,
      .snapshot_json = snapshot,
  };
  // A missing or empty id leaves the one the record was built with.
  if (tax_application_id && !tax_application_id->isEmpty()) app.id = *tax_application_id;
  app.profile_id = profile_id;
  return app;
}

}  // namespace tax
