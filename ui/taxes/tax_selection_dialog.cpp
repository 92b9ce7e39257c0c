/*
 * Offers the active tax definitions as a checklist and hands the ticked ones back as plain maps.
 * The constructor fills the list and ties each item to its full record in `items_map`; on OK,
 * _on_accept walks the rows, looks up the ticked items there and fills `selected_taxes` before
 * closing. Cancel goes straight to reject, so the result stays empty.
 */
#include "ui/taxes/tax_selection_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/json_writer.h"

namespace tax {

TaxSelectionDialog::TaxSelectionDialog(const std::vector<core::db::TaxDefinition>& available_taxes,
                                       const QStringList& selected_ids, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Uygulanacak Vergileri Seç"));
  setMinimumSize(300, 400);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Listeden uygulanacak vergileri işaretleyiniz:")));
  list_widget = new QListWidget;
  layout->addWidget(list_widget);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TaxSelectionDialog::_on_accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  for (const core::db::TaxDefinition& tax : available_taxes) {
    if (!tax.active) continue;
    auto* item = new QListWidgetItem(entry_text(tax));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An id in `selected_ids` that belongs to no active definition matches no entry, so it
    // silently drops out of the next result.
    item->setCheckState(selected_ids.contains(tax.id) ? Qt::Checked : Qt::Unchecked);
    list_widget->addItem(item);
    // The item's address is the key, so an item must not be removed from the list while its entry
    // remains here. The list widget owns the items.
    items_map.insert(item, tax);
  }
}

QString TaxSelectionDialog::entry_text(const core::db::TaxDefinition& tax) {
  const QString rate = QString::fromStdString(core::json::format_double(tax.rate));
  const QString rate_part =
      tax.type == QLatin1String("percent") ? QLatin1Char('%') + rate : rate + QStringLiteral(" (Sabit)");
  return tax.name + QStringLiteral(" (") + rate_part + QLatin1Char(')');
}

void TaxSelectionDialog::_on_accept() {
  // Starting from an empty list keeps a repeated accept from adding the same taxes twice.
  selected_taxes.clear();
  for (int row = 0; row < list_widget->count(); ++row) {
    const QListWidgetItem* item = list_widget->item(row);
    if (item->checkState() != Qt::Checked) continue;
    const auto found = items_map.constFind(item);
    if (found == items_map.constEnd()) continue;
    selected_taxes.append(QVariantMap{{QStringLiteral("id"), found->id},
                                      {QStringLiteral("name"), found->name},
                                      {QStringLiteral("rate"), found->rate},
                                      {QStringLiteral("type"), found->type}});
  }
  // Closing comes last, so the result is complete when exec() returns to the caller. An empty
  // result is accepted too.
  accept();
}

}  // namespace tax
