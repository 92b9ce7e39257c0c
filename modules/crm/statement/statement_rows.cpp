/*
 * Works out the cell texts of a row from the event's columns and its description, which each row
 * builder parses once and hands to the helpers. Both builders settle the type before the amount,
 * because the type decides how many decimals the amount gets. Title, date and amount come from the
 * same calls in both; the description, type and detail rules differ.
 */
#include "modules/crm/statement/statement_rows.h"

#include "core/config.h"
#include "core/records/records_people.h"
#include "modules/crm/history_description.h"
#include "modules/crm/statement/edited_line.h"
#include "modules/crm/statement/statement_texts.h"
#include "modules/crm/value_readers.h"

#include <QStringList>

#include <cmath>

namespace crm {
namespace {

bool is_row_currency(const QString& code) { return core::SUPPORTED_CURRENCIES().contains(code); }

// Counter-value gold, coin and scrap entries; the cash ones ("CashPaidIn") are not among them.
bool is_paid_stock_mode(const QString& mode) {
  return mode.contains(QLatin1String("Paid")) &&
         (mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet")) ||
          mode.contains(QLatin1String("Scrap")));
}

// Unsigned: which side of the account it falls on is the balances' business.
QString amount_text(const core::db::CustomerHistoryEvent& event, const HistoryDescription& description,
                    bool paid_stock, const QString& type_text) {
  double amount = event.transaction_amount;
  // For counter-value stock the quantity counts first and the weight stands in when there is none:
  // quantity 0 and weight 7.5 give 7.5.
  if (paid_stock) {
    amount = description.main_qty();
    if (amount <= 0) amount = description.main_total_gram();
  }
  // An amount still at zero, for stock entries too, is taken from the debt column if positive,
  // else from the credit column. With amount 0, debt 0 and credit 250, a currency line shows 250
  // with two decimals.
  if (amount == 0.0) amount = event.debt_original > 0 ? event.debt_original : event.credit_original;
  return core::format_number(QVariant(std::fabs(amount)), is_row_currency(type_text) ? 2 : 3);
}

QString description_text(const core::db::CustomerHistoryEvent& event, const HistoryDescription& description) {
  // The test looks only at the opening brace. A text that begins with one but does not parse still
  // goes to the summary builder, which hands it back as stored.
  return is_json_description(event.description) ? _build_bedelli_desc(event, description)
                                                 : _normalize_text(event.description);
}

}  // namespace

QString statement_description_text(const core::db::CustomerHistoryEvent& event) {
  return description_text(event, HistoryDescription::read(event.description));
}

StatementRowTexts statement_row_texts(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event) {
  const HistoryDescription description = HistoryDescription::read(event.description);
  StatementRowTexts row;
  row.title = _get_display_event_type(lang, event, description);
  row.date = core::format_date_for_display(event.event_date);
  // A corrected line's record holds only what it moved: nothing to detail.
  row.has_details = is_json_description(event.description) && !is_edited_record(description);
  row.description = description_text(event, description);
  row.type = _normalize_text(event.currency.value_or(QString()));
  const bool paid_stock = is_paid_stock_mode(description.mode());
  if (paid_stock) {
    const QString product = description.main_product();
    // A record without a product keeps the currency as its type, and the amount is then formatted
    // by that.
    if (!product.isEmpty()) row.type = product;
  }
  row.amount = amount_text(event, description, paid_stock, row.type);
  return row;
}

StatementRowTexts acc_history_row_texts(const core::SafeLangDict& lang,
                                        const core::db::CustomerHistoryEvent& event) {
  const HistoryDescription description = HistoryDescription::read(event.description);
  StatementRowTexts row;
  row.title = _get_display_event_type(lang, event, description);
  row.date = core::format_date_for_display(event.event_date);
  row.description = _normalize_text(event.description);
  if (description.is_json()) {
    row.description = _build_bedelli_desc(event, description);
    // This flag also steers the type and amount below: without counter-values the mode is read as
    // empty, so the line is not treated as paid stock and shows its own columns.
    row.has_details = !description.exchange_items().isEmpty();
  }
  const QString currency = event.currency.value_or(QString());
  const QString mode = row.has_details ? description.mode() : QString();
  const bool paid_stock = is_paid_stock_mode(mode);
  QString type = currency;
  if (paid_stock) {
    // The question here is whether the record has the field, while the statement row asks whether
    // the product is empty.
    type = description.has("main_product") ? description.main_product() : currency;
  } else if (row.has_details && (currency.isEmpty() || currency == QLatin1String("Karma"))) {
    // A mixed or missing currency says little about the line, so the product takes its place when
    // the record has one. A plain currency is left as it is.
    type = description.has("main_product") ? description.main_product() : QStringLiteral("Karma");
  }
  row.type = _normalize_text(type);
  row.amount = amount_text(event, description, paid_stock, row.type);
  return row;
}

QString acc_history_balance_text(const QMap<QString, double>& balance_at_event) {
  QStringList parts;
  for (auto it = balance_at_event.cbegin(); it != balance_at_event.cend(); ++it) {
    // Written as a negated "greater than" so that a net that is not a number is skipped too.
    if (!(std::fabs(it.value()) > 0.001)) continue;
    // The net keeps its sign here, unlike the amount column; currencies get two decimals, other
    // keys three.
    parts << core::format_number(QVariant(it.value()), is_row_currency(it.key()) ? 2 : 3) + QLatin1Char(' ') + it.key();
  }
  return parts.isEmpty() ? QStringLiteral("0.00") : parts.join(QStringLiteral(" | "));
}

}  // namespace crm
