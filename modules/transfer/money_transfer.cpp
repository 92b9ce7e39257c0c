#include "modules/transfer/money_transfer.h"

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"

#include <memory>
#include <vector>

namespace transfer {

namespace {

bool is_entry(const AccountEntry& entry) { return entry.size() == 2 && !entry.at(1).isEmpty(); }

}  // namespace

core::Decimal read_amount(const QString& typed) {
  const std::optional<core::Decimal> value = core::Decimal::parse(QString(typed).replace(QLatin1Char(','), QLatin1Char('.')));
  return value.value_or(core::Decimal());
}

QString amount_text(const core::Decimal& amount) {
  QString text = amount.normalized().to_string();
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QString entry_text(const AccountEntry& entry) {
  QStringList quoted;
  for (const QString& part : entry) quoted << QLatin1Char('\'') + part + QLatin1Char('\'');
  return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void transfer_money(const MoneyTransfer& transfer, const QMap<QString, cash::FinancialTransactionManager*>& cash_managers,
                    const QMap<QString, cash::FinancialTransactionManager*>& card_managers,
                    core::db::DataManager& target) {
  if (!is_entry(transfer.source)) throw core::ValidationError(QStringLiteral("Kaynak hesap seçilmedi."));
  if (!is_entry(transfer.target)) throw core::ValidationError(QStringLiteral("Hedef hesap seçilmedi."));
  const auto& source_map = transfer.source.at(0) == QLatin1String("cash") ? cash_managers : card_managers;
  cash::FinancialTransactionManager* source_manager = source_map.value(transfer.source.at(1), nullptr);
  if (!source_manager)
    throw core::ValidationError(QStringLiteral("Kaynak hesap yöneticisi bulunamadı: ") + entry_text(transfer.source));

  // The target's managers, one per account, as the target's own window would hold them.
  std::vector<std::unique_ptr<cash::FinancialTransactionManager>> owned;
  cash::FinancialTransactionManager* target_manager = nullptr;
  cash::CashAccountManager cash_accounts(target);
  cash::CardAccountManager card_accounts(target);
  const auto add_managers = [&](const auto& accounts, const QString& kind) {
    for (const auto& account : accounts) {
      owned.push_back(std::make_unique<cash::FinancialTransactionManager>(
          target, kind + QStringLiteral("_transactions_") + account.id));
      if (transfer.target.at(0) == kind && transfer.target.at(1) == account.id) target_manager = owned.back().get();
    }
  };
  add_managers(cash_accounts.get_all(), QStringLiteral("cash"));
  add_managers(card_accounts.get_all(), QStringLiteral("card"));
  if (!target_manager)
    throw core::ValidationError(QStringLiteral("Hedef hesap yöneticisi bulunamadı: ") + entry_text(transfer.target));

  const double amount = transfer.amount.to_double();
  core::db::FinancialTransaction expense{.transaction_date = transfer.transaction_date,
                                         .transaction_type = QStringLiteral("Expense"),
                                         .original_amount = amount,
                                         .currency = transfer.currency,
                                         .base_amount = amount,
                                         .description = QStringLiteral("Profil Transferi -> ") + transfer.target_profile_name};
  core::db::FinancialTransaction income{.transaction_date = transfer.transaction_date,
                                        .transaction_type = QStringLiteral("Income"),
                                        .original_amount = amount,
                                        .currency = transfer.currency,
                                        .base_amount = amount,
                                        .description = QStringLiteral("Profil Transferi <- ") + transfer.source_profile_name};
  // Money never leaves one account without reaching the other.
  source_manager->db.transaction_scope([&](core::Cursor& cursor) {
    source_manager->add_item(expense, &cursor);
    target_manager->add_item(income, &cursor);
  });
}

}  // namespace transfer
