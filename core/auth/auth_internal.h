#pragma once

// Helpers shared by the user store's source files.

#include "core/text_case.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace core::auth::detail {

enum class PublishedSet { ProfilePassword, UserAccess };
bool published_contains(PublishedSet which, const QString& key);
void published_add(PublishedSet which, const QString& key);

// Text form of a stored value (booleans as True/False, decimals exactly).
QString value_text(const QVariant& value);
// Text form trimmed; no value, false, zero, empty text and containers give the empty text.
QString trimmed_text(const QVariant& value);
// Entries in the order passed, each value once at its first position, compared exactly.
QVariantList distinct_entries(const QVariant& items);

}  // namespace core::auth::detail
