// The stock line of the quick transaction window: the chosen product's purity and piece weight,
// the unit price proposed from the live fine-gold rate, and the checks of product, depot and
// quantity.

#include "modules/prompts.h"
#include "modules/stock/gold_piece.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "core/decimal_mark.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

namespace cash {

std::optional<double> ExcelStyleTransactionDialog::_plain_number(const QString& text) {
  const core::TypedNumber typed = core::read_typed_number(text, 3);
  if (!typed.value || !std::isfinite(typed.value->to_double())) return std::nullopt;
  return typed.value->to_double();
}

double ExcelStyleTransactionDialog::_normalize_milyem_value(const QVariant& value) {
  return stock::normalize_milyem_value(value);
}

double ExcelStyleTransactionDialog::_gross_to_has_995(const QVariant& gram, const QVariant& milyem) {
  return stock::gross_to_has_995(gram, milyem);
}

double ExcelStyleTransactionDialog::_calculate_stock_unit_price_from_live_rate(double rate) const {
  const double purity = _normalize_milyem_value(current_milyem);
  if (rate <= 0 || purity <= 0) return 0.0;
  const double has_ratio = purity / 0.995;
  if (mode.contains(QLatin1String("Ziynet"))) {
    // A coin is priced whole, by its piece weight.
    const double weight = current_default_weight_gr;
    if (weight <= 0) return 0.0;
    return (rate * has_ratio) * weight;
  }
  return rate * has_ratio;
}

void ExcelStyleTransactionDialog::_on_stock_product_changed(const QString& text) {
  stock::ProductDefinitionManager* definitions = managers.product;
  if (mode.contains(QLatin1String("Ziynet")))
    definitions = managers.ziynet;
  else if (mode.contains(QLatin1String("Scrap")))
    definitions = managers.scrap;
  std::optional<core::db::ProductDefinition> definition;
  if (definitions) definition = definitions->find_by_attribute(QStringLiteral("product_name"), text);
  if (definition) {
    const bool incoming = mode.contains(QLatin1String("In")) || mode.contains(QLatin1String("Purchase"));
    current_milyem = _normalize_milyem_value(incoming ? definition->purchase_milyem : definition->sale_milyem);
    current_default_weight_gr = std::isfinite(definition->default_weight_gr) ? definition->default_weight_gr : 0.0;
  } else {
    current_milyem = 0.0;
    current_default_weight_gr = 0.0;
  }
  _on_live_rate_changed();
}

void ExcelStyleTransactionDialog::_on_live_rate_changed(const QString& text) {
  // The field is read afresh; the signal's text is not needed.
  Q_UNUSED(text);
  if (!live_rate_edit) return;
  const core::TypedNumber typed = ui::read_field_number(live_rate_edit);
  if (!typed.value || !std::isfinite(typed.value->to_double())) return;
  const std::optional<double> rate = typed.value->to_double();
  const double price = _calculate_stock_unit_price_from_live_rate(*rate);
  // A zero price never wipes one typed by hand.
  if (price > 0 && price_edit) price_edit->setText(QString::number(price, 'f', 2));
}

std::optional<QVariantMap> ExcelStyleTransactionDialog::_validate_stock_inputs() {
  if (!mode.contains(QLatin1String("Product")) && !mode.contains(QLatin1String("Ziynet")) &&
      !mode.contains(QLatin1String("Scrap")))
    return QVariantMap();
  const auto refuse = [this](const QString& text) -> std::optional<QVariantMap> {
    prompts::warning(this, QStringLiteral("Hata"), text);
    return std::nullopt;
  };
  const QString product_name = product_combo ? product_combo->currentText().trimmed() : QString();
  const QString depot_name = depot_combo ? depot_combo->currentText().trimmed() : QString();
  if (product_name.isEmpty()) return refuse(QStringLiteral("Lütfen ürün/ziynet/hurda seçiniz."));
  if (depot_name.isEmpty()) return refuse(QStringLiteral("Lütfen depo seçiniz."));
  // A count that reads as no one figure is told as such, not as a missing one.
  if (const QString why = quantity_edit->refusal(); !why.isEmpty()) return refuse(why);
  const double qty = _plain_field_value(quantity_edit);
  // A count beyond what the piece count holds is refused, never wrapped.
  if (qty <= 0 || qty > 999999999) return refuse(QStringLiteral("Lütfen 0'dan büyük geçerli bir miktar giriniz."));
  const double qty_int = std::trunc(qty);
  if ((mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet"))) && qty != qty_int)
    return refuse(ui::fraction_refusal(quantity_edit));
  return QVariantMap{{QStringLiteral("qty"), qty},
                     {QStringLiteral("qty_int"), static_cast<qlonglong>(qty_int)},
                     {QStringLiteral("product_name"), product_name},
                     {QStringLiteral("depot_name"), depot_name}};
}

}  // namespace cash
