#pragma once

#include <QString>

#include <optional>
#include <vector>

// Closed sets of named values. A member's value is the text stored in the database and shown on
// screen; a member never equals its text, code converts with value() and from_value().
namespace core {

enum class TransactionType { INCOME, EXPENSE };
enum class StockType { PRODUCT, ZIYNET, SCRAP };
enum class OperationType { SALE, PURCHASE, TRANSFER, MANUAL_IN, MANUAL_OUT };
enum class CurrencyType { TRY, USD, EUR, GBP };

QString value(TransactionType member);
QString value(StockType member);
QString value(OperationType member);
QString value(CurrencyType member);

// The member's name as written in code ("INCOME").
QString name(TransactionType member);
QString name(StockType member);
QString name(OperationType member);
QString name(CurrencyType member);

// All members in declaration order.
template <typename E>
const std::vector<E>& members();
template <> const std::vector<TransactionType>& members<TransactionType>();
template <> const std::vector<StockType>& members<StockType>();
template <> const std::vector<OperationType>& members<OperationType>();
template <> const std::vector<CurrencyType>& members<CurrencyType>();

// The member whose value is exactly `text` (case counts); absent for any other text.
template <typename E>
std::optional<E> try_from_value(const QString& text) {
  for (E m : members<E>())
    if (value(m) == text) return m;
  return std::nullopt;
}

// As try_from_value, but a text that is no member's value raises ValidationError.
template <typename E>
E from_value(const QString& text);
template <> TransactionType from_value<TransactionType>(const QString& text);
template <> StockType from_value<StockType>(const QString& text);
template <> OperationType from_value<OperationType>(const QString& text);
template <> CurrencyType from_value<CurrencyType>(const QString& text);

}  // namespace core
