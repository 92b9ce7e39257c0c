// The taxes an entry of the quick transaction window carries: switched on with a check box, then
// picked from the profile's tax definitions.

#include "modules/prompts.h"
#include "modules/tax/tax_managers.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/taxes/tax_selection_dialog.h"
#include "ui/context/app_services.h"

#include <QLabel>

namespace cash {

namespace {
const QString NO_TAX = QStringLiteral("Seçili: Yok");
}

// Only switching off does any work: it empties the choice and resets the label together, so no tax
// picked earlier stays on the entry. Switching on changes nothing by itself, as the picking
// happens in _on_select_tax_clicked.
void ExcelStyleTransactionDialog::_toggle_tax_logic(bool checked) {
  if (checked) return;
  selected_taxes.clear();
  if (tax_info_label) tax_info_label->setText(NO_TAX);
}

void ExcelStyleTransactionDialog::_on_select_tax_clicked() {
  if (!main_app || !main_app->tax_definition_manager) {
    prompts::warning(this, QStringLiteral("Hata"), QStringLiteral("Vergi yöneticisi bulunamadı."));
    return;
  }
  const std::vector<core::db::TaxDefinition> all = main_app->tax_definition_manager->get_all();
  if (all.empty()) {
    prompts::warning(this, QStringLiteral("Uyarı"),
                     QStringLiteral("Tanımlı vergi yok. Ayarlar > Vergiler menüsünden ekleyin."));
    return;
  }
  QStringList ticked;
  // Each choice is a map inside a QVariant; only its id, as text, goes to the dialog.
  for (const QVariant& choice : selected_taxes) ticked << choice.toMap().value(QStringLiteral("id")).toString();
  tax::TaxSelectionDialog dialog(all, ticked, this);
  // Cancelling leaves before selected_taxes is touched, so the earlier choice and its label stand.
  if (dialog.exec() != QDialog::Accepted) return;
  selected_taxes = dialog.get_selected_taxes();
  // The choice is already stored at this point, so without a label only the display is skipped.
  if (!tax_info_label) return;
  if (selected_taxes.isEmpty()) {
    tax_info_label->setText(NO_TAX);
    return;
  }
  QStringList names;
  for (const QVariant& choice : selected_taxes) names << choice.toMap().value(QStringLiteral("name")).toString();
  tax_info_label->setText(QStringLiteral("Seçili: ") + names.join(QStringLiteral(", ")));
}

}  // namespace cash
