// The receivables and payables tables with their open-balance labels, the settlement of one debt in
// money through the payment dialog, and the quick payment spread over a person's open money debts.
// The posting itself lives in modules/crm/debt_settlement.

#include "ui/customers/crm_manager.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "core/records/records_money.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/debt_settlement.h"
#include "modules/crm/debt_summary.h"
#include "modules/prompts.h"
#include "ui/payment/payment_dialog.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/debt_action_steps.h"
#include "ui/widgets/batched_table_fill.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <array>
#include <exception>
#include <optional>
#include <functional>

namespace crm {
namespace {

// Shared by the single-debt settlements and the quick payment, so both show a failure under the
// same opening words. Only the log prefix differs from caller to caller.
const QString kFailedPrefix = QStringLiteral("Ödeme işlenemedi: ");

// Keys are plain ASCII, so Latin-1 is enough for them. The fallbacks hold Turkish letters and have
// to be decoded as UTF-8, or they would show garbled.
QString lang_text(const AppServices& app, const char* key, const char* fallback) {
  return app.lang.get(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

void report_payment_failure(AppServices& app, const QString& log_prefix, const std::exception& error) {
  report_failure(app, log_prefix, kFailedPrefix, error);
}

// Turns a false result from update_item into an exception. Inside a transaction callback a plain
// return would let the money already posted through the same cursor be committed with no debt
// changed, while the throw makes the whole scope fail and reaches the caller's catch.
void update_debt_or_throw(DebtManager& debts, const QString& id, const core::db::ColumnMap& fields,
                          core::Cursor& cursor) {
  if (!debts.update_item(id, fields, &cursor)) throw core::RidodaError(QString::fromUtf8(kDebtNotFound));
}

// Gives what is still open: a quantity for a debt that is not "Cash", money otherwise. A product
// debt of 10 with 2.5 paid shows 7.5 followed by its product type. The paid flag wins over the
// figures, so a closed record shows 0 even if its amounts leave a small difference.
QString remaining_text(const core::db::DebtRecord& debt, const cash::CurrencyManager* currency) {
  if (debt.is_paid) return QStringLiteral("0");
  const QString product = debt.product_type.value_or(QString());
  if (debt.debt_type != QLatin1String("Cash"))
    return core::format_number(debt.product_quantity - debt.paid_quantity, 3) + QLatin1Char(' ') + product;
  // Money debts are tracked in the base currency, so the subtraction is done there and only the
  // result is converted. A base total of 1000 with 400 paid leaves 600, which is then expressed in
  // the debt's own currency.
  const double open_base = debt.total_amount_base - debt.paid_amount_base;
  const double open = currency ? currency->_convert_to_display_currency(open_base, debt.currency) : open_base;
  return currency ? currency->format_currency(open, debt.currency)
                  : core::format_number(open) + QLatin1Char(' ') + debt.currency;
}

// Takes original_amount, which is already in the debt's currency, so unlike the remaining text it
// needs no conversion.
QString total_text(const core::db::DebtRecord& debt, const cash::CurrencyManager* currency) {
  if (debt.debt_type != QLatin1String("Cash"))
    return core::format_number(debt.product_quantity, 3) + QLatin1Char(' ') + debt.product_type.value_or(QString());
  return currency ? currency->format_currency(debt.original_amount, debt.currency)
                  : core::format_number(debt.original_amount) + QLatin1Char(' ') + debt.currency;
}

// The order of the checks matters: a paid debt is gray even when its due date has passed. An open
// debt without a due date, or with one that does not parse, keeps the table's normal colour.
std::optional<QColor> row_colour(const core::db::DebtRecord& debt, const QDate& today) {
  if (debt.is_paid) return QColor(QStringLiteral("gray"));
  if (!debt.due_date || debt.due_date->isEmpty()) return std::nullopt;
  const QDate due = QDate::fromString(*debt.due_date, QStringLiteral("d.M.yyyy"));
  // The comparison is strict, so a debt due today is not yet red and turns red tomorrow.
  if (due.isValid() && due < today) return QColor(QStringLiteral("red"));
  return std::nullopt;
}

// The payment dialog offering `amount` in `currency` from the debt's person; nothing when closed.
std::optional<sales::PaymentParts> ask_payment(CRMManager& crm, const core::db::DebtRecord& debt, double amount,
                                               const QString& currency) {
  AppServices& app = *crm.main_app;
  counter::PaymentDialog dialog(amount, currency, debt.person_full_name, app._get_accessible_cash_accounts(),
                                app._get_accessible_card_accounts(), crm.depot_manager, crm.product_manager,
                                crm.stock_manager, app.lang, crm.currency_manager, app._get_accessible_depots(),
                                QStringLiteral("in"), false, false, true, app.dialog_parent());
  // The dialog blocks here until the user decides, and the callers open their transaction only
  // afterwards, so no transaction of theirs waits on user input. A closed dialog gives nullopt,
  // which callers treat as a silent cancel and not as a failure.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.get_payment_breakdown();
}

// The parts posted and the debt updated with `paid_fields(total paid in base)` in one transaction;
// false once the failure was logged and shown.
bool settle_debt(CRMManager& crm, const core::db::DebtRecord& debt, const sales::PaymentParts& parts,
                 const QString& currency, const QString& description,
                 const std::function<core::db::ColumnMap(double)>& paid_fields, const QString& log_prefix) {
  try {
    // Both steps get the same cursor, which is what ties them to one transaction. The posting has
    // to come first, because the debt's new paid fields are computed from the base total it
    // returns.
    crm.main_app->data_manager->db.transaction_scope([&](core::Cursor& cursor) {
      const double total_paid_base = crm._post_cash_card_breakdown_for_debt({.debt_record = debt,
                                                                             .payment_breakdown = parts,
                                                                             .default_currency = currency,
                                                                             .description = description,
                                                                             .cursor = cursor})
                                         .first;
      // The callback lets money debts and product debts share this method: each caller decides how
      // the paid total changes its kind of record.
      update_debt_or_throw(*crm.debt_manager, debt.id, paid_fields(total_paid_base), cursor);
    });
  } catch (const std::exception& error) {
    report_payment_failure(*crm.main_app, log_prefix, error);
    return false;
  }
  return true;
}

}  // namespace

// Each side is read once, and the same filtered list feeds both its table and its summary label,
// so the two agree with each other.
void CRMManager::update_accounts_tab_display() {
  // The filter is recognised by its displayed text, so the combo's show-all entry must carry this
  // same translated wording. Otherwise it would be taken for a person's name and both tables would
  // come out empty.
  const QString show_all = lang_text(*main_app, "show_all", "Tümünü Göster");
  // Without a person filter on the screen every person is shown.
  const std::optional<QString> filter =
      customers_widgets.accounts_person_combo
          ? std::optional<QString>(customers_widgets.accounts_person_combo->currentText())
          : std::nullopt;
  const auto kept = [&](std::vector<core::db::DebtRecord> records) {
    if (!filter || *filter == show_all) return records;
    std::erase_if(records, [&](const core::db::DebtRecord& debt) { return debt.person_full_name != *filter; });
    return records;
  };
  const std::vector<core::db::DebtRecord> receivables =
      kept(debt_manager->get_debts_by_type(QStringLiteral("Receivable")));
  const std::vector<core::db::DebtRecord> payables = kept(debt_manager->get_debts_by_type(QStringLiteral("Payable")));
  _populate_debt_table(customers_widgets.receivables_table, receivables);
  _populate_debt_table(customers_widgets.payables_table, payables);
  _update_account_summary_label(customers_widgets.receivables_summary_label,
                                lang_text(*main_app, "overall_receivable_balance", "Toplam Alacak Bakiyesi"),
                                receivables);
  _update_account_summary_label(customers_widgets.payables_summary_label,
                                lang_text(*main_app, "overall_payable_balance", "Toplam Borç Bakiyesi"), payables);
}

// Sorts a copy and hands it, with a row callback, to the batched fill. The records are moved into
// that call, so the caller's vector need not outlive it.
void CRMManager::_populate_debt_table(QTableWidget* table, const std::vector<core::db::DebtRecord>& records) {
  if (!table) return;
  std::vector<core::db::DebtRecord> sorted = debts_newest_first(records);
  const QDate today = core::now().date();
  AppServices* app = main_app;
  const cash::CurrencyManager* currency = currency_manager;
  const QPointer<QTableWidget> target(table);
  // Everything is captured by value, so the callback depends on no local of this method. The
  // captured date also keeps all rows measured against the same day, even if midnight passes
  // during the fill.
  std::function<void(int, const core::db::DebtRecord&)> fill_row = [app, currency, target, today](
                                                                     int row, const core::db::DebtRecord& debt) {
    // QPointer becomes null when the table is destroyed, so a row arriving after that is dropped
    // instead of written to a dead widget.
    if (!target) return;
    // The lower-cased type serves as the translation key, for example "Cash" looks up "cash". A
    // type without a translation is shown as stored.
    const QString type_text = app->lang.get(debt.debt_type.toLower()).value_or(debt.debt_type);
    const std::array<QString, 6> texts{debt.person_full_name, debt.transaction_date,  debt.description,
                                       type_text,             total_text(debt, currency), remaining_text(debt, currency)};
    const std::optional<QColor> colour = row_colour(debt, today);
    for (int column = 0; column < 6; ++column) {
      auto* item = new QTableWidgetItem(texts[static_cast<std::size_t>(column)]);
      // Only the first column carries the debt's id, so code that needs the record behind a row
      // must read Qt::UserRole from column 0.
      if (column == 0) item->setData(Qt::UserRole, debt.id);
      if (colour) item->setForeground(*colour);
      target->setItem(row, column, item);
    }
  };
  ui_widgets::populate_table_in_batches<core::db::DebtRecord>(table, std::move(sorted), std::move(fill_row));
}

// Paid debts are left out before summing, although the table above the label still lists them.
void CRMManager::_update_account_summary_label(QLabel* label, const QString& title,
                                               const std::vector<core::db::DebtRecord>& records) {
  if (!label) return;
  std::vector<core::db::DebtRecord> open;
  for (const core::db::DebtRecord& debt : records)
    if (!debt.is_paid) open.push_back(debt);
  const QString parts = debt_summary_string(open, currency_manager);
  label->setTextFormat(Qt::RichText);
  // The label is set to rich text, so the title is escaped: a translation containing & or < would
  // otherwise be read as markup. With no open debts the summary is empty and a plain 0 stands in
  // for it.
  label->setText(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br>") +
                 (parts.isEmpty() ? QStringLiteral("0") : parts));
}

// Collects the screen's managers and passes the work on. It writes through the cursor in args, so
// the caller owns the transaction. The first value of the result is the total paid in base
// currency, from which settle_debt derives the debt's new state.
std::pair<double, bool> CRMManager::_post_cash_card_breakdown_for_debt(const DebtBreakdownPosting& args) {
  const DebtPostingServices services{
      .cash_managers = main_app->cash_managers,
      .card_managers = main_app->card_managers,
      .history = customer_history_manager,
      .currency = currency_manager,
      .affect_cash = !customers_widgets.affect_cash_checkbox || customers_widgets.affect_cash_checkbox->isChecked(),
  };
  return post_cash_card_breakdown(args.debt_record, args.payment_breakdown, args.default_currency, args.description,
                                  args.cursor, services);
}

void CRMManager::_open_payment_dialog_for_cash_debt(const core::db::DebtRecord& debt_record) {
  const double remaining_base = debt_remaining_base(debt_record);
  // The small tolerance absorbs rounding in the stored doubles: a remainder of 0.0005 counts as
  // closed and no dialog opens.
  if (remaining_base <= 0.001) {
    prompts::information(main_app->dialog_parent(), QStringLiteral("Bilgi"),
                         QStringLiteral("Bu kayıt zaten kapatılmış görünüyor."));
    return;
  }
  const QString currency = debt_record.currency.isEmpty() ? main_app->display_currency : debt_record.currency;
  // The remainder is in base currency while the dialog works in the debt's currency, so it is
  // converted before being offered. A debt without a currency uses the display currency for both
  // the offer and the posting.
  const double offered =
      currency_manager ? currency_manager->_convert_to_display_currency(remaining_base, currency) : remaining_base;
  const std::optional<sales::PaymentParts> parts = ask_payment(*this, debt_record, offered, currency);
  if (!parts) return;
  const QString description =
      debt_record.description.isEmpty() ? QStringLiteral("Borç kapatma") : debt_record.description;
  // Holds the debt by reference, which works because settle_debt calls it before this method
  // returns. The fields follow from what was really posted, not from the amount offered.
  const auto paid_fields = [&debt_record](double total_paid_base) {
    return cash_debt_paid_fields(debt_record, total_paid_base, core::db::today_display_date());
  };
  if (!settle_debt(*this, debt_record, *parts, currency, description, paid_fields,
                   QStringLiteral("Nakit borç kapatma hatası: ")))
    return;
  // Runs only after the transaction has succeeded, so the views reread stored data. After a
  // failure or a cancelled dialog the screen is left as it was.
  refresh_after_commit(*requests);
  main_app->_show_status_message(QStringLiteral("Borç/alacak ödemesi işlendi ve kasa/kart kayıtlarına yazıldı."));
}

// Closes a product debt with money. The caller supplies the amount already expressed in the
// display currency, since it goes to the dialog without conversion. It is only the offer: the
// record is updated from the base total actually paid.
void CRMManager::_open_payment_dialog_for_cash_equivalent(const core::db::DebtRecord& debt_record, double amount) {
  const QString currency = main_app->display_currency;
  const std::optional<sales::PaymentParts> parts = ask_payment(*this, debt_record, amount, currency);
  if (!parts) return;
  const QString description =
      debt_record.product_type.value_or(QString()) + QStringLiteral(" borcu nakit karşılığı ile kapatıldı.");
  const auto paid_fields = [&debt_record](double total_paid_base) {
    return cash_equivalent_paid_fields(debt_record, total_paid_base, core::db::today_display_date());
  };
  if (!settle_debt(*this, debt_record, *parts, currency, description, paid_fields,
                   QStringLiteral("Ürün borcu nakit kapatma hatası: ")))
    return;
  refresh_after_commit(*requests);
  main_app->_show_status_message(QStringLiteral("Ürün borcu nakit olarak kapatıldı. Kasa/kart kayıtları işlendi."));
}

// Checks run from the cheapest to the most costly: fields, person, amount, account, open debts,
// then the limit. Nothing is written until all of them pass, so an early return leaves no trace in
// the database. Any record_type other than "Receivable" takes the payable wording and is booked as
// an expense.
void CRMManager::_handle_quick_payment(const QString& record_type) {
  AppServices& app = *main_app;
  // All five widgets are dereferenced further down without another check, so one missing widget
  // ends the action here.
  if (!customers_widgets.quick_acc_person_combo || !customers_widgets.quick_acc_payment_amount ||
      !customers_widgets.quick_acc_payment_currency || !customers_widgets.quick_acc_payment_desc ||
      !other_screens.quick_acc_account_combo) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Hızlı ödeme alanları ekranda yok.");
    return;
  }
  const bool receivable = record_type == QLatin1String("Receivable");
  const QString title = lang_text(app, "warning", "Uyarı");
  const auto no_selection = [&](const char* item_key, const char* item_fallback) {
    prompts::warning(app.dialog_parent(), title,
                     core::fill_placeholders(lang_text(app, "no_selection", "Lütfen bir {item_type} seçin."),
                                             {{QStringLiteral("item_type"), lang_text(app, item_key, item_fallback)}}));
  };

  const QString person = customers_widgets.quick_acc_person_combo->currentText().trimmed();
  if (person.isEmpty()) {
    no_selection("person", "Kişi");
    return;
  }
  const std::optional<double> amount =
      app.get_float_from_entry(customers_widgets.quick_acc_payment_amount, lang_text(app, "amount", "Tutar"), false);
  if (!amount) return;
  const QString currency = customers_widgets.quick_acc_payment_currency->currentText();
  const QString debt_text = lang_text(app, "payment_for_debt_desc", "Borç ödemesi - {person_name}");
  QString description = customers_widgets.quick_acc_payment_desc->text().trimmed();
  if (description.isEmpty())
    description = core::fill_placeholders(debt_text, {{QStringLiteral("person_name"), person}});
  // The combo item's data is a list of two strings, the account kind and its key in the manager
  // map. With nothing selected the data converts to an empty list, so the size check covers that
  // case too.
  const QStringList account = other_screens.quick_acc_account_combo->currentData().toStringList();
  if (account.size() < 2) {
    no_selection("source_account", "Hesap");
    return;
  }
  const double base_amount =
      currency_manager ? currency_manager->_convert_to_base_currency(*amount, currency) : *amount;
  const QString& kind = account[0];
  const AccountManagers* managers = kind == QLatin1String("cash") ? app.cash_managers : app.card_managers;
  // A missing manager map and a key absent from it both end as null, so one message handles both.
  cash::FinancialTransactionManager* manager = managers ? managers->value(account[1], nullptr) : nullptr;
  if (!manager) {
    prompts::warning(app.dialog_parent(), title, QString::fromUtf8(kAccountNotFound));
    return;
  }
  // Narrowed in SQL to the person's unpaid debts of that side; the exact name and the rest are
  // checked here.
  std::vector<core::db::DebtRecord> candidates;
  try {
    candidates = debt_manager->get_pending_debts_by_person(person, record_type);
  } catch (const std::exception& error) {
    report_payment_failure(app, QStringLiteral("Hızlı ödeme hatası: "), error);
    return;
  }
  const std::vector<core::db::DebtRecord> open =
      open_cash_debts(candidates, person, record_type, currency, app.display_currency);
  if (open.empty()) {
    prompts::warning(app.dialog_parent(), title,
                     receivable ? lang_text(app, "no_receivable_found", "Bu kişinin açık alacak kaydı bulunamadı.")
                                : lang_text(app, "no_payable_found", "Bu kişiye açık borç kaydı bulunamadı."));
    return;
  }
  // Compared in base currency, because the debts may not share the payment's currency. The 0.01
  // allows for conversion rounding: against an open total of 500, a payment worth 500.005 passes
  // and one worth 500.02 is refused. This check must precede the spreading, which has only these
  // debts to place the money on.
  if (base_amount > open_total(open) + 0.01) {
    prompts::warning(
        app.dialog_parent(), title,
        receivable ? lang_text(app, "collection_exceeds_receivable", "Tahsilat tutarı açık alacak toplamını aşıyor.")
                   : lang_text(app, "payment_exceeds_payable", "Ödeme tutarı açık borç toplamını aşıyor."));
    return;
  }

  // Keeps both the amount as typed, with its currency, and its base value, so the movement does
  // not depend on a later exchange rate.
  const core::db::FinancialTransaction movement{
      .transaction_date = core::db::today_display_date(),
      .transaction_type = receivable ? QStringLiteral("Income") : QStringLiteral("Expense"),
      .original_amount = *amount,
      .currency = currency,
      .base_amount = base_amount,
      .description = description,
      .person_full_name = person,
  };
  // A collection fills the credit side and a payment the debt side: collecting 250 gives credit
  // 250 and debt 0. The movement's id is stored as related_id, which ties this ledger line to the
  // money entry, so the movement has to be built first.
  const core::db::CustomerHistoryEvent line{
      .person_full_name = person,
      .event_date = core::db::creation_stamp(),
      .event_type = core::fill_placeholders(debt_text, {{QStringLiteral("person_name"), QString()}}),
      .description = kind + QStringLiteral(" - ") + other_screens.quick_acc_account_combo->currentText(),
      .debt_original = receivable ? 0.0 : *amount,
      .credit_original = receivable ? *amount : 0.0,
      .currency = currency,
      .related_id = movement.id,
  };
  // The shares are worked out from the same list and base amount that passed the limit check,
  // before any write starts.
  const std::vector<DebtShare> shares = spread_quick_payment(open, base_amount, core::db::today_display_date());
  // The money, the ledger line and every debt's share stand or fall together.
  try {
    app.data_manager->db.transaction_scope([&](core::Cursor& cursor) {
      manager->add_item(movement, &cursor);
      customer_history_manager->add_item(line, &cursor);
      // If one debt can no longer be updated, the throw also abandons the movement, the ledger
      // line and the shares written before it.
      for (const DebtShare& share : shares) update_debt_or_throw(*debt_manager, share.id, share.fields(), cursor);
    });
  } catch (const std::exception& error) {
    report_payment_failure(app, QStringLiteral("Hızlı ödeme hatası: "), error);
    return;
  }
  refresh_after_commit(*requests);
  // Cleared only after success, so a failed payment leaves the typed amount and description in
  // place for another try. The person and account stay selected.
  customers_widgets.quick_acc_payment_amount->clear();
  customers_widgets.quick_acc_payment_desc->clear();
  app._show_status_message(receivable ? lang_text(app, "collection_applied", "Tahsilat alacaklara işlendi.")
                                      : lang_text(app, "payment_applied", "Ödeme borçlara işlendi."));
}

}  // namespace crm
