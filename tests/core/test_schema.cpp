/*
 * Runs the start-up code against a live database server and compares what INFORMATION_SCHEMA
 * reports with lists of columns, indexes and foreign keys kept here as data. SchemaTest asks for a
 * fresh database, OldSchemaTest lays out older tables in plain SQL before it connects, and
 * RepositoryTest goes through DatabaseRepository and its pool. A snapshot of the schema as text,
 * taken before and after another start-up, shows that repeating it changes nothing. A change to a
 * table, index or key in the program needs the same change in the lists here.
 */
#include "core/database/db_mysql.h"

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/decimal.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <set>
#include <tuple>

using core::Rows;

namespace {

// One column as INFORMATION_SCHEMA.COLUMNS describes it. The members are compared as plain text,
// so they use the server's spelling, such as int(11) or current_timestamp(), and not the spelling
// of the CREATE statement.
struct ColumnSpec {
  const char* name;
  const char* type;
  // YES or NO, as the server writes it. Columns of a primary key are reported as NO whether or not
  // their definition says NOT NULL.
  const char* nullable;
  // The text NULL is something else than nullptr: it is how the server reports a nullable column
  // whose default is null. Text defaults keep their quotes, as in 'Pending'.
  const char* default_value;  // nullptr: no default at all
  // Empty for most columns; otherwise auto_increment, or the clause that renews updated_at
  // whenever a row changes.
  const char* extra;
};

// The shapes of the 34 tables after start-up (customer_history_events.currency and the
// stock_movements source and destination widened to 150).
const std::vector<std::pair<QString, std::vector<ColumnSpec>>>& expected_columns() {
  // The order of the tables is free, because the test sorts their names, but the columns must
  // stand in their order within the table. Defaults appear in the scale of the column: a zero
  // reads 0.0000 in decimal(19,4), and a one reads 1.0000 in decimal(7,4). The list is built on
  // the first call and handed out by reference afterwards.
  static const std::vector<std::pair<QString, std::vector<ColumnSpec>>> tables = {
  {"profiles", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"name", "varchar(100)", "NO", nullptr, ""},
      {"is_active", "tinyint(1)", "YES", "1", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"app_settings", {
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"setting_key", "varchar(100)", "NO", nullptr, ""},
      {"setting_value", "longtext", "YES", "NULL", ""},
      {"setting_type", "varchar(20)", "YES", "NULL", ""},
  }},
  {"document_counters", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"doc_type", "varchar(20)", "NO", nullptr, ""},
      {"last_no", "int(11)", "NO", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"users", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"username", "varchar(50)", "NO", nullptr, ""},
      {"full_name", "varchar(100)", "YES", "NULL", ""},
      {"password_hash", "varchar(255)", "YES", "NULL", ""},
      {"role", "varchar(20)", "YES", "'employee'", ""},
      {"is_active", "tinyint(1)", "YES", "1", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
  }},
  {"user_permissions", {
      {"user_id", "char(36)", "NO", nullptr, ""},
      {"permission_code", "varchar(50)", "NO", nullptr, ""},
  }},
  {"user_access_scopes", {
      {"user_id", "char(36)", "YES", "NULL", ""},
      {"scope_type", "varchar(50)", "YES", "NULL", ""},
      {"target_id", "varchar(100)", "YES", "NULL", ""},
  }},
  {"audit_logs", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"user_name", "varchar(100)", "YES", "NULL", ""},
      {"action", "varchar(50)", "YES", "NULL", ""},
      {"target_table", "varchar(50)", "YES", "NULL", ""},
      {"target_id", "varchar(100)", "YES", "NULL", ""},
      {"details", "text", "YES", "NULL", ""},
      {"ip_address", "varchar(50)", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
  }},
  {"agenda_notes", {
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"note_key", "varchar(100)", "NO", nullptr, ""},
      {"note_value", "longtext", "YES", "NULL", ""},
  }},
  {"local_sync_queue", {
      {"id", "bigint(20)", "NO", nullptr, "auto_increment"},
      {"transaction_uuid", "char(36)", "YES", "NULL", ""},
      {"table_name", "varchar(50)", "YES", "NULL", ""},
      {"action_type", "varchar(20)", "YES", "NULL", ""},
      {"record_id", "char(36)", "YES", "NULL", ""},
      {"payload_json", "longtext", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
  }},
  {"deleted_profiles", {
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"profile_name", "varchar(100)", "YES", "NULL", ""},
      {"transaction_uuid", "char(36)", "YES", "NULL", ""},
      {"device_id", "varchar(50)", "YES", "NULL", ""},
      {"deleted_at", "datetime", "NO", "current_timestamp()", ""},
  }},
  {"sync_state", {
      {"last_pulled_event_id", "bigint(20)", "YES", "0", ""},
      {"device_id", "varchar(50)", "YES", "NULL", ""},
  }},
  {"sync_profile_state", {
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"last_pulled_event_id", "bigint(20)", "NO", "0", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"sync_pulled_operations", {
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"transaction_uuid", "varchar(100)", "NO", nullptr, ""},
      {"state", "varchar(20)", "NO", nullptr, ""},
      {"operation_size", "bigint(20)", "NO", "0", ""},
      {"last_event_id", "bigint(20)", "NO", "0", ""},
      {"record_json", "longtext", "YES", "NULL", ""},
  }},
  {"conflict_logs", {
      {"id", "int(11)", "NO", nullptr, "auto_increment"},
      {"message", "text", "YES", "NULL", ""},
      {"is_read", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
  }},
  {"depots", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"name", "varchar(100)", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"categories", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"name", "varchar(100)", "YES", "NULL", ""},
  }},
  {"product_definitions", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"stock_type", "varchar(20)", "YES", "NULL", ""},
      {"name", "varchar(150)", "YES", "NULL", ""},
      {"category_id", "char(36)", "YES", "NULL", ""},
      {"barcode_header", "varchar(50)", "YES", "NULL", ""},
      {"karat_purity", "varchar(50)", "YES", "NULL", ""},
      {"workmanship_fee", "decimal(19,4)", "YES", "0.0000", ""},
      {"workmanship_currency", "varchar(10)", "YES", "'TRY'", ""},
      {"default_purchase_price", "decimal(19,4)", "YES", "0.0000", ""},
      {"default_sale_price", "decimal(19,4)", "YES", "0.0000", ""},
      {"purchase_currency", "varchar(10)", "YES", "'TRY'", ""},
      {"sale_currency", "varchar(10)", "YES", "'TRY'", ""},
      {"purchase_milyem", "decimal(7,4)", "YES", "1.0000", ""},
      {"sale_milyem", "decimal(7,4)", "YES", "1.0000", ""},
      {"default_weight_gr", "decimal(19,4)", "YES", "0.0000", ""},
      {"is_active", "tinyint(1)", "YES", "1", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"stock_items", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"depot_id", "char(36)", "YES", "NULL", ""},
      {"stock_type", "varchar(20)", "YES", "'Product'", ""},
      {"item_type_name", "varchar(150)", "YES", "NULL", ""},
      {"quantity", "decimal(19,4)", "YES", "0.0000", ""},
      {"quantity_gr", "decimal(19,4)", "YES", "0.0000", ""},
      {"purchase_price_base", "decimal(19,4)", "YES", "0.0000", ""},
      {"unique_barcode", "varchar(100)", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"barcode_history", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"barcode", "varchar(100)", "YES", "NULL", ""},
      {"product_type", "varchar(100)", "YES", "NULL", ""},
      {"gram", "decimal(19,4)", "YES", "0.0000", ""},
      {"karat", "varchar(50)", "YES", "NULL", ""},
      {"buy_date", "datetime", "YES", "NULL", ""},
      {"buy_from", "varchar(150)", "YES", "NULL", ""},
      {"buy_price", "decimal(19,4)", "YES", "0.0000", ""},
      {"buy_method", "varchar(50)", "YES", "NULL", ""},
      {"is_sold", "tinyint(1)", "YES", "0", ""},
      {"sell_date", "datetime", "YES", "NULL", ""},
      {"sell_to", "varchar(150)", "YES", "NULL", ""},
      {"sell_price", "decimal(19,4)", "YES", "0.0000", ""},
      {"sell_method", "varchar(50)", "YES", "NULL", ""},
      {"movements_json", "longtext", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
      {"sell_order", "bigint(20)", "YES", "NULL", ""},
  }},
  {"stock_movements", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"date", "datetime", "YES", "NULL", ""},
      {"item_type", "varchar(50)", "YES", "NULL", ""},
      {"product_name", "varchar(150)", "YES", "NULL", ""},
      {"operation_type", "varchar(50)", "YES", "NULL", ""},
      {"quantity", "decimal(19,4)", "YES", "NULL", ""},
      {"source", "varchar(150)", "YES", "NULL", ""},
      {"destination", "varchar(150)", "YES", "NULL", ""},
      {"description", "text", "YES", "NULL", ""},
      {"user", "varchar(100)", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"entry_order", "bigint(20)", "NO", nullptr, "auto_increment"},
  }},
  {"sales", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"sale_date", "date", "YES", "NULL", ""},
      {"customer_full_name", "varchar(150)", "YES", "NULL", ""},
      {"total_amount", "decimal(19,4)", "YES", "0.0000", ""},
      {"currency", "varchar(10)", "YES", "NULL", ""},
      {"payment_method_summary", "text", "YES", "NULL", ""},
      {"products_json", "longtext", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
      {"entry_order", "bigint(20)", "NO", nullptr, "auto_increment"},
  }},
  {"taxes", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"name", "varchar(120)", "NO", nullptr, ""},
      {"rate", "decimal(19,4)", "NO", "0.0000", ""},
      {"type", "varchar(10)", "NO", nullptr, ""},
      {"country", "varchar(2)", "YES", "NULL", ""},
      {"active", "tinyint(1)", "YES", "1", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"tax_profiles", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"name", "varchar(120)", "NO", nullptr, ""},
      {"description", "text", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"tax_profile_items", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"tax_profile_id", "char(36)", "NO", nullptr, ""},
      {"tax_id", "char(36)", "NO", nullptr, ""},
      {"priority", "int(11)", "NO", "0", ""},
      {"enabled_by_default", "tinyint(1)", "YES", "1", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"tax_applications", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"source_table", "varchar(60)", "NO", nullptr, ""},
      {"source_id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "NO", nullptr, ""},
      {"subtotal", "decimal(19,4)", "NO", "0.0000", ""},
      {"tax_total", "decimal(19,4)", "NO", "0.0000", ""},
      {"grand_total", "decimal(19,4)", "NO", "0.0000", ""},
      {"currency", "varchar(10)", "NO", nullptr, ""},
      {"snapshot_json", "longtext", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
  }},
  {"financial_accounts", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"name", "varchar(100)", "YES", "NULL", ""},
      {"type", "varchar(20)", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"financial_transactions", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"account_id", "char(36)", "YES", "NULL", ""},
      {"transaction_date", "date", "YES", "NULL", ""},
      {"transaction_type", "varchar(20)", "YES", "NULL", ""},
      {"amount", "decimal(19,4)", "YES", "0.0000", ""},
      {"currency", "varchar(10)", "YES", "NULL", ""},
      {"base_amount", "decimal(19,4)", "YES", "0.0000", ""},
      {"description", "text", "YES", "NULL", ""},
      {"related_person_id", "char(36)", "YES", "NULL", ""},
      {"related_record_id", "char(36)", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
      {"entry_order", "bigint(20)", "NO", nullptr, "auto_increment"},
  }},
  {"persons", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"full_name", "varchar(150)", "YES", "NULL", ""},
      {"phone_number", "varchar(50)", "YES", "NULL", ""},
      {"address", "text", "YES", "NULL", ""},
      {"notes", "text", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"debt_records", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"person_id", "char(36)", "YES", "NULL", ""},
      {"person_full_name", "varchar(150)", "YES", "NULL", ""},
      {"record_type", "varchar(20)", "YES", "NULL", ""},
      {"transaction_date", "date", "YES", "NULL", ""},
      {"debt_category", "varchar(20)", "YES", "NULL", ""},
      {"original_amount", "decimal(19,4)", "YES", "0.0000", ""},
      {"currency", "varchar(10)", "YES", "NULL", ""},
      {"total_amount_base", "decimal(19,4)", "YES", "0.0000", ""},
      {"product_name", "varchar(150)", "YES", "NULL", ""},
      {"product_quantity", "decimal(19,4)", "YES", "0.0000", ""},
      {"description", "text", "YES", "NULL", ""},
      {"status", "varchar(20)", "YES", "'Active'", ""},
      {"due_date", "date", "YES", "NULL", ""},
      {"is_paid", "tinyint(1)", "YES", "0", ""},
      {"paid_amount_base", "decimal(19,4)", "YES", "0.0000", ""},
      {"paid_quantity", "decimal(19,4)", "YES", "0.0000", ""},
      {"payment_date", "date", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"customer_history_events", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"person_id", "char(36)", "YES", "NULL", ""},
      {"person_full_name", "varchar(150)", "YES", "NULL", ""},
      {"event_date", "datetime", "YES", "NULL", ""},
      {"event_type", "varchar(100)", "YES", "NULL", ""},
      {"description", "text", "YES", "NULL", ""},
      {"debt_original", "decimal(19,4)", "YES", "0.0000", ""},
      {"credit_original", "decimal(19,4)", "YES", "0.0000", ""},
      {"currency", "varchar(150)", "YES", "NULL", ""},
      {"transaction_amount", "decimal(19,4)", "YES", "0.0000", ""},
      {"related_id", "char(36)", "YES", "NULL", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"entry_order", "bigint(20)", "NO", nullptr, "auto_increment"},
  }},
  {"repair_records", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"customer_full_name", "varchar(150)", "YES", "NULL", ""},
      {"product_description", "text", "YES", "NULL", ""},
      {"complaint_request", "text", "YES", "NULL", ""},
      {"receipt_date", "date", "YES", "NULL", ""},
      {"estimated_fee", "decimal(19,4)", "YES", "0.0000", ""},
      {"fee_currency", "varchar(10)", "YES", "NULL", ""},
      {"status", "varchar(50)", "YES", "NULL", ""},
      {"delivery_date", "date", "YES", "NULL", ""},
      {"notes", "text", "YES", "NULL", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"scheduled_transactions", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"due_date", "date", "YES", "NULL", ""},
      {"transaction_type", "varchar(20)", "YES", "NULL", ""},
      {"amount", "decimal(19,4)", "YES", "0.0000", ""},
      {"currency", "varchar(10)", "YES", "NULL", ""},
      {"description", "text", "YES", "NULL", ""},
      {"target", "varchar(100)", "YES", "NULL", ""},
      {"person_full_name", "varchar(150)", "YES", "NULL", ""},
      {"status", "varchar(20)", "YES", "'Pending'", ""},
      {"is_deleted", "tinyint(1)", "YES", "0", ""},
      {"created_at", "datetime", "YES", "current_timestamp()", ""},
      {"updated_at", "datetime", "YES", "current_timestamp()", "on update current_timestamp()"},
  }},
  {"service_definitions", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"name", "varchar(100)", "YES", "NULL", ""},
      {"custom_columns_json", "longtext", "YES", "NULL", ""},
  }},
  {"service_jobs", {
      {"id", "char(36)", "NO", nullptr, ""},
      {"profile_id", "char(36)", "YES", "NULL", ""},
      {"service_def_id", "char(36)", "YES", "NULL", ""},
      {"customer_name", "varchar(150)", "YES", "NULL", ""},
      {"description", "text", "YES", "NULL", ""},
      {"status", "varchar(50)", "YES", "NULL", ""},
      {"fee", "decimal(19,4)", "YES", "0.0000", ""},
      {"currency", "varchar(10)", "YES", "NULL", ""},
      {"start_date", "date", "YES", "NULL", ""},
      {"delivery_date", "date", "YES", "NULL", ""},
      {"dynamic_data_json", "longtext", "YES", "NULL", ""},
  }},
  };
  return tables;
}

// An index is identified by table and name together, since the server requires index names to be
// unique only within one table; idx_entry_order, for instance, exists on four tables.
struct IndexSpec {
  const char* table;
  const char* name;
  // The opposite of the server's NON_UNIQUE column, which is 0 for a unique index.
  bool unique;
  // Joined by commas without blanks, in index order. The order is part of the check, because an
  // index on profile_id,full_name serves a search by profile but not one by full_name alone.
  const char* columns;
};

// Primary keys are listed too. user_access_scopes and sync_state do not occur because they have no
// index of their own here. Each auto-increment entry_order has its idx_entry_order, since the
// server accepts such a column only when it is a key. The test also fails on an index that exists
// but is not listed, unless the server made it for a foreign key.
const std::vector<IndexSpec>& expected_indexes() {
  static const std::vector<IndexSpec> indexes = {
    {"app_settings", "PRIMARY", true, "profile_id,setting_key"},
    {"document_counters", "uniq_doc_counter", true, "profile_id,doc_type"},
    {"user_permissions", "PRIMARY", true, "user_id,permission_code"},
    {"agenda_notes", "PRIMARY", true, "profile_id,note_key"},
    {"agenda_notes", "idx_profile", false, "profile_id"},
    {"local_sync_queue", "idx_local_sync_queue_tx_uuid", false, "transaction_uuid"},
    {"local_sync_queue", "idx_local_sync_queue_created_at", false, "created_at"},
    {"deleted_profiles", "idx_deleted_profiles_deleted_at", false, "deleted_at"},
    {"stock_items", "idx_unique_stock", true, "profile_id,depot_id,stock_type,item_type_name,purchase_price_base,unique_barcode"},
    {"stock_items", "idx_stock_items_listing", false, "profile_id,stock_type,is_deleted"},
    {"persons", "idx_persons_profile_name", false, "profile_id,full_name"},
    {"customer_history_events", "idx_history_profile_person_date", false, "profile_id,person_full_name,event_date"},
    {"financial_transactions", "idx_transactions_profile_account_date", false, "profile_id,account_id,transaction_date"},
    {"financial_transactions", "idx_transactions_profile_created", false, "profile_id,is_deleted,created_at"},
    {"financial_transactions", "idx_transactions_balance", false,
     "profile_id,account_id,is_deleted,currency,transaction_type,amount"},
    {"barcode_history", "idx_barcode_history_barcode", false, "barcode,profile_id"},
    {"stock_items", "idx_stock_items_fifo", false, "profile_id,depot_id,stock_type,item_type_name,is_deleted,quantity"},
    {"stock_items", "idx_stock_items_barcode", false, "profile_id,unique_barcode"},
    {"product_definitions", "idx_product_definitions_profile_name", false, "profile_id,name"},
    {"debt_records", "idx_debt_records_profile_person", false, "profile_id,person_full_name"},
    {"sales", "idx_sales_profile_customer", false, "profile_id,customer_full_name"},
    {"repair_records", "idx_repair_records_profile_customer", false, "profile_id,customer_full_name"},
    {"scheduled_transactions", "idx_scheduled_profile_person", false, "profile_id,person_full_name"},
    {"financial_transactions", "idx_transactions_profile_person", false, "profile_id,related_person_id"},
    {"persons", "idx_persons_profile_live_name", false, "profile_id,is_deleted,full_name"},
    {"customer_history_events", "idx_history_profile_date_order", false, "profile_id,event_date,entry_order"},
    {"customer_history_events", "idx_entry_order", false, "entry_order"},
    {"sales", "idx_entry_order", false, "entry_order"},
    {"financial_transactions", "idx_entry_order", false, "entry_order"},
    {"stock_movements", "idx_entry_order", false, "entry_order"},
    {"stock_movements", "idx_stock_movements_profile_date", false, "profile_id,date"},
    {"sales", "idx_sales_profile_date_order", false, "profile_id,sale_date,entry_order"},
    {"stock_items", "idx_stock_items_profile_type_name", false, "profile_id,stock_type,item_type_name"},
    {"financial_transactions", "idx_transactions_account_created", false, "profile_id,account_id,is_deleted,created_at"},
    {"financial_transactions", "idx_transactions_account_listing", false,
     "profile_id,account_id,is_deleted,transaction_date,created_at,id"},
    {"persons", "idx_persons_name_lookup", false, "full_name,profile_id,is_deleted"},
    {"stock_movements", "idx_stock_movements_log", false, "profile_id,item_type,date,id"},
    {"stock_items", "idx_stock_items_depot_products", false,
     "profile_id,stock_type,depot_id,is_deleted,id,item_type_name,quantity"},
    {"tax_applications", "idx_tax_app_created", false, "created_at,profile_id"},
    {"service_jobs", "idx_service_jobs_start", false, "start_date,profile_id"},
    {"local_sync_queue", "idx_local_sync_queue_record", false, "record_id,table_name"},
    {"conflict_logs", "idx_conflict_logs_state", false, "is_read,created_at,id"},
    {"taxes", "idx_taxes_profile", false, "profile_id"},
    {"tax_profiles", "idx_tax_profiles_profile", false, "profile_id"},
    {"tax_profile_items", "uniq_profile_tax", true, "tax_profile_id,tax_id"},
    {"tax_profile_items", "idx_tax_profile_items_profile", false, "profile_id"},
    {"tax_applications", "idx_tax_app_source", false, "source_table,source_id"},
    {"tax_applications", "idx_tax_app_profile", false, "profile_id"},
    {"profiles", "PRIMARY", true, "id"},
    {"profiles", "name", true, "name"},
    {"document_counters", "PRIMARY", true, "id"},
    {"users", "PRIMARY", true, "id"},
    {"audit_logs", "PRIMARY", true, "id"},
    {"local_sync_queue", "PRIMARY", true, "id"},
    {"deleted_profiles", "PRIMARY", true, "profile_id"},
    {"sync_profile_state", "PRIMARY", true, "profile_id"},
    {"sync_pulled_operations", "PRIMARY", true, "profile_id,transaction_uuid"},
    {"sync_pulled_operations", "idx_sync_pulled_operations_state", false, "profile_id,state,last_event_id"},
    {"conflict_logs", "PRIMARY", true, "id"},
    {"depots", "PRIMARY", true, "id"},
    {"categories", "PRIMARY", true, "id"},
    {"product_definitions", "PRIMARY", true, "id"},
    {"stock_items", "PRIMARY", true, "id"},
    {"barcode_history", "PRIMARY", true, "id"},
    {"stock_movements", "PRIMARY", true, "id"},
    {"sales", "PRIMARY", true, "id"},
    {"taxes", "PRIMARY", true, "id"},
    {"tax_profiles", "PRIMARY", true, "id"},
    {"tax_profile_items", "PRIMARY", true, "id"},
    {"tax_applications", "PRIMARY", true, "id"},
    {"financial_accounts", "PRIMARY", true, "id"},
    {"financial_transactions", "PRIMARY", true, "id"},
    {"persons", "PRIMARY", true, "id"},
    {"debt_records", "PRIMARY", true, "id"},
    {"customer_history_events", "PRIMARY", true, "id"},
    {"repair_records", "PRIMARY", true, "id"},
    {"scheduled_transactions", "PRIMARY", true, "id"},
    {"service_definitions", "PRIMARY", true, "id"},
    {"service_jobs", "PRIMARY", true, "id"},
  };
  return indexes;
}

// Describes a key over a single column; a key over several columns would need one entry for each
// of them to match what the test reads.
struct ForeignKeySpec {
  const char* table;
  const char* name;
  const char* column;
  const char* ref_table;
  const char* ref_column;
  // RESTRICT makes the server refuse to delete a parent row while children point to it, and
  // CASCADE deletes the children along with it. A profile that still has depots, sales or users
  // therefore cannot go by a plain DELETE, while its settings and categories would simply follow
  // it.
  const char* on_delete;
};

// The names serve twice: they are compared with the server's constraints, and they tell which
// unlisted indexes the server may have added. Not every table with a profile_id has a key to
// profiles. agenda_notes has none, so its rows stay behind unless something deletes them
// explicitly.
const std::vector<ForeignKeySpec>& expected_foreign_keys() {
  static const std::vector<ForeignKeySpec> keys = {
    {"app_settings", "fk_settings_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"document_counters", "fk_doc_counter_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"users", "fk_users_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"user_permissions", "fk_perm_users", "user_id", "users", "id", "CASCADE"},
    {"user_access_scopes", "fk_scope_users", "user_id", "users", "id", "CASCADE"},
    {"audit_logs", "fk_audit_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"sync_profile_state", "fk_sync_profile_state_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"sync_pulled_operations", "fk_sync_pulled_operations_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"depots", "fk_depots_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"categories", "fk_cats_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"product_definitions", "fk_products_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"stock_items", "fk_stock_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"barcode_history", "fk_barcode_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"stock_movements", "fk_moves_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"sales", "fk_sales_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"taxes", "fk_taxes_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"tax_profiles", "fk_tax_profiles_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"tax_profile_items", "fk_tax_profile_items_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"tax_profile_items", "fk_tax_profile_items_profile", "tax_profile_id", "tax_profiles", "id", "CASCADE"},
    {"tax_profile_items", "fk_tax_profile_items_tax", "tax_id", "taxes", "id", "RESTRICT"},
    {"tax_applications", "fk_tax_app_profiles", "profile_id", "profiles", "id", "CASCADE"},
    {"financial_accounts", "fk_accounts_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"financial_transactions", "fk_trans_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"financial_transactions", "fk_trans_accounts", "account_id", "financial_accounts", "id", "RESTRICT"},
    {"persons", "fk_persons_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"debt_records", "fk_debt_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"customer_history_events", "fk_hist_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"repair_records", "fk_repair_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"scheduled_transactions", "fk_st_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"service_definitions", "fk_servdef_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"service_jobs", "fk_servjob_profiles", "profile_id", "profiles", "id", "RESTRICT"},
    {"service_jobs", "fk_servjob_def", "service_def_id", "service_definitions", "id", "CASCADE"},
  };
  return keys;
}

// Writes SQL null as <null>, so it cannot be confused with an empty text or with the word NULL
// that the server reports for a null default.
QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

// Everything of the schema that a start-up could change, as comparable text.
template <class Db>
QStringList schema_snapshot(Db& db) {
  // Each line starts with a tag such as col or idx, and its values are joined by a bar. The schema
  // queries sort their rows, so two snapshots of an unchanged schema are equal line by line and a
  // difference points at the object that changed.
  QStringList out;
  for (const auto& row : db.fetch_all(
           "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, "
           "EXTRA, COLLATION_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
           "ORDER BY TABLE_NAME, ORDINAL_POSITION")) {
    QStringList parts;
    // Position and collation are included, so a column that was moved or converted to another
    // character set counts as a change even if its type stayed the same.
    for (const char* key : {"TABLE_NAME", "COLUMN_NAME", "ORDINAL_POSITION", "COLUMN_TYPE", "IS_NULLABLE",
                            "COLUMN_DEFAULT", "EXTRA", "COLLATION_NAME"}) {
      parts << text(row.value(key));
    }
    out << "col " + parts.join('|');
  }
  // Gives one line per indexed column, not per index: a key over six columns gives six lines,
  // numbered by SEQ_IN_INDEX. Swapping two columns of a key thus shows up as well.
  for (const auto& row : db.fetch_all(
           "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME FROM "
           "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
           "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX")) {
    out << "idx " + QStringList{text(row.value("TABLE_NAME")), text(row.value("INDEX_NAME")),
                                text(row.value("NON_UNIQUE")), text(row.value("SEQ_IN_INDEX")),
                                text(row.value("COLUMN_NAME"))}
                        .join('|');
  }
  // The rules are read along with the names, so a key that was dropped and made again with another
  // delete rule is noticed.
  for (const auto& row : db.fetch_all(
           "SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, DELETE_RULE, UPDATE_RULE FROM "
           "INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() "
           "ORDER BY TABLE_NAME, CONSTRAINT_NAME")) {
    out << "fk " + QStringList{text(row.value("TABLE_NAME")), text(row.value("CONSTRAINT_NAME")),
                               text(row.value("REFERENCED_TABLE_NAME")), text(row.value("DELETE_RULE")),
                               text(row.value("UPDATE_RULE"))}
                       .join('|');
  }
  // Only the engine and the collation are taken. Row estimates and update times in the same view
  // can move without any change to the schema and would make equal schemas look different.
  for (const auto& row : db.fetch_all(
           "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM INFORMATION_SCHEMA.TABLES "
           "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME")) {
    out << "table " + QStringList{text(row.value("TABLE_NAME")), text(row.value("ENGINE")),
                                  text(row.value("TABLE_COLLATION"))}
                          .join('|');
  }
  // This reads rows and not structure, because start-up writes to this table. A second device row
  // or a newly drawn device id would appear here.
  for (const auto& row : db.fetch_all("SELECT last_pulled_event_id, device_id FROM sync_state")) {
    out << "sync " + text(row.value("last_pulled_event_id")) + '|' + text(row.value("device_id"));
  }
  return out;
}

// The filter on BASE TABLE keeps out the sequence sell_order_seq, which the server lists in the
// same view with the type SEQUENCE. Without it the count would not be 34.
QStringList base_tables(core::BaseDBAdapter& db) {
  QStringList names;
  for (const auto& row : db.fetch_all("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' "
                                      "ORDER BY TABLE_NAME")) {
    names << row.value("TABLE_NAME").toString();
  }
  return names;
}

// The form of a version 4 UUID in lower case without braces; the id itself is random and cannot be
// compared with a fixed text.
const QRegularExpression kSchemaUuid(
    "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

class SchemaTest : public testsupport::DatabaseTest {
 protected:
  // The tests of this class insert rows, empty sync_state and replace an index, while others
  // expect a schema and a device row that nothing has touched yet. They could not share one
  // database.
  bool fresh_database() const override { return true; }
};

}  // namespace

TEST_F(SchemaTest, ThirtyFourTablesWithTheirColumns) {
  QStringList want;
  for (const auto& [table, columns] : expected_columns()) want << table;
  want.sort();
  // Compared with a plain number before the names, so a table dropped from both the program and
  // the list above does not go unnoticed.
  ASSERT_EQ(want.size(), 34);
  QStringList have = base_tables(db());
  // Sorted again although the query already orders the names: the server sorts by its collation
  // and QStringList by code units, and the two can place an underscore differently.
  have.sort();
  // Joined into one text each, so that a failure prints both complete lists side by side.
  EXPECT_EQ(have.join(' ').toStdString(), want.join(' ').toStdString());

  for (const auto& [table, columns] : expected_columns()) {
    SCOPED_TRACE(table.toStdString());
    // The rows come in the order of their position, which lets the loop below pair row i with
    // entry i of the list. The table name is passed as a parameter for the %s mark.
    const Rows rows = db().fetch_all(
        "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA FROM "
        "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s "
        "ORDER BY ORDINAL_POSITION",
        {table});
    // Ends the test on a different count, because the loop indexes the rows by the length of the
    // expected list.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto& row = rows[static_cast<qsizetype>(i)];
      const ColumnSpec& c = columns[i];
      SCOPED_TRACE(c.name);
      EXPECT_EQ(row.value("COLUMN_NAME").toString().toStdString(), c.name);
      EXPECT_EQ(row.value("COLUMN_TYPE").toString().toStdString(), c.type);
      EXPECT_EQ(row.value("IS_NULLABLE").toString().toStdString(), c.nullable);
      // Three cases meet here. An id column has no default, so the server gives SQL null and both
      // sides read <null>. A nullable column such as the name of a depot has the text NULL on both
      // sides. A real default such as 'TRY' is compared with its quotes.
      EXPECT_EQ(text(row.value("COLUMN_DEFAULT")).toStdString(), c.default_value ? c.default_value : "<null>");
      EXPECT_EQ(row.value("EXTRA").toString().toStdString(), c.extra);
    }
  }

  // The charset is named, the collation is the server's default for it.
  for (const auto& row : db().fetch_all("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM INFORMATION_SCHEMA.TABLES "
                                        "WHERE TABLE_SCHEMA = DATABASE()")) {
    // Foreign keys and rollback, on which other tests here rely, need InnoDB. The query does not
    // filter on the table type, so whatever else the view lists for this database is held to the
    // same engine and character set.
    EXPECT_EQ(row.value("ENGINE").toString(), "InnoDB") << text(row.value("TABLE_NAME")).toStdString();
    EXPECT_TRUE(row.value("TABLE_COLLATION").toString().startsWith("utf8mb4_"));
  }
}

TEST_F(SchemaTest, KeysIndexesAndForeignKeys) {
  // (table, index) -> (unique, columns in order)
  std::map<std::pair<QString, QString>, std::pair<bool, QStringList>> present;
  // The server gives one row per indexed column. The order by SEQ_IN_INDEX matters, because the
  // loop appends the names as they come and the joined text is compared with the expected order.
  for (const auto& row : db().fetch_all(
           "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM INFORMATION_SCHEMA.STATISTICS "
           "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX")) {
    // The first column of an index creates its entry and the later ones find it again, so the six
    // rows of idx_unique_stock end up as one entry with six names.
    auto& entry = present[{row.value("TABLE_NAME").toString(), row.value("INDEX_NAME").toString()}];
    entry.first = row.value("NON_UNIQUE").toInt() == 0;
    entry.second << row.value("COLUMN_NAME").toString();
  }
  std::set<std::pair<QString, QString>> fk_names;
  // Paired with the table name, as in the map above, so a leftover index is recognised only on the
  // table that owns the foreign key.
  for (const auto& fk : expected_foreign_keys()) fk_names.insert({fk.table, fk.name});

  for (const auto& idx : expected_indexes()) {
    SCOPED_TRACE(std::string(idx.table) + "." + idx.name);
    const auto it = present.find({idx.table, idx.name});
    // Ends the test when the index does not exist, since the lines after it read through the
    // iterator.
    ASSERT_NE(it, present.end());
    EXPECT_EQ(it->second.first, idx.unique);
    EXPECT_EQ(it->second.second.join(','), idx.columns);
    // Each index found is taken out of the map, so what remains after the loop is exactly what the
    // list does not mention.
    present.erase(it);
  }
  // What is left can only be the index the server adds for a foreign key that has none.
  for (const auto& [key, value] : present) {
    // The server names such an index after the constraint. No listed index starts with the
    // account_id of financial_transactions, for example, so one called fk_trans_accounts is left
    // over there. Any other name means that an index was added without being listed.
    EXPECT_TRUE(fk_names.count(key)) << "unexpected index " << key.first.toStdString() << "."
                                     << key.second.toStdString();
    // A unique index could not come from a foreign key; it would be a rule on the rows that nobody
    // listed.
    EXPECT_FALSE(value.first);
  }

  // Two sets rather than a lookup per key, so one comparison catches keys that are absent, keys
  // that are extra and keys with another target or delete rule, whatever the order.
  std::set<std::tuple<QString, QString, QString, QString, QString, QString>> have, want;
  // KEY_COLUMN_USAGE knows the columns but not the delete rule, which is why it is joined with the
  // second view. It lists primary and unique keys as well; these refer to no table and are dropped
  // by the last condition.
  for (const auto& row : db().fetch_all(
           "SELECT k.TABLE_NAME, k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, "
           "k.REFERENCED_COLUMN_NAME, r.DELETE_RULE FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE k "
           "JOIN INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
           "AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME "
           "WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_NAME IS NOT NULL")) {
    have.insert({row.value("TABLE_NAME").toString(), row.value("CONSTRAINT_NAME").toString(),
                 row.value("COLUMN_NAME").toString(), row.value("REFERENCED_TABLE_NAME").toString(),
                 row.value("REFERENCED_COLUMN_NAME").toString(), row.value("DELETE_RULE").toString()});
  }
  for (const auto& fk : expected_foreign_keys()) {
    want.insert({fk.table, fk.name, fk.column, fk.ref_table, fk.ref_column, fk.on_delete});
  }
  EXPECT_EQ(have, want);
}

TEST_F(SchemaTest, SyncStateHasOneRowWithAFreshDeviceId) {
  const Rows rows = db().fetch_all("SELECT last_pulled_event_id, device_id FROM sync_state");
  // The table has no key that would stop a second row, so it is left to start-up to insert one row
  // and no more.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("last_pulled_event_id").toLongLong(), 0);
  // The device id is drawn at random when the row is made, so only its form can be checked.
  EXPECT_TRUE(kSchemaUuid.match(rows[0].value("device_id").toString()).hasMatch());
}

TEST_F(SchemaTest, SecondStartUpChangesNothing) {
  // The rows are given in the state start-up would leave them in: the profile has its update stamp
  // by default, and the stock item already has the type of its product definition. There is
  // nothing to fill in, so every difference afterwards would be a needless write.
  db().execute("INSERT INTO profiles (id, name) VALUES ('p1', 'Merkez')");
  db().execute("INSERT INTO product_definitions (id, profile_id, stock_type, name) VALUES "
               "('d1', 'p1', 'Ziynet', 'Çeyrek')");
  // dp names no depot that exists. The insert passes because depot_id has no foreign key, and
  // several tests below use the same shortcut.
  db().execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity) "
               "VALUES ('s1', 'p1', 'dp', 'Ziynet', 'Çeyrek', 2)");
  const QStringList before = schema_snapshot(db());
  // updated_at renews itself when a row changes, so reading it along with the type can reveal an
  // update that the other columns do not show.
  const auto rows_before = db().fetch_all("SELECT id, stock_type, updated_at FROM stock_items");

  core::init_schema(db());
  // And a whole new connect of another adapter on the same database.
  core::MySQLAdapter again(testsupport::test_db_config(), database_name());
  // Connecting brings the schema up by itself, as the tests on older databases rely on, so this is
  // one more start-up, made over a separate connection.
  again.connect();
  again.close();

  // The snapshot holds the device row too, so this also proves that neither start-up drew a new
  // device id.
  EXPECT_EQ(schema_snapshot(db()), before);
  EXPECT_EQ(db().fetch_all("SELECT id, stock_type, updated_at FROM stock_items"), rows_before);
}

TEST_F(SchemaTest, ProfileWithoutUpdateStampTakesItsCreationStamp) {
  // The nulls are written out because a column left out of the INSERT would take its default, the
  // current time. p1 has only a creation stamp, p2 has neither and p3 has both.
  db().execute("INSERT INTO profiles (id, name, created_at, updated_at) VALUES "
               "('p1', 'A', '2023-01-02 03:04:05', NULL), ('p2', 'B', NULL, NULL), "
               "('p3', 'C', '2023-01-02 03:04:05', '2024-05-06 07:08:09')");
  core::init_schema(db());
  // The server formats the stamp as text, so the comparison does not depend on how the adapter
  // converts dates. A null stamp comes back as an empty text, which is what the check on p2 looks
  // for.
  auto stamp = [&](const char* id) {
    return db().fetch_one("SELECT DATE_FORMAT(updated_at, '%Y-%m-%d %H:%i:%s') AS u FROM profiles WHERE id = %s",
                          {QString(id)})
        ->value("u")
        .toString()
        .toStdString();
  };
  EXPECT_EQ(stamp("p1"), "2023-01-02 03:04:05");
  // There is no creation stamp to copy for p2. The test asks only that some stamp is there, not
  // which one.
  EXPECT_FALSE(stamp("p2").empty());
  // An update stamp that already exists is kept, even though it differs from the creation stamp.
  EXPECT_EQ(stamp("p3"), "2024-05-06 07:08:09");
}

TEST_F(SchemaTest, StockTypeCopyThatWouldCollideRollsBothBackfillsBack) {
  // This profile needs the other backfill, that of updated_at from created_at. On its own it would
  // succeed, so its outcome shows whether the two stand or fall together.
  db().execute("INSERT INTO profiles (id, name, created_at, updated_at) VALUES "
               "('p1', 'A', '2023-01-02 03:04:05', NULL)");
  // This definition calls for s1 to turn from Product into Ziynet. That would give it the same
  // profile, depot, type, name, price and barcode as s2. The barcodes are empty texts and not
  // null, because rows with a null in a unique key never collide.
  db().execute("INSERT INTO product_definitions (id, profile_id, stock_type, name) VALUES "
               "('d1', 'p1', 'Ziynet', 'Çeyrek')");
  // s1 would become s2 under idx_unique_stock.
  db().execute("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, unique_barcode) "
               "VALUES ('s1', 'p1', 'dp', 'Product', 'Çeyrek', ''), ('s2', 'p1', 'dp', 'Ziynet', 'Çeyrek', '')");
  // The collision must not come out as an exception: a database with such rows has to remain
  // usable, with its old stock types.
  core::init_schema(db());
  EXPECT_EQ(db().fetch_one("SELECT stock_type FROM stock_items WHERE id = 's1'")->value("stock_type").toString(),
            QString("Product"));
  // The stamp is still null although nothing stood in its way. Both backfills share one
  // transaction, so the failed copy of the stock types took this one back as well.
  EXPECT_TRUE(db().fetch_one("SELECT updated_at FROM profiles WHERE id = 'p1'")->value("updated_at").isNull());
}

TEST_F(SchemaTest, IndexRebuildThatRowsWouldBreakLeavesTheOldIndex) {
  // Puts an index of the same name in place, but with quantity as a seventh column. Start-up sees
  // columns other than the wanted six and has reason to rebuild it.
  db().execute("ALTER TABLE stock_items DROP INDEX idx_unique_stock, "
               "ADD UNIQUE KEY idx_unique_stock (profile_id, depot_id, stock_type, item_type_name, "
               "purchase_price_base, unique_barcode, quantity)");
  db().execute("INSERT INTO profiles (id, name) VALUES ('p1', 'A')");
  // The two rows differ only in id and quantity. Seven columns tell them apart with 1 and 2, but
  // under the wanted six they would be duplicates, so the new index cannot be built.
  db().execute("INSERT INTO stock_items (id, profile_id, depot_id, item_type_name, unique_barcode, quantity) "
               "VALUES ('s1', 'p1', 'dp', 'X', '', 1), ('s2', 'p1', 'dp', 'X', '', 2)");
  core::init_schema(db());
  const Rows rows = db().fetch_all("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.STATISTICS WHERE "
                                   "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock_items' AND "
                                   "INDEX_NAME = 'idx_unique_stock'");
  // One row per column, so 7 means that the old index is still whole. Had it been dropped before
  // the new one failed, the result would be 0 and the table would have no unique key left.
  EXPECT_EQ(rows.size(), 7);
  // The rows were not thinned out to make the narrower key fit either.
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM stock_items")->value("n").toLongLong(), 2);
}

TEST_F(SchemaTest, DeviceRowWithNullIdIsLeftAlone) {
  // The row made at start-up has to go first, so that the table holds exactly the one row with a
  // null id.
  db().execute("DELETE FROM sync_state");
  db().execute("INSERT INTO sync_state (last_pulled_event_id, device_id) VALUES (5, NULL)");
  core::init_schema(db());
  const Rows rows = db().fetch_all("SELECT last_pulled_event_id, device_id FROM sync_state");
  // What counts for start-up is that a row exists, not that it has an id. It neither adds a second
  // row nor fills the null, and the pulled position of 5 stays.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("last_pulled_event_id").toLongLong(), 5);
  EXPECT_TRUE(rows[0].value("device_id").isNull());
}

namespace {

// A database as an earlier version left it; created outside the program's code paths.
class OldSchemaTest : public ::testing::Test {
 protected:
  // Creates the database but no adapter, so a test can lay out old tables first. Connecting here
  // would already create the current ones.
  void SetUp() override {
    name_ = testsupport::unique_database_name();
    testsupport::run_admin_statement("CREATE DATABASE `" + name_ + "` CHARACTER SET utf8mb4");
  }
  // The adapter is closed before its database is dropped, as an open connection could hold locks
  // on the tables. It is null when a test ended before connecting.
  void TearDown() override {
    if (adapter_) adapter_->close();
    testsupport::drop_database(name_);
  }
  // The statement is run by the test support and names its database itself: DB.users becomes the
  // generated name in backquotes followed by .users. The replacement covers the whole text, so the
  // letters DB followed by a point must not occur in inserted values.
  void sql(const QString& statement) {
    testsupport::run_admin_statement(QString(statement).replace("DB.", "`" + name_ + "`."));
  }
  // The adapter is stored before it connects, so a test can still ask for its state after a
  // connect that threw. The fixture owns it, and the reference returned lasts until the test is
  // torn down or connect() is called again.
  core::BaseDBAdapter& connect() {
    adapter_ = std::make_unique<core::MySQLAdapter>(testsupport::test_db_config(), name_);
    adapter_->connect();
    return *adapter_;
  }

  QString name_;
  std::unique_ptr<core::MySQLAdapter> adapter_;
};

}  // namespace

TEST_F(OldSchemaTest, MigratedToTheCurrentShapeWithRowsKept) {
  // The older profiles table has no updated_at.
  sql("CREATE TABLE DB.profiles (id CHAR(36) PRIMARY KEY, name VARCHAR(100) NOT NULL UNIQUE, "
      "is_active TINYINT(1) DEFAULT 1, is_deleted TINYINT(1) DEFAULT 0, "
      "created_at DATETIME DEFAULT CURRENT_TIMESTAMP) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  sql("CREATE TABLE DB.app_settings (profile_id CHAR(36), setting_key VARCHAR(100), setting_value LONGTEXT, "
      "setting_type VARCHAR(20), PRIMARY KEY (profile_id, setting_key)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  // Still has vat_rate and lacks six columns: the fee and currency of the workmanship, the
  // purchase and sale currencies and the two milyem values.
  sql("CREATE TABLE DB.product_definitions (id CHAR(36) PRIMARY KEY, profile_id CHAR(36), stock_type VARCHAR(20), "
      "name VARCHAR(150), category_id CHAR(36), barcode_header VARCHAR(50), karat_purity VARCHAR(50), "
      "vat_rate DECIMAL(5, 2) DEFAULT 20, default_purchase_price DECIMAL(19, 4) DEFAULT 0, "
      "default_sale_price DECIMAL(19, 4) DEFAULT 0, default_weight_gr DECIMAL(19, 4) DEFAULT 0, "
      "is_active TINYINT(1) DEFAULT 1, is_deleted TINYINT(1) DEFAULT 0, "
      "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
      "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP) "
      "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  // Has no stock_type, neither as a column nor in the unique key, which spans five columns here.
  // Start-up has to add the column, fill it from the definitions and only then rely on a key over
  // six.
  sql("CREATE TABLE DB.stock_items (id CHAR(36) PRIMARY KEY, profile_id CHAR(36), depot_id CHAR(36), "
      "item_type_name VARCHAR(150), quantity DECIMAL(19, 4) DEFAULT 0, quantity_gr DECIMAL(19, 4) DEFAULT 0, "
      "purchase_price_base DECIMAL(19, 4) DEFAULT 0, unique_barcode VARCHAR(100), "
      "is_deleted TINYINT(1) DEFAULT 0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
      "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
      "UNIQUE KEY idx_unique_stock (profile_id, depot_id, item_type_name, purchase_price_base, unique_barcode)) "
      "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  // The currency is 20 characters wide instead of 150, and there is no entry_order, so the rows
  // inserted below have no recorded order yet.
  sql("CREATE TABLE DB.customer_history_events (id CHAR(36) PRIMARY KEY, profile_id CHAR(36), "
      "person_id CHAR(36), person_full_name VARCHAR(150), event_date DATETIME, event_type VARCHAR(100), "
      "description TEXT, debt_original DECIMAL(19, 4) DEFAULT 0, credit_original DECIMAL(19, 4) DEFAULT 0, "
      "currency VARCHAR(20), transaction_amount DECIMAL(19, 4) DEFAULT 0, related_id CHAR(36), "
      "created_at DATETIME DEFAULT CURRENT_TIMESTAMP) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  // Left without a row, so start-up has to make the device row.
  sql("CREATE TABLE DB.sync_state (last_pulled_event_id BIGINT DEFAULT 0, device_id VARCHAR(50)) "
      "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  sql("CREATE TABLE DB.stock_movements (id CHAR(36) PRIMARY KEY, profile_id CHAR(36), date DATETIME, "
      "item_type VARCHAR(50), product_name VARCHAR(150), operation_type VARCHAR(50), quantity DECIMAL(19, 4), "
      "source VARCHAR(100), destination VARCHAR(100), description TEXT, user VARCHAR(100), "
      "created_at DATETIME DEFAULT CURRENT_TIMESTAMP) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");

  // This row names the profile p1 before it exists. The order of the inserts is free, because the
  // old tables declare no foreign keys.
  sql("INSERT INTO DB.stock_movements (id, profile_id, source, destination) VALUES ('m1', 'p1', 'Merkez', 'Ali')");
  sql("INSERT INTO DB.profiles (id, name, created_at) VALUES ('p1', 'Merkez', '2023-01-02 03:04:05')");
  // Two settings of the former tax mode and one that has nothing to do with it; only theme may
  // survive. The texts carry their own double quotes inside the SQL string, as JSON strings do.
  sql("INSERT INTO DB.app_settings VALUES ('p1', 'default_vat_rate', '20', 'int'), "
      "('p1', 'vat_mode', '\"incl\"', 'str'), ('p1', 'theme', '\"dark\"', 'str')");
  sql("INSERT INTO DB.product_definitions (id, profile_id, stock_type, name, vat_rate) VALUES "
      "('d1', 'p1', 'Ziynet', 'Çeyrek', 18), ('d2', 'p1', 'Scrap', 'Hurda', 18), "
      "('d3', 'p1', 'Scrap', 'Silinmiş', 18)");
  // Marked as deleted and not removed, so a definition with the name Silinmiş still exists but
  // must not lend its type to s4.
  sql("UPDATE DB.product_definitions SET is_deleted = 1 WHERE id = 'd3'");
  // Each row stands for one outcome: s1 becomes Ziynet through d1 and s2 becomes Scrap through d2.
  // s3 has no definition and s4 only a deleted one, so both keep Product. s5 has a name that is
  // defined for p1, but its own profile is null, which equals nothing in SQL, and so it keeps
  // Product too.
  sql("INSERT INTO DB.stock_items (id, profile_id, depot_id, item_type_name, quantity) VALUES "
      "('s1', 'p1', 'dp', 'Çeyrek', 3), ('s2', 'p1', 'dp', 'Hurda', 1), ('s3', 'p1', 'dp', 'Bilinmeyen', 4), "
      "('s4', 'p1', 'dp', 'Silinmiş', 1), ('s5', NULL, 'dp', 'Çeyrek', 1)");
  // Takes the current time as its creation stamp, so it belongs after the three rows from 2024
  // below, although it is inserted before them.
  sql("INSERT INTO DB.customer_history_events (id, profile_id, person_full_name, currency) VALUES "
      "('h1', 'p1', 'Ali', 'TRY')");
  // Lines of one second written before the entry order: their creation stamps give it, not their ids.
  sql("INSERT INTO DB.customer_history_events (id, profile_id, person_full_name, event_date, created_at) VALUES "
      "('o-b', 'p1', 'Ali', '2024-01-01 10:00:00', '2024-01-01 10:00:02'), "
      "('o-a', 'p1', 'Ali', '2024-01-01 10:00:00', '2024-01-01 10:00:03'), "
      "('o-c', 'p1', 'Ali', '2024-01-01 10:00:00', '2024-01-01 10:00:01')");

  // The whole migration happens in this call; everything after it reads the result.
  core::BaseDBAdapter& db = connect();

  // The tables that did not exist were created next to the seven old ones, which were altered in
  // place.
  EXPECT_EQ(base_tables(db).size(), 34);
  // profiles.updated_at added; the server stamps the old row as it adds the column.
  EXPECT_TRUE(db.has_column("profiles", "updated_at"));
  EXPECT_FALSE(db.fetch_one("SELECT updated_at FROM profiles WHERE id = 'p1'")->value("updated_at").isNull());
  // vat_rate gone; the six columns added with their defaults on old rows.
  EXPECT_FALSE(db.has_column("product_definitions", "vat_rate"));
  const auto d1 = db.fetch_one("SELECT * FROM product_definitions WHERE id = 'd1'");
  // Ends the test when the row is gone, since the lines below read through the result.
  ASSERT_TRUE(d1);
  // Decimals come back with the scale of their column, so a zero in decimal(19,4) reads 0.0000 and
  // the one in decimal(7,4) below reads 1.0000.
  EXPECT_EQ(d1->value("workmanship_fee").value<core::Decimal>().to_string(), "0.0000");
  EXPECT_EQ(d1->value("workmanship_currency").toString(), "TRY");
  EXPECT_EQ(d1->value("purchase_currency").toString(), "TRY");
  EXPECT_EQ(d1->value("sale_currency").toString(), "TRY");
  EXPECT_EQ(d1->value("purchase_milyem").value<core::Decimal>().to_string(), "1.0000");
  EXPECT_EQ(d1->value("sale_milyem").value<core::Decimal>().to_string(), "1.0000");
  // Settings of the former tax mode removed, others kept.
  const Rows settings = db.fetch_all("SELECT setting_key FROM app_settings ORDER BY setting_key");
  ASSERT_EQ(settings.size(), 1);
  EXPECT_EQ(settings[0].value("setting_key").toString(), "theme");
  // Stock types: taken from the live definition of the same name, else kept as added.
  std::map<QString, QString> types;
  for (const auto& row : db.fetch_all("SELECT id, stock_type FROM stock_items")) {
    types[row.value("id").toString()] = row.value("stock_type").toString();
  }
  EXPECT_EQ(types, (std::map<QString, QString>{{"s1", "Ziynet"}, {"s2", "Scrap"}, {"s3", "Product"},
                                               {"s4", "Product"}, {"s5", "Product"}}));
  // The unique key now holds the six columns in order.
  QStringList index_columns;
  for (const auto& row : db.fetch_all("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.STATISTICS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock_items' AND "
                                      "INDEX_NAME = 'idx_unique_stock' ORDER BY SEQ_IN_INDEX")) {
    index_columns << row.value("COLUMN_NAME").toString();
  }
  // Compared with the program's own list, while expected_indexes spells the same six columns out
  // by hand. A change to that function alone passes here but fails there.
  EXPECT_EQ(index_columns, core::stock_unique_index_columns());
  // The ledger currency takes product names now; the old row is kept.
  EXPECT_EQ(db.fetch_one("SELECT CHARACTER_MAXIMUM_LENGTH AS n FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'customer_history_events' AND "
                         "COLUMN_NAME = 'currency'")
                ->value("n").toLongLong(),
            150);
  EXPECT_EQ(db.fetch_one("SELECT currency FROM customer_history_events WHERE id = 'h1'")->value("currency"), "TRY");
  // Movements name people and depots, whose names run to 150 characters.
  for (const char* column : {"source", "destination"}) {
    EXPECT_EQ(db.fetch_one("SELECT CHARACTER_MAXIMUM_LENGTH AS n FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock_movements' AND COLUMN_NAME = %s",
                           {QString::fromLatin1(column)})
                  ->value("n").toLongLong(),
              150)
        << column;
  }
  EXPECT_EQ(db.fetch_one("SELECT destination FROM stock_movements WHERE id = 'm1'")->value("destination"), "Ali");
  // Every row numbered, the old ones by creation; a row written now comes after them all.
  db.execute_non_query("INSERT INTO customer_history_events (id, profile_id, person_full_name) VALUES ('n1', 'p1', 'Ali')");
  QStringList written;
  for (const auto& row : db.fetch_all("SELECT id FROM customer_history_events ORDER BY entry_order"))
    written << row.value("id").toString();
  // The creation stamps end in 01, 02 and 03 seconds for o-c, o-b and o-a, h1 was stamped during
  // this test and n1 was written after the migration. Sorting by id would have put h1 and n1 first
  // and o-a before o-b.
  EXPECT_EQ(written, (QStringList{"o-c", "o-b", "o-a", "h1", "n1"}));
  // The movement was written without an entry order and has one now, as new rows get theirs from
  // the auto-increment.
  EXPECT_FALSE(db.fetch_one("SELECT entry_order FROM stock_movements WHERE id = 'm1'")->value("entry_order").isNull());
  // Rows kept everywhere; the device row made.
  EXPECT_EQ(db.fetch_one("SELECT COUNT(*) AS n FROM stock_items")->value("n").toLongLong(), 5);
  EXPECT_EQ(db.fetch_one("SELECT COUNT(*) AS n FROM product_definitions")->value("n").toLongLong(), 3);
  EXPECT_EQ(db.fetch_one("SELECT COUNT(*) AS n FROM sync_state")->value("n").toLongLong(), 1);

  // A second start-up on the migrated database changes nothing more.
  const QStringList before = schema_snapshot(db);
  core::init_schema(db);
  EXPECT_EQ(schema_snapshot(db), before);
}

TEST_F(OldSchemaTest, IndexInAnotherOrderIsRebuiltAndAMissingOneAdded) {
  // The unique key has the right six columns, but depot_id stands before profile_id. A comparison
  // of the names as a set would find nothing to do; only one that respects the order does.
  sql("CREATE TABLE DB.stock_items (id CHAR(36) PRIMARY KEY, profile_id CHAR(36), depot_id CHAR(36), "
      "stock_type VARCHAR(20) DEFAULT 'Product', item_type_name VARCHAR(150), quantity DECIMAL(19, 4) DEFAULT 0, "
      "quantity_gr DECIMAL(19, 4) DEFAULT 0, purchase_price_base DECIMAL(19, 4) DEFAULT 0, "
      "unique_barcode VARCHAR(100), is_deleted TINYINT(1) DEFAULT 0, "
      "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
      "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
      "UNIQUE KEY idx_unique_stock (depot_id, profile_id, stock_type, item_type_name, purchase_price_base, "
      "unique_barcode)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  core::BaseDBAdapter& db = connect();
  // Queries anew on each call, as the index is read once after the connect and once after it was
  // dropped and made again. It gives an empty list when there is no such index.
  auto columns = [&] {
    QStringList out;
    for (const auto& row : db.fetch_all("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.STATISTICS WHERE "
                                        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock_items' AND "
                                        "INDEX_NAME = 'idx_unique_stock' ORDER BY SEQ_IN_INDEX")) {
      out << row.value("COLUMN_NAME").toString();
    }
    return out;
  };
  EXPECT_EQ(columns(), core::stock_unique_index_columns());

  // Now the index is gone altogether, which is a different case for start-up than one with the
  // wrong columns: there is nothing to drop before adding it.
  db.execute("ALTER TABLE stock_items DROP INDEX idx_unique_stock");
  core::init_schema(db);
  EXPECT_EQ(columns(), core::stock_unique_index_columns());
}

TEST_F(OldSchemaTest, ATableThatCannotBeCreatedFailsTheConnect) {
  // An old users table whose id type no foreign key can reference.
  sql("CREATE TABLE DB.users (id INT PRIMARY KEY, username VARCHAR(50)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  try {
    // The user_id columns of the new tables are CHAR(36) and cannot refer to an INT, so the server
    // refuses to create them and connect has to report it.
    connect();
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // does not catch it.
    FAIL() << "connect succeeded with tables missing";
  } catch (const core::DatabaseError& error) {
    // One message names both tables. The first refusal therefore does not end the work: the
    // failures are gathered and reported together.
    const QString message = error.qmessage();
    EXPECT_TRUE(message.contains("user_permissions")) << message.toStdString();
    EXPECT_TRUE(message.contains("user_access_scopes")) << message.toStdString();
  }
  // After the error the adapter must not count as connected, or a caller could go on working with
  // an incomplete schema. It can be asked because the fixture stored it before connecting.
  EXPECT_FALSE(adapter_->is_connected());
}

// ---------------------------------------------------------------------------------------------

namespace {

class RepositoryTest : public ::testing::Test {
 protected:
  // Only picks a name. Creating the database is left to DatabaseRepository, since that is part of
  // what these tests check.
  void SetUp() override { name_ = testsupport::unique_database_name(); }
  // The repository goes first, so that its pool lets go of its connections before the database is
  // dropped.
  void TearDown() override {
    repo_.reset();
    testsupport::drop_database(name_);
  }
  // Builds the repository on the first call and returns the same one afterwards. Built in SetUp
  // instead, it would also connect for the test that expects no server to answer.
  core::DatabaseRepository& repo() {
    if (!repo_) {
      const auto& server = testsupport::test_server();
      repo_ = std::make_unique<core::DatabaseRepository>(
          name_, QVariantMap{{"host", server.host}, {"port", server.port}, {"user", server.user},
                             {"password", server.password}, {"auth_plugin", QString()}});
    }
    return *repo_;
  }

  QString name_;
  std::unique_ptr<core::DatabaseRepository> repo_;
};

}  // namespace

TEST_F(RepositoryTest, BuildsDatabasePoolAndSchema) {
  auto& r = repo();
  EXPECT_TRUE(r.has_pool());
  // The 34 tables and the sale order sequence.
  EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_TYPE = 'BASE TABLE'")
                ->value("n").toLongLong(),
            34);
  EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_TYPE = 'SEQUENCE' AND TABLE_NAME = 'sell_order_seq'")
                ->value("n").toLongLong(),
            1);
  // The result is the number of rows written, here 1, and the values are bound to the %s marks.
  EXPECT_EQ(r.execute_non_query("INSERT INTO profiles (id, name) VALUES (%s, %s)", {"p1", "A"}), 1);
  EXPECT_TRUE(r.has_column("profiles", "name"));
  // The lookup of columns is sensitive to case, although the server itself accepts column names in
  // either case. Callers have to spell a column as the schema does.
  EXPECT_FALSE(r.has_column("profiles", "Name"));
  // An empty table name gives an empty set and no error.
  EXPECT_TRUE(r.get_table_columns("").empty());
}

TEST_F(RepositoryTest, NoServerIsReportedNotHidden) {
  // Port 1 on loopback: nothing listens there.
  EXPECT_THROW(core::DatabaseRepository(name_, QVariantMap{{"port", 1}}), core::DatabaseError);
}

// The repository connects while it is being constructed, so the test after which this one runs
// needs no call beyond the constructor. Here the connection works and the error comes from the
// callback instead.
TEST_F(RepositoryTest, TransactionRollsBackAndPassesTheErrorOn) {
  auto& r = repo();
  // The insert succeeds before the callback throws, so there is something to take back. The
  // exception has to arrive with its own type: wrapped into a DatabaseError it would fail this
  // check.
  EXPECT_THROW(r.transaction_scope([](core::Cursor& cursor) {
    cursor.execute("INSERT INTO profiles (id, name) VALUES ('p1', 'A')");
    throw core::ValidationError(QStringLiteral("stop"));
  }),
               core::ValidationError);
  // Without a matching row fetch_one gives an empty result that tests as false. Elsewhere in these
  // tests it is dereferenced at once, which needs a row to be there.
  EXPECT_FALSE(r.fetch_one("SELECT id FROM profiles"));
}

TEST_F(RepositoryTest, DeleteProfileRemovesEveryRowUsersLast) {
  auto& r = repo();
  // Both profiles get the same set of rows, and p2 serves as the control: a deletion that forgets
  // its condition on the profile would empty its tables as well.
  for (const char* p : {"p1", "p2"}) {
    const QString id = p;
    // Parents are written before their children, because the foreign keys are in force here: the
    // profile before everything, the user before the permission, the account before the
    // transaction and the definition before the job.
    r.execute_non_query("INSERT INTO profiles (id, name) VALUES (%s, %s)", {id, "Şube " + id});
    r.execute_non_query("INSERT INTO users (id, profile_id, username) VALUES (%s, %s, 'u')", {"u" + id, id});
    r.execute_non_query("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, 'x')", {"u" + id});
    r.execute_non_query("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'K', 'cash')",
                        {"a" + id, id});
    r.execute_non_query("INSERT INTO financial_transactions (id, profile_id, account_id) VALUES (%s, %s, %s)",
                        {"t" + id, id, "a" + id});
    r.execute_non_query("INSERT INTO service_definitions (id, profile_id, name) VALUES (%s, %s, 'S')", {"sd" + id, id});
    r.execute_non_query("INSERT INTO service_jobs (id, profile_id, service_def_id) VALUES (%s, %s, %s)",
                        {"sj" + id, id, "sd" + id});
    r.execute_non_query("INSERT INTO stock_items (id, profile_id, item_type_name) VALUES (%s, %s, 'X')", {"s" + id, id});
    // No foreign key links these notes to the profile, so the server neither removes them nor
    // objects when they are left behind. Only an explicit deletion clears them.
    r.execute_non_query("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES (%s, 'k', 'v')", {id});
  }
  // A record that the profile was deleted. It carries the profile's id too, yet it must outlive
  // the deletion.
  r.execute_non_query("INSERT INTO deleted_profiles (profile_id) VALUES ('p1')");

  // The count is that of the profile itself and not of all the rows removed with it.
  EXPECT_EQ(r.delete_profile("p1"), 1);
  // The order of deletion is dictated by the RESTRICT keys: transactions before their accounts,
  // and every table listed here with such a key to profiles before the profile. This list serves
  // only for counting, so its own order has no meaning.
  for (const char* table : {"users", "financial_accounts", "financial_transactions", "service_jobs",
                            "service_definitions", "stock_items", "agenda_notes"}) {
    const QString t = table;
    EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM " + t + " WHERE profile_id = 'p1'")->value("n").toLongLong(), 0)
        << table;
    EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM " + t + " WHERE profile_id = 'p2'")->value("n").toLongLong(), 1)
        << table;
  }
  // The table has no profile_id to filter by, so the total is counted: two permissions before, one
  // after. That of up1 went with its user.
  EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM user_permissions")->value("n").toLongLong(), 1);
  // The deletion record for p1 is still there, although it names the profile that was removed.
  EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM deleted_profiles")->value("n").toLongLong(), 1);
  // Deleting a profile through this method puts nothing into the local queue.
  EXPECT_EQ(r.fetch_one("SELECT COUNT(*) AS n FROM local_sync_queue")->value("n").toLongLong(), 0);
  // A profile that is already gone, or never existed, gives 0 and no error, so the call can be
  // repeated.
  EXPECT_EQ(r.delete_profile("p1"), 0);
  EXPECT_EQ(r.delete_profile("unknown"), 0);
  // An empty id is refused with an exception instead of being answered with 0 like an unknown one.
  EXPECT_THROW(r.delete_profile(""), core::ValidationError);
}

TEST_F(RepositoryTest, FailedColumnLookupIsNotCached) {
  auto& r = repo();
  // Keeps what the lookup returned while no connection was free, to be checked after the
  // connections have been given back.
  std::set<QString> while_exhausted;
  // Hold every pooled connection so the lookup's own query cannot get one.
  std::function<void(int)> hold = [&](int depth) {
    // Depths 0 to 9 have each taken a connection by now, so ten are held when the lookup runs. If
    // the size of the pool changes, this number has to change with it.
    if (depth == 10) {
      while_exhausted = r.get_table_columns("stock_items");
      return;
    }
    // A connection is held for as long as its callback runs. Calling hold from inside the callback
    // keeps it taken while the next one is fetched, and all of them are given back as the calls
    // return.
    r.get_connection([&](core::Connection&) { hold(depth + 1); });
  };
  hold(0);
  // The lookup that got no connection reports an empty set and does not throw, so the result looks
  // the same as that for an unknown table.
  EXPECT_TRUE(while_exhausted.empty());
  // Asks for the same table once connections are free again. Had the empty set been remembered,
  // the column would be reported as absent from now on.
  EXPECT_TRUE(r.has_column("stock_items", "unique_barcode"));
  EXPECT_TRUE(r.has_column("stock_items", "is_deleted"));
}
