// "Hasa Çevir" on a counter-value row: the row's coins, scrap or gold articles become fine grams
// at 995, by the purity and piece weight of the type's definition, and the row's type "Has".

#include "core/config.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "ui/customers/excel_style_transaction_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace cash {

namespace {

enum class Source { Product, Ziynet, Scrap };

// The row of the table holding `button` (in its cell's holder): where it sits, checked against the
// cell, so a table not laid out yet never converts another row.
int row_of(const QTableWidget& table, QPushButton* button) {
  QWidget* cell = button->parentWidget();
  if (!cell) return -1;
  const QModelIndex at = table.indexAt(cell->pos());
  if (at.isValid() && table.cellWidget(at.row(), 2) == cell) return at.row();
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.cellWidget(row, 2) == cell) return row;
  return -1;
}

}  // namespace

void ExcelStyleTransactionDialog::_convert_exchange_to_has() {
  auto* button = qobject_cast<QPushButton*>(sender());
  if (!button || !exchange_table) return;
  const int row = row_of(*exchange_table, button);
  if (row < 0) return;
  auto* amount_field = qobject_cast<ui::NumberField*>(exchange_table->cellWidget(row, 0));
  auto* type_combo = qobject_cast<QComboBox*>(exchange_table->cellWidget(row, 1));
  if (!amount_field || !type_combo) return;
  const QString type = type_combo->currentText().trimmed();
  if (core::SUPPORTED_CURRENCIES().contains(type) || type == QLatin1String("Has")) return;

  const std::pair<Source, stock::ProductDefinitionManager*> sources[] = {
      {Source::Product, managers.product}, {Source::Ziynet, managers.ziynet}, {Source::Scrap, managers.scrap}};
  std::optional<core::db::ProductDefinition> definition;
  Source source = Source::Product;
  for (const auto& [kind, manager] : sources) {
    if (!manager) continue;
    definition = manager->find_by_attribute(QStringLiteral("product_name"), type);
    if (definition) {
      source = kind;
      break;
    }
  }
  if (!definition) return;
  const bool buying = mode.contains(QLatin1String("In")) || mode.contains(QLatin1String("Purchase"));
  const double milyem = _normalize_milyem_value(buying ? definition->purchase_milyem : definition->sale_milyem);

  const double amount = _plain_field_value(amount_field);
  if (!(amount > 0)) return;

  double gross = amount;
  if (source == Source::Ziynet) {
    const double weight = definition->default_weight_gr;
    if (!(weight > 0) || !std::isfinite(weight)) {
      prompts::warning(this, QStringLiteral("Tanım Eksik"),
                       QLatin1Char('\'') + type + QStringLiteral("' için gramaj tanımı 0.\n") +
                           QStringLiteral("Lütfen Ayarlar'dan ziynet gramajını tanımlayın."));
      return;
    }
    gross = amount * weight;
  } else if (source == Source::Product) {
    const std::optional<double> grams = stock::strict_number(amount_field->property("gram"));
    if (grams && std::isfinite(*grams) && *grams > 0) gross = *grams;
  }
  // A purity of 0 would turn the row into 0 grams of has and lose what the customer gave.
  if (!(milyem > 0)) {
    prompts::warning(this, QStringLiteral("Tanım Eksik"),
                     QLatin1Char('\'') + type + QStringLiteral("' için milyem tanımı 0."));
    return;
  }

  const double has = _gross_to_has_995(gross, milyem);
  amount_field->setText(QString::number(has, 'f', 3));
  type_combo->blockSignals(true);
  if (type_combo->findText(QStringLiteral("Has")) < 0) type_combo->addItem(QStringLiteral("Has"));
  type_combo->setCurrentText(QStringLiteral("Has"));
  type_combo->setProperty("last_valid_text", QStringLiteral("Has"));
  type_combo->blockSignals(false);
  _clear_gold_meta(amount_field);
  button->hide();
}

}  // namespace cash
