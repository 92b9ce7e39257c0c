// Transfers between two persons' accounts, exchanges on one account, and the cash rows of
// counter-values with the choice of the account they go to.

#include "core/config.h"
#include "core/json_writer.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/value_readers.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

namespace crm {

using namespace quick;

namespace {

// One leg of an exchange as typed into the form. The numbers stay 0.0 when nothing usable was
// entered; gram and karat matter only as a pair, see exchange_item.
struct ExchangeSide {
  QString type;
  double amount = 0.0;
  double gram = 0.0;
  QString karat;
};

// The prefix picks the leg's keys: "out" reads out_type, out_amount, out_gram and out_karat. The
// type is trimmed but keeps its letter case.
ExchangeSide read_side(const QVariantMap& data, const QString& prefix) {
  return {text_of(data.value(prefix + QStringLiteral("_type"))).trimmed(),
          _safe_to_float(data.value(prefix + QStringLiteral("_amount")), 0.0),
          _safe_to_float(data.value(prefix + QStringLiteral("_gram")), 0.0),
          _normalize_text(data.value(prefix + QStringLiteral("_karat")))};
}

// The leg as stored in the history row's JSON. The account key is written as null, so it is
// present for readers though no account is recorded here.
Json exchange_item(const ExchangeSide& side, const char* which) {
  Json item{{"type", side.type.toStdString()}, {"amount", side.amount}, {"account", nullptr}, {"side", which}};
  // Weight and karat are written together or not at all: 5 grams with an empty karat leaves both
  // keys out.
  if (side.gram > 0 && !side.karat.isEmpty()) {
    item["gram"] = side.gram;
    item["karat"] = side.karat.toStdString();
  }
  return item;
}

QString bedelli_description(const QString& mode, const QString& person_name) {
  return QStringLiteral("Bedelli işlem karşılığı (") + mode + QStringLiteral(") - ") + person_name;
}

// Walks the accessible ids in the order given and returns the first that has a manager; ids
// without one are passed over. An unset callback, an empty list or a throwing one gives nullptr,
// which callers take as "try the next source".
cash::FinancialTransactionManager* first_accessible(const std::function<QStringList()>& accessible_ids,
                                                    const TransactionManagers& managers) {
  if (!accessible_ids) return nullptr;
  try {
    for (const QString& id : accessible_ids())
      if (cash::FinancialTransactionManager* manager = managers.value(id)) return manager;
  } catch (const std::exception&) {
    // An unreadable account list leaves the choice to the next step.
  }
  return nullptr;
}

}  // namespace

// Writes a transfer as two history rows of the same asset and amount with debt and credit
// mirrored, one per person. The input checks come before the first add_item, and both rows go
// through the caller's cursor, so they belong to the caller's transaction.
void _process_virman_transaction(const QuickEntryServices& services, const QString& mode,
                                 const QString& person_name, const QVariantMap& data, const QString& iso_date,
                                 core::Cursor& cursor) {
  const std::optional<QString> target =
      need(services.person_manager, "person_manager").resolve_person_name(data.value(QStringLiteral("target_person")));
  const QString asset = text_of(data.value(QStringLiteral("source_asset")));
  // The check below is written as !(amount > 0) rather than amount <= 0, so that a NaN is refused
  // along with zero and negatives.
  const double amount = _safe_to_float(data.value(QStringLiteral("amount")), 0.0);
  if (!target || target->isEmpty())
    throw core::ValidationError(QStringLiteral("Lütfen geçerli bir müşteri seçiniz."));
  // A transfer of nothing must not be reported as saved.
  if (!is_asset_text(asset) || !(amount > 0))
    throw core::ValidationError(QStringLiteral("Eksik veri: Miktar veya tür girilmedi."));

  // Decides which column the amount lands in. For 100 in a mode containing "Payable", the sender
  // gets credit 100 and the receiver debt 100; in other modes the sender gets debt 100 and the
  // receiver credit 100.
  const bool payable = mode.contains(QLatin1String("Payable"));
  const double gram = _safe_to_float(data.value(QStringLiteral("source_gram")), 0.0);
  const QString karat = _normalize_text(data.value(QStringLiteral("source_karat")));
  const bool gold_product = need(services.product_manager, "product_manager")
                                .find_by_attribute(QStringLiteral("product_name"), asset)
                                .has_value();

  QString sender_description = QStringLiteral("VİRMAN ÇIKIŞ -> ") + *target;
  QString receiver_description = QStringLiteral("VİRMAN GİRİŞ <- ") + person_name;
  // Weight and karat are kept only for an asset found by name in the product definitions. If one
  // of the three conditions fails, both descriptions stay the plain arrow texts, so readers of
  // these rows must accept plain text as well as JSON.
  if (gold_product && gram > 0 && !karat.isEmpty()) {
    // Source and target are the same in both records; just main_desc and direction tell the
    // sender's from the receiver's.
    auto record = [&](const QString& main_desc, const char* direction) {
      const Json object{{"main_desc", main_desc.toStdString()}, {"mode", mode.toStdString()},
                        {"asset_type", asset.toStdString()},    {"amount", amount},
                        {"gram", gram},                         {"karat", karat.toStdString()},
                        {"direction", direction},               {"source_person", person_name.toStdString()},
                        {"target_person", target->toStdString()}};
      return QString::fromStdString(core::json::dumps_compact(object));
    };
    // The plain text is passed in as main_desc before the variable is overwritten with the JSON
    // that contains it.
    sender_description = record(sender_description, "outgoing_virman");
    receiver_description = record(receiver_description, "incoming_virman");
  }

  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  history.add_item(core::db::CustomerHistoryEvent{.person_full_name = person_name,
                                                  .event_date = iso_date,
                                                  .event_type = QStringLiteral("VİRMAN (GÖNDERİLEN)"),
                                                  .description = sender_description,
                                                  .debt_original = payable ? 0.0 : amount,
                                                  .credit_original = payable ? amount : 0.0,
                                                  .currency = asset},
                   &cursor);
  // The counterpart of the row above: debt and credit must stay swapped against it, or the
  // transfer would change the two persons' combined balance.
  history.add_item(core::db::CustomerHistoryEvent{.person_full_name = *target,
                                                  .event_date = iso_date,
                                                  .event_type = QStringLiteral("VİRMAN (ALINAN)"),
                                                  .description = receiver_description,
                                                  .debt_original = payable ? amount : 0.0,
                                                  .credit_original = payable ? 0.0 : amount,
                                                  .currency = asset},
                   &cursor);
}

// Records an exchange as one history row. No debt or credit is set on it and its currency is
// "Karma"; the two amounts live in the JSON description alone.
void _process_exchange_transaction(const QuickEntryServices& services, const QString& mode,
                                   const QString& person_name, const QVariantMap& data, const QString& iso_date,
                                   const QString& desc, core::Cursor& cursor) {
  const ExchangeSide out = read_side(data, QStringLiteral("out"));
  const ExchangeSide in = read_side(data, QStringLiteral("in"));
  // Checked ahead of the history row and the legs, so nothing has been written yet when the sides
  // are judged.
  check_two_sides(out.type, out.amount, in.type, in.amount);

  const Json record{{"main_desc", desc.toStdString()},
                    {"exchange_items", Json::array({exchange_item(out, "source"), exchange_item(in, "dest")})},
                    {"mode", mode.toStdString()}};
  // Compared as a whole, not by contains: a mode other than exactly "ExchangePayable" gets the
  // ALACAK label.
  const bool payable = mode == QLatin1String("ExchangePayable");
  need(services.customer_history_manager, "customer_history_manager")
      .add_item(core::db::CustomerHistoryEvent{
                    .person_full_name = person_name,
                    .event_date = iso_date,
                    .event_type = payable ? QStringLiteral("ÇEVİRİ İŞLEMİ (BORÇ)") : QStringLiteral("ÇEVİRİ İŞLEMİ (ALACAK)"),
                    .description = QString::fromStdString(core::json::dumps_compact(record)),
                    .currency = QStringLiteral("Karma")},
                &cursor);
  // Money and stock move only on request; without the affect_real flag the exchange stays a
  // history entry. The legs use the same cursor as the row above.
  if (flag(data, QStringLiteral("affect_real"), false)) execute_exchange_legs(services, data, cursor);
}

// Books the currency rows of a counter-value as expenses on one account. Modes containing "Paid"
// are left alone, as are rows of other types or without a positive amount.
void _apply_exchange_cash_rows(const QuickEntryServices& services, const QString& person_name,
                               const QString& date_str, const QString& mode, const QVariant& exchange_items,
                               core::Cursor& cursor) {
  if (mode.contains(QLatin1String("Paid"))) return;
  // The type is tested first, so a value that is not a QVariantList counts as no rows instead of
  // being converted.
  const QVariantList rows = exchange_items.typeId() == QMetaType::QVariantList ? exchange_items.toList() : QVariantList();
  if (rows.isEmpty()) return;
  // Chosen once before the loop, so all rows of a call land on the same account. With no account
  // at all the function returns without writing.
  cash::FinancialTransactionManager* manager = _get_default_financial_manager(services);
  if (!manager) return;
  for (const QVariant& element : rows) {
    const QVariantMap row = element.toMap();
    // Trimmed and upper-cased before the lookup: " usd " is looked up and stored as "USD".
    const QString currency = text_of(row.value(QStringLiteral("type"))).trimmed().toUpper();
    const double amount = _safe_to_float(row.value(QStringLiteral("amount")), 0.0);
    if (!(amount > 0) || !core::SUPPORTED_CURRENCIES().contains(currency)) continue;
    manager->add_item(core::db::FinancialTransaction{.transaction_date = date_str,
                                                     .transaction_type = QStringLiteral("Expense"),
                                                     .original_amount = amount,
                                                     .currency = currency,
                                                     .base_amount = to_base(services, amount, currency),
                                                     .description = bedelli_description(mode, person_name),
                                                     .person_full_name = person_name},
                      &cursor);
  }
}

// Cash comes before card: an accessible cash account, then the first cash account, then the same
// two steps for cards. The isEmpty tests guard first(), which must not be called on an empty
// container. Callers must handle nullptr.
cash::FinancialTransactionManager* _get_default_financial_manager(const QuickEntryServices& services) {
  if (auto* manager = first_accessible(services.accessible_cash_account_ids, services.cash_managers)) return manager;
  if (!services.cash_managers.isEmpty()) return services.cash_managers.first();
  if (auto* manager = first_accessible(services.accessible_card_account_ids, services.card_managers)) return manager;
  if (!services.card_managers.isEmpty()) return services.card_managers.first();
  return nullptr;
}

// Sends a counter-value out row by row: a supported currency becomes an expense on the first cash
// account, while other types are looked up as products and leave the stock.
void _process_exchange_movements(const QuickEntryServices& services, const QString& person_name,
                                 const QString& date_str, const QString& mode, const QVariant& exchange_items,
                                 core::Cursor& cursor) {
  if (mode.contains(QLatin1String("Paid"))) return;
  const QVariantList rows = exchange_items.typeId() == QMetaType::QVariantList ? exchange_items.toList() : QVariantList();
  // Pairs a book of definitions with the stock it describes. The order matters: a name defined in
  // two books is taken from the earlier one.
  const std::pair<stock::ProductDefinitionManager*, stock::StockManager*> kinds[] = {
      {services.product_manager, services.stock_manager},
      {services.ziynet_manager, services.ziynet_stock_manager},
      {services.scrap_manager, services.scrap_stock_manager},
  };
  for (const QVariant& element : rows) {
    const QVariantMap row = element.toMap();
    const QString type = text_of(row.value(QStringLiteral("type")));
    const double amount = _safe_to_float(row.value(QStringLiteral("amount")), 0.0);
    if (core::SUPPORTED_CURRENCIES().contains(type)) {
      // Tested inside the currency branch, so rows of products alone need no cash account.
      if (services.cash_managers.isEmpty())
        throw core::ValidationError(QStringLiteral("Seçilen kasa/banka hesabı bulunamadı."));
      // Goes to the first cash manager directly, without the accessible-account choice of
      // _get_default_financial_manager. The person appears in the description only.
      services.cash_managers.first()->add_item(
          core::db::FinancialTransaction{.transaction_date = date_str,
                                         .transaction_type = QStringLiteral("Expense"),
                                         .original_amount = amount,
                                         .currency = type,
                                         .base_amount = to_base(services, amount, type),
                                         .description = bedelli_description(mode, person_name)},
          &cursor);
      continue;
    }
    for (const auto& [definitions, stock_mgr] : kinds) {
      if (!definitions || !stock_mgr) continue;
      if (!definitions->find_by_attribute(QStringLiteral("product_name"), type)) continue;
      stock::remove_stock_or_raise(*stock_mgr, type, amount, QStringLiteral("Merkez"), cursor);
      // Stops at the first book that knows the name, so one row never leaves two stocks.
      break;
    }
  }
}

}  // namespace crm
