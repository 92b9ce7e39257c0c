/*
 * Builds debts from named fields, stores them through the window's debt manager, and scripts the
 * payment dialog that a settlement opens. A test adds a debt with add(), arms pay() with the parts
 * to hand over, and then starts the settlement; the Seen it got back fills in while the dialog is
 * up. Afterwards the row readers turn movements, ledger lines, the debt itself and the sync queue
 * into text lines to compare. Accounts and persons come from the base fixture, and part() ties a
 * payment to one of those accounts by id.
 */
#pragma once

// A signed-in window over the real server with a cash and a card account, debt records built from
// named fields, and readers of the rows a debt settlement writes.

#include "quick_dialog_fixture.h"

#include "core/database/db_adapters.h"
#include "core/records/data_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/sales/payment_parts.h"
#include "support/query_lines.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

namespace debttest {

using core::db::DebtRecord;
using sales::Json;
using testsupport::on_next_modal;

// Both names are spelled exactly as the persons the base fixture seeds, so debts made with them
// belong to persons that exist.
inline const QString AYSE = QStringLiteral("Ayşe Yılmaz");
inline const QString ZEYNEP = QStringLiteral("Zeynep Kaya");

// 5 March 2024 gives "05.03.2024", the form of DebtFields::date, while iso_today() would write
// that day as "2024-03-05".
inline QString display_date(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }
inline QString iso_today() { return QDate::currentDate().toString(Qt::ISODate); }

// Meant for designated initializers: a test names only what matters to it, and the rest describes
// an unpaid cash receivable in lira owed under Ayşe's name.
struct DebtFields {
  const char* record_type = "Receivable";
  const char* debt_type = "Cash";
  double total = 0.0;
  double paid = 0.0;
  const char* currency = "TRY";
  const char* date = "05.03.2024";
  const char* description = "";
  const char* product = "";
  double quantity = 0.0;
  double paid_quantity = 0.0;
  bool is_paid = false;
  // An empty due date leaves the record's own field untouched instead of storing an empty text.
  QString due = QString();
  QString person = AYSE;
};

// The total is written to both the original and the base amount without any rate: a total of 100
// with currency "USD" gives a record of 100 dollars whose base amount is also 100.
inline DebtRecord make_debt(const DebtFields& fields) {
  DebtRecord record;
  record.record_type = QString::fromLatin1(fields.record_type);
  record.person_full_name = fields.person;
  record.transaction_date = QString::fromUtf8(fields.date);
  record.debt_type = QString::fromLatin1(fields.debt_type);
  record.original_amount = fields.total;
  record.total_amount_base = fields.total;
  record.paid_amount_base = fields.paid;
  record.currency = QString::fromLatin1(fields.currency);
  record.description = QString::fromUtf8(fields.description);
  // A named product is kept whatever the debt type. Without one, a debt that is not "Cash" gets
  // its product type assigned as a null string, while a cash debt keeps the record's default.
  if (*fields.product) record.product_type = QString::fromUtf8(fields.product);
  else if (QLatin1String(fields.debt_type) != QLatin1String("Cash")) record.product_type = QString();
  record.product_quantity = fields.quantity;
  record.paid_quantity = fields.paid_quantity;
  record.is_paid = fields.is_paid;
  if (!fields.due.isEmpty()) record.due_date = fields.due;
  return record;
}

class DebtSettlement : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    // The accounts were seeded after the first window opened, so the window is opened again to
    // have transaction managers for them. The ids stay empty when an account is not found by name,
    // which the two checks below catch.
    reopen_with_accounts();
    ASSERT_FALSE(cash_id.isEmpty());
    ASSERT_FALSE(card_id.isEmpty());
  }

  DebtRecord add(const DebtFields& fields) {
    const DebtRecord record = make_debt(fields);
    testsupport::part<AppServices>(*win).debt_manager->add_item(record);
    // Returns the debt as the manager holds it after the insert, not the local record, so tests
    // start from the stored values.
    return testsupport::part<AppServices>(*win).debt_manager->find_by_id(record.id).value();
  }

  QStringList lines(const QString& sql, const QStringList& columns) { return testsupport::query_lines(db(), sql, columns); }

  QStringList movements() {
    // Movements created at the same moment are ordered by description and then account, which
    // keeps the comparison stable when one settlement writes several.
    return lines(QStringLiteral("SELECT * FROM financial_transactions ORDER BY created_at, description, account_id"),
                 {"account_id", "transaction_type", "amount", "currency", "base_amount", "description",
                  "related_record_id", "transaction_date"});
  }
  // Ledger lines; `related_id` shown as the account of the movement it points at ("-" for none).
  QStringList ledger() {
    // The left join keeps lines whose movement is absent. A null related_id shows "-", an id that
    // matches no movement shows "?", and a match shows that movement's account id, so a broken
    // link can be told from no link.
    return lines(QStringLiteral("SELECT e.*, COALESCE(f.account_id, IF(e.related_id IS NULL, '-', '?')) AS target "
                                "FROM customer_history_events e LEFT JOIN financial_transactions f "
                                "ON f.id = e.related_id ORDER BY e.created_at, target"),
                 {"person_full_name", "event_type", "debt_original", "credit_original", "currency", "description",
                  "target"});
  }
  QString debt_row(const QString& id) {
    const QStringList found =
        lines(QStringLiteral("SELECT * FROM debt_records WHERE id = '%1'").arg(id),
              {"paid_amount_base", "is_paid", "payment_date", "paid_quantity"});
    // An unknown id gives an empty string, since value(0) falls back to a default on an empty
    // list.
    return found.value(0);
  }
  QStringList queued() {
    return lines(QStringLiteral("SELECT table_name, action_type FROM local_sync_queue ORDER BY id"),
                 {"table_name", "action_type"});
  }
  QMap<QString, qint64> counts() {
    QMap<QString, qint64> out;
    // Take this before and after an action: equal maps show that none of the four tables gained or
    // lost rows on balance, though not that existing rows were left unchanged.
    for (const char* table : {"customer_history_events", "financial_transactions", "debt_records", "local_sync_queue"})
      out.insert(QString::fromLatin1(table), managertest::count(db(), QString::fromLatin1(table)));
    return out;
  }

  Json part(const char* method, const QString& account, double amount, const char* currency = "TRY") const {
    // One amount fills all three amount fields, so 250 in "USD" also counts as 250 in the base
    // currency; no rate is applied.
    return sales::cash_part({.method_type = QString::fromLatin1(method),
                             .account_id = account,
                             .account_name = QStringLiteral("hesap"),
                             .amount = amount,
                             .currency = QString::fromLatin1(currency),
                             .amount_base = amount,
                             .base_amount = amount});
  }

  struct Seen {
    bool acted = false;  // the closer found a dialog
    bool opened = false;
    double total = 0.0;
    QString currency;
    // Starts as true so that a false reading can only come from a payment dialog that was really
    // inspected.
    bool credit_offered = true;
    bool accepted = false;
  };
  // Hands `parts` to the next payment dialog and presses OK; cancels it for none.
  std::shared_ptr<Seen> pay(const std::vector<Json>& parts) {
    // Shared with the closure, which runs after pay() has returned; both hold the result, so it
    // outlives whichever finishes first. Call pay() before the step that opens the dialog.
    auto seen = std::make_shared<Seen>();
    on_next_modal([seen, parts](QWidget* modal) {
      seen->acted = true;
      auto* d = dynamic_cast<counter::PaymentDialog*>(modal);
      // Some other dialog came up: it is dismissed so that its modal loop ends, and the test sees
      // acted set with opened still false.
      if (!d) {
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      seen->opened = true;
      seen->total = d->total_amount;
      seen->currency = d->display_currency;
      seen->credit_offered = !d->credit_checkbox->isHidden() && d->credit_checkbox->isEnabled();
      if (parts.empty()) {
        d->reject();
        return;
      }
      // Each part is copied into a Json of its own. The list is filled directly, past the dialog's
      // input fields, so the table and the totals are refreshed by hand before OK is pressed.
      for (const Json& p : parts) d->payments.push_back(std::make_shared<Json>(p));
      d->_update_payments_table();
      d->_update_totals();
      d->buttons->button(QDialogButtonBox::Ok)->click();
      // Acceptance is read from the dialog having closed. If OK was disabled or refused the parts,
      // the dialog is still visible; accepted stays false and the reject lets the modal loop end.
      seen->accepted = !d->isVisible();
      if (d->isVisible()) d->reject();
    });
    return seen;
  }

  QString last_box() {
    const auto& calls = prompts().calls();
    return calls.isEmpty() ? QString() : calls.last().title + QStringLiteral(" / ") + calls.last().text;
  }
  qsizetype boxes() { return prompts().calls().size(); }
  // Needs at least one shown text, because last() may not be called on an empty list; last_box()
  // covers the empty case itself.
  QString status() const { return testsupport::shown_texts(*win).last(); }
};

}  // namespace debttest
