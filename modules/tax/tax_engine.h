#pragma once

// The tax snapshot of a cart: per-line percent taxes, document-level fixed taxes and the totals,
// all in exact decimal arithmetic rounded to 0.01 with ties away from zero. Pure computation: no
// database, no shared state. Stored snapshots are the document's tax record, so the rounding order
// here decides what invoices print and tax applications keep.

#include "core/records/records_money.h"
#include "core/decimal.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace core::db {
class DataManager;
}

namespace tax {

using Json = nlohmann::ordered_json;

// The engine's own lenient reader (kept apart from the cart's and the documents' readers): a
// decimal as is, a double through its shortest text, an integer by its digits, text with ","
// read as "."; anything that does not parse (thousands separators, nan, inf) gives `default_value`.
core::Decimal _to_decimal(const Json& value, const core::Decimal& default_value = core::Decimal(0));
core::Decimal _to_decimal(const core::Decimal& value, const core::Decimal& default_value = core::Decimal(0));
// Two places, ties away from zero.
core::Decimal _money(const core::Decimal& value);

class TaxEngine {
 public:
  static constexpr int SNAPSHOT_VERSION = 2;

  explicit TaxEngine(core::db::DataManager& data_manager);

  core::db::DataManager& data_manager;
  const QString profile_id;

  // `items`: list of {"name", "qty", "unit_price"}; `selected_taxes`: list of {"id", "name",
  // "rate", "type"}; null counts as an empty list. A cart item or tax that is not a map, or a list
  // argument that is not a list, raises core::ValidationError and no snapshot is made.
  Json compute_snapshot(const Json& items, const std::optional<QString>& currency, const Json& selected_taxes,
                        const QString& customer_name = QString(), const QString& note = QString(),
                        bool apply_taxes = true) const;

  // A record ready to store beside its document; nothing is written.
  core::db::TaxApplication create_tax_application_payload(
      const QString& source_table, const QString& source_id, const Json& snapshot,
      const std::optional<QString>& tax_application_id = std::nullopt) const;
};

}  // namespace tax
