// Line totals, tax snapshots and counter-value equivalents of customer postings, in floating
// point without rounding (only the tax engine rounds).

#include "core/config.h"
#include "core/logging.h"
#include "core/records/records_money.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/value_readers.h"
#include "modules/tax/tax_engine.h"
#include "modules/tax/tax_managers.h"

#include <QMap>

namespace crm {

using namespace quick;

namespace {

// Factor from a piece's currency to the entry's; a missing rate between two codes is never 1.
double line_factor(const QuickEntryServices& services, const QString& from, const QString& to) {
  // Equal codes need no lookup, so entries in a single currency work even without a currency
  // manager.
  if (from == to) return 1.0;
  if (!services.currency_manager)
    throw core::ValidationError(QStringLiteral("Kur bulunamadı: ") + from + QStringLiteral(" -> ") + to);
  return services.currency_manager->require_exchange_rate(from, to);
}

// A number, or a text in plain decimal notation; absent or empty counts 0, anything else nothing.
std::optional<double> plain_number(const QVariant& value) {
  // Keeps "nothing entered" apart from "not readable": an empty text is 0, whereas "12,5" gives no
  // value and leaves the decision to the caller.
  if (value.isNull()) return 0.0;
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return 0.0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
  }
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

}  // namespace

// Takes the total from the pieces if there are any, otherwise from quantity times price, otherwise
// from the scrap's fine grams at the live rate. If none of these applies, the total is 0. Both
// results are in the entry's currency.
std::pair<double, double> _compute_cari_stock_totals(const QuickEntryServices& services, QVariantMap& data) {
  const double quantity = _safe_to_float(data.value(QStringLiteral("quantity")), 0.0);
  double unit_price = _safe_to_float(data.value(QStringLiteral("price")), 0.0);
  QString currency = text_of(data.value(QStringLiteral("currency"))).trimmed();
  if (currency.isEmpty()) currency = QStringLiteral("TRY");
  const double live_rate = _safe_to_float(data.value(QStringLiteral("live_rate")), 0.0);
  const QVariantList pieces = list_of(data, QStringLiteral("gold_details"));

  double total = 0.0;
  if (!pieces.isEmpty()) {
    for (const QVariant& element : pieces) {
      const QVariantMap piece = element.toMap();
      double line_price = _safe_to_float(piece.value(QStringLiteral("line_price")), 0.0);
      QString line_currency = text_of(piece.value(QStringLiteral("line_currency"))).trimmed();
      if (line_currency.isEmpty()) line_currency = currency;
      // A piece without its own price is valued by fine gold first: 2 fine grams at a live rate of
      // 2500 give 5000. Lacking either figure, gross grams times unit price is used, so 3 grams at
      // 1800 give 5400.
      if (line_price <= 0) {
        const double has_gram = _safe_to_float(piece.value(QStringLiteral("has_gram")), 0.0);
        line_price = live_rate > 0 && has_gram > 0
                         ? has_gram * live_rate
                         : _safe_to_float(piece.value(QStringLiteral("gram")), 0.0) * unit_price;
      }
      // Each piece is converted before it is added, as pieces may be priced in different
      // currencies. A line price of 100 with a factor of 30 adds 3000.
      total += line_price * line_factor(services, line_currency, currency);
    }
  } else if (quantity > 0 && unit_price > 0) {
    total = quantity * unit_price;
  } else {
    const double scrap_has_gram = _safe_to_float(data.value(QStringLiteral("scrap_has_gram")), 0.0);
    if (scrap_has_gram > 0 && live_rate > 0) total = scrap_has_gram * live_rate;
  }
  // The unit price is derived again from the total so that the two agree: 5400 over a quantity of
  // 3 gives 1800. Without a quantity or a total, the price that was entered is kept.
  if (quantity > 0 && total > 0) unit_price = total / quantity;
  // Stored back because other readers of the map, such as _build_tax_snapshot_for_cari, take the
  // price from this key.
  data.insert(QStringLiteral("price"), unit_price);
  return {total, unit_price};
}

// An empty object means that no tax applies, and _persist_tax_application writes nothing for it. A
// failure of the tax engine is raised as an error and never returned as an empty object.
Json _build_tax_snapshot_for_cari(const QuickEntryServices& services, const QString& mode,
                                  const QString& person_name, const QVariantMap& data) {
  const QVariantList selected = list_of(data, QStringLiteral("selected_taxes"));
  // Taxes must be asked for explicitly: a missing apply_taxes counts as false, and the flag has no
  // effect without selected taxes.
  if (!flag(data, QStringLiteral("apply_taxes"), false) || selected.isEmpty()) return Json::object();
  if (!services.tax_engine) return Json::object();

  Json items = Json::array();
  const QString product = text_of(data.value(QStringLiteral("product")));
  if (!product.isEmpty()) {
    const std::optional<double> quantity = plain_number(data.value(QStringLiteral("quantity")));
    const std::optional<double> price = plain_number(data.value(QStringLiteral("price")));
    const bool readable = quantity && price;
    if (readable && *quantity > 0)
      items.push_back(Json{{"name", product.toStdString()}, {"qty", *quantity}, {"unit_price", *price}});
  } else if (data.contains(QStringLiteral("amount"))) {
    // An entry without a product is taxed as a single item, named after its mode, with quantity 1
    // and the whole amount as its price.
    const double amount = plain_number(data.value(QStringLiteral("amount"))).value_or(0.0);
    if (amount > 0) items.push_back(Json{{"name", mode.toStdString()}, {"qty", 1}, {"unit_price", amount}});
  }
  if (items.empty()) return Json::object();

  QString currency = text_of(data.value(QStringLiteral("currency")));
  // The entry's own currency comes first, then the display currency, and TRY only when both are
  // empty.
  if (currency.isEmpty()) currency = services.display_currency;
  if (currency.isEmpty()) currency = QStringLiteral("TRY");
  const QString description = text_of(data.value(QStringLiteral("description"))).trimmed();
  try {
    return services.tax_engine->compute_snapshot(items, currency, json_of(QVariant(selected)), person_name,
                                                 description.isEmpty() ? mode : description, true);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("[TAX] Cari tax snapshot compute failed: ") +
                                        QString::fromUtf8(error.what());
    // Taxes were chosen: storing the entry without them would be a wrong posting.
    throw core::ValidationError(QStringLiteral("Vergi hesaplanamadı; işlem kaydedilmedi."));
  }
}

void _persist_tax_application(const QuickEntryServices& services, const QString& source_table,
                              const QString& source_id, const Json& tax_snapshot, core::Cursor& cursor) {
  if (!tax_snapshot.is_object() || tax_snapshot.empty()) return;
  const auto applied = tax_snapshot.find("apply_taxes");
  // The type is tested before get<bool>, which would throw on a value that is not a boolean. Only
  // a literal true lets the record be written.
  if (applied == tax_snapshot.end() || !applied->is_boolean() || !applied->get<bool>()) return;
  if (!services.tax_engine || !services.tax_application_manager) return;
  const core::db::TaxApplication application =
      services.tax_engine->create_tax_application_payload(source_table, source_id, tax_snapshot);
  // Written through the caller's cursor, so it belongs to the same transaction as the record named
  // by source_table and source_id.
  services.tax_application_manager->add_item(application, &cursor);
}

// Sums the money rows by currency and answers only if exactly one currency remains. Rows of 3000
// and 1000 TRY give 4000 TRY, while 3000 TRY with 50 USD gives nothing, and post_stock_entry then
// keeps its computed total.
std::optional<std::pair<double, QString>> _derive_paid_cash_equivalent(const QVariant& exchange_items) {
  QMap<QString, double> totals;
  const QVariantList rows = exchange_items.typeId() == QMetaType::QVariantList ? exchange_items.toList() : QVariantList();
  for (const QVariant& element : rows) {
    if (element.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap row = element.toMap();
    // Trimming and uppercasing bring "usd " and "USD" under one key; otherwise they would count as
    // two currencies and the result would be nothing.
    const QString code = text_of(row.value(QStringLiteral("type"))).trimmed().toUpper();
    const double amount = _safe_to_float(row.value(QStringLiteral("amount")), 0.0);
    // Rows whose type is not a supported currency, or whose amount is not above 0, are skipped and
    // do not count as a second currency.
    if (amount > 0 && core::SUPPORTED_CURRENCIES().contains(code)) totals[code] += amount;
  }
  if (totals.size() != 1) return std::nullopt;
  return std::make_pair(totals.first(), totals.firstKey());
}

}  // namespace crm
