/*
 * Lets one ledger line be edited and reports the result as a map, together with whether its amount
 * or currency was touched. The constructor fills the fields and, as its last step, remembers the
 * amount text and currency they show. Collecting the data compares against that snapshot and joins
 * the chosen day to the line's own time of day.
 */
#include "ui/customers/edit_history_event_dialog.h"

#include "core/clock.h"
#include "ui/widgets/enter_key.h"
#include "ui/widgets/number_fields.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace crm {
namespace {

// A line whose date does not parse falls back to the current moment, for the day first shown as
// well as for the time of day on saving.
QDateTime line_moment(const core::db::CustomerHistoryEvent& event) {
  return core::parse_date_from_display(event.event_date).value_or(core::now());
}

// Plain decimal text: whole amounts without decimals, others with two.
QString amount_text(double amount) {
  // 1500.0 gives "1500" and 12.5 gives "12.50". The size limit keeps the cast to a 64-bit integer
  // in range; larger or infinite values take the second form.
  if (amount == std::floor(amount) && std::fabs(amount) < 1e15) return QString::number(static_cast<qint64>(amount));
  return QString::number(amount, 'f', 2);
}

}  // namespace

EditHistoryEventDialog::EditHistoryEventDialog(const core::db::CustomerHistoryEvent& event_,
                                               const core::SafeLangDict& lang_, QWidget* parent)
    : QDialog(parent), event(event_), lang(lang_) {
  setWindowTitle(lang[QStringLiteral("edit_transaction")]);
  setMinimumWidth(400);
  auto* layout = new QFormLayout(this);

  date_entry = new QDateEdit(line_moment(event).date(), this);
  date_entry->setCalendarPopup(true);
  date_entry->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  layout->addRow(lang[QStringLiteral("date")] + QLatin1Char(':'), date_entry);

  description_entry = new QLineEdit(event.description, this);
  layout->addRow(lang[QStringLiteral("description")] + QLatin1Char(':'), description_entry);

  amount_entry = new ui::NumberField(2, this);
  // The debit side wins when it is above zero, then the credit side; a line with neither shows 0.
  const double shown = event.debt_original > 0 ? event.debt_original
                       : event.credit_original > 0 ? event.credit_original
                                                   : 0.0;
  amount_entry->setText(amount_text(shown));

  currency_combo = new QComboBox(this);
  currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  const QString currency = event.currency.value_or(QString());
  // Without a stored currency the combo stays on its first entry. The snapshot below is taken
  // afterwards, so that preset does not count as a change.
  if (!currency.isEmpty()) {
    // A stored currency outside the list is offered as it is, so saving cannot silently change it.
    if (currency_combo->findText(currency) < 0) currency_combo->addItem(currency);
    currency_combo->setCurrentIndex(currency_combo->findText(currency));
  }
  auto* amount_row = new QHBoxLayout;
  amount_row->addWidget(amount_entry, 2);
  amount_row->addWidget(currency_combo, 1);
  layout->addRow(lang[QStringLiteral("amount")] + QLatin1Char(':'), amount_row);

  buttons = ui::accepting_ok_cancel(this, {description_entry, amount_entry});
  layout->addRow(buttons);

  // Has to follow every preset above, or an untouched dialog would report a changed amount.
  shown_amount_ = amount_entry->text();
  shown_currency_ = currency_combo->currentText();
}

QVariantMap EditHistoryEventDialog::get_data() const {
  // Only the day is replaced: a line stored at 14:35:20 keeps that time on the newly chosen day,
  // which the date field alone could not supply.
  QDateTime moment = line_moment(event);
  moment.setDate(date_entry->date());
  const double amount = amount_entry->figure_or(0.0);
  return {{QStringLiteral("event_date"), moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
          {QStringLiteral("description"), description_entry->text().trimmed()},
          {QStringLiteral("amount"), amount},
          {QStringLiteral("currency"), currency_combo->currentText()},
          {QStringLiteral("update_main"), true},
          {QStringLiteral("amount_changed"),
           amount_entry->text() != shown_amount_ || currency_combo->currentText() != shown_currency_}};
}

}  // namespace crm
