/*
 * Builds a form for a manual stock movement and returns its fields as a map. The mode and the
 * stock type only change the wording; the fields and the returned keys stay the same. OK and Enter
 * both pass through one check of the typed numbers before the dialog is accepted, and get_data can
 * then be read from the widgets.
 */
#include "ui/gold_entry/manual_stock_dialog.h"

#include "ui/widgets/enter_key.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace stock {

ManualStockDialog::ManualStockDialog(const QString& mode, const QString& stock_type, const QStringList& product_list,
                                     const QStringList& depot_list, const core::SafeLangDict& lang, QWidget* parent)
    : QDialog(parent), mode(mode), lang(lang) {
  // Every mode other than "In" is worded as a removal.
  const bool in = mode == QLatin1String("In");
  // Only "Product" has wording of its own; coins read like scrap, counted by weight.
  const bool product = stock_type == QLatin1String("Product");
  const QString stock_word = product ? QStringLiteral("Ürün") : QStringLiteral("Hurda");
  setWindowTitle(QStringLiteral("Manuel ") + stock_word + QLatin1Char(' ') +
                 (in ? QStringLiteral("Girişi (Ekleme)") : QStringLiteral("Çıkışı (Düşme)")));
  setMinimumWidth(400);
  auto* form = new QFormLayout(this);

  depot_combo = new QComboBox(this);
  depot_combo->addItems(depot_list);
  form->addRow(QStringLiteral("İşlem Deposu:"), depot_combo);

  product_combo = new QComboBox(this);
  // Editable, so get_data may return a product name that is not in product_list.
  product_combo->setEditable(true);
  product_combo->addItems(product_list);
  form->addRow(stock_word + QStringLiteral(" Seçimi:"), product_combo);

  qty_entry = new ui::NumberField(3, this);
  qty_entry->setPlaceholderText(QStringLiteral("0.00"));
  form->addRow(product ? QStringLiteral("Adet/Gram (Kapanmis barkod ise miktar):") : QStringLiteral("Miktar (gr):"),
               qty_entry);

  auto* price_row = new QHBoxLayout();
  price_entry = new ui::NumberField(2, this);
  price_entry->setPlaceholderText(lang.get(QStringLiteral("unit_price_ph"), QStringLiteral("Unit Price")));
  currency_combo = new QComboBox(this);
  currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  // Preselects the lira whatever its place in the list; an editable-off combo ignores this text if
  // the list lacks it.
  currency_combo->setCurrentText(QStringLiteral("TRY"));
  price_row->addWidget(price_entry);
  price_row->addWidget(currency_combo);
  form->addRow(in ? QStringLiteral("Birim Maliyet (Giriş Fiyatı):") : QStringLiteral("Çıkış Değeri (Opsiyonel):"),
               price_row);

  desc_entry = new QLineEdit(this);
  desc_entry->setPlaceholderText(QStringLiteral("Örn: Sayım fazlası, Hediye, Kayıp vb."));
  form->addRow(QStringLiteral("Açıklama:"), desc_entry);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  // A quantity or price that reads two ways is told about and the dialog stays open.
  const auto accept_read = [this] {
    if (ui::typed_numbers_read(this)) accept();
  };
  // The accepted signal is routed through the check, since a direct link to accept() would close
  // the dialog on an unreadable number.
  connect(buttons, &QDialogButtonBox::accepted, this, accept_read);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);

  // The element type is spelled out because the list mixes NumberField and QLineEdit pointers,
  // from which no common type is deduced. Enter is handled by returnPressed and then kept in the
  // field, so it does not also press the default OK button and run the check twice.
  for (QLineEdit* field : std::initializer_list<QLineEdit*>{product_combo->lineEdit(), qty_entry, price_entry, desc_entry}) {
    connect(field, &QLineEdit::returnPressed, this, accept_read);
    ui::keep_enter_in_field(field);
  }
}

QVariantMap ManualStockDialog::get_data() const {
  std::optional<double> quantity = qty_entry->figure_or_zero();
  std::optional<double> price = price_entry->figure_or_zero();
  // One unreadable number clears both: a quantity of 5 beside an unreadable price gives 0 and 0,
  // not a half-read entry. This line also guarantees that both optionals hold a value when they
  // are dereferenced below.
  if (!quantity || !price) quantity = price = 0.0;
  return {{QStringLiteral("depot"), depot_combo->currentText()},
          {QStringLiteral("product"), product_combo->currentText()},
          {QStringLiteral("quantity"), *quantity},
          {QStringLiteral("description"), desc_entry->text()},
          {QStringLiteral("price"), *price},
          {QStringLiteral("currency"), currency_combo->currentText()}};
}

}  // namespace stock
