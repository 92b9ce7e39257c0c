// Adding, showing, converting and removing payment parts, and the acceptance rule.

#include "ui/payment/payment_dialog.h"

#include "core/errors.h"
#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/widgets/number_fields.h"

#include <QCheckBox>
#include <QDebug>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace counter {

namespace {

// The field's figure, or nothing with the reason in `refusal`.
std::optional<double> typed_number(const ui::NumberField* field, QString& refusal) {
  if (const std::optional<double> figure = field->figure()) return figure;
  // A caller that gets nothing back can pass `refusal` straight to a box: it has text by then,
  // either the field's own reason or the general sentence below.
  refusal = field->refusal();
  if (refusal.isEmpty()) refusal = QStringLiteral("Geçersiz sayı formatı.");
  return std::nullopt;
}

// Thousands grouped by ",", a point before the decimals.
QString grouped(double value, int decimals) {
  // The C locale leaves group separators out by default; resetting the number options brings them
  // back, so 1234.5 with 2 decimals reads "1,234.50".
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::DefaultNumberOptions);
  return c.toString(value, 'f', decimals);
}

// No thousands separators here, unlike grouped(): 1234.5 becomes "1234.50". This text is put into
// entry fields, which are parsed again when the part is added.
QString entry_text(double amount) { return QString::number(amount, 'f', 2); }

QString stock_shortfall_text(const QString& depot, double available) {
  return QStringLiteral("Yetersiz stok. '") + depot + QStringLiteral("' deposunda ") +
         QString::number(available, 'f', 3) + QStringLiteral(" adet var.");
}

QString text_of(const sales::Json& part, const char* key) {
  // A missing key and a value that is not a string both give an empty text, so callers can compare
  // the result without checking the part first.
  const auto it = part.find(key);
  return it != part.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

void PaymentDialog::_report_failure(const QString& log_text, const std::exception& error) {
  // The log keeps the exception's own words in every case; the box shows them only when the
  // failure did not come from the database.
  qWarning().noquote() << log_text + QString::fromUtf8(error.what());
  _warn(QStringLiteral("error"), core::is_database_failure(error) ? core::database_failure_message(error)
                                                                  : QString::fromUtf8(error.what()));
}

// Returns nothing when no part can be made. A box has then explained why, except for the empty
// field, which ends silently.
std::optional<sales::Json> PaymentDialog::_cash_part_from_fields() {
  if (cash_amount_entry->text().isEmpty()) return std::nullopt;
  QString refusal;
  const std::optional<double> amount = typed_number(cash_amount_entry, refusal);
  if (!amount) {
    _warn(QStringLiteral("error"), refusal);
    return std::nullopt;
  }
  if (*amount <= 0) {
    _warn(QStringLiteral("warning"), QStringLiteral("Tutar 0'dan büyük olmalıdır."));
    return std::nullopt;
  }
  // The limit itself still passes: 1,000,000,000 is accepted and anything above it is refused.
  if (*amount > 1'000'000'000.0) {
    _warn(QStringLiteral("warning"), QStringLiteral("Girilen tutar çok yüksek (1 Milyar+). Lütfen kontrol edin."));
    return std::nullopt;
  }
  // Each account entry carries a two-item list, the method type first and the account id second.
  // With nothing selected the list is empty, so the size test also protects the two index reads
  // below.
  const QStringList account = account_combo->currentData().toStringList();
  if (account.size() != 2) {
    _warn(QStringLiteral("warning"), QStringLiteral("Lütfen bir hesap seçin."));
    return std::nullopt;
  }
  const QString currency = cash_currency_combo->currentText();
  // A part in another currency counts only through a known rate, never one to one.
  const std::optional<double> amount_base =
      sales::counted_between_currencies(currency_manager, *amount, currency, display_currency, display_currency);
  if (!amount_base) {
    _warn(QStringLiteral("warning"), sales::missing_rate_text(currency_manager, currency, display_currency));
    return std::nullopt;
  }
  // The part keeps the typed amount in its own currency next to the converted one. The converted
  // figure fills both base fields, as the target and the base currency of the conversion above are
  // both the display currency.
  return sales::cash_part({.method_type = account[0],
                           .account_id = account[1],
                           .account_name = account_combo->currentText(),
                           .amount = *amount,
                           .currency = currency,
                           .amount_base = *amount_base,
                           .base_amount = *amount_base});
}

// Builds a part paid in goods. The checks run from the cheap ones on the fields to the stock
// lookup, and the piece dialog opens last, so the user is not asked for piece details of a trade
// that would be refused anyway.
std::optional<sales::Json> PaymentDialog::_product_part_from_fields() {
  const QString product_name = product_combo->currentText().trimmed();
  const QString qty_text = product_qty_entry->text();
  const QString total_text = product_price_entry->text();
  const QString depot = product_depot_combo->currentText();
  if (product_name.isEmpty() || qty_text.isEmpty() || total_text.isEmpty() || depot.isEmpty()) {
    _warn(QStringLiteral("warning"), QStringLiteral("Lütfen tüm alanları doldurun."));
    return std::nullopt;
  }
  QString refusal;
  // The total is parsed only after the quantity succeeded, so `refusal` describes the first bad
  // field and is not overwritten by the second.
  const std::optional<double> qty = typed_number(product_qty_entry, refusal);
  const std::optional<double> total =
      qty ? typed_number(product_price_entry, refusal) : std::nullopt;
  if (!qty || !total) {
    _warn(QStringLiteral("error"), refusal);
    return std::nullopt;
  }
  // This must stay ahead of the unit price below, which divides by the quantity.
  if (*qty <= 0) {
    _warn(QStringLiteral("warning"), QStringLiteral("Miktar 0'dan büyük olmalıdır."));
    return std::nullopt;
  }
  // A total of zero is allowed: goods may be entered without a value.
  if (*total < 0) {
    _warn(QStringLiteral("warning"), QStringLiteral("Tutar negatif olamaz."));
    return std::nullopt;
  }
  // The total is what the user types and the unit price follows from it: 900 for 3 pieces gives
  // 300 each.
  sales::ProductPartInput input{.product_name = product_name,
                                .quantity = *qty,
                                .total = *total,
                                .unit_price = *total / *qty,
                                .display_currency = display_currency,
                                .depot_name = depot,
                                .gold_details = {},
                                .stock_direction = product_trade_direction};
  // Only goods that leave the stock need to be there; incoming goods skip the lookup.
  if (_is_outgoing_trade()) {
    const double available = _get_available_trade_qty(product_name, depot);
    // The small margin absorbs floating-point noise: with 2 in the depot, 2.00005 passes and 2.001
    // is refused.
    if (*qty > available + 0.0001) {
      _warn(QStringLiteral("warning"), stock_shortfall_text(depot, available));
      return std::nullopt;
    }
  }
  if (_is_gold_product(product_name)) {
    // Gold is counted in pieces. 2.99995 is taken as 3, while 2.5 is refused. Rounding comes
    // before the cast because a cast alone would cut 2.99995 down to 2.
    const double whole = std::round(*qty);
    if (std::abs(*qty - whole) > 0.0001) {
      _warn(QStringLiteral("warning"), QStringLiteral("Altın takasında adet tam sayı olmalıdır."));
      return std::nullopt;
    }
    auto pieces = _collect_gold_trade_details(product_name, static_cast<int>(whole), depot);
    // The user cancelled the piece dialog or a warning was already shown, so there is nothing more
    // to say here.
    if (!pieces) return std::nullopt;
    input.gold_details = std::move(*pieces);
    // The rounded count replaces the typed one, so the part's quantity equals the number of pieces
    // in its details.
    input.quantity = whole;
  }
  return sales::product_part(input);
}

void PaymentDialog::_add_payment_part() {
  try {
    // Index 0 of the mode box is cash; any other index is treated as a product.
    std::optional<sales::Json> part =
        payment_mode_combo->currentIndex() == 0 ? _cash_part_from_fields() : _product_part_from_fields();
    if (!part) return;
    // The part joins the list only once it is complete, and before the two refreshes, which both
    // read `payments`.
    payments.push_back(std::make_shared<sales::Json>(std::move(*part)));
    _update_payments_table();
    _update_totals();
    cash_amount_entry->clear();
    product_qty_entry->clear();
    // While something is still owed, the next amount is suggested and its field takes the focus;
    // once nothing is left, the focus moves to OK.
    if (_calculate_remaining() > 0) {
      _auto_fill_remaining();
    } else if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
      ok->setFocus();
    }
  } catch (const std::exception& error) {
    _report_failure(QStringLiteral("Ödeme parçası eklenemedi: "), error);
  }
}

sales::PaymentParts PaymentDialog::get_payment_breakdown() const {
  // The credit box decides here too, so the breakdown reflects its state at the moment of the
  // call, not at the time the parts were added.
  return sales::payment_breakdown(payments, total_amount, credit_checkbox->isChecked());
}

bool PaymentDialog::_is_gold_product(const QString& product_name) const {
  // Only `product_manager` is asked. A name known just to the ziynet or scrap definitions does not
  // count as gold here and opens no piece dialog; the same holds when there is no manager.
  return !product_name.isEmpty() && product_manager &&
         product_manager->find_by_attribute(QStringLiteral("product_name"), product_name).has_value();
}

double PaymentDialog::_normalize_milyem_value(const QVariant& value) { return stock::normalize_milyem_value(value); }

double PaymentDialog::_gross_to_has_995(const QVariant& gram_value, const QVariant& milyem_value) {
  return stock::gross_to_has_995(gram_value, milyem_value);
}

double PaymentDialog::_get_available_trade_qty(const QString& product_name, const QString& depot_name) const {
  // Unknown counts as empty: without a name, a depot, a stock manager or a stock record the answer
  // is 0, so an outgoing trade is refused rather than let through.
  if (product_name.isEmpty() || depot_name.isEmpty() || !stock_manager) return 0.0;
  const std::optional<core::db::StockItem> summary = stock_manager->get_stock_by_type_and_depot(product_name, depot_name);
  return summary ? summary->quantity : 0.0;
}

std::optional<std::vector<stock::GoldPieceDetails>> PaymentDialog::_collect_gold_trade_details(
    const QString& product_name, int quantity, const QString& depot_name) {
  // An empty list is a valid result with no pieces; a missing one means the user cancelled or the
  // trade was refused. Callers must keep the two apart.
  if (quantity <= 0) return std::vector<stock::GoldPieceDetails>{};
  // The stock is compared again because rounding may have raised the count. With 2.99986
  // available, a typed 2.99995 passes the caller's check, but the rounded 3 exceeds 2.99996 and is
  // refused here.
  if (_is_outgoing_trade()) {
    const double available = _get_available_trade_qty(product_name, depot_name);
    if (available + 0.0001 < quantity) {
      _warn(QStringLiteral("warning"), stock_shortfall_text(depot_name, available));
      return std::nullopt;
    }
  }
  stock::AdvancedGoldEntryDialog dialog(_is_outgoing_trade() ? QStringLiteral("Out") : QStringLiteral("In"),
                                        product_name, quantity, stock_manager, product_manager, this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<stock::GoldPieceDetails> details = dialog.get_details();
  // Accepting the dialog is not enough: 2 details for a quantity of 3 would leave a piece
  // undescribed, so the whole trade is turned down.
  if (static_cast<int>(details.size()) != quantity) {
    _warn(QStringLiteral("warning"), QStringLiteral("Altın takas detayları eksik veya adet ile eşleşmiyor."));
    return std::nullopt;
  }
  return details;
}

void PaymentDialog::_convert_payment_to_has(int row) {
  // The row comes from a button that captured it when the table was built, so it is checked before
  // it is used as an index.
  if (row < 0 || row >= static_cast<int>(payments.size())) return;
  try {
    // A reference into the shared part, so the rewrite below changes the entry in `payments`
    // itself and nothing has to be stored back.
    sales::Json& part = *payments[static_cast<std::size_t>(row)];
    const QString product_name = text_of(part, "account_id");
    // The order matters: the first manager that knows the name wins, and its kind goes along into
    // the gram calculation. A name defined both as product and as scrap is therefore handled as a
    // product.
    const std::pair<stock::ProductDefinitionManager*, sales::DefinitionKind> sources[] = {
        {product_manager, sales::DefinitionKind::Product},
        {ziynet_manager, sales::DefinitionKind::Ziynet},
        {scrap_manager, sales::DefinitionKind::Scrap}};
    std::optional<core::db::ProductDefinition> definition;
    sales::DefinitionKind kind = sales::DefinitionKind::Product;
    for (const auto& [manager, source_kind] : sources) {
      if (!manager) continue;
      definition = manager->find_by_attribute(QStringLiteral("product_name"), product_name);
      if (definition) {
        kind = source_kind;
        break;
      }
    }
    // A product without a definition in any of the three stays as it is, without a message.
    if (!definition) return;
    const std::optional<double> has_grams = sales::part_has_grams(part, *definition, kind, _is_outgoing_trade());
    // No gram figure could be worked out, so the part is left untouched and the user is sent to
    // the settings.
    if (!has_grams) {
      prompts::warning(this, QStringLiteral("Tanım Eksik"),
                       QLatin1Char('\'') + product_name +
                           QStringLiteral("' için gramaj tanımı 0. Lütfen ayarlardan ziynet gramajını tanımlayın."));
      return;
    }
    sales::rewrite_as_has(part, *has_grams);
  } catch (const std::exception& error) {
    _report_failure(QStringLiteral("Hasa çevrilemedi: "), error);
    return;
  }
  _update_payments_table();
  _update_totals();
}

// Rebuilds every row instead of patching one, because the buttons hold their row number by value.
// If the first of three parts is removed, the second moves to row 0, and its old button would
// still act on row 1.
void PaymentDialog::_update_payments_table() {
  payments_table->setRowCount(static_cast<int>(payments.size()));
  for (int row = 0; row < static_cast<int>(payments.size()); ++row) {
    const sales::Json& part = *payments[static_cast<std::size_t>(row)];
    const bool is_product = text_of(part, "method_type") == QLatin1String("product");
    const auto amount_it = part.find("amount");
    // A part without an amount passes a null pointer, which leaves the choice of the figure to
    // payment_number.
    const double amount = sales::payment_number(amount_it == part.end() ? nullptr : &*amount_it);
    // A missing detail becomes a dash here, an empty one a few lines below, so the column is not
    // blank.
    const QString detail = part.contains("display_detail") ? text_of(part, "display_detail") : QStringLiteral("-");
    // Product quantities get three decimals and no unit, money two and its currency: 1234.5 shows
    // as "1,234.500" or as "1,234.50" followed by the code.
    const QString amount_text =
        is_product ? grouped(amount, 3) : grouped(amount, 2) + QLatin1Char(' ') + text_of(part, "currency");
    payments_table->setItem(row, 0, new QTableWidgetItem(text_of(part, "account_name")));
    payments_table->setItem(row, 1, new QTableWidgetItem(detail.isEmpty() ? QStringLiteral("-") : detail));
    payments_table->setItem(row, 2, new QTableWidgetItem(amount_text));
    payments_table->setItem(row, 3,
                            new QTableWidgetItem(grouped(sales::payment_applied_amount(part), 2) + QLatin1Char(' ') +
                                                 display_currency));
    // The row may have shown another part before. Its old button has to go first, or it would
    // cover the dash of a part that cannot be converted.
    payments_table->removeCellWidget(row, 4);
    // Only a product part that is not already "Has" can be converted.
    if (is_product && text_of(part, "account_id") != QLatin1String("Has")) {
      // takeItem hands the old item over to the caller, so it must be deleted here; on a cell
      // without an item it returns null, which delete accepts.
      delete payments_table->takeItem(row, 4);
      auto* convert = new QPushButton(QStringLiteral("Hasa Çevir"));
      convert->setObjectName(QStringLiteral("primaryButton"));
      connect(convert, &QPushButton::clicked, this, [this, row] { _convert_payment_to_has(row); });
      payments_table->setCellWidget(row, 4, convert);
    } else {
      payments_table->setItem(row, 4, new QTableWidgetItem(QStringLiteral("-")));
    }
    auto* remove = new QPushButton(lang[QStringLiteral("delete")]);
    remove->setObjectName(QStringLiteral("dangerButton"));
    connect(remove, &QPushButton::clicked, this, [this, row] { _remove_payment_part(row); });
    payments_table->setCellWidget(row, 5, remove);
  }
  // The rows and the button columns as large as the buttons ask, their text and the theme's
  // padding included; the header's own sizing to contents does not count a cell's button.
  payments_table->resizeRowsToContents();
  for (const int column : {4, 5}) payments_table->resizeColumnToContents(column);
}

void PaymentDialog::_update_totals() {
  const double paid = sales::paid_total(payments);
  // May be negative, which shows an overpayment. With a total of 1000 and 600 paid the label says
  // 400, or 0 with credit ticked; with 1100 paid it says -100 either way.
  double remainder = total_amount - paid;
  if (credit_checkbox->isChecked() && remainder > 0) remainder = 0.0;
  paid_amount_label->setText(_money(paid));
  remaining_amount_label->setText(_money(remainder));
}

double PaymentDialog::_calculate_remaining() const {
  return sales::remaining_to_pay(total_amount, payments, credit_checkbox->isChecked());
}

void PaymentDialog::_auto_fill_remaining() {
  const double remaining = _calculate_remaining();
  if (payment_mode_combo->currentIndex() == 0) {
    // The conversion runs opposite to the one in _cash_part_from_fields: what is owed in the
    // display currency is turned into the currency the user is about to pay in.
    const QString currency = _get_selected_cash_currency();
    // Without a rate the field is left alone rather than filled with a one-to-one guess.
    const std::optional<double> converted =
        sales::counted_between_currencies(currency_manager, remaining, display_currency, currency, display_currency);
    // Written as a negated comparison so that a NaN is caught along with zero and negative
    // figures. The field then keeps its text.
    if (!converted || !(*converted > 0)) return;
    cash_amount_entry->setText(entry_text(*converted));
    cash_amount_entry->setFocus();
    // Selected in full, so typing a different amount replaces the suggestion at once.
    cash_amount_entry->selectAll();
    return;
  }
  // In product mode what is left becomes the suggested total; the quantity stays for the user to
  // enter.
  if (!(remaining > 0)) return;
  product_price_entry->setText(entry_text(remaining));
  product_price_entry->setFocus();
  product_price_entry->selectAll();
}

void PaymentDialog::_remove_payment_part(int row) {
  if (row < 0 || row >= static_cast<int>(payments.size())) return;
  // The later parts move up one row, which is why the table must be rebuilt before another button
  // is pressed.
  payments.erase(payments.begin() + row);
  _update_payments_table();
  _update_totals();
  // What is owed has changed with the removal, so the suggestion is worked out anew.
  _auto_fill_remaining();
}

void PaymentDialog::accept() {
  const double paid = sales::paid_total(payments);
  // A cent of tolerance covers rounding: for a total of 100, 100.005 passes and 100.02 does not.
  // Ticking credit does not lift this limit.
  if (paid > total_amount + 0.01) {
    _warn(QStringLiteral("warning"), lang[QStringLiteral("payment_exceeds_total")]);
    return;
  }
  // Overpayment is already ruled out, so this catches a shortfall, such as 99.98 of 100. With
  // credit ticked any shortfall passes, even with nothing paid.
  if (!credit_checkbox->isChecked() && std::abs(paid - total_amount) > 0.01) {
    // The credit box is named only where the user can tick it: an opener that gives no credit
    // hides it, and without a person it is disabled.
    _warn(QStringLiteral("warning"),
          credit_checkbox->isEnabled()
              ? QStringLiteral("ödenen tutar toplamla eşleşmiyor. Lütfen 'Kalanı Veresiye Ekle' kutusunu işaretleyin "
                               "veya ödemeyi tamamlayın.")
              : lang[QStringLiteral("payment_incomplete")]);
    return;
  }
  QDialog::accept();
}

}  // namespace counter
