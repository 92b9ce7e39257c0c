/*
 * Builds two kinds of entry map, one for a stock line and one for a cash line, with fixed values
 * for whatever the tests don't vary. Both are in TRY, affect the real and the cash side and apply
 * no taxes. The keys are plain strings that must match what the postings look up, since a misspelt
 * one is simply absent and no compiler reports it.
 */
#pragma once

// The entry maps the quick transaction window hands over, as the postings read them.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace testsupport {

// Product and depot are read as UTF-8, so Turkish names come through whole; the action type is
// read as Latin-1 and should stay plain ASCII.
inline QVariantMap quick_stock_entry(const char* product, double quantity, double price, const QVariantList& pieces,
                                     const char* depot, const char* action_type) {
  // The date is the same for every stock entry, so a test that filters by date has to expect this
  // one.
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
  // Without pieces the key is left out altogether, which a reader can tell apart from an empty
  // list.
  if (!pieces.isEmpty()) data.insert(QStringLiteral("gold_details"), pieces);
  return data;
}

// A money line of the cash account `cash_id` (none when empty): "NAKİT", taking the till's cash.
inline QVariantMap quick_cash_entry(const QString& date, const QString& mode, double amount, const QString& cash_id) {
  // Unlike "gold_details" above, "account_data" is always present: an id "1" gives the list
  // ("cash", "1"), an empty id a null value.
  return QVariantMap{{QStringLiteral("date"), date},
                     {QStringLiteral("description"), QStringLiteral("Peşinat")},
                     {QStringLiteral("mode"), mode},
                     {QStringLiteral("action_type"), QStringLiteral("save")},
                     {QStringLiteral("debt_type"), QStringLiteral("NAKİT")},
                     {QStringLiteral("account_data"),
                      cash_id.isEmpty() ? QVariant() : QVariant(QStringList{QStringLiteral("cash"), cash_id})},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("currency"), QStringLiteral("TRY")},
                     {QStringLiteral("affect_real"), true},
                     {QStringLiteral("affect_cash"), true},
                     {QStringLiteral("apply_taxes"), false},
                     {QStringLiteral("selected_taxes"), QVariantList()}};
}

}  // namespace testsupport
