/*
 * Posts a counter sale or purchase in two phases. _prepare checks the input and computes texts,
 * totals and ids without a cursor; _write then stores everything on one cursor inside a posting
 * scope. Both share a Posting, which holds the context plus the derived values, and each attempt
 * starts from a fresh copy of the prepared one. In _write the history event comes before the money
 * rows that refer to it, and the cart's stock steps come before the sale row that stores the cart.
 * The JSON helpers at the top treat a missing key and a null value alike.
 */
#include "modules/sales/transaction_service.h"

#include "core/config.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/value_readers.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/sales/posting_outcome.h"
#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service_internal.h"
#include "modules/tax/tax_managers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sales {

using namespace posting;

namespace posting {

// Missing key, null value and non-object all give nullptr, so callers write one fallback for the
// three. The pointer refers into `object` and is valid only while that object lives unchanged.
const Json* get(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

QString text_of(const Json& object, const char* key) {
  const Json* v = get(object, key);
  return v ? value_text(*v) : QString();
}

// The same rule for cart lines: a JSON null counts as not given.
const Json* get(const CartLine& line, CartLine::Member member) {
  const Json* value = line.member(member);
  return value && !value->is_null() ? value : nullptr;
}

QString text_of(const CartLine& line, CartLine::Member member) {
  const Json* v = get(line, member);
  return v ? value_text(*v) : QString();
}

// Emptiness decides for texts and containers, so the text "0" is true while the number 0, "" and
// [] are false.
bool truthy(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return !value.empty();
}

void missing_key(const char* key) {
  throw core::ValidationError(QLatin1Char('\'') + QString::fromLatin1(key) + QLatin1Char('\''));
}

}  // namespace posting

namespace {

using Member = CartLine::Member;

QString product_summary(const Cart& cart) {
  QStringList names;
  for (const CartLine& line : cart) names << text_of(line, Member::type);
  QString joined = names.join(QStringLiteral(", "));
  // 47 characters plus the three dots keep a shortened summary at exactly 50.
  if (joined.size() > 50) joined = joined.left(47) + QStringLiteral("...");
  return joined;
}

// A number, a boolean or a text the customer screens read as one; an empty text counts as 0.
std::optional<double> readable_amount(const Json& value) {
  // Nothing is returned for arrays, objects and null, which lets the caller tell an unreadable
  // amount from a real 0.
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (!value.is_string()) return std::nullopt;
  if (value.get_ref<const std::string&>().empty()) return 0.0;
  return crm::_safe_to_float(QVariant(value_text(value)), std::nullopt);
}

// Cash and card parts are booked as they stand: a negative or unreadable amount would move money
// the wrong way while the debt stays whole.
void check_payment_amounts(const Json& payment_breakdown) {
  for (const Json& part : payment_breakdown) {
    const QString method = text_of(part, "method_type");
    if (method != QLatin1String("cash") && method != QLatin1String("card")) continue;
    // All four keys are checked because the later steps fall back from one to another, so a bad
    // value in any of them could end up in a total or a money row.
    for (const char* key : {"amount", "total_val", "amount_base", "base_amount"}) {
      const Json* raw = get(part, key);
      // A missing key counts as 0 and passes. A text that can't be read, an infinity, a NaN or a
      // negative such as -5 ends in the exception below.
      const std::optional<double> amount = raw ? readable_amount(*raw) : 0.0;
      if (amount && std::isfinite(*amount) && *amount >= 0) continue;
      const QString account = get(part, "account_name") ? text_of(part, "account_name") : text_of(part, "account_id");
      throw core::ValidationError(QStringLiteral("Geçersiz ödeme tutarı: ") + account);
    }
  }
}

}  // namespace

TransactionService::TransactionService(core::db::DataManager& data_manager, PosManagers managers_,
                                       cash::CurrencyManager* currency_manager_,
                                       std::optional<QVariantMap> current_user_)
    : db(data_manager.db),
      managers(std::move(managers_)),
      currency_manager(currency_manager_),
      current_user(std::move(current_user_)) {}

// Booleans and numbers are converted directly. Null, an empty text and an empty container are
// handed to the reader as an invalid QVariant, together with the default.
double TransactionService::_to_float(const Json& value, double default_value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  // Texts follow the one tolerant rule of the customer screens.
  return crm::_safe_to_float(truthy(value) ? QVariant(value_text(value)) : QVariant(), default_value);
}

// Takes a list or a single text and drops what is blank after trimming: [" A1 ", null, ""] gives
// just "A1". Other kinds of value give an empty list. Duplicates are kept, in their order.
QStringList TransactionService::_to_barcode_list(const Json& raw) {
  QStringList out;
  if (raw.is_array()) {
    for (const Json& element : raw) {
      if (element.is_null()) continue;
      const QString code = value_text(element).trimmed();
      if (!code.isEmpty()) out << code;
    }
  } else if (raw.is_string()) {
    const QString code = value_text(raw).trimmed();
    if (!code.isEmpty()) out << code;
  }
  return out;
}

// No signed-in user and a user with an empty name both give "Admin", so the name is never empty.
QString TransactionService::_user_name() const {
  const QString name = current_user ? current_user->value(QStringLiteral("name")).toString() : QString();
  return name.isEmpty() ? QStringLiteral("Admin") : name;
}

double TransactionService::_to_base(double amount, const QString& from_currency) const {
  // Amounts stay in the currency they were entered in.
  return currency_manager ? currency_manager->_convert_to_base_currency(amount, from_currency) : amount;
}

double TransactionService::_to_display(double amount, const QString& display_currency) const {
  return currency_manager ? currency_manager->_convert_to_display_currency(amount, display_currency) : amount;
}

double TransactionService::_counted_in(double amount, const QString& from_currency, const QString& to_currency) const {
  const QString from = from_currency.trimmed().toUpper();
  const QString to = to_currency.trimmed().toUpper();
  // Zero and negative amounts, an unnamed currency and equal currencies (compared trimmed and in
  // upper case) need no rate, so they pass even without a currency manager. Otherwise 100 at a
  // rate of 30 counts as 3000.
  if (amount <= 0 || from.isEmpty() || to.isEmpty() || from == to) return amount;
  // A missing rate is never read as 1: the total would silently mix currencies.
  if (!currency_manager) {
    throw core::ValidationError(QStringLiteral("Kur bulunamadı: ") + from + QStringLiteral(" -> ") + to);
  }
  return amount * currency_manager->require_exchange_rate(from, to);
}

Json TransactionService::process_pos_transaction(const Json& context) {
  return process_pos_transaction(pos_context_from_json(context));
}

Json TransactionService::process_pos_transaction(const PosContext& context) {
  // Preparing happens outside the scope, so input refused there has written nothing and holds no
  // locks.
  Posting prepared;
  _prepare(prepared, context);
  // Declared outside the scope because the catch blocks and the result below need the ids and
  // barcodes of the last attempt.
  Posting p;
  try {
    db.posting_scope([&](core::Cursor& cursor) {
      // Each attempt begins from the prepared posting: nothing of one the server undid is kept.
      p = prepared;
      _write(p, cursor);
    });
  } catch (const core::CommitOutcomeUnknownError& lost) {
    // A sale is looked up by its sale row. A purchase has no such row, so its history event stands
    // for the whole posting; one row is enough because all of them commit together. When the
    // lookup finds the row, control goes on to the normal result.
    if (p.is_sale)
      confirm_posted_or_throw(db, QStringLiteral("sales"), p.sale_id.value_or(QString()), lost);
    else
      confirm_posted_or_throw(db, QStringLiteral("customer_history_events"), p.history_event_id, lost);
  } catch (const core::DatabaseError& e) {
    core::rethrow_as_database_failure(e);
  }

  Json result = Json::object();
  Json barcodes = Json::array();
  for (const QString& code : p.generated_barcodes) barcodes.push_back(code.toStdString());
  result["generated_barcodes"] = std::move(barcodes);
  if (p.is_sale) {
    result["sale_id"] = p.sale_id ? Json(p.sale_id->toStdString()) : Json();
    result["tax_application_id"] = p.tax_application_id ? Json(p.tax_application_id->toStdString()) : Json();
  }
  return result;
}

void TransactionService::_prepare(Posting& p, const PosContext& context) {
  // Assigns only the context part of the Posting; its derived members keep their initial values
  // and are filled in below.
  static_cast<PosContext&>(p) = context;

  for (const Json& row : p.details_json) {
    if (!row.is_object()) continue;
    const QString key = text_of(row, "barkod").trimmed();
    if (!key.isEmpty()) p.detail_by_barcode.insert(key, row);
  }

  // Picks the stock that cart lines work on; any type other than Product and Ziynet goes to scrap.
  // The need calls whose result is unused are there to make a missing definition manager fail now,
  // before anything is written.
  if (p.stock_type == QLatin1String("Product")) {
    p.current_stock_mgr = &need(managers.stock_manager, "stock_manager");
    need(managers.product_manager, "product_manager");
  } else if (p.stock_type == QLatin1String("Ziynet")) {
    p.current_stock_mgr = &need(managers.ziynet_stock_manager, "ziynet_stock_manager");
    need(managers.ziynet_manager, "ziynet_manager");
  } else {
    p.current_stock_mgr = &need(managers.scrap_stock_manager, "scrap_stock_manager");
    need(managers.scrap_manager, "scrap_manager");
  }

  // Both stamps are taken once here, so repeated attempts write the same times.
  p.transaction_date = core::db::today_display_date();
  p.event_date_iso = core::db::creation_stamp();

  p.summary = product_summary(p.cart);
  p.trans_label = p.is_sale ? QStringLiteral("Satis") : QStringLiteral("Alis");
  p.desc = p.summary + QStringLiteral(" (") + p.trans_label + QStringLiteral(") - ") + p.person_name;
  p.mode = p.stock_type + (p.is_sale ? QStringLiteral("Sale") : QStringLiteral("Purchase")) + QStringLiteral(" (POS)");

  // Must come before the loop, which skips amounts of 0 or less without a word and would hide a
  // negative payment.
  check_payment_amounts(p.payment_breakdown);
  for (const Json& part : p.payment_breakdown) {
    const QString method = text_of(part, "method_type");
    // Credit is not a payment: it goes to its own total and adds neither to the paid total nor to
    // the exchange items.
    if (method == QLatin1String("On Credit")) {
      const Json* base = get(part, "amount_base");
      p.on_credit_base_total += base ? _to_float(*base) : 0.0;
      continue;
    }
    const Json* amount_raw = get(part, "amount");
    if (!amount_raw) amount_raw = get(part, "total_val");
    const double amount = amount_raw ? _to_float(*amount_raw) : 0.0;
    // A part without a positive amount leaves no exchange item and doesn't count as cash or card
    // seen.
    if (amount <= 0) continue;

    QString currency = get(part, "currency") ? text_of(part, "currency") : p.display_currency;
    const bool is_product = method == QLatin1String("product");
    // For goods the currency slot carries the product's name from account_id, or "Urun" when there
    // is none.
    if (is_product) currency = get(part, "account_id") ? text_of(part, "account_id") : QStringLiteral("Urun");
    const bool cash_or_card = method == QLatin1String("cash") || method == QLatin1String("card");
    if (cash_or_card) p.cash_card_seen = true;

    // The value counted as paid is amount_base, else total_val, else amount. Take a cash part of
    // 100 in USD with no amount_base and TRY as display currency: at a rate of 30, line_total goes
    // from 100 to 3000. Goods are never converted here; their figure is taken as display currency
    // already.
    const Json* line_raw = get(part, "amount_base");
    const bool line_raw_given = line_raw != nullptr;
    if (!line_raw) line_raw = get(part, "total_val");
    double line_total = line_raw ? _to_float(*line_raw, amount) : amount;
    // Without its display value a cash or card part counts through the rate, never one to one.
    if (!line_raw_given && cash_or_card) line_total = _counted_in(line_total, currency, p.display_currency);
    p.paid_total_display += line_total;

    Json row = Json::object();
    row["amount"] = amount;
    row["type"] = currency.toStdString();
    row["method"] = method.toStdString();
    row["currency"] = currency.toStdString();
    const Json* total_val = get(part, "total_val");
    row["total_val"] = total_val ? *total_val : Json(amount);
    row["amount_base"] = line_total;
    const Json* pieces = get(part, "gold_details");
    if (is_product && pieces && pieces->is_array() && !pieces->empty()) {
      row["gold_details"] = *pieces;
      double grams = 0.0;
      // The set removes duplicates and sorts: two pieces of 2.5 and 3.5 grams, both of karat "22",
      // give gram 6.0 and karats ["22"].
      std::set<QString> karats;
      for (const Json& piece : *pieces) {
        const Json* gram = get(piece, "gram");
        grams += gram ? _to_float(*gram) : 0.0;
        const QString karat = text_of(piece, "karat").trimmed();
        if (!karat.isEmpty()) karats.insert(karat);
      }
      row["gram"] = grams;
      Json karat_list = Json::array();
      for (const QString& k : karats) karat_list.push_back(k.toStdString());
      row["karats"] = std::move(karat_list);
    }
    p.exchange_items.push_back(std::move(row));
  }

  // Gold taken in must be identifiable and weighable: a piece without barcode or weight would
  // leave the customer's payment counted but no stock behind it.
  if (p.is_sale) {
    for (const Json& part : p.payment_breakdown) {
      if (text_of(part, "method_type") != QLatin1String("product")) continue;
      const QString prod_name = text_of(part, "account_id");
      const Json* qty = get(part, "amount");
      // Parts without a product name or a positive amount are passed over, so their pieces are not
      // checked.
      if (prod_name.isEmpty() || !qty || _to_float(*qty) <= 0) continue;
      const Json* pieces = get(part, "gold_details");
      // Goods given without a list of pieces are allowed; the barcode and weight rule applies only
      // to listed pieces.
      if (!pieces || !pieces->is_array()) continue;
      for (const Json& piece : *pieces) {
        const Json* gram = get(piece, "gram");
        if (text_of(piece, "barcode").trimmed().isEmpty() || !gram || _to_float(*gram) <= 0) {
          throw core::ValidationError(QStringLiteral("Takas altın parçası geçersiz (barkod veya gram eksik): ") +
                                      prod_name);
        }
      }
    }
  }

  double main_qty = 0.0;
  for (const CartLine& line : p.cart) {
    const Json* q = get(line, Member::quantity);
    main_qty += q ? _to_float(*q) : 0.0;
  }
  // The language lookup behind the default name reads the settings file, so only when needed.
  const QString main_depot = !p.cart.empty() && get(p.cart.front(), Member::depot_name)
                                 ? text_of(p.cart.front(), Member::depot_name)
                                 : core::get_default_depot_name();

  p.json_desc = Json::object();
  p.json_desc["main_desc"] = p.desc.toStdString();
  p.json_desc["mode"] = p.mode.toStdString();
  p.json_desc["main_product"] = p.summary.toStdString();
  p.json_desc["main_qty"] = p.cart.empty() ? Json(0) : Json(main_qty);
  p.json_desc["main_depot"] = main_depot.toStdString();
  p.json_desc["details_json"] = p.details_json;
  if (!p.exchange_items.empty()) p.json_desc["exchange_items"] = p.exchange_items;
  // Only the head figures of the tax snapshot go into the description; the full snapshot is stored
  // with the tax application in _write.
  if (p.tax_snapshot.is_object() && !p.tax_snapshot.empty()) {
    const Json& s = p.tax_snapshot;
    auto number = [&](const char* key) {
      const Json* v = get(s, key);
      return v ? _to_float(*v) : 0.0;
    };
    Json summary = Json::object();
    const auto currency = s.find("currency");
    summary["currency"] = currency != s.end() ? *currency : Json();
    summary["subtotal"] = number("subtotal");
    summary["tax_total"] = number("tax_total");
    summary["grand_total"] = number("grand_total");
    const Json* profile = get(s, "tax_profile_id");
    summary["tax_profile_id"] = profile ? *profile : Json("");
    const auto apply = s.find("apply_taxes");
    // A missing apply_taxes reads as false.
    summary["apply_taxes"] = apply != s.end() && truthy(*apply);
    p.json_desc["tax_snapshot"] = std::move(summary);
  }
  // This text becomes the description of the history event, so json_desc has to be complete by
  // now; later changes to it would not be stored.
  p.json_data = QString::fromStdString(core::json::dumps_compact(p.json_desc));

  for (const CartLine& line : p.cart) {
    const Json* sub = get(line, Member::subtotal);
    const double subtotal = sub ? _to_float(*sub) : 0.0;
    // A line without a currency is taken to be in the display currency and so needs no rate.
    const QString line_currency = get(line, Member::currency) ? text_of(line, Member::currency) : p.display_currency;
    const double counted = _counted_in(subtotal, line_currency, p.display_currency);
    p.subtotal_display += _to_display(_to_base(counted, p.display_currency), p.display_currency);
  }
  // The snapshot's grand total wins over the sum of the lines. The sum is used when there is no
  // snapshot or no such figure, and is the fallback for one that can't be read.
  if (p.tax_snapshot.is_object()) {
    const Json* grand = get(p.tax_snapshot, "grand_total");
    p.grand_total_display = grand ? _to_float(*grand, p.subtotal_display) : p.subtotal_display;
  } else {
    p.grand_total_display = p.subtotal_display;
  }
  p.on_credit_display = p.on_credit_base_total > 0 ? _to_display(p.on_credit_base_total, p.display_currency) : 0.0;
  // Overpayment is cut off at 0, so it never turns into a negative remainder.
  p.remaining_display = std::max(p.grand_total_display - p.paid_total_display, 0.0);
  // Once cash or card was paid and no credit was asked for, a remainder of up to 0.01 counts as
  // rounding and closes the posting: 1000 owed and 999.995 paid leaves nothing open.
  const bool closed = p.cash_card_seen && p.on_credit_display <= 0.0001 && p.remaining_display <= 0.01;
  // The larger figure is taken, not the sum, because credit usually is the unpaid remainder: total
  // 1000, 600 in cash and 400 on credit give a remainder of 400 and an outstanding 400, not 800.
  p.outstanding_display = closed ? 0.0 : std::max(p.remaining_display, p.on_credit_display);
  if (p.outstanding_display < 0.01) p.outstanding_display = 0.0;

  if (p.is_sale) {
    // Chosen before the first attempt, so every attempt writes the same ids and a lost COMMIT can
    // be checked by them.
    p.sale_id = core::db::new_record_id();
    p.tax_application_id = core::db::new_record_id();
  }
}

void TransactionService::_write(Posting& p, core::Cursor& cursor) {
  // Has to stay first: taking these locks after other writes would undo the fixed locking order
  // between concurrent postings.
  _lock_stock_rows(p, cursor);
  core::db::CustomerHistoryEvent event{
      .person_full_name = p.person_name,
      .event_date = p.event_date_iso,
      .event_type = p.stock_type + QLatin1Char(' ') + p.trans_label + QStringLiteral(" (POS)"),
      .description = p.json_data,
      .debt_original = p.is_sale ? p.outstanding_display : 0.0,
      .credit_original = p.is_sale ? 0.0 : p.outstanding_display,
      .currency = p.display_currency,
      .related_id = p.sale_id,
      .transaction_amount = p.outstanding_display,
  };
  need(managers.customer_history_manager, "customer_history_manager").add_item(event, &cursor);
  // Kept because the money transactions below store it as their related_id, and because a purchase
  // is confirmed by it after a lost COMMIT.
  p.history_event_id = event.id;

  // On Credit parts write nothing here; their amount is already in the event's outstanding figure.
  for (const Json& part : p.payment_breakdown) {
    const QString method = text_of(part, "method_type");
    if (method == QLatin1String("cash") || method == QLatin1String("card")) {
      _write_money_transaction(p, part, cursor);
    } else if (method == QLatin1String("product")) {
      _trade_step(p, part, cursor);
    }
  }

  // Runs before the sale row is built, since the steps change the lines (a sold line gets the cost
  // of the stock it took) and the sale stores those changed lines.
  for (CartLine& line : p.products_sold_data) _line_step(p, line, cursor);

  // A purchase ends here: it has no sale row and no tax application.
  if (!p.is_sale) return;

  core::db::Sale sale{
      .sale_date = p.transaction_date,
      .customer_full_name = p.person_name,
      .products_sold = cart_json(p.products_sold_data),
      .total_amount = p.grand_total_display,
      .currency = p.display_currency,
      .payment_method = QString(),
  };
  QStringList methods;
  for (const Json& part : p.payment_breakdown) {
    // Every part is listed, credit included, by account name or else by method type.
    methods << (get(part, "account_name") ? text_of(part, "account_name") : text_of(part, "method_type"));
  }
  sale.payment_method = methods.join(QStringLiteral(", "));
  sale.id = p.sale_id.value_or(core::db::new_record_id());
  need(managers.sale_manager, "sale_manager").add_item(sale, &cursor);

  // Required even for an untaxed sale, because each sale gets a tax application row. Throwing
  // inside the scope keeps the rows written so far from being committed.
  if (!managers.tax_application_manager) {
    throw core::ValidationError(QStringLiteral("tax_application_manager is required for POS sales."));
  }

  Json stored = p.tax_snapshot.is_object() ? p.tax_snapshot : Json::object();
  // Without a snapshot an untaxed one is made up from the posting's own totals, so stored
  // applications have the same basic shape.
  if (stored.empty()) {
    stored["version"] = 1;
    stored["apply_taxes"] = false;
    stored["currency"] = p.display_currency.toStdString();
    stored["customer_name"] = p.person_name.toStdString();
    stored["note"] = "";
    stored["subtotal"] = p.subtotal_display;
    stored["tax_total"] = 0.0;
    stored["grand_total"] = p.grand_total_display;
    stored["tax_profile_id"] = "";
    stored["taxes"] = Json::array();
    stored["fixed_items"] = Json::array();
    stored["lines"] = Json::array();
  }
  // Set on given and made-up snapshots alike, so the JSON names the same sale and application as
  // the row's own columns.
  stored["source_table"] = "sales";
  stored["source_id"] = p.sale_id.value_or(QString()).toStdString();
  stored["tax_application_id"] = p.tax_application_id.value_or(QString()).toStdString();

  // A figure that is missing, unreadable or 0 is replaced by the fallback; a subtotal of 0 in the
  // snapshot is therefore stored as subtotal_display.
  auto stored_or = [&](const char* key, double fallback) {
    const Json* v = get(stored, key);
    const double value = v ? _to_float(*v) : 0.0;
    return value != 0.0 ? value : fallback;
  };
  core::db::TaxApplication application{
      .source_table = QStringLiteral("sales"),
      .source_id = p.sale_id.value_or(QString()),
      .subtotal = stored_or("subtotal", p.subtotal_display),
      .tax_total = stored_or("tax_total", 0.0),
      .grand_total = stored_or("grand_total", p.grand_total_display),
      .currency = p.display_currency,
      .snapshot_json = stored,
  };
  application.id = p.tax_application_id.value_or(core::db::new_record_id());
  managers.tax_application_manager->add_item(application, &cursor);
}

void TransactionService::_write_money_transaction(Posting& p, const Json& part, core::Cursor& cursor) {
  const bool cash = text_of(part, "method_type") == QLatin1String("cash");
  // Cash and card accounts are separate maps, and only the map this part uses has to be present.
  const TransactionManagers& accounts =
      cash ? need(managers.cash_managers ? &*managers.cash_managers : nullptr, "cash_managers")
           : need(managers.card_managers ? &*managers.card_managers : nullptr, "card_managers");
  const QString account_id = text_of(part, "account_id");
  cash::FinancialTransactionManager* manager = accounts.value(account_id, nullptr);
  // Skipping the part would count it as paid while no money entered any account.
  if (!manager) {
    throw core::ValidationError(QStringLiteral("Ödeme hesabı bulunamadı: ") +
                                (get(part, "account_name") ? text_of(part, "account_name") : account_id));
  }

  // The original amount is total_val, or amount when that is missing, in the part's own currency.
  const Json* original_raw = get(part, "total_val");
  if (!original_raw) original_raw = get(part, "amount");
  const double original = original_raw ? _to_float(*original_raw) : 0.0;
  const QString currency = get(part, "currency") ? text_of(part, "currency") : p.display_currency;
  const double converted = _to_base(original, currency);
  // The row's base is the part's display-currency value, as every other posting stores it.
  const Json* base_raw = get(part, "amount_base");
  // Order of choice: amount_base, then base_amount, then the converted original. The converted
  // figure also stands in when the chosen value can't be read.
  if (!base_raw) base_raw = get(part, "base_amount");
  const double base_amount = base_raw ? _to_float(*base_raw, converted) : converted;

  // The type alone carries the direction: amounts are never negative here, as
  // check_payment_amounts has refused such parts, so a purchase is a positive Expense.
  core::db::FinancialTransaction transaction{
      .transaction_date = p.transaction_date,
      .transaction_type = p.is_sale ? QStringLiteral("Income") : QStringLiteral("Expense"),
      .original_amount = original,
      .currency = currency,
      .base_amount = base_amount,
      .description = p.desc,
      .person_full_name = p.person_name,
      .related_id = p.history_event_id,
  };
  manager->add_item(transaction, &cursor);
}

}  // namespace sales
