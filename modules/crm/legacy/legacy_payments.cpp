/*
 * Posts payments against a person's open debts, each posting in one transaction. The advanced
 * payment is split into parts: money parts move an account, product parts move stock and barcodes,
 * and afterwards their combined base value is spread over the debts, oldest first. The generic
 * payment is a single amount through one account; it settles only Cash debts and refuses more than
 * is open. Both lock the debts before working out the shares, so the paid amounts they start from
 * cannot change under them. Record type Receivable means that money or goods come in; otherwise
 * they go out.
 */
#include "modules/crm/legacy/legacy_payments.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/json_writer.h"
#include "core/records/records_money.h"
#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/history_description.h"
#include "modules/crm/quick_entry.h"
#include "modules/crm/value_readers.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace crm::legacy {
namespace {

using sales::Json;

// Missing members, nulls and a parent that is no object all come back as nullptr, so callers treat
// them alike. The pointer refers into the given JSON and lives no longer than it.
const Json* payment_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

QVariant as_variant(const Json* value) {
  if (!value) return QVariant();
  switch (value->type()) {
    case Json::value_t::boolean:
      return QVariant(value->get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Whole numbers become doubles too, which keeps them exact only up to 2 to the power of 53.
      return QVariant(value->get<double>());
    case Json::value_t::string:
      return QVariant(json_text(*value));
    default:
      return QVariant(json_text(*value));
  }
}

QString text_of(const Json& part, const char* key) {
  const Json* value = payment_member(part, key);
  return value ? json_text(*value) : QString();
}

// Numbers and numeric texts take the same path, since the member is wrapped in a variant before it
// is converted.
double number_of(const Json& part, const char* key) { return _safe_to_float(as_variant(payment_member(part, key))); }

double base_of(const cash::CurrencyManager* currency, double amount, const QString& code) {
  return currency ? currency->_convert_to_base_currency(amount, code) : amount;
}

struct PartValues {
  QString method;
  QString currency;
  double total = 0.0;
};

PartValues values_of(const Json& part, const QString& display_currency) {
  PartValues out;
  out.method = text_of(part, "method_type");
  out.currency = text_of(part, "currency");
  if (out.currency.isEmpty()) out.currency = display_currency;
  // A total_val that is present wins even when it is 0: total_val 0 with amount 5 gives 0. Only a
  // missing or null total_val falls back to amount.
  out.total = payment_member(part, "total_val") ? number_of(part, "total_val") : number_of(part, "amount");
  return out;
}

bool is_money(const QString& method) { return method == QLatin1String("cash") || method == QLatin1String("card"); }

cash::FinancialTransactionManager* manager_for(const PaymentServices& services, const Json& part,
                                               const QString& method) {
  // Every method but cash is looked up among the card accounts, so callers test is_money first. A
  // missing map or an unknown account id gives nullptr.
  const AccountManagers* managers = method == QLatin1String("cash") ? services.cash_managers : services.card_managers;
  return managers ? managers->value(text_of(part, "account_id")) : nullptr;
}

struct Piece {
  QString barcode;
  double gram = 0.0;
  QString karat;
  double price = 0.0;
};

std::vector<Piece> pieces_of(const Json& part) {
  std::vector<Piece> out;
  const Json* rows = payment_member(part, "gold_details");
  // No usable list means no pieces, which the posting takes as goods counted by quantity alone.
  if (!rows || !rows->is_array()) return out;
  for (const Json& row : *rows) {
    Piece piece;
    piece.barcode = text_of(row, "barcode").trimmed();
    piece.gram = number_of(row, "gram");
    piece.karat = text_of(row, "karat").trimmed();
    piece.price = number_of(row, "line_price");
    out.push_back(piece);
  }
  return out;
}

double purchase_price_base(const PaymentServices& services, const QString& product) {
  const auto definition = services.products.find_by_attribute(QStringLiteral("product_name"), product);
  if (!definition) return 0.0;
  return base_of(services.currency, definition->default_purchase_price, definition->purchase_currency);
}

// Everything that can refuse the breakdown without writing is looked at before the first write.
void check_before_posting(const PaymentServices& services, const AdvancedPayment& payment, bool collection) {
  for (const sales::PaymentPart& part : payment.breakdown) {
    const QString method = text_of(*part, "method_type");
    // The account matters only when money is to move, as money parts are skipped otherwise. The
    // posting later uses the manager without testing it, relying on this check.
    if (is_money(method) && payment.move_money && !manager_for(services, *part, method))
      throw PaymentRefused(QString::fromUtf8(kAccountMissing));
    if (method == QLatin1String("product") && collection) {
      for (const Piece& piece : pieces_of(*part)) {
        // Incoming pieces become stock of their own and need a barcode and a weight. The negated
        // comparison also catches NaN, which gram <= 0 would let through.
        if (piece.barcode.isEmpty() || !(piece.gram > 0)) {
          throw PaymentRefused(QString::fromUtf8(stock::kGoldDetailsMissing));
        }
      }
    }
  }
}

stock::BarcodeHistoryManager& barcode_history(const PaymentServices& services) {
  // Reached only once a barcoded piece is to be recorded, so payments without pieces work without
  // a barcode history.
  if (!services.barcode_history) throw core::RidodaError(QStringLiteral("Barkod geçmişi kullanılamıyor."));
  return *services.barcode_history;
}

core::db::CustomerHistoryEvent ledger_line(const AdvancedPayment& payment, bool collection, const QString& at,
                                           const QString& event_type, double value, const QString& currency,
                                           const QString& description) {
  // Only one side carries the value: a collection of 100 is a credit of 100, a payment of 100 a
  // debt of 100.
  core::db::CustomerHistoryEvent line{.person_full_name = payment.person_name,
                                      .event_date = at,
                                      .event_type = event_type,
                                      .description = description,
                                      .debt_original = collection ? 0.0 : value,
                                      .credit_original = collection ? value : 0.0,
                                      .currency = currency};
  return line;
}

// The person's unpaid, live debts of `record_type`, locked until the transaction ends, oldest first
// (date, then creation stamp). The name as the collation compares it: callers narrow it exactly.
std::vector<core::db::DebtRecord> lock_open_debts(DebtManager& debts, const QString& person, const QString& record_type,
                                                  core::Cursor& cursor) {
  // The id as last sort key gives equal stamps a fixed order, and FOR UPDATE makes a second
  // posting for the same person wait until this one ends.
  cursor.execute(QStringLiteral("SELECT * FROM debt_records WHERE profile_id = %s AND person_full_name = %s "
                                "AND record_type = %s AND is_paid = 0 AND is_deleted = 0 "
                                "ORDER BY transaction_date ASC, created_at ASC, id ASC FOR UPDATE"),
                 {debts.profile_id, person, record_type});
  std::vector<core::db::DebtRecord> out;
  for (const core::Row& row : cursor.fetchall())
    if (std::optional<core::db::DebtRecord> debt = debts._custom_map_from_sql(row)) out.push_back(std::move(*debt));
  return out;
}

}  // namespace

PaymentRefused::PaymentRefused(const QString& text) : core::RidodaError(text) {}

GenericPaymentRefused::GenericPaymentRefused(Reason reason_)
    : core::RidodaError(reason_ == Reason::NoOpenDebt ? QStringLiteral("Kapatılacak kayıt bulunamadı.")
                                                      : QStringLiteral("Tutar toplam borcu aşıyor.")),
      reason(reason_) {}

QString goods_description(double quantity, const QString& product, const QString& depot, bool with_pieces,
                          double total_grams) {
  QString text = QString::fromStdString(core::json::format_double(quantity)) + QLatin1Char(' ') + product +
                 QStringLiteral(" (") + depot + QStringLiteral(") karşılığı işlem.");
  // The weight is added only when pieces were listed; a posting by quantity would otherwise claim
  // 0 grams.
  if (with_pieces) text += QLatin1Char(' ') + core::format_number(QVariant(total_grams), 3) + QStringLiteral(" gr.");
  return text;
}

// Dates are parsed because the text order of dd.MM.yyyy is not the order of days: 02.01.2025 would
// come before 31.12.2024. The stable sort keeps the incoming order within a day, and debts with an
// unreadable date go last.
std::vector<core::db::DebtRecord> oldest_first(std::vector<core::db::DebtRecord> debts) {
  const auto day = [](const core::db::DebtRecord& debt) {
    return QDate::fromString(debt.transaction_date.trimmed(), QStringLiteral("dd.MM.yyyy"));
  };
  std::stable_sort(debts.begin(), debts.end(), [&](const core::db::DebtRecord& a, const core::db::DebtRecord& b) {
    const QDate da = day(a), db = day(b);
    if (!da.isValid() || !db.isValid()) return da.isValid() && !db.isValid();
    return da < db;
  });
  return debts;
}

// Spreads the amount without writing anything. With 100 and 50 open, an amount of 120 closes the
// first debt and pays 20 on the second, which stays open. An amount above all open debts is not an
// error; what is left over is simply not assigned.
std::vector<DebtShare> settle_oldest_first(const std::vector<core::db::DebtRecord>& ordered, double amount,
                                           const QString& today) {
  std::vector<DebtShare> shares;
  double remaining = amount;
  for (const core::db::DebtRecord& debt : ordered) {
    if (remaining <= 0.001) break;
    const double open = debt.total_amount_base - debt.paid_amount_base;
    const double pay = std::min(remaining, open);
    // A debt already paid in full or beyond is passed over and does not add its excess to the
    // remainder.
    if (pay <= 0) continue;
    DebtShare share{.id = debt.id, .paid_amount_base = debt.paid_amount_base + pay, .is_paid = debt.is_paid,
                    .payment_date = debt.payment_date};
    remaining -= pay;
    // The tolerance of 0.01 absorbs rounding, for instance from currency conversion: a debt of 100
    // with 99.995 paid counts as closed.
    if (share.paid_amount_base >= debt.total_amount_base - 0.01) {
      share.is_paid = true;
      share.payment_date = today;
    }
    shares.push_back(share);
  }
  return shares;
}

AdvancedPaymentResult post_advanced_payment(const PaymentServices& services, const AdvancedPayment& payment) {
  const bool collection = payment.record_type == QLatin1String("Receivable");
  const QString word = collection ? QStringLiteral("Tahsilat") : QStringLiteral("Ödeme");
  const QString today = core::now().toString(QStringLiteral("dd.MM.yyyy"));
  const QString at = posting_moment(QVariant()).iso_text;
  // Runs before the transaction opens, so a refusal for a missing account or missing piece details
  // writes nothing.
  check_before_posting(services, payment, collection);

  AdvancedPaymentResult result;
  services.db.transaction_scope([&](core::Cursor& cursor) {
    for (const sales::PaymentPart& part_ptr : payment.breakdown) {
      const Json& part = *part_ptr;
      const PartValues values = values_of(part, services.display_currency);
      if (is_money(values.method)) {
        // The part is skipped with its ledger line as well, yet it still counts toward the
        // settlement further down.
        if (!payment.move_money) continue;
        cash::FinancialTransactionManager* manager = manager_for(services, part, values.method);
        // The nullopt fallback tells a stored base amount of 0, which is kept, from one that
        // yields no number, which is converted from the total.
        const std::optional<double> stored_base = _safe_to_float(as_variant(payment_member(part, "base_amount")), std::nullopt);
        const double base = stored_base ? *stored_base : base_of(services.currency, values.total, values.currency);
        const QString description = payment.person_name + QStringLiteral(" - ") + word + QStringLiteral(" (") +
                                    text_of(part, "account_name") + QLatin1Char(')');
        core::db::FinancialTransaction movement{
            .transaction_date = today,
            .transaction_type = collection ? QStringLiteral("Income") : QStringLiteral("Expense"),
            .original_amount = values.total,
            .currency = values.currency,
            .base_amount = base,
            .description = description};
        movement.person_full_name = payment.person_name;
        manager->add_item(movement, &cursor);
        result.money_posted = true;
        core::db::CustomerHistoryEvent line =
            ledger_line(payment, collection, at, word, values.total, values.currency, description);
        line.related_id = movement.id;
        services.history.add_item(line, &cursor);
      } else if (values.method == QLatin1String("product")) {
        // In a product part account_id holds the product name and amount the quantity.
        const QString product = text_of(part, "account_id");
        const double quantity = number_of(part, "amount");
        QString depot = text_of(part, "depot_name");
        if (depot.isEmpty()) depot = QStringLiteral("Merkez");
        const std::vector<Piece> pieces = pieces_of(part);
        const double price_base = purchase_price_base(services, product);
        if (collection) {
          // Goods without piece details enter as one quantity; otherwise each piece enters by its
          // own weight and barcode, and the part's amount then appears only in the ledger text.
          if (pieces.empty()) {
            services.stock.add_or_update_stock(product, quantity, price_base, depot, &cursor);
          }
          for (const Piece& piece : pieces) {
            stock::add_piece_or_raise(services.stock, product, piece.gram, piece.barcode, depot, price_base, cursor);
            barcode_history(services).register_buy(piece.barcode, product, piece.gram, piece.karat, payment.person_name,
                                                   price_base, QStringLiteral("Cari Tahsilat (Takas)"), &cursor);
          }
        } else {
          QStringList barcodes;
          for (const Piece& piece : pieces)
            if (!piece.barcode.isEmpty()) barcodes << piece.barcode;
          // Outgoing goods leave by barcode when at least one piece has one, and by quantity
          // otherwise. The stock is changed before the sale is recorded, so a failed removal
          // leaves no sale entry in the barcode history.
          if (barcodes.isEmpty()) {
            stock::remove_stock_or_raise(services.stock, product, quantity, depot, cursor);
          } else {
            stock::remove_barcodes_or_raise(services.stock, barcodes, depot, cursor);
            for (const Piece& piece : pieces)
              if (!piece.barcode.isEmpty())
                barcode_history(services).register_sell(piece.barcode, payment.person_name, piece.price,
                                                        QStringLiteral("Cari Ödeme (Takas)"), &cursor, depot, at);
          }
        }
        double grams = 0.0;
        for (const Piece& piece : pieces) grams += piece.gram;
        services.history.add_item(ledger_line(payment, collection, at, word + QStringLiteral(" (Ürünle)"), values.total,
                                              values.currency,
                                              goods_description(quantity, product, depot, !pieces.empty(), grams)),
                                  &cursor);
      }
    }

    double settlement = 0.0;
    for (const sales::PaymentPart& part_ptr : payment.breakdown) {
      const PartValues values = values_of(*part_ptr, services.display_currency);
      // Credit parts pay nothing now. Cash worth 50, goods worth 30 and 20 On Credit settle 80.
      if (values.method == QLatin1String("On Credit")) continue;
      // The settlement prefers amount_base, a different member from the base_amount used for the
      // movement.
      const std::optional<double> applied = _safe_to_float(as_variant(payment_member(*part_ptr, "amount_base")), std::nullopt);
      settlement += applied ? *applied : base_of(services.currency, values.total, values.currency);
    }
    std::vector<core::db::DebtRecord> open;
    for (core::db::DebtRecord& debt : lock_open_debts(services.debts, payment.person_name, payment.record_type, cursor))
      if (debt.person_full_name == payment.person_name && debt.record_type == payment.record_type) open.push_back(debt);
    result.settled = settle_oldest_first(oldest_first(std::move(open)), settlement, today);
    // A debt that cannot be updated raises an error inside the transaction, so money and stock
    // changes are not kept without their settlement.
    for (const DebtShare& share : result.settled)
      if (!services.debts.update_item(share.id, share.fields(), &cursor))
        throw core::RidodaError(QString::fromUtf8(kDebtNotFound));
  });
  return result;
}

std::vector<DebtShare> post_generic_payment(const PaymentServices& services, cash::FinancialTransactionManager& manager,
                                            const GenericPayment& payment) {
  const bool income = payment.record_type == QLatin1String("Receivable");
  // One converted figure serves the limit, the movement and the settlement, so the three cannot
  // drift apart.
  const double base = base_of(services.currency, payment.amount, payment.currency);
  const QString today = core::now().toString(QStringLiteral("dd.MM.yyyy"));
  const QString at = posting_moment(QVariant()).iso_text;
  std::vector<DebtShare> shares;
  services.db.transaction_scope([&](core::Cursor& cursor) {
    std::vector<core::db::DebtRecord> open;
    // Goods debts are left out here, unlike in the advanced payment, which settles debts whatever
    // their debt_type.
    for (core::db::DebtRecord& debt : lock_open_debts(services.debts, payment.person_name, payment.record_type, cursor))
      if (debt.person_full_name == payment.person_name && debt.record_type == payment.record_type &&
          debt.debt_type == QLatin1String("Cash"))
        open.push_back(debt);
    // Both refusals come after the lock, so the total is current, and before the first write.
    if (open.empty()) throw GenericPaymentRefused(GenericPaymentRefused::Reason::NoOpenDebt);
    double open_total = 0.0;
    for (const core::db::DebtRecord& debt : open) open_total += debt.total_amount_base - debt.paid_amount_base;
    // The margin allows for rounding: with 100 open, 100.005 is accepted and 100.02 refused.
    if (base > open_total + 0.01) throw GenericPaymentRefused(GenericPaymentRefused::Reason::ExceedsOpenDebt);

    core::db::FinancialTransaction movement{.transaction_date = today,
                                            .transaction_type = income ? QStringLiteral("Income")
                                                                       : QStringLiteral("Expense"),
                                            .original_amount = payment.amount,
                                            .currency = payment.currency,
                                            .base_amount = base,
                                            .description = payment.transaction_description};
    movement.person_full_name = payment.person_name;
    manager.add_item(movement, &cursor);
    core::db::CustomerHistoryEvent line{.person_full_name = payment.person_name,
                                        .event_date = at,
                                        .event_type = payment.event_type,
                                        .description = payment.line_description,
                                        .debt_original = income ? 0.0 : payment.amount,
                                        .credit_original = income ? payment.amount : 0.0,
                                        .currency = payment.currency};
    line.related_id = movement.id;
    services.history.add_item(line, &cursor);

    double remaining = base;
    for (const core::db::DebtRecord& debt : oldest_first(std::move(open))) {
      if (remaining <= 0.001) break;
      // Never below 0: an overpaid debt must not hand money back to the remainder.
      const double pay = std::max(0.0, std::min(remaining, debt.total_amount_base - debt.paid_amount_base));
      DebtShare share{.id = debt.id, .paid_amount_base = debt.paid_amount_base + pay, .is_paid = false,
                      .payment_date = std::nullopt};
      // Only the paid amount is written for a part payment; is_paid and payment_date join it when
      // the debt closes, so an open debt keeps what is stored there.
      core::db::ColumnMap fields{{QStringLiteral("paid_amount_base"), share.paid_amount_base}};
      // A debt that receives nothing because it is already covered is still closed here: 100 owed
      // with 105 paid gets 0 from this payment and is marked paid.
      if (share.paid_amount_base >= debt.total_amount_base - 0.01) {
        share.is_paid = true;
        share.payment_date = today;
        fields.insert(QStringLiteral("is_paid"), true);
        fields.insert(QStringLiteral("payment_date"), today);
      }
      if (!services.debts.update_item(share.id, fields, &cursor))
        throw core::RidodaError(QString::fromUtf8(kDebtNotFound));
      shares.push_back(share);
      remaining -= pay;
    }
  });
  return shares;
}

}  // namespace crm::legacy
