// Readers of the quick window's result map shared by the quick entry posting.

#include "core/config.h"
#include "core/json_writer.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/quick_entry_internal.h"

#include <QDate>
#include <QStringList>

#include <array>

namespace crm {

// Turns the loosely typed values of the entry map into definite ones and supplies checks and
// conversions for the posting code. Absent or null input mostly yields an empty or default value,
// while a needed manager that is absent, or an incomplete pair of sides, throws. The heading lines
// listed here are what is_asset_text rejects, and check_two_sides relies on that to refuse a
// heading picked as an asset.
const QStringList& asset_heading_lines() {
  static const QStringList lines{QStringLiteral("--- PARA BİRİMLERİ ---"), QStringLiteral("--- ALTIN ÜRÜNLER ---"),
                                 QStringLiteral("--- ZİYNETLER ---"), QStringLiteral("--- HURDALAR ---")};
  return lines;
}

namespace quick {

QString text_of(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// A mode with neither word falls through to the gold products' manager; the word "Product" itself
// is not checked.
stock::StockManager& entry_stock_manager(const QuickEntryServices& services, const QString& mode) {
  if (mode.contains(QLatin1String("Ziynet"))) return need(services.ziynet_stock_manager, "ziynet_stock_manager");
  if (mode.contains(QLatin1String("Scrap"))) return need(services.scrap_stock_manager, "scrap_stock_manager");
  return need(services.stock_manager, "stock_manager");
}

bool flag(const QVariantMap& data, const QString& key, bool absent) {
  const auto it = data.constFind(key);
  if (it == data.constEnd() || it->isNull()) return absent;
  // Follows Qt's conversion, so the texts "false", "0" and "" are false and other text is true.
  return it->toBool();
}

// A single value is not wrapped: a lone text gives an empty list, not a list of one.
QVariantList list_of(const QVariantMap& data, const QString& key) {
  const QVariant value = data.value(key);
  if (value.typeId() == QMetaType::QVariantList) return value.toList();
  if (value.typeId() == QMetaType::QStringList) {
    QVariantList out;
    for (const QString& text : value.toStringList()) out << text;
    return out;
  }
  return {};
}

std::optional<std::pair<QString, QString>> pair_of(const QVariant& value) {
  QStringList parts;
  if (value.typeId() == QMetaType::QStringList) {
    parts = value.toStringList();
  } else if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant& element : value.toList()) parts << text_of(element);
  }
  // Elements after the second are ignored, and a shorter list gives nothing instead of a
  // half-filled pair.
  if (parts.size() < 2) return std::nullopt;
  return std::make_pair(parts.at(0), parts.at(1));
}

QString entry_date_text(const QVariantMap& data) {
  const QString given = text_of(data.value(QStringLiteral("date")));
  // Today is used only when the key is missing. A key that is present but null gives an empty
  // text.
  return data.contains(QStringLiteral("date")) ? given : QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

bool is_asset_text(const QString& text) {
  const QString trimmed = text.trimmed();
  return !trimmed.isEmpty() && !asset_heading_lines().contains(trimmed);
}

Json json_of(const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantMap) {
    // A counter-value row is written amount, type, gram, karat as the window builds it; a map
    // loses that order, so it is laid out again here, any other key after them.
    static const std::array<const char*, 4> kRowOrder = {"amount", "type", "gram", "karat"};
    const QVariantMap map = value.toMap();
    Json out = Json::object();
    for (const char* key : kRowOrder)
      if (map.contains(QLatin1String(key))) out[key] = json_of(map.value(QLatin1String(key)));
    // QVariantMap iterates by sorted key, which would give amount, gram, karat, type. The known
    // keys are therefore written first and skipped here, and the rest follow alphabetically.
    // Nested maps get the same treatment through the recursion.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
      if (!out.contains(it.key().toStdString())) out[it.key().toStdString()] = json_of(it.value());
    return out;
  }
  if (value.typeId() == QMetaType::QVariantList) {
    Json out = Json::array();
    for (const QVariant& element : value.toList()) out.push_back(json_of(element));
    return out;
  }
  return core::json::from_variant(value);
}

void check_two_sides(const QString& out_type, double out_amount, const QString& in_type, double in_amount) {
  // Negated comparisons refuse a NaN amount along with zero and negative ones.
  if (!is_asset_text(out_type) || !is_asset_text(in_type) || !(out_amount > 0) || !(in_amount > 0))
    throw core::ValidationError(QStringLiteral("Eksik veri: Miktar veya tür girilmedi."));
}

double to_base(const QuickEntryServices& services, double amount, const QString& currency) {
  // Without a currency manager the amount is returned unchanged, as if it were already in base
  // currency.
  return services.currency_manager ? services.currency_manager->_convert_to_base_currency(amount, currency) : amount;
}

}  // namespace quick
}  // namespace crm
