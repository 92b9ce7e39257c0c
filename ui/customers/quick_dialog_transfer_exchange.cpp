// The bodies of the transfer and exchange entries (another person, an amount and an asset; or a
// source and a target side), and the counter-value row a paid stock entry proposes from its line.

#include "core/config.h"
#include "modules/crm/person_manager.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/widgets/name_picker.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace cash {

namespace {

ui::NumberField* amount_field(QWidget* parent) { return new ui::NumberField(3, parent); }

// The one colour goes into both the text and the underline. It is pasted into the style sheet as
// it comes, so pass a form that Qt style sheets read, such as "#388E3C".
QLabel* heading(const QString& text, const char* colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  const QString c = QString::fromLatin1(colour);
  label->setStyleSheet(QStringLiteral("font-weight: bold; color: ") + c +
                       QStringLiteral("; font-size: 13px; border-bottom: 2px solid ") + c + QStringLiteral(";"));
  return label;
}

// 5 for whole pieces, "2.500" for grams.
QString quantity_display(double quantity) {
  if (quantity == std::trunc(quantity)) return QString::number(quantity, 'f', 0);
  return QString::number(quantity, 'f', 3);
}

}  // namespace

// Lays the transfer inputs out as a grid with captions in row 0 and inputs in row 1. The inputs
// are kept in dialog members but are children of the box, so Qt deletes them with it.
void ExcelStyleTransactionDialog::_init_virman_ui(QVBoxLayout* layout) {
  auto* box = new QGroupBox(lang.get(QStringLiteral("transfer_details"), QStringLiteral("Transfer Details")), this);
  auto* grid = new QGridLayout(box);
  grid->setSpacing(12);
  target_person_combo = new QComboBox(box);
  target_person_combo->setEditable(true);
  // Without a person manager the list stays empty, but the combo is editable, so a name can still
  // be typed.
  if (managers.person) {
    const QStringList names = managers.person->get_person_names();
    set_picker_names(target_person_combo, names, names);
    target_person_combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
  }
  amount_edit = amount_field(box);
  amount_edit->setPlaceholderText(QStringLiteral("0.00"));
  source_asset_combo = new QComboBox(box);
  source_asset_combo->setEditable(true);
  _fill_all_types(source_asset_combo);
  // Records the text the fill left showing, so the property already holds a value when the combo
  // is bound.
  source_asset_combo->setProperty("last_valid_text", source_asset_combo->currentText().trimmed());
  // Bound after the fill, so filling asks nothing.
  _bind_type_combo_meta(source_asset_combo, QStringLiteral("Virman Türü"));

  // The order of these pairs is the order on screen: person in column 0, amount in 1, type in 2.
  // Another input needs only another pair.
  const std::pair<QString, QWidget*> columns[] = {
      {lang.get(QStringLiteral("recipient_target_person"), QStringLiteral("Recipient/Target Person:")),
       target_person_combo},
      {lang.get(QStringLiteral("amount_colon"), QStringLiteral("Amount:")), amount_edit},
      {lang.get(QStringLiteral("type_currency"), QStringLiteral("Type / Currency:")), source_asset_combo},
  };
  int column = 0;
  for (const auto& [caption, input] : columns) {
    grid->addWidget(new QLabel(caption, box), 0, column);
    grid->addWidget(input, 1, column);
    ++column;
  }
  layout->addWidget(box);
}

void ExcelStyleTransactionDialog::_init_exchange_ui(QVBoxLayout* layout) {
  auto* box = new QGroupBox(lang.get(QStringLiteral("exchange_details"), QStringLiteral("Exchange Details")), this);
  auto* grid = new QGridLayout(box);
  grid->setSpacing(10);

  // The match is exact, and any other mode gets the credit wording. The colours swap with it: a
  // payable exchange has a green source and a red target, otherwise the source is red and the
  // target green.
  const bool payable = mode == QLatin1String("ExchangePayable");
  const char* const green = "#388E3C";
  const char* const red = "#D32F2F";
  const QString source_text =
      payable ? lang.get(QStringLiteral("source_deduct_debt"), QStringLiteral("SOURCE (Deduct from Debt / +Value)"))
              : lang.get(QStringLiteral("source_deduct_credit"), QStringLiteral("SOURCE (Deduct from Credit / -Value)"));
  const QString target_text =
      payable ? lang.get(QStringLiteral("target_add_debt"), QStringLiteral("TARGET (Add to Debt / -Value)"))
              : lang.get(QStringLiteral("target_add_credit"), QStringLiteral("TARGET (Add to Credit / +Value)"));
  // Row 0 spans the grid's five columns: the source heading takes 0 to 2, separator column
  // included, and the target heading takes 3 and 4.
  grid->addWidget(heading(source_text, payable ? green : red, box), 0, 0, 1, 3);
  auto* separator = new QFrame(box);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  // Column 2 holds nothing else, so the line stands between the two sides.
  grid->addWidget(separator, 1, 2, 2, 1);
  grid->addWidget(heading(target_text, payable ? red : green, box), 0, 3, 1, 2);

  const QString amount_caption = lang.get(QStringLiteral("amount_upper"), QStringLiteral("AMOUNT"));
  const QString type_caption = lang.get(QStringLiteral("type_upper"), QStringLiteral("TYPE"));
  // Each side starts at its amount column and has its type one to the right, so 0 and 3 give the
  // pairs 0/1 and 3/4. The side() calls below must use the same two starts.
  for (int column : {0, 3}) {
    grid->addWidget(new QLabel(amount_caption, box), 1, column);
    grid->addWidget(new QLabel(type_caption, box), 1, column + 1);
  }

  // Amount and type are references to pointers, so each call sets the dialog's own members. The
  // combo is filled first, then its text is recorded, then it is bound, as in the transfer box.
  const auto side = [this, box, grid](ui::NumberField*& amount, QComboBox*& type, const QString& label, int column) {
    amount = amount_field(box);
    type = new QComboBox(box);
    type->setEditable(true);
    _fill_all_types(type);
    type->setProperty("last_valid_text", type->currentText().trimmed());
    _bind_type_combo_meta(type, label);
    grid->addWidget(amount, 2, column);
    grid->addWidget(type, 2, column + 1);
  };
  side(ex_out_amount, ex_out_type, QStringLiteral("Kaynak Türü"), 0);
  side(ex_in_amount, ex_in_type, QStringLiteral("Hedef Türü"), 3);
  layout->addWidget(box);
}

// Chooses what the second combo offers from the type in the first: a supported currency gets the
// accounts, any other text, an empty one included, gets the depot names.
void ExcelStyleTransactionDialog::_update_exchange_depot_combo(QComboBox* type_combo, QComboBox* account_combo) {
  if (!type_combo || !account_combo) return;
  if (core::SUPPORTED_CURRENCIES().contains(type_combo->currentText().trimmed())) {
    _fill_accounts(account_combo);
    return;
  }
  // addItems appends, so the old entries must go first or they would stay mixed with the depots.
  account_combo->clear();
  account_combo->addItems(offered_depot_names(main_app, managers));
}

// Proposes one counter-value row with the stock line's quantity and product. It leaves the table
// alone when a widget is missing, the quantity is not above zero or the table has more than one
// row.
void ExcelStyleTransactionDialog::_auto_populate_payment() {
  if (!quantity_edit || !product_combo || !exchange_table) return;
  const double quantity = _plain_field_value(quantity_edit);
  // Written as a negation so that NaN also stops here; it would slip past a test for quantity <=
  // 0.
  if (!(quantity > 0)) return;
  const QString product = product_combo->currentText();
  // Rows the user added are never overwritten.
  if (exchange_table->rowCount() > 1) return;

  // A table with no row or one row ends up with exactly one: a single existing row is dropped with
  // its cell widgets and built anew from the current quantity and product.
  exchange_table->setRowCount(0);
  exchange_table->insertRow(0);
  // Created without a parent, like the combo below; setCellWidget hands each of them to the table,
  // which then owns it.
  auto* amount = new ui::NumberField(3);
  amount->setText(quantity_display(quantity));
  exchange_table->setCellWidget(0, 0, amount);
  auto* type = new QComboBox;
  // Being editable, the combo can show a product name that its list does not hold.
  type->setEditable(true);
  _fill_all_types(type);
  // Bound after the fill but before the product is set, so that the binding sees the product's
  // text arrive and not the filling.
  _bind_exchange_row_meta(amount, type, 0);
  // A gold product asks for its details here, for row 1.
  type->setCurrentText(product);
  exchange_table->setCellWidget(0, 1, type);
  // Comes last, when the combo already shows the product and sits in its cell.
  _follow_has_button_rule(type, _put_has_button(0));
}

}  // namespace cash
