/*
 * Shows one tax definition as a form and turns the fields back into column values. The constructor
 * creates the widgets, fills them from a given record or leaves their defaults, and wires the two
 * buttons straight to accept and reject. get_data() reads the widgets at the moment it is called,
 * so a caller runs the dialog, checks that it was accepted and fetches the data while the dialog
 * still exists.
 */
#include "ui/taxes/tax_definition_editor_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

namespace tax {

TaxDefinitionEditorDialog::TaxDefinitionEditorDialog(const std::optional<core::db::TaxDefinition>& tax,
                                                     QWidget* parent)
    : QDialog(parent) {
  // The cast goes sideways, from the widget to the services class that the same window object may
  // also inherit. A null parent or some other widget gives null. It has to come before the first
  // text is looked up.
  if (const auto* window = dynamic_cast<const AppServices*>(parent)) lang = window->lang;
  setWindowTitle(tax ? lang.get(QStringLiteral("edit_tax_def"), QStringLiteral("Edit Tax Definition"))
                     : lang.get(QStringLiteral("tax_definition"), QStringLiteral("Tax Definition")));
  setMinimumWidth(350);

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  name_edit = new QLineEdit;
  // Longer names would not fit the column; the field cuts them as they are typed or pasted.
  name_edit->setMaxLength(kNameLimit);
  type_combo = new QComboBox;
  type_combo->addItem(lang.get(QStringLiteral("tax_type_percent"), QStringLiteral("Percent (%)")));
  type_combo->addItem(lang.get(QStringLiteral("tax_type_fixed"), QStringLiteral("Fixed Amount")));
  rate_spin = new QDoubleSpinBox;
  ui::use_point_decimals(rate_spin);
  // The range must be set before the value, because a spin box clamps what it is given: with Qt's
  // default maximum of 99.99, a fixed amount of 150 would load as 99.99.
  rate_spin->setRange(0, 999999999);
  // Loading rounds to two places as well, so a stored 18.456 appears, and is returned, as 18.46.
  rate_spin->setDecimals(2);
  if (tax) {
    name_edit->setText(tax->name.trimmed());
    // The index carries the meaning, 0 for percent and 1 for fixed, and get_data() maps it back
    // the same way. Reordering the entries means changing both places.
    type_combo->setCurrentIndex(tax->type == QLatin1String("fixed") ? 1 : 0);
    rate_spin->setValue(tax->rate);
  }
  form->addRow(lang.get(QStringLiteral("tax_name"), QStringLiteral("Tax Name")) + QStringLiteral("*:"), name_edit);
  form->addRow(lang.get(QStringLiteral("type"), QStringLiteral("Type")) + QLatin1Char(':'), type_combo);
  form->addRow(lang.get(QStringLiteral("tax_value"), QStringLiteral("Value (Rate/Amount)")) + QLatin1Char(':'),
               rate_spin);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// The type comes from the index, not from the translated entry text. Spaces around the name are
// dropped, so a name made only of spaces comes back empty.
core::db::ColumnMap TaxDefinitionEditorDialog::get_data() const {
  return core::db::ColumnMap{
      {QStringLiteral("name"), name_edit->text().trimmed()},
      {QStringLiteral("type"), type_combo->currentIndex() == 1 ? QStringLiteral("fixed") : QStringLiteral("percent")},
      {QStringLiteral("rate"), rate_spin->value()},
      {QStringLiteral("country"), QStringLiteral("TR")},
      {QStringLiteral("active"), true},
  };
}

}  // namespace tax
