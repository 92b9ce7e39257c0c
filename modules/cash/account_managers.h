#pragma once

// Definitions of the money accounts and the scheduled transactions. Cash and card accounts share
// financial_accounts and are told apart by its `type`: empty or "cash" (any letter case) is a
// cash account, "card" a card account, anything else neither.

#include "core/records/base_manager.h"
#include "core/records/records_money.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace cash {

// One kind of money account: the base's reads with the rows of other kinds left out, told by
// `is_kind` from the row's `type`. Built for the cash and the card kind only.
template <class R, bool (*is_kind)(const QVariant&)>
class AccountKindManager : public core::db::BaseManager<R> {
 public:
  using Base = core::db::BaseManager<R>;
  using typename Base::RecordList;
  using Base::Base;

  // The base mapping behind the type filter: no record for a row of another kind.
  std::optional<R> _map_sql_to_dataclass(const core::Row& row);

  std::pair<RecordList, qint64> get_page(const QVariant& page = 1, const QVariant& page_size = 50,
                                         const core::db::ColumnMap& filters = core::db::ColumnMap()) override;
  RecordList get_all() override;
  std::optional<R> find_by_id(const QString& item_id, core::Cursor* cursor = nullptr) override;
  std::optional<R> find_by_attribute(const QString& attr_name, const QVariant& value) override;
};

bool is_cash_account_type(const QVariant& type);
bool is_card_account_type(const QVariant& type);

// Both are built once, in account_managers.cpp.
extern template class AccountKindManager<core::db::CashAccount, &is_cash_account_type>;
extern template class AccountKindManager<core::db::CardAccount, &is_card_account_type>;

// "Nakit Kasa tanımlarını yönetir."
class CashAccountManager : public AccountKindManager<core::db::CashAccount, &is_cash_account_type> {
 public:
  explicit CashAccountManager(core::db::DataManager& data_manager);
  static bool _is_cash_type(const QVariant& type) { return is_cash_account_type(type); }
};

// "Banka/Kart Hesap tanımlarını yönetir."
class CardAccountManager : public AccountKindManager<core::db::CardAccount, &is_card_account_type> {
 public:
  explicit CardAccountManager(core::db::DataManager& data_manager);
  static bool _is_card_type(const QVariant& type) { return is_card_account_type(type); }
};

// "Vadeli işlemleri yönetir."
class ScheduledTransactionManager : public core::db::BaseManager<core::db::ScheduledTransaction> {
 public:
  explicit ScheduledTransactionManager(core::db::DataManager& data_manager);

  // The profile's live "Pending" items in the order the database gives them; a failing query
  // raises to the caller.
  std::vector<core::db::ScheduledTransaction> get_pending_transactions();
};

}  // namespace cash
