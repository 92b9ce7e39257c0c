#pragma once

// What the quick actions of the customer screen decide without a window: the entry mode a choice
// names, and the cash and stock flags set on the quick transaction window's result before it is
// posted.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace crm {

// "cash_in" -> "CashIn", "cash_out" -> "CashOut"; nothing for any other choice.
std::optional<QString> cash_choice_mode(const QString& choice);
// `stock_type` + "In", "Out", "PaidIn" or "PaidOut" for "purchase", "sale", "paid_entry" and
// "paid_exit"; nothing for any other choice.
std::optional<QString> stock_choice_mode(const QString& stock_type, const QString& choice);

// The result's `action_type`; "save" when absent or null.
QString quick_action_type(const QVariantMap& data);

// First rule that applies: "save_as_has" moves neither money nor stock; a "Paid" mode moves no
// money; otherwise money moves as the window's affect-cash box says (`affect_cash_box`, nothing
// when the window has none, which counts as ticked). `affect_real` is left alone except for
// "save_as_has".
void set_quick_entry_flags(QVariantMap& data, const QString& mode, std::optional<bool> affect_cash_box);

}  // namespace crm
