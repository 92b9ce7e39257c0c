/*
 * Declares the money records as plain aggregates that hold data and check nothing. Members without
 * an initializer come first and must be supplied by whoever creates the record; the rest fall back
 * to their defaults. The static members tie a struct to its database table and to the field table
 * that fields() returns. Because the structs can be filled by position in braces, moving a member
 * changes the meaning of such code as well as the order that the field tables mirror.
 */
#pragma once

// Records of the money accounts, sales and taxes.

#include "core/records/record.h"

namespace core::db {

// CashAccount and CardAccount share the table financial_accounts, told apart by `type`.
struct CashAccount {
  QString name;
  // Just a default: nothing stops another value from being assigned, and a CashAccount with "card"
  // here would be stored as a card account.
  QString type = QStringLiteral("cash");
  // Runs for each new object that is not given an id, so when a record is rebuilt from a stored
  // row its id has to be set, or it counts as a different record.
  QString id = new_record_id();
  // created_at and updated_at come from two separate calls, so do not rely on them being equal in
  // a new record.
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  // Has no row in the field table, so code that walks fields() neither reads nor fills it and it
  // stays empty until set directly.
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "CashAccount";
  static constexpr const char* table = "financial_accounts";
  static const FieldTable<CashAccount>& fields();
};

struct CardAccount {
  QString name;
  QString type = QStringLiteral("card");
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "CardAccount";
  static constexpr const char* table = "financial_accounts";
  static const FieldTable<CardAccount>& fields();
};

struct FinancialTransaction {
  QString transaction_date;  // display date
  QString transaction_type;  // "Income" or "Expense"
  // Has no initializer, as base_amount below: after `FinancialTransaction t;` both hold
  // indeterminate values and must be set before they are read, while `FinancialTransaction t{};`
  // starts them at 0.
  double original_amount;  // column `amount`
  QString currency;
  double base_amount;
  QString description = QString();
  std::optional<QString> person_full_name = std::nullopt;  // no column: row holds related_person_id
  std::optional<QString> related_id = std::nullopt;        // column `related_record_id`
  QString account_id = QString();
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "FinancialTransaction";
  static constexpr const char* table = "financial_transactions";
  static const FieldTable<FinancialTransaction>& fields();
};

struct ScheduledTransaction {
  QString due_date;  // display date
  QString transaction_type;
  double amount;
  QString currency;
  QString description;
  QString target;
  std::optional<QString> person_full_name = std::nullopt;
  QString status = QStringLiteral("Pending");
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "ScheduledTransaction";
  static constexpr const char* table = "scheduled_transactions";
  static const FieldTable<ScheduledTransaction>& fields();
};

struct Sale {
  QString sale_date;  // display date
  QString customer_full_name;
  // Starts as JSON null, not as an empty array, since that is what a default ordered_json holds;
  // assign the products before code treats it as a list.
  nlohmann::ordered_json products_sold;  // column `products_json`
  double total_amount;
  QString currency;
  QString payment_method;  // column `payment_method_summary`
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  QString person_id = QString();  // no column
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "Sale";
  static constexpr const char* table = "sales";
  static const FieldTable<Sale>& fields();
};

struct TaxDefinition {
  QString name;
  // A bare number that has to be read together with `type`: the same 20 means different things for
  // "percent" and "fixed".
  double rate;
  QString type;  // "percent" or "fixed"
  std::optional<QString> country = std::nullopt;
  bool active = true;
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "TaxDefinition";
  static constexpr const char* table = "taxes";
  static const FieldTable<TaxDefinition>& fields();
};

struct TaxProfile {
  QString name;
  QString description = QString();
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "TaxProfile";
  static constexpr const char* table = "tax_profiles";
  static const FieldTable<TaxProfile>& fields();
};

struct TaxProfileItem {
  QString tax_profile_id;
  QString tax_id;
  int priority = 0;
  bool enabled_by_default = true;
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "TaxProfileItem";
  static constexpr const char* table = "tax_profile_items";
  static const FieldTable<TaxProfileItem>& fields();
};

struct TaxApplication {
  QString source_table;
  QString source_id;
  // The three totals are stored as given. Nothing here derives grand_total from the other two, so
  // whoever changes one must bring the others into line.
  double subtotal;
  double tax_total;
  double grand_total;
  QString currency;
  // Set to an empty object so that an application without a snapshot is written as {} and not as
  // null.
  nlohmann::ordered_json snapshot_json = nlohmann::ordered_json::object();
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "TaxApplication";
  static constexpr const char* table = "tax_applications";
  static const FieldTable<TaxApplication>& fields();
};

}  // namespace core::db
