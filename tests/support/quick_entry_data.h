#pragma once

// The entry map the quick transaction window hands over for a stock line, as the postings read it.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace testsupport {

inline QVariantMap quick_stock_entry(const char* product, double quantity, double price, const QVariantList& pieces,
                                     const char* depot, const char* action_type) {
  QVariantMap data{{QStringLiteral("date"), QStringLiteral("05.03.2024")},
                   {QStringLiteral("description"), QString()},
                   {QStringLiteral("action_type"), QString::fromLatin1(action_type)},
                   {QStringLiteral("product"), QString::fromUtf8(product)},
                   {QStringLiteral("depot"), QString::fromUtf8(depot)},
                   {QStringLiteral("quantity"), quantity},
                   {QStringLiteral("affect_real"), true},
                   {QStringLiteral("affect_cash"), true},
                   {QStringLiteral("price"), price},
                   {QStringLiteral("currency"), QStringLiteral("TRY")},
                   {QStringLiteral("live_rate"), 0.0},
                   {QStringLiteral("apply_taxes"), false},
                   {QStringLiteral("selected_taxes"), QVariantList()}};
  if (!pieces.isEmpty()) data.insert(QStringLiteral("gold_details"), pieces);
  return data;
}

}  // namespace testsupport
