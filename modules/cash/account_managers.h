#pragma once

// Definitions of the money accounts and the scheduled transactions. Cash and card accounts share
// financial_accounts and are told apart by its `type`: empty or "cash" (any letter case) is a
// cash account, "card" a card account, anything else neither.

#include "core/db/base_manager.h"
#include "core/db/records_money.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace cash {

// "Nakit Kasa tanımlarını yönetir."
class CashAccountManager : public core::db::BaseManager<core::db::CashAccount> {
 public:
  explicit CashAccountManager(core::db::DataManager& data_manager);

  // The base mapping behind the type filter: no record for a row of another kind.
  std::optional<core::db::CashAccount> _map_sql_to_dataclass(const core::Row& row);
  static bool _is_cash_type(const QVariant& type);

  std::pair<RecordList, qint64> get_page(const QVariant& page = 1, const QVariant& page_size = 50,
                                         const core::db::ColumnMap& filters = core::db::ColumnMap()) override;
  RecordList get_all() override;
  std::optional<core::db::CashAccount> find_by_id(const QString& item_id, core::Cursor* cursor = nullptr) override;
  std::optional<core::db::CashAccount> find_by_attribute(const QString& attr_name, const QVariant& value) override;
};

// "Banka/Kart Hesap tanımlarını yönetir."
class CardAccountManager : public core::db::BaseManager<core::db::CardAccount> {
 public:
  explicit CardAccountManager(core::db::DataManager& data_manager);

  std::optional<core::db::CardAccount> _map_sql_to_dataclass(const core::Row& row);
  static bool _is_card_type(const QVariant& type);

  std::pair<RecordList, qint64> get_page(const QVariant& page = 1, const QVariant& page_size = 50,
                                         const core::db::ColumnMap& filters = core::db::ColumnMap()) override;
  RecordList get_all() override;
  std::optional<core::db::CardAccount> find_by_id(const QString& item_id, core::Cursor* cursor = nullptr) override;
  std::optional<core::db::CardAccount> find_by_attribute(const QString& attr_name, const QVariant& value) override;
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
