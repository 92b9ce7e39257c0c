// How the quick transaction window closes and what it hands back: the three accept actions with
// their checks (a product entry through the gold piece dialog), the two number readers, and the
// result record the customer screen posts, field by field in a fixed order.

#include "core/json_writer.h"
#include "core/decimal_mark.h"
#include "modules/prompts.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/row_values.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>

#include <cmath>

namespace cash {

namespace {

// Lists the four cash codes in full instead of searching for "Cash", so another mode whose name
// merely contains that word would not be given the cash fields in get_data.
bool is_cash_mode(const QString& mode) {
  return mode == QLatin1String("CashIn") || mode == QLatin1String("CashOut") || mode == QLatin1String("CashPaidIn") ||
         mode == QLatin1String("CashPaidOut");
}

// These texts are shared by the checks before closing and by get_data, so the same gap is reported
// in the same words at either point.
const QString MISSING_DATA = QStringLiteral("Eksik veri: Miktar veya tür girilmedi.");
const QString SOURCE_DETAILS = QStringLiteral("Kaynak türü için gram ve ayar bilgisi zorunludur.");
const QString TARGET_DETAILS = QStringLiteral("Hedef türü için gram ve ayar bilgisi zorunludur.");
const QString TRANSFER_DETAILS = QStringLiteral("Virman türü için gram ve ayar bilgisi zorunludur.");

}  // namespace

// Turns loosely typed text into a number and never fails: invalid, null, blank, unreadable and
// non-finite input all give 0.0. Spaces inside the text are dropped first, so "1 250" is read as
// "1250". A caller cannot tell a typed 0 from bad input and has to refuse both, as
// accept_save_as_has does with its rate.
double ExcelStyleTransactionDialog::_parse_decimal_text(const QVariant& value) {
  QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
  text = text.trimmed().remove(QLatin1Char(' '));
  if (text.isEmpty()) return 0.0;
  const core::TypedNumber typed = core::read_typed_number(text, 2);
  return typed.value && std::isfinite(typed.value->to_double()) ? typed.value->to_double() : 0.0;
}

double ExcelStyleTransactionDialog::_cash_amount_value() const {
  return _plain_field_value(amount_edit);
}

// A null field counts as 0.0, which lets get_data read fields that the current mode never built.
double ExcelStyleTransactionDialog::_plain_field_value(const ui::NumberField* field) {
  return field ? field->figure_or(0.0) : 0.0;
}

// Has three outcomes. A missing combo or a type that is not a gold product gives 0 and an empty
// karat, meaning no details are needed. A gold product with complete details gives its gram and
// karat. A gold product with a gap shows missing_text and gives nullopt, which callers treat as a
// refusal.
std::optional<std::pair<double, QString>> ExcelStyleTransactionDialog::_combo_gold_meta(QComboBox* combo,
                                                                                         const QString& missing_text) {
  if (!combo || !_is_gold_product_type(combo->currentText())) return std::pair<double, QString>(0.0, QString());
  // Gram and karat are properties stored on the combo itself, not fields of the form. The gram has
  // to be a finite number above 0 and the karat must not be blank after trimming.
  const std::optional<double> gram = stock::strict_number(combo->property("gram"));
  const QString karat = combo->property("karat").toString().trimmed();
  if (!gram || !std::isfinite(*gram) || *gram <= 0 || karat.isEmpty()) {
    prompts::warning(this, QStringLiteral("Eksik Detay"), missing_text);
    return std::nullopt;
  }
  return std::pair<double, QString>(*gram, karat);
}

// Runs the refusals of get_data, and some stricter ones, while the window is still open. It
// changes no member itself; the values that the helpers return are dropped and only their success
// counts.
bool ExcelStyleTransactionDialog::_result_checks_pass() {
  if (!ui::typed_numbers_read(this)) return false;
  // The table exists in the paid modes only. The items are read here just to learn whether they
  // can be read; get_data reads them again for the record.
  if (exchange_table && !get_exchange_items()) return false;
  // A side needs an amount above 0 and a type that is not a heading line.
  const auto side_given = [](const ui::NumberField* amount, const QComboBox* type) {
    // Heading lines such as the one above the currencies are ordinary entries of the type list and
    // can be selected, so they have to be turned away by their text.
    const QString text = type ? type->currentText().trimmed() : QString();
    return !text.isEmpty() && !_type_headings().contains(text) && _plain_field_value(amount) > 0;
  };
  const auto refuse = [this] {
    prompts::warning(this, QStringLiteral("Uyarı"), MISSING_DATA);
    return false;
  };
  if (mode.contains(QLatin1String("Exchange"))) {
    if (!side_given(ex_out_amount, ex_out_type) || !side_given(ex_in_amount, ex_in_type)) return refuse();
    // The second side is checked only if the first one passes, so the user sees one missing-detail
    // warning at a time.
    return _combo_gold_meta(ex_out_type, SOURCE_DETAILS) && _combo_gold_meta(ex_in_type, TARGET_DETAILS);
  }
  if (mode.contains(QLatin1String("Virman"))) {
    if (!side_given(amount_edit, source_asset_combo)) return refuse();
    return _combo_gold_meta(source_asset_combo, TRANSFER_DETAILS).has_value();
  }
  // Cash and stock entries have no further checks here. _accept_with has already put them through
  // _validate_stock_inputs.
  return true;
}

void ExcelStyleTransactionDialog::accept_save() { _accept_with(QStringLiteral("save")); }

void ExcelStyleTransactionDialog::accept_payment() { _accept_with(QStringLiteral("payment")); }

// The common path of saving and paying: person, stock inputs, result checks, then the piece dialog
// for products, and last the caller's refusal. Each step may stop the action and leave the window
// open; accept() is reached only when all of them agree.
void ExcelStyleTransactionDialog::_accept_with(const QString& action) {
  if (!_validate_person_context()) return;
  const std::optional<QVariantMap> line = _validate_stock_inputs();
  if (!line) return;
  // What get_data would refuse is refused now, while the entry can still be corrected.
  if (!_result_checks_pass()) return;
  if (mode.contains(QLatin1String("Product"))) {
    // The direction comes from the mode, where "Out" anywhere in the code means pieces going out
    // and everything else means coming in. The product name and piece count come from the
    // validated line, not from the fields again.
    stock::AdvancedGoldEntryDialog pieces(mode.contains(QLatin1String("Out")) ? QStringLiteral("Out") : QStringLiteral("In"),
                                          line->value(QStringLiteral("product_name")).toString(),
                                          line->value(QStringLiteral("qty_int")).toInt(), managers.product_stock,
                                          managers.product, this);
    // The rate has to be set before the next call, which spreads it over the rows of the dialog. A
    // missing or empty rate field passes 0.
    pieces.passed_live_rate = _plain_field_value(live_rate_edit);
    pieces.apply_live_rate_to_all_rows();
    // Cancelling the piece dialog returns to the entry before gold_details or action_type has been
    // touched.
    if (pieces.exec() != QDialog::Accepted) return;
    QVariantList details;
    for (const stock::GoldPieceDetails& piece : pieces.get_details())
      details.append(core::json::to_variant(sales::gold_piece_json(piece)));
    gold_details = details;
  }
  // The action is set before the refusal is asked for, because get_data copies action_type into
  // the record that is judged. If the entry is refused, the old action comes back and the pieces
  // are dropped, so a later attempt starts without leftovers.
  const QString previous_action = action_type;
  action_type = action;
  if (_entry_refused()) {
    action_type = previous_action;
    gold_details.reset();
    return;
  }
  accept();
}

// Asks the optional entry_refusal callback about the finished record. Without a callback nothing
// is refused. If get_data yields no record, the entry counts as refused, with no extra message
// from here.
bool ExcelStyleTransactionDialog::_entry_refused() {
  if (!entry_refusal) return false;
  const std::optional<core::db::OrderedRow> entry = get_data();
  if (!entry) return true;
  const std::optional<QString> refusal = entry_refusal(entry->to_map());
  if (!refusal) return false;
  prompts::warning(this, QStringLiteral("Hata"), *refusal);
  return true;
}

// Saves a cash amount as grams of has at a rate the user types. It applies to plain cash in and
// out; in other modes it returns without a message.
void ExcelStyleTransactionDialog::accept_save_as_has() {
  if (!_validate_person_context()) return;
  if (mode != QLatin1String("CashIn") && mode != QLatin1String("CashOut")) return;
  const double amount = _cash_amount_value();
  // Written as a negated comparison so that a NaN is refused together with 0 and negative amounts.
  if (!(amount > 0)) {
    prompts::warning(this, QStringLiteral("Hata"), QStringLiteral("Lutfen 0'dan buyuk gecerli bir miktar giriniz."));
    return;
  }
  const QString currency = currency_combo ? currency_combo->currentText() : QString();
  const std::optional<QString> answer = prompts::active().text_input(
      this, QStringLiteral("Has Kuru"), QStringLiteral("1 gr Has kac ") + currency + QLatin1Char('?'), QString());
  if (!answer) return;
  const double rate = _parse_decimal_text(*answer);
  // Guards the division below. An empty or unreadable answer was read as 0 and is stopped here,
  // while a cancelled prompt has already returned without a warning.
  if (!(rate > 0)) {
    prompts::warning(this, QStringLiteral("Hata"), QStringLiteral("Lutfen 0'dan buyuk gecerli bir Has kuru giriniz."));
    return;
  }
  // The members are written only after every check has passed, so a cancelled or refused prompt
  // leaves them as they were. With an amount of 5000 and a rate of 2500, has_gram becomes 2.
  has_original_amount = amount;
  has_original_currency = currency;
  has_rate = rate;
  has_gram = amount / rate;
  action_type = QStringLiteral("save_as_has");
  accept();
}

// Builds the record in a fixed order: the common fields first, then those of one branch. The tests
// run from exchange to transfer to cash, and whatever is left is treated as a stock entry. It
// validates again and may show a warning, and nullopt means that there is no record to post.
std::optional<core::db::OrderedRow> ExcelStyleTransactionDialog::get_data() {
  if (!_validate_person_context()) return std::nullopt;
  core::db::OrderedRow data;
  data.insert(QStringLiteral("date"), date_edit->date().toString(QStringLiteral("dd.MM.yyyy")));
  data.insert(QStringLiteral("description"), desc_edit->text().trimmed());
  data.insert(QStringLiteral("mode"), mode);
  data.insert(QStringLiteral("action_type"), action_type);
  // The key is present only when the piece dialog has filled the details, so a reader must allow
  // for its absence.
  if (gold_details) data.insert(QStringLiteral("gold_details"), *gold_details);
  if (exchange_table) {
    const std::optional<QVariantList> items = get_exchange_items();
    if (!items) return std::nullopt;
    data.insert(QStringLiteral("exchange_items"), *items);
  }
  const auto text_of = [](const QComboBox* combo) { return combo ? combo->currentText() : QString(); };

  if (mode.contains(QLatin1String("Exchange"))) {
    // Both sides are resolved before any field of the exchange is added. For a side that is not
    // gold, gram is 0 and karat is empty.
    const auto out_meta = _combo_gold_meta(ex_out_type, SOURCE_DETAILS);
    if (!out_meta) return std::nullopt;
    const auto in_meta = _combo_gold_meta(ex_in_type, TARGET_DETAILS);
    if (!in_meta) return std::nullopt;
    data.insert(QStringLiteral("out_type"), text_of(ex_out_type));
    data.insert(QStringLiteral("out_amount"), _plain_field_value(ex_out_amount));
    data.insert(QStringLiteral("out_gram"), out_meta->first);
    data.insert(QStringLiteral("out_karat"), out_meta->second);
    data.insert(QStringLiteral("in_type"), text_of(ex_in_type));
    data.insert(QStringLiteral("in_amount"), _plain_field_value(ex_in_amount));
    data.insert(QStringLiteral("in_gram"), in_meta->first);
    data.insert(QStringLiteral("in_karat"), in_meta->second);
    data.insert(QStringLiteral("affect_real"), false);
    return data;
  }

  if (mode.contains(QLatin1String("Virman"))) {
    const auto meta = _combo_gold_meta(source_asset_combo, TRANSFER_DETAILS);
    if (!meta) return std::nullopt;
    data.insert(QStringLiteral("target_person"), _clean_person_name(text_of(target_person_combo)));
    data.insert(QStringLiteral("source_asset"), text_of(source_asset_combo));
    data.insert(QStringLiteral("amount"), _plain_field_value(amount_edit));
    data.insert(QStringLiteral("source_gram"), meta->first);
    data.insert(QStringLiteral("source_karat"), meta->second);
    return data;
  }

  if (is_cash_mode(mode)) {
    // The paid cash modes report false for both flags; only plain cash in and out report that real
    // money moves.
    const bool moves_cash = mode == QLatin1String("CashIn") || mode == QLatin1String("CashOut");
    data.insert(QStringLiteral("debt_type"), text_of(type_combo));
    data.insert(QStringLiteral("account_data"), source_combo ? source_combo->currentData() : QVariant());
    data.insert(QStringLiteral("amount"), _cash_amount_value());
    data.insert(QStringLiteral("currency"), text_of(currency_combo));
    data.insert(QStringLiteral("affect_real"), moves_cash);
    data.insert(QStringLiteral("affect_cash"), moves_cash);
    data.insert(QStringLiteral("apply_taxes"), false);
    data.insert(QStringLiteral("selected_taxes"), QVariantList());
    // These four values come from accept_save_as_has, which sets them just before it sets this
    // action. Both flags are then inserted again as false, since the entry is kept in has grams
    // instead of moving the cash account.
    if (action_type == QLatin1String("save_as_has")) {
      data.insert(QStringLiteral("has_original_amount"), has_original_amount);
      data.insert(QStringLiteral("has_original_currency"), has_original_currency);
      data.insert(QStringLiteral("has_rate"), has_rate);
      data.insert(QStringLiteral("has_gram"), has_gram);
      data.insert(QStringLiteral("affect_real"), false);
      data.insert(QStringLiteral("affect_cash"), false);
    }
    return data;
  }

  // A form without the stock switch reports false, the same as a switch that is turned off.
  const bool affect_real = affect_real_checkbox && affect_real_checkbox->isChecked();
  const double quantity = _plain_field_value(quantity_edit);
  const double price = _plain_field_value(price_edit);
  const double live_rate = _plain_field_value(live_rate_edit);
  if (mode.contains(QLatin1String("Scrap")))
    data.insert(QStringLiteral("scrap_has_gram"), _gross_to_has_995(quantity, _normalize_milyem_value(current_milyem)));
  data.insert(QStringLiteral("product"), text_of(product_combo).trimmed());
  data.insert(QStringLiteral("depot"), text_of(depot_combo).trimmed());
  data.insert(QStringLiteral("quantity"), quantity);
  data.insert(QStringLiteral("affect_real"), affect_real);
  // A paid entry is settled through its counter-value rows, so its main line reports no cash
  // movement. Other modes take the answer from _get_main_affect_cash_value.
  data.insert(QStringLiteral("affect_cash"),
              mode.contains(QLatin1String("Paid")) ? false : _get_main_affect_cash_value());
  data.insert(QStringLiteral("price"), price);
  data.insert(QStringLiteral("currency"), text_of(currency_combo));
  data.insert(QStringLiteral("live_rate"), live_rate);
  data.insert(QStringLiteral("apply_taxes"), apply_taxes_checkbox && apply_taxes_checkbox->isChecked());
  // The selection is handed over even when apply_taxes is false, so a reader has to look at that
  // flag before using the list.
  data.insert(QStringLiteral("selected_taxes"), selected_taxes);
  return data;
}

}  // namespace cash
