#pragma once

// Small readers shared by the quick entry posting's files.

#include "core/errors.h"
#include "modules/crm/quick_entry.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace crm::quick {

using Json = nlohmann::ordered_json;

// A manager the entry needs; its absence fails the entry with its name.
template <class T>
T& need(T* manager, const char* name) {
  if (!manager) throw core::RidodaError(std::string("'CRMManager' object has no attribute '") + name + "'");
  return *manager;
}

// The stock manager of a mode's stock kind: coins, else scrap, else gold products.
stock::StockManager& entry_stock_manager(const QuickEntryServices& services, const QString& mode);
// The text of a value; "" for a null or absent one.
QString text_of(const QVariant& value);
// A flag of the entry map; `absent` when the key is missing or null.
bool flag(const QVariantMap& data, const QString& key, bool absent);
// A list value of the entry map; empty when absent, null or not a list.
QVariantList list_of(const QVariantMap& data, const QString& key);
// The first two elements of a pair value (a list of texts or of values); nothing otherwise.
std::optional<std::pair<QString, QString>> pair_of(const QVariant& value);
// The entry's day as given, or today as "DD.MM.YYYY".
QString entry_date_text(const QVariantMap& data);
// Whether a side names an asset: neither empty nor one of the list heading lines.
bool is_asset_text(const QString& text);
// A QVariant as JSON: maps keep the quick window's key order where it has one.
Json json_of(const QVariant& value);
// "Eksik veri: Miktar veya tür girilmedi." unless both sides name an asset and an amount above 0.
void check_two_sides(const QString& out_type, double out_amount, const QString& in_type, double in_amount);
double to_base(const QuickEntryServices& services, double amount, const QString& currency);

}  // namespace crm::quick
