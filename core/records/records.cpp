/*
 * Describes the members of the record structs as static field tables, a form that code can walk
 * without naming the members. A table row comes from f(), which joins a key, a pointer to member,
 * a database column and a required flag, and takes the kind from kind_of(). A fields() function
 * hands out a reference to its one table. The tables follow the declaration order of the structs
 * and mark as Required the members that have no default there, so a change to a struct must be
 * carried over here by hand.
 */
#include "core/records/records.h"

namespace core::db {
namespace {

// Compares the member type exactly, at compile time, and the last branch takes whatever is left.
// An ordered_json member ends there, but so would a float or a qint64, with no error from this
// function, so a new member type needs its own branch.
template <class T>
constexpr FieldKind kind_of() {
  if constexpr (std::is_same_v<T, QString>) return FieldKind::Text;
  else if constexpr (std::is_same_v<T, std::optional<QString>>) return FieldKind::OptionalText;
  else if constexpr (std::is_same_v<T, double>) return FieldKind::Real;
  else if constexpr (std::is_same_v<T, int>) return FieldKind::Integer;
  else if constexpr (std::is_same_v<T, bool>) return FieldKind::Boolean;
  else if constexpr (std::is_same_v<T, QStringList>) return FieldKind::TextList;
  else return FieldKind::Json;
}

// Unscoped, so the tables can write the names bare. It precedes the column in f()'s arguments,
// hence a row with its own column must spell out Optional too.
enum Need { Optional = 0, Required = 1 };

// One row of a field table; the kind follows from the member's type.
template <class R, class T>
FieldInfo<R> f(const char* name, T R::*member, Need need = Optional, const char* column = "") {
  // The column has three cases. Left out, it is "" and becomes the key: karat_purity is stored in
  // karat_purity. A given text is kept: key product_name gets column name. A null pointer stays
  // null, and the test for it must come first, because reading *column through null is undefined.
  return FieldInfo<R>{name, column && *column == '\0' ? name : column, kind_of<T>(),
                      need == Required, MemberPtr<R>(member)};
}

// Must be null and not "": f() reads an empty text as "same as the key" and would give the member
// a column.
constexpr const char* NO_COLUMN = nullptr;

}  // namespace

const FieldTable<Category>& Category::fields() {
  using R = Category;
  // Built once, on the first call, which C++ makes thread-safe; the tables of the other structs
  // work the same way. Inside this member function the local hides the struct's static member
  // `table`, the database table's name, so that one would have to be written R::table.
  static const FieldTable<R> table{
      f("name", &R::name, Required),
      f("profile_id", &R::profile_id),
      f("id", &R::id),
  };
  return table;
}

// category has no column, while category_id, an OptionalText, has one. They are separate members,
// so setting category does not by itself set category_id. barcode and product_name are stored
// under other names than their keys.
const FieldTable<ProductDefinition>& ProductDefinition::fields() {
  using R = ProductDefinition;
  static const FieldTable<R> table{
      f("product_name", &R::product_name, Required, "name"),
      f("category", &R::category, Optional, NO_COLUMN),
      f("barcode", &R::barcode, Optional, "barcode_header"),
      f("karat_purity", &R::karat_purity),
      f("workmanship_fee", &R::workmanship_fee),
      f("workmanship_currency", &R::workmanship_currency),
      f("default_purchase_price", &R::default_purchase_price),
      f("default_sale_price", &R::default_sale_price),
      f("purchase_currency", &R::purchase_currency),
      f("sale_currency", &R::sale_currency),
      f("purchase_milyem", &R::purchase_milyem),
      f("sale_milyem", &R::sale_milyem),
      f("is_active", &R::is_active),
      f("default_weight_gr", &R::default_weight_gr),
      f("stock_type", &R::stock_type),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
      f("category_id", &R::category_id),
  };
  return table;
}

const FieldTable<Depot>& Depot::fields() {
  using R = Depot;
  static const FieldTable<R> table{
      f("name", &R::name, Required),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// depot_name is Required and yet has no column, since the row keeps depot_id, which this table
// does not list. Code that builds SQL from the table must therefore expect a null column even on a
// required field.
const FieldTable<StockItem>& StockItem::fields() {
  using R = StockItem;
  static const FieldTable<R> table{
      f("item_type", &R::item_type, Required, "item_type_name"),
      f("quantity", &R::quantity, Required),
      f("depot_name", &R::depot_name, Required, NO_COLUMN),
      f("stock_type", &R::stock_type),
      f("purchase_price_base", &R::purchase_price_base),
      f("unique_barcode", &R::unique_barcode),
      f("quantity_gr", &R::quantity_gr),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// item_type is stored under its own name here, whereas StockItem stores its item_type in
// item_type_name, so a query over both needs both names.
const FieldTable<StockMovement>& StockMovement::fields() {
  using R = StockMovement;
  static const FieldTable<R> table{
      f("date", &R::date, Required),
      f("item_type", &R::item_type, Required),
      f("product_name", &R::product_name, Required),
      f("operation_type", &R::operation_type, Required),
      f("quantity", &R::quantity, Required),
      f("source", &R::source, Required),
      f("destination", &R::destination, Required),
      f("description", &R::description, Required),
      f("user", &R::user),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// movements is an ordered_json member, so its kind is Json. product_type keeps its name as column,
// unlike the same key in DebtRecord.
const FieldTable<BarcodeHistory>& BarcodeHistory::fields() {
  using R = BarcodeHistory;
  static const FieldTable<R> table{
      f("barcode", &R::barcode, Required),
      f("product_type", &R::product_type, Required),
      f("gram", &R::gram, Required),
      f("karat", &R::karat, Required),
      f("buy_date", &R::buy_date),
      f("buy_from", &R::buy_from),
      f("buy_price", &R::buy_price),
      f("buy_method", &R::buy_method),
      f("is_sold", &R::is_sold),
      f("sell_date", &R::sell_date),
      f("sell_to", &R::sell_to),
      f("sell_price", &R::sell_price),
      f("sell_method", &R::sell_method),
      f("movements", &R::movements, Optional, "movements_json"),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

namespace {

// Both kinds of money account are rows of financial_accounts with the same fields.
template <class R>
const FieldTable<R>& financial_account_fields() {
  // CashAccount and CardAccount get a static table apiece, because a pointer to a member of one
  // struct cannot be applied to the other. The rows are alike and hold no filter, so a query for
  // one kind must test `type` itself.
  static const FieldTable<R> table{
      f("name", &R::name, Required),
      f("type", &R::type),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

}  // namespace

const FieldTable<CashAccount>& CashAccount::fields() { return financial_account_fields<CashAccount>(); }

const FieldTable<CardAccount>& CardAccount::fields() { return financial_account_fields<CardAccount>(); }

// original_amount is stored in amount and related_id in related_record_id. base_amount is a
// Required value of its own: setting original_amount and currency does not fill it.
const FieldTable<FinancialTransaction>& FinancialTransaction::fields() {
  using R = FinancialTransaction;
  static const FieldTable<R> table{
      f("transaction_date", &R::transaction_date, Required),
      f("transaction_type", &R::transaction_type, Required),
      f("original_amount", &R::original_amount, Required, "amount"),
      f("currency", &R::currency, Required),
      f("base_amount", &R::base_amount, Required),
      f("description", &R::description),
      f("person_full_name", &R::person_full_name, Optional, NO_COLUMN),
      f("related_id", &R::related_id, Optional, "related_record_id"),
      f("account_id", &R::account_id),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// person_full_name has a column of its own name here, in contrast to the same key in
// FinancialTransaction.
const FieldTable<ScheduledTransaction>& ScheduledTransaction::fields() {
  using R = ScheduledTransaction;
  static const FieldTable<R> table{
      f("due_date", &R::due_date, Required),
      f("transaction_type", &R::transaction_type, Required),
      f("amount", &R::amount, Required),
      f("currency", &R::currency, Required),
      f("description", &R::description, Required),
      f("target", &R::target, Required),
      f("person_full_name", &R::person_full_name),
      f("status", &R::status),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// person_id appears as a key but without a column, so the stored sale names its customer through
// customer_full_name. products_sold gets kind Json, payment_method plain Text.
const FieldTable<Sale>& Sale::fields() {
  using R = Sale;
  static const FieldTable<R> table{
      f("sale_date", &R::sale_date, Required),
      f("customer_full_name", &R::customer_full_name, Required),
      f("products_sold", &R::products_sold, Required, "products_json"),
      f("total_amount", &R::total_amount, Required),
      f("currency", &R::currency, Required),
      f("payment_method", &R::payment_method, Required, "payment_method_summary"),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
      f("person_id", &R::person_id, Optional, NO_COLUMN),
  };
  return table;
}

const FieldTable<TaxDefinition>& TaxDefinition::fields() {
  using R = TaxDefinition;
  static const FieldTable<R> table{
      f("name", &R::name, Required),
      f("rate", &R::rate, Required),
      f("type", &R::type, Required),
      f("country", &R::country),
      f("active", &R::active),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

const FieldTable<TaxProfile>& TaxProfile::fields() {
  using R = TaxProfile;
  static const FieldTable<R> table{
      f("name", &R::name, Required),
      f("description", &R::description),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// Joins a tax to a tax profile by two ids, both Required. priority is the only int member among
// the record types, hence the only Integer row.
const FieldTable<TaxProfileItem>& TaxProfileItem::fields() {
  using R = TaxProfileItem;
  static const FieldTable<R> table{
      f("tax_profile_id", &R::tax_profile_id, Required),
      f("tax_id", &R::tax_id, Required),
      f("priority", &R::priority),
      f("enabled_by_default", &R::enabled_by_default),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// source_table and source_id point to a row together, so one is of no use without the other.
// snapshot_json needs no column argument, as its key already matches.
const FieldTable<TaxApplication>& TaxApplication::fields() {
  using R = TaxApplication;
  static const FieldTable<R> table{
      f("source_table", &R::source_table, Required),
      f("source_id", &R::source_id, Required),
      f("subtotal", &R::subtotal, Required),
      f("tax_total", &R::tax_total, Required),
      f("grand_total", &R::grand_total, Required),
      f("currency", &R::currency, Required),
      f("snapshot_json", &R::snapshot_json),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("profile_id", &R::profile_id),
  };
  return table;
}

const FieldTable<Person>& Person::fields() {
  using R = Person;
  static const FieldTable<R> table{
      f("full_name", &R::full_name, Required),
      f("phone_number", &R::phone_number),
      f("address", &R::address),
      f("notes", &R::notes),
      f("id", &R::id),
      f("profile_id", &R::profile_id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
  };
  return table;
}

// `_branch_name` has no row in Person's table, which is why the header speaks of eight fields
// while the struct has nine data members.
OrderedValues Person::to_dict() const { return to_pairs(*this); }

// Two keys must not be taken for columns: debt_type is stored in debt_category and product_type in
// product_name. status and is_paid are independent members, so changing one leaves the other as it
// was.
const FieldTable<DebtRecord>& DebtRecord::fields() {
  using R = DebtRecord;
  static const FieldTable<R> table{
      f("record_type", &R::record_type, Required),
      f("person_full_name", &R::person_full_name, Required),
      f("transaction_date", &R::transaction_date, Required),
      f("debt_type", &R::debt_type, Required, "debt_category"),
      f("original_amount", &R::original_amount),
      f("currency", &R::currency),
      f("total_amount_base", &R::total_amount_base),
      f("product_type", &R::product_type, Optional, "product_name"),
      f("product_quantity", &R::product_quantity),
      f("description", &R::description),
      f("status", &R::status),
      f("paid_amount_base", &R::paid_amount_base),
      f("paid_quantity", &R::paid_quantity),
      f("id", &R::id),
      f("due_date", &R::due_date),
      f("is_paid", &R::is_paid),
      f("payment_date", &R::payment_date),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
      f("person_id", &R::person_id),
  };
  return table;
}

const FieldTable<CustomerHistoryEvent>& CustomerHistoryEvent::fields() {
  using R = CustomerHistoryEvent;
  static const FieldTable<R> table{
      f("person_full_name", &R::person_full_name, Required),
      f("event_date", &R::event_date, Required),
      f("event_type", &R::event_type, Required),
      f("description", &R::description, Required),
      f("debt_original", &R::debt_original),
      f("credit_original", &R::credit_original),
      f("currency", &R::currency),
      f("related_id", &R::related_id),
      f("transaction_amount", &R::transaction_amount),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("profile_id", &R::profile_id),
      f("person_id", &R::person_id),
  };
  return table;
}

// As in Sale, person_id has no column, so customer_full_name is what the stored repair keeps of
// the customer.
const FieldTable<RepairRecord>& RepairRecord::fields() {
  using R = RepairRecord;
  static const FieldTable<R> table{
      f("customer_full_name", &R::customer_full_name, Required),
      f("product_description", &R::product_description, Required),
      f("complaint_request", &R::complaint_request, Required),
      f("receipt_date", &R::receipt_date, Required),
      f("estimated_fee", &R::estimated_fee),
      f("fee_currency", &R::fee_currency),
      f("status", &R::status),
      f("delivery_date", &R::delivery_date),
      f("notes", &R::notes),
      f("id", &R::id),
      f("created_at", &R::created_at),
      f("updated_at", &R::updated_at),
      f("profile_id", &R::profile_id),
      f("person_id", &R::person_id, Optional, NO_COLUMN),
  };
  return table;
}

// Returns a new list per call, so one definition can change its stages without touching another's.
// The texts are spelt in plain ASCII, and a comparison must use that exact spelling, "Islemde" for
// example.
QStringList default_service_stages() {
  return {QStringLiteral("Alindi"), QStringLiteral("Islemde"), QStringLiteral("Hazir"),
          QStringLiteral("Teslim Edildi")};
}

// Both lists are QStringList members, so kind_of() gives them TextList and not Json, although
// their columns end in _json.
const FieldTable<ServiceDefinition>& ServiceDefinition::fields() {
  using R = ServiceDefinition;
  static const FieldTable<R> table{
      f("name", &R::name, Required),
      f("custom_columns", &R::custom_columns, Optional, "custom_columns_json"),
      f("stages", &R::stages, Optional, "stages_json"),
      f("id", &R::id),
      f("profile_id", &R::profile_id),
  };
  return table;
}

// status is Required with no default, so a new job must be given its stage;
// default_service_stages() fills just ServiceDefinition::stages.
const FieldTable<ServiceJob>& ServiceJob::fields() {
  using R = ServiceJob;
  static const FieldTable<R> table{
      f("service_def_id", &R::service_def_id, Required),
      f("customer_name", &R::customer_name, Required),
      f("description", &R::description, Required),
      f("status", &R::status, Required),
      f("fee", &R::fee, Required),
      f("currency", &R::currency, Required),
      f("dynamic_data", &R::dynamic_data, Optional, "dynamic_data_json"),
      f("start_date", &R::start_date),
      f("delivery_date", &R::delivery_date),
      f("id", &R::id),
      f("profile_id", &R::profile_id),
  };
  return table;
}

}  // namespace core::db
