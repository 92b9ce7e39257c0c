#pragma once

// The texts a customer's ledger line is shown with: its title, its one-line summary of the
// description record, and the product label used there and by the quick entries.

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <vector>

namespace core {
class SafeLangDict;
namespace db {
struct CustomerHistoryEvent;
}
}  // namespace core

namespace crm {

class HistoryDescription;

// One usable counter-value of a record: an object element of a list `exchange_items` whose
// `type` is non-empty text and whose amount reads above 0. Any other `exchange_items` value
// counts as no items; `position` counts every element, skipped ones included.
struct CounterValue {
  int position;
  QString type;
  double amount;
  const nlohmann::ordered_json* item;
};
std::vector<CounterValue> usable_counter_values(const nlohmann::ordered_json& record);

// A description is a record (and gets the "Detay" button) when its trimmed text begins with "{",
// whether or not it parses.
bool is_json_description(const QString& description);

// A bare karat number ("22", "1 4") under a "Product" mode gets " Ayar"; anything else is the
// trimmed text.
QString _format_main_product_label(const QVariant& product, const QString& mode = QString());

// The stock action label of the record's mode, else the stored event type.
QString _get_display_event_type(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event);
// The same over a description already read.
QString _get_display_event_type(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event,
                                const HistoryDescription& description);

// "<qty> <unit> (<grams> gr) <label> | Bedel: ... | Net Gram: ... gr"; the raw description when
// it is no record or nothing of it is left.
QString _build_bedelli_desc(const core::db::CustomerHistoryEvent& event);
QString _build_bedelli_desc(const core::db::CustomerHistoryEvent& event, const HistoryDescription& description);

}  // namespace crm
