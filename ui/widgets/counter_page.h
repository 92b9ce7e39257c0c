#pragma once

// Reading and writing a counter page's record in the pages' registry (the window's
// `stock_widgets`: per stock type, its pages' records).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace counter {

using PageRegistry = QHash<QString, QVariantMap>;

// The registry's stock types ("Product", "Scrap", "Ziynet"), in the order their pages are refreshed.
const QStringList& registry_stock_types();

// The page record under stock type and direction; nothing when that page was never built.
std::optional<QVariantMap> page_record(const PageRegistry& pages, const QString& stock_type,
                                       const QString& transaction_type);
// Adds or replaces one entry of a built page's record.
void set_page_value(PageRegistry& pages, const QString& stock_type, const QString& transaction_type,
                    const QString& key, const QVariant& value);
}  // namespace counter
