/*
 * Turns choices on the customer screen into entry mode names and sets the money and stock flags of
 * the entry. The two halves meet in the text "Paid": stock_choice_mode puts it into the mode and
 * set_quick_entry_flags searches for it, so the suffixes and the search must change together.
 */
#include "modules/crm/quick_actions.h"

namespace crm {

std::optional<QString> cash_choice_mode(const QString& choice) {
  if (choice == QLatin1String("cash_in")) return QStringLiteral("CashIn");
  if (choice == QLatin1String("cash_out")) return QStringLiteral("CashOut");
  return std::nullopt;
}

std::optional<QString> stock_choice_mode(const QString& stock_type, const QString& choice) {
  if (choice == QLatin1String("purchase")) return stock_type + QStringLiteral("In");
  if (choice == QLatin1String("sale")) return stock_type + QStringLiteral("Out");
  if (choice == QLatin1String("paid_entry")) return stock_type + QStringLiteral("PaidIn");
  if (choice == QLatin1String("paid_exit")) return stock_type + QStringLiteral("PaidOut");
  return std::nullopt;
}

QString quick_action_type(const QVariantMap& data) {
  const QVariant action = data.value(QStringLiteral("action_type"));
  return action.isNull() ? QStringLiteral("save") : action.toString();
}

void set_quick_entry_flags(QVariantMap& data, const QString& mode, std::optional<bool> affect_cash_box) {
  if (quick_action_type(data) == QLatin1String("save_as_has")) {
    data.insert(QStringLiteral("affect_cash"), false);
    data.insert(QStringLiteral("affect_real"), false);
  } else if (mode.contains(QLatin1String("Paid"))) {
    // The box is ignored here: a "PaidOut" mode with the box ticked still gets `affect_cash`
    // false.
    data.insert(QStringLiteral("affect_cash"), false);
  } else {
    data.insert(QStringLiteral("affect_cash"), affect_cash_box.value_or(true));
  }
}

}  // namespace crm
