#pragma once

// What the window's counter members share: reading and writing a counter page's record.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class ZivazezEdovaRaz;

namespace counter {

// The page record under stock type and direction; nothing when that page was never built.
std::optional<QVariantMap> page_record(const ZivazezEdovaRaz& window, const QString& stock_type,
                                       const QString& transaction_type);
// Adds or replaces one entry of a built page's record.
void set_page_value(ZivazezEdovaRaz& window, const QString& stock_type, const QString& transaction_type,
                    const QString& key, const QVariant& value);

}  // namespace counter
