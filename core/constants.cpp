/*
 * Turns the enumerations for transactions, stock, operations and currencies into text and back.
 * Each enumeration has a value text, a name text equal to its enumerator's spelling, and a fixed
 * list of members; from_value goes the other way and throws when the text matches nothing. These
 * tables are written by hand and separate, so a new enumerator has to be added to the value
 * switch, the name function and the member list alike.
 */
#include "core/constants.h"

#include "core/errors.h"

namespace core {

QString value(TransactionType member) {
  switch (member) {
    case TransactionType::INCOME: return QStringLiteral("Income");
    case TransactionType::EXPENSE: return QStringLiteral("Expense");
  }
  // Reached when no case matches, such as a number cast to the enumeration; the caller then gets a
  // null QString, not an exception.
  return {};
}

QString value(StockType member) {
  switch (member) {
    case StockType::PRODUCT: return QStringLiteral("Product");
    case StockType::ZIYNET: return QStringLiteral("Ziynet");
    case StockType::SCRAP: return QStringLiteral("Scrap");
  }
  return {};
}

// Value and name differ here: SALE has the value "Satış" but the name "SALE", so the two texts are
// not interchangeable.
QString value(OperationType member) {
  switch (member) {
    case OperationType::SALE: return QStringLiteral("Satış");
    case OperationType::PURCHASE: return QStringLiteral("Alış");
    case OperationType::TRANSFER: return QStringLiteral("Transfer");
    case OperationType::MANUAL_IN: return QStringLiteral("Manuel Giriş");
    case OperationType::MANUAL_OUT: return QStringLiteral("Manuel Çıkış");
  }
  return {};
}

// For currencies the code serves as both texts, so USD gives "USD" either way and only the name
// switch needs upkeep.
QString value(CurrencyType member) { return name(member); }

// Anything other than INCOME reads as "EXPENSE", so unlike the other name overloads this one has
// no empty result.
QString name(TransactionType member) {
  return member == TransactionType::INCOME ? QStringLiteral("INCOME") : QStringLiteral("EXPENSE");
}

QString name(StockType member) {
  switch (member) {
    case StockType::PRODUCT: return QStringLiteral("PRODUCT");
    case StockType::ZIYNET: return QStringLiteral("ZIYNET");
    case StockType::SCRAP: return QStringLiteral("SCRAP");
  }
  return {};
}

QString name(OperationType member) {
  switch (member) {
    case OperationType::SALE: return QStringLiteral("SALE");
    case OperationType::PURCHASE: return QStringLiteral("PURCHASE");
    case OperationType::TRANSFER: return QStringLiteral("TRANSFER");
    case OperationType::MANUAL_IN: return QStringLiteral("MANUAL_IN");
    case OperationType::MANUAL_OUT: return QStringLiteral("MANUAL_OUT");
  }
  return {};
}

QString name(CurrencyType member) {
  switch (member) {
    case CurrencyType::TRY: return QStringLiteral("TRY");
    case CurrencyType::USD: return QStringLiteral("USD");
    case CurrencyType::EUR: return QStringLiteral("EUR");
    case CurrencyType::GBP: return QStringLiteral("GBP");
  }
  return {};
}

template <>
const std::vector<TransactionType>& members<TransactionType>() {
  // Built once, on the first call, and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<TransactionType> all{TransactionType::INCOME, TransactionType::EXPENSE};
  return all;
}

template <>
const std::vector<StockType>& members<StockType>() {
  static const std::vector<StockType> all{StockType::PRODUCT, StockType::ZIYNET, StockType::SCRAP};
  return all;
}

template <>
const std::vector<OperationType>& members<OperationType>() {
  static const std::vector<OperationType> all{OperationType::SALE, OperationType::PURCHASE, OperationType::TRANSFER,
                                              OperationType::MANUAL_IN, OperationType::MANUAL_OUT};
  return all;
}

template <>
const std::vector<CurrencyType>& members<CurrencyType>() {
  static const std::vector<CurrencyType> all{CurrencyType::TRY, CurrencyType::USD, CurrencyType::EUR,
                                             CurrencyType::GBP};
  return all;
}

namespace {

// Turns an empty result from try_from_value into a ValidationError. The type name is passed in as
// text because the template parameter offers no readable one: "abc" with "StockType" gives "'abc'
// is not a valid StockType".
template <typename E>
E lookup(const QString& text, const char* enum_name) {
  if (auto m = try_from_value<E>(text)) return *m;
  // Both texts go into a single arg call, so a "%2" inside the rejected text stays as it is and is
  // not replaced by the type name.
  throw ValidationError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(enum_name)));
}

}  // namespace

template <>
TransactionType from_value<TransactionType>(const QString& text) {
  return lookup<TransactionType>(text, "TransactionType");
}
template <>
StockType from_value<StockType>(const QString& text) {
  return lookup<StockType>(text, "StockType");
}
template <>
OperationType from_value<OperationType>(const QString& text) {
  return lookup<OperationType>(text, "OperationType");
}
template <>
CurrencyType from_value<CurrencyType>(const QString& text) {
  return lookup<CurrencyType>(text, "CurrencyType");
}

}  // namespace core
