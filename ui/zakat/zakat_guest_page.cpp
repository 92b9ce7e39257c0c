// The guest zakat form: the declared asset rows (money, gold by karat, silver by fineness), the
// debts, and the summary the calculation writes into the result label. Nothing is stored.

#include "ui/zakat/zakat_screen.h"

#include "core/config.h"
#include "modules/cash/rates_refresh.h"
#include "modules/zakat/zakat_calculator.h"
#include "ui/widgets/user_action.h"
#include "ui/context/app_services.h"
#include "ui/zakat/deducted_amount.h"
#include "ui/zakat/zakat_form_colour.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The keys "label" and "value" are the ones _update_guest_asset_row_ui reads back: the label is
// shown, and the value becomes the item's data and later the `detail` sent to the calculator.
QVariantMap option(const QString& label, const QString& value) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Works from the combo box's item data, not its translated text. A combo box that is gone or has
// nothing selected counts as "cash", so the result is never empty.
QString row_type(const ZakatScreen::GuestAssetRow& row) {
  const QVariant data = row.type_combo ? row.type_combo->currentData() : QVariant();
  const QString type = data.isValid() ? data.toString() : QString();
  return type.isEmpty() ? QStringLiteral("cash") : type;
}

QString amount_text(double value, const QString& currency) {
  return core::format_number(value) + QLatin1Char(' ') + currency;
}

// Only formats: every figure comes ready from the calculation, all in the result's one currency.
// The indents shape the HTML source and do not show in the label.
QString result_html(const zakat::GuestZakatResult& result) {
  const QString curr = result.currency;
  const QString color = result.is_reached ? QStringLiteral("#2E7D32") : QStringLiteral("gray");
  const QString status = result.is_reached ? QStringLiteral("ZEKAT FARZDIR") : QStringLiteral("NiSAP ALTINDA (Gerekmez)");
  const QString i8(8, QLatin1Char(' '));
  const QString i12(12, QLatin1Char(' '));
  const QString i16(16, QLatin1Char(' '));
  // The minus for the debt is decided on the formatted text, after rounding: a text such as
  // "150.00 TRY" gets one, while "0.00 TRY" stays as it is. A tiny debt that rounds to zero
  // therefore shows no minus either.
  QString html = QStringLiteral("\n") + i8 + QStringLiteral("<h2 style=\"color:") + color +
                 QStringLiteral("; text-align:center;\">") + status + QStringLiteral("</h2>\n") + i8 +
                 QStringLiteral("<table border=\"0\" cellpadding=\"5\" width=\"100%\" style=\"font-size:14px;\">\n") + i12 +
                 QStringLiteral("<tr><td><b>Altın Değeri:</b></td><td align=\"right\">") +
                 amount_text(result.val_gold, curr) + QStringLiteral("</td></tr>\n") + i12 +
                 QStringLiteral("<tr><td><b>Gümüş Değeri:</b></td><td align=\"right\">") +
                 amount_text(result.val_silver, curr) + QStringLiteral("</td></tr>\n") + i12 +
                 QStringLiteral("<tr><td><b>Nakit Varlık:</b></td><td align=\"right\">") +
                 amount_text(result.val_cash, curr) + QStringLiteral("</td></tr>\n") + i12 +
                 QStringLiteral("<tr><td style=\"color:red;\"><b>Düşülen Borç:</b></td><td align=\"right\" "
                                "style=\"color:red;\">") +
                 zakat_ui::deducted_amount(amount_text(result.val_debt, curr)) + QStringLiteral("</td></tr>\n") + i12 +
                 QStringLiteral("<tr><td colspan=\"2\"><hr></td></tr>\n") + i12 +
                 QStringLiteral("<tr><td><b>NET VARLIK:</b></td><td align=\"right\"><b>") +
                 amount_text(result.net_assets, curr) + QStringLiteral("</b></td></tr>\n") + i12 +
                 QStringLiteral("<tr><td><i>Nisap Sınırı (85g):</i></td><td align=\"right\"><i>") +
                 amount_text(result.nisap_val, curr) + QStringLiteral("</i></td></tr>\n") + i8 +
                 QStringLiteral("</table>\n") + i8;
  // Below the threshold the amount due is left out altogether instead of being shown as zero.
  if (result.is_reached) {
    html += QStringLiteral("\n") + i12 +
            QStringLiteral("<div style=\"background-color:#E8F5E9; padding:10px; margin-top:10px; border-radius:5px; "
                           "text-align:center;\">\n") +
            i16 + QStringLiteral("<span style=\"font-size:16px;\">ödenmesi Gereken Miktar (%2.5):</span><br>\n") + i16 +
            QStringLiteral("<b style=\"font-size:24px; color:#D32F2F;\">") + amount_text(result.zakat_due, curr) +
            QStringLiteral("</b>\n") + i12 + QStringLiteral("</div>\n") + i12;
  }
  return html;
}

}  // namespace

// The values must be ones the calculator knows, since they reach it unchanged. Karats and
// finenesses share the list but stay distinct: "24 Ayar (995)" sends "24", while "Has 995" sends
// "995". The first entry is what a new gold row starts with.
QList<QVariantMap> ZakatScreen::_guest_gold_detail_options() const {
  return {option(QStringLiteral("24 Ayar (995)"), QStringLiteral("24")),
          option(QStringLiteral("22 Ayar (916)"), QStringLiteral("22")),
          option(QStringLiteral("21 Ayar (875)"), QStringLiteral("21")),
          option(QStringLiteral("18 Ayar (750)"), QStringLiteral("18")),
          option(QStringLiteral("14 Ayar (585)"), QStringLiteral("14")),
          option(QStringLiteral("8 Ayar (333)"), QStringLiteral("8")),
          option(QStringLiteral("Has 999"), QStringLiteral("999")),
          option(QStringLiteral("Has 995"), QStringLiteral("995"))};
}

// Silver is told apart by fineness alone, and a new silver row starts at "1000".
QList<QVariantMap> ZakatScreen::_guest_silver_detail_options() const {
  return {option(QStringLiteral("Has 1000"), QStringLiteral("1000")), option(QStringLiteral("925"), QStringLiteral("925")),
          option(QStringLiteral("900"), QStringLiteral("900")), option(QStringLiteral("800"), QStringLiteral("800"))};
}

// Builds one row, records it in `guest_asset_rows`, fills its detail list and then connects it.
// The calculation goes through that list and not through the layout, so a row missing from it
// would be shown but not counted.
void ZakatScreen::_add_guest_asset_row() {
  GuestAssetRow row;
  auto* widget = new QWidget;
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  auto* type_combo = new QComboBox;
  // The codes stored as item data are fixed while the labels follow the language, so row_type()
  // gives the same answer in any language.
  type_combo->addItem(main_app.lang.get(QStringLiteral("money"), QStringLiteral("Money")), QStringLiteral("cash"));
  type_combo->addItem(main_app.lang.get(QStringLiteral("gold"), QStringLiteral("Gold")), QStringLiteral("gold"));
  type_combo->addItem(main_app.lang.get(QStringLiteral("silver"), QStringLiteral("Silver")), QStringLiteral("silver"));
  type_combo->setCurrentIndex(0);
  type_combo->setMinimumWidth(140);
  const QString colour = zakat_ui::form_text_colour(main_app);
  // The popup list is a view of its own inside the combo box, so it is given the colour by a
  // separate rule.
  const QString combo_style = QStringLiteral("QComboBox { color: ") + colour +
                              QStringLiteral("; }QComboBox QAbstractItemView { color: ") + colour +
                              QStringLiteral("; }");
  type_combo->setStyleSheet(combo_style);
  auto* detail_combo = new QComboBox;
  detail_combo->setMinimumWidth(170);
  detail_combo->setStyleSheet(combo_style);
  auto* amount_spin = new QDoubleSpinBox;
  ui::use_point_decimals(amount_spin);
  // The range keeps negative amounts out. Suffix and decimals depend on the asset type and are set
  // by _update_guest_asset_row_ui.
  amount_spin->setRange(0, 999999999);
  amount_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  amount_spin->setMinimumWidth(150);
  amount_spin->setStyleSheet(QStringLiteral("QDoubleSpinBox { color: ") + colour + QStringLiteral("; }"));
  auto* remove_btn = new QPushButton(main_app.lang.get(QStringLiteral("delete"), QStringLiteral("Delete")));
  remove_btn->setObjectName(QStringLiteral("dangerButton"));
  remove_btn->setMinimumWidth(70);
  layout->addWidget(type_combo, 2);
  layout->addWidget(detail_combo, 2);
  layout->addWidget(amount_spin, 2);
  layout->addWidget(remove_btn, 1);

  row.widget = widget;
  row.type_combo = type_combo;
  row.detail_combo = detail_combo;
  row.amount_spin = amount_spin;
  row.remove_btn = remove_btn;
  guest_asset_rows.append(row);
  // Called once by hand, because the type combo box got its index before the connection below
  // existed and no signal will fill the detail list.
  _update_guest_asset_row_ui(row);
  // The handlers keep their own copy of the row. A reference to the local would dangle after this
  // call, and one into the list could be left behind when rows are added or erased.
  connect(type_combo, &QComboBox::currentIndexChanged, this, [this, row] { _update_guest_asset_row_ui(row); });
  connect(remove_btn, &QPushButton::clicked, this, [this, row] { _remove_guest_asset_row(row); });
  if (guest_asset_rows_layout) guest_asset_rows_layout->addWidget(widget);
}

// Runs when a row is created and at each change of its type. The amount stays when the type
// changes, but the new number of decimals applies to it: 1.239 entered for gold becomes 1.24 once
// the row is switched to money.
void ZakatScreen::_update_guest_asset_row_ui(const GuestAssetRow& row) {
  if (!row.detail_combo || !row.amount_spin) return;
  const QString type = row_type(row);
  QComboBox* detail = row.detail_combo;
  // Clearing and refilling would otherwise signal passing selections, including an empty one. The
  // earlier blocking state is put back at the end rather than plain false, so a caller's own block
  // survives.
  const bool blocked = detail->blockSignals(true);
  detail->clear();
  if (type == QLatin1String("gold") || type == QLatin1String("silver")) {
    const QList<QVariantMap> options =
        type == QLatin1String("gold") ? _guest_gold_detail_options() : _guest_silver_detail_options();
    for (const QVariantMap& entry : options)
      detail->addItem(entry.value(QStringLiteral("label")).toString(), entry.value(QStringLiteral("value")));
    // Metal is entered by weight, hence grams and three decimals; the money branch must clear the
    // suffix again.
    row.amount_spin->setSuffix(QStringLiteral(" Gr"));
    row.amount_spin->setDecimals(3);
    detail->setCurrentIndex(0);
  } else {
    QStringList codes = core::SUPPORTED_CURRENCIES();
    if (codes.isEmpty()) codes = {QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP")};
    for (const QString& code : codes) detail->addItem(code, code);
    row.amount_spin->setSuffix(QString());
    row.amount_spin->setDecimals(2);
    // A new money row starts in the display currency. findText gives -1 when that is not in the
    // list, and the first code is taken instead.
    const int current = detail->findText(main_app.display_currency);
    detail->setCurrentIndex(current >= 0 ? current : 0);
  }
  detail->update();
  detail->blockSignals(blocked);
}

// A row is recognised by its widget, since the handler holds a copy and not the list's own entry.
// A row no longer in the list is ignored, so a second call for it does nothing.
void ZakatScreen::_remove_guest_asset_row(const GuestAssetRow& row) {
  const auto found = std::find_if(guest_asset_rows.begin(), guest_asset_rows.end(),
                                  [&row](const GuestAssetRow& held) { return held.widget == row.widget; });
  if (found == guest_asset_rows.end()) return;
  // The last row is never removed: its amount goes back to 0, its type and detail stay, and the
  // form keeps a row to type into.
  if (guest_asset_rows.size() <= 1) {
    if (row.amount_spin) row.amount_spin->setValue(0);
    return;
  }
  guest_asset_rows.erase(found);
  if (row.widget) {
    if (guest_asset_rows_layout) guest_asset_rows_layout->removeWidget(row.widget);
    // Losing its parent takes the row off the page at once. The deletion itself waits for the
    // event loop, because this runs inside the click of the row's own button, whose handler also
    // holds the `row` being read here.
    row.widget->setParent(nullptr);
    row.widget->deleteLater();
  }
}

// First half of the calculation: it starts a refresh of the rates, and the `finished` signal leads
// to _show_guest_zakat. The refresher is made once and reused, so a click does not add another
// connection and show the result twice.
void ZakatScreen::_calculate_guest_zakat() {
  if (!guest_rates_) {
    guest_rates_ = new cash::RatesRefresh(this);
    connect(guest_rates_, &cash::RatesRefresh::finished, this, [this] { _show_guest_zakat(); });
  }
  // Disabled before the refresh starts, so that `finished` finds it disabled however early it
  // comes, and no second click can start another refresh meanwhile.
  if (guest_calculate_button) guest_calculate_button->setEnabled(false);
  guest_rates_->start(*main_app.currency_manager);
}

// The button is enabled before any early return, or a missing widget would leave it disabled. The
// fields are read now, not at the click, so changes typed while the rates were loading count.
void ZakatScreen::_show_guest_zakat() {
  if (guest_calculate_button) guest_calculate_button->setEnabled(true);
  if (!guest_result_label || !guest_debt_spin || !guest_debt_currency) return;
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_calculate_guest_zakat"), definitions::kReadFailed, [this] {
    const double debt_amount = guest_debt_spin->value();
    const QString debt_currency = guest_debt_currency->currentText();
    QVariantList items;
    // Rows without an amount or a detail are left out rather than reported, so the untouched first
    // row of a new form adds nothing.
    for (const GuestAssetRow& row : guest_asset_rows) {
      if (!row.amount_spin || !row.detail_combo) continue;
      const double amount = row.amount_spin->value();
      if (amount <= 0) continue;
      // The item data comes first and the visible text stands in when there is none. A row of 10.5
      // g of 22 karat gold is sent as type "gold", detail "22", amount 10.5.
      const QVariant data = row.detail_combo->currentData();
      const QString detail = (data.isValid() ? data.toString() : row.detail_combo->currentText()).trimmed();
      if (detail.isEmpty()) continue;
      items.append(QVariantMap{{QStringLiteral("type"), row_type(row)},
                               {QStringLiteral("detail"), detail},
                               {QStringLiteral("amount"), amount}});
    }
    // The first four arguments are constants; what the customer declared travels in the debt and
    // in `items`, which may be empty. Missing rates put their message in the result label,
    // replacing any earlier result. Other exceptions leave the lambda and are left to run_action.
    try {
      const zakat::GuestZakatResult result = calculator().calculate_guest_zakat(
          0.0, 0.0, 0.0, QStringLiteral("TRY"), debt_amount, debt_currency, items);
      guest_result_label->setText(result_html(result));
    } catch (const zakat::RatesUnavailableError& e) {
      guest_result_label->setText(e.qmessage());
    }
  });
}
