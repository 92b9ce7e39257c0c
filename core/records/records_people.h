#pragma once

// Records of persons, debts, the customer ledger, repairs and workshop services.

#include "core/records/record.h"

namespace core::db {

// The base currency, taken as the default of the currency fields below (not the display setting).
inline constexpr const char* RECORD_BASE_CURRENCY = "EUR";

struct Person {
  QString full_name;
  QString phone_number = QString();
  QString address = QString();
  QString notes = QString();
  QString id = new_record_id();
  QString profile_id = QString();
  QString created_at = person_creation_stamp();
  QString updated_at = person_creation_stamp();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "Person";
  static constexpr const char* table = "persons";
  static const FieldTable<Person>& fields();

  // All eight fields, in declaration order, values as they are.
  OrderedValues to_dict() const;
};

struct DebtRecord {
  QString record_type;  // "Receivable" or "Payable"
  QString person_full_name;
  QString transaction_date;  // display date
  QString debt_type;         // "Cash" or "Product"; column `debt_category`
  double original_amount = 0.0;
  QString currency = QString::fromLatin1(RECORD_BASE_CURRENCY);
  double total_amount_base = 0.0;
  std::optional<QString> product_type = std::nullopt;  // column `product_name`
  double product_quantity = 0.0;
  QString description = QString();
  QString status = QStringLiteral("Active");
  double paid_amount_base = 0.0;
  double paid_quantity = 0.0;
  QString id = new_record_id();
  std::optional<QString> due_date = std::nullopt;      // display date
  bool is_paid = false;
  std::optional<QString> payment_date = std::nullopt;  // display date
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  QString person_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "DebtRecord";
  static constexpr const char* table = "debt_records";
  static const FieldTable<DebtRecord>& fields();
};

struct CustomerHistoryEvent {
  QString person_full_name;
  QString event_date;  // display date-time
  QString event_type;
  QString description;  // free text, or a JSON object as text
  double debt_original = 0.0;
  double credit_original = 0.0;
  std::optional<QString> currency = std::nullopt;
  std::optional<QString> related_id = std::nullopt;
  double transaction_amount = 0.0;
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString profile_id = QString();
  QString person_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "CustomerHistoryEvent";
  static constexpr const char* table = "customer_history_events";
  static const FieldTable<CustomerHistoryEvent>& fields();
};

struct RepairRecord {
  QString customer_full_name;
  QString product_description;
  QString complaint_request;
  QString receipt_date;  // display date
  double estimated_fee = 0.0;
  QString fee_currency = QString::fromLatin1(RECORD_BASE_CURRENCY);
  QString status = QStringLiteral("Received");
  QString delivery_date = QString();  // display date, empty until delivery
  QString notes = QString();
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  QString person_id = QString();  // no column
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "RepairRecord";
  static constexpr const char* table = "repair_records";
  static const FieldTable<RepairRecord>& fields();
};

// The stages a service job passes through when its definition names none.
QStringList default_service_stages();

struct ServiceDefinition {
  QString name;
  QStringList custom_columns = QStringList();     // column `custom_columns_json`
  QStringList stages = default_service_stages();  // column `stages_json`
  QString id = new_record_id();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "ServiceDefinition";
  static constexpr const char* table = "service_definitions";
  static const FieldTable<ServiceDefinition>& fields();
};

struct ServiceJob {
  QString service_def_id;
  QString customer_name;
  QString description;
  QString status;
  double fee;
  QString currency;
  nlohmann::ordered_json dynamic_data = nlohmann::ordered_json::object();  // `dynamic_data_json`
  QString start_date = today_display_date();
  QString delivery_date = QString();
  QString id = new_record_id();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "ServiceJob";
  static constexpr const char* table = "service_jobs";
  static const FieldTable<ServiceJob>& fields();
};

}  // namespace core::db
