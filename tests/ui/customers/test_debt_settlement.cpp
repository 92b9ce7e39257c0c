// Receivables and payables on a signed-in window over the real server: the two tables and their
// open-balance labels, a money debt and a product debt closed in money through the payment dialog
// (exact rows written, every refusal writing nothing), and the quick payment spread over a person's
// open money debts in one transaction.

#include "debt_settlement_fixture.h"

#include "modules/crm/debt_settlement.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/money/money_widgets.h"

#include <QBrush>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>

namespace {

using namespace debttest;
using core::db::DebtRecord;
using sales::Json;
using testsupport::on_next_modal;

// ---- the two tables and their labels ----

class DebtTables : public DebtSettlement {
 protected:
  // The fixture makes and owns the widgets, and the window's widget struct is pointed at them. The
  // accounts display then reads its filter from, and writes into, objects the test can inspect
  // directly.
  void SetUp() override {
    DebtSettlement::SetUp();
    combo = std::make_unique<QComboBox>();
    // Besides the two people, the list holds near misses of one name: lower case, a trailing blank
    // and an empty text. The combo is not editable, so each text that show() selects has to be an
    // item here.
    combo->addItems({QStringLiteral("Tümünü Göster"), AYSE, ZEYNEP, QStringLiteral("ayşe yılmaz"),
                     AYSE + QLatin1Char(' '), QString()});
    receivables = std::make_unique<QTableWidget>(0, 6);
    payables = std::make_unique<QTableWidget>(0, 6);
    receivables_label = std::make_unique<QLabel>();
    payables_label = std::make_unique<QLabel>();
    testsupport::part<CustomersWidgets>(*win).accounts_person_combo = combo.get();
    testsupport::part<CustomersWidgets>(*win).receivables_table = receivables.get();
    testsupport::part<CustomersWidgets>(*win).payables_table = payables.get();
    testsupport::part<CustomersWidgets>(*win).receivables_summary_label = receivables_label.get();
    testsupport::part<CustomersWidgets>(*win).payables_summary_label = payables_label.get();
  }

  // A cell without an item reads as "∅", which keeps it apart from a cell whose text is empty.
  static QStringList row(const QTableWidget& table, int r) {
    QStringList out;
    for (int c = 0; c < table.columnCount(); ++c) out << (table.item(r, c) ? table.item(r, c)->text() : QString("∅"));
    return out;
  }
  // Names the colour of a whole row. It gives "default" when the first cell has no colour of its
  // own and "mixed" when another cell differs from the first, so a row coloured in part cannot
  // pass as gray or red.
  static QString colour(const QTableWidget& table, int r) {
    const QTableWidgetItem* first = table.item(r, 0);
    // The raw role is read because foreground() returns a default brush when none was set, which
    // would hide the difference between "no colour" and a colour.
    const QVariant brush = first ? first->data(Qt::ForegroundRole) : QVariant();
    if (!brush.isValid()) return QStringLiteral("default");
    const QColor c = brush.value<QBrush>().color();
    for (int col = 1; col < 6; ++col)
      if (table.item(r, col)->foreground().color() != c) return QStringLiteral("mixed");
    return c == QColor(QStringLiteral("gray")) ? QStringLiteral("gray")
           : c == QColor(QStringLiteral("red")) ? QStringLiteral("red")
                                                : c.name();
  }
  // On a combo that is not editable, setCurrentText() ignores a text missing from the list and
  // keeps the old choice. The assertion catches that before the display is refreshed with the
  // wrong filter.
  void show(const QString& filter) {
    combo->setCurrentText(filter);
    ASSERT_EQ(combo->currentText(), filter);
    testsupport::part<crm::CRMManager>(*win).update_accounts_tab_display();
  }

  std::unique_ptr<QComboBox> combo;
  std::unique_ptr<QTableWidget> receivables, payables;
  std::unique_ptr<QLabel> receivables_label, payables_label;
};

TEST_F(DebtTables, FilterCellsAndLabels) {
  // The word expected in the type column for money debts. The product debt is expected to show
  // "Product".
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("cash"), QStringLiteral("Nakit"));
  // 1250 with 250 paid leaves the 1,000 TRY expected in the last column and in the label.
  const DebtRecord cash = add({.total = 1250, .paid = 250, .description = "Kolye"});
  // 2.5 pieces with 1 settled leave 1.5. Quantities are shown with three decimals, hence "2.500"
  // and "1.500".
  const DebtRecord product = add({.debt_type = "Product", .date = "06.03.2024", .product = "Bilezik", .quantity = 2.5,
                                  .paid_quantity = 1});
  add({.total = 300.5, .currency = "EUR", .date = "01.03.2024"});
  // A paid debt stays in the table, gray and with "0" open, but adds nothing to the summary label.
  add({.total = 80, .paid = 80, .date = "02.03.2024", .is_paid = true});
  add({.record_type = "Payable", .total = 40, .currency = "USD", .person = ZEYNEP});

  show(QStringLiteral("Tümünü Göster"));
  // The four rows come newest first, 6, 5, 2 and 1 March, although they were added in another
  // order.
  ASSERT_EQ(receivables->rowCount(), 4);
  EXPECT_EQ(row(*receivables, 0), (QStringList{AYSE, "06.03.2024", "", "Product", "2.500 Bilezik", "1.500 Bilezik"}));
  // The first cell carries the debt's id as user data, which ties a displayed row to its record.
  EXPECT_EQ(receivables->item(0, 0)->data(Qt::UserRole).toString(), product.id);
  EXPECT_EQ(row(*receivables, 1), (QStringList{AYSE, "05.03.2024", "Kolye", "Nakit", "1,250 TRY", "1,000 TRY"}));
  EXPECT_EQ(receivables->item(1, 0)->data(Qt::UserRole).toString(), cash.id);
  EXPECT_EQ(row(*receivables, 2), (QStringList{AYSE, "02.03.2024", "", "Nakit", "80 TRY", "0"}));
  EXPECT_EQ(colour(*receivables, 2), "gray");
  EXPECT_EQ(row(*receivables, 3), (QStringList{AYSE, "01.03.2024", "", "Nakit", "300.50 EUR", "300.50 EUR"}));
  ASSERT_EQ(payables->rowCount(), 1);
  EXPECT_EQ(row(*payables, 0), (QStringList{ZEYNEP, "05.03.2024", "", "Nakit", "40 USD", "40 USD"}));
  // Open money is summed per currency and never across currencies, with products on a line of
  // their own. Expected are 300.50 EUR and 1,000 TRY, without the paid 80 and without the payable.
  EXPECT_EQ(receivables_label->text(),
            "<b>Toplam Alacak Bakiyesi</b><br>300.50 EUR | 1,000 TRY<br>1.500 Bilezik");
  EXPECT_EQ(payables_label->text(), "<b>Toplam Borç Bakiyesi</b><br>40 USD");

  show(ZEYNEP);
  EXPECT_EQ(receivables->rowCount(), 0);
  EXPECT_EQ(payables->rowCount(), 1);
  // With nothing open the label still shows its heading, followed by a plain 0.
  EXPECT_EQ(receivables_label->text(), "<b>Toplam Alacak Bakiyesi</b><br>0");

  // The filter compares the name exactly: another case, a trailing blank or an empty text finds
  // nobody, and does not fall back to showing everyone.
  for (const QString& other : {QStringLiteral("ayşe yılmaz"), AYSE + QLatin1Char(' '), QString()}) {
    show(other);
    EXPECT_EQ(receivables->rowCount(), 0) << other.toStdString();
    EXPECT_EQ(payables->rowCount(), 0) << other.toStdString();
    EXPECT_EQ(payables_label->text(), "<b>Toplam Borç Bakiyesi</b><br>0");
  }
}

TEST_F(DebtTables, OrderAndColours) {
  // The real current date, because whether a debt is overdue depends on the day the test runs.
  const QDate today = QDate::currentDate();
  std::vector<DebtRecord> records;
  // Builds a record with a chosen creation time, which decides the order between debts of the same
  // date. The records go straight to the table filler, in a different order from the expected one.
  const auto with = [&](const char* date, const char* created, const QString& due, bool paid, const char* text) {
    DebtRecord r = make_debt({.total = 10, .date = date, .description = text, .is_paid = paid, .due = due});
    r.created_at = QString::fromLatin1(created);
    records.push_back(r);
  };
  with("", "2024-03-09 10:00:00", {}, false, "no date");
  // Due today is not yet overdue, so it must keep the default colour. The next record, due one day
  // earlier, turns red.
  with("05.03.2024", "2024-03-05 09:00:00", display_date(today), false, "due today");
  with("05.03.2024", "2024-03-05 11:00:00", display_date(today.addDays(-1)), false, "due yesterday");
  // Paid wins over overdue: the row is gray although its due date passed a year ago.
  with("07.03.2024", "2024-03-07 09:00:00", display_date(today.addYears(-1)), true, "paid, due last year");
  // A due date in year-month-day form is not taken as overdue, though the day itself is in the
  // past, so the row stays uncoloured.
  with("06.03.2024", "2024-03-06 09:00:00", QStringLiteral("2024-05-01"), false, "other form");
  with("bozuk", "2024-03-10 09:00:00", {}, false, "unreadable");

  // Expected order: 7 March, 6 March, then the two of 5 March with the one created at 11:00 ahead
  // of 09:00, and last the two without a usable date, created on 10 and 9 March.
  testsupport::part<crm::CRMManager>(*win)._populate_debt_table(receivables.get(), records);
  QStringList order;
  for (int r = 0; r < receivables->rowCount(); ++r)
    order << receivables->item(r, 2)->text() + QLatin1Char('=') + colour(*receivables, r);
  // Unreadable dates count as the earliest, newest creation first among them.
  EXPECT_EQ(order, (QStringList{"paid, due last year=gray", "other form=default", "due yesterday=red",
                                "due today=default", "unreadable=default", "no date=default"}));
}

TEST_F(DebtTables, SummaryThresholdsAndEscaping) {
  // Each record tries one reason to be left out of the summary: 0.01 in money, an overpaid debt of
  // 5 with 9 paid, a quantity of 0.001, a product without a name and a paid debt. What remains is
  // 0.02 USD and the two bracelets.
  const std::vector<DebtRecord> records{
      make_debt({.total = 0.01, .currency = "TRY"}),
      make_debt({.total = 0.02, .currency = "USD"}),
      make_debt({.total = 5, .paid = 9, .currency = "EUR"}),
      make_debt({.debt_type = "Product", .product = "Çeyrek", .quantity = 0.001}),
      make_debt({.debt_type = "Product", .quantity = 4}),
      make_debt({.debt_type = "Product", .product = "<b>Bilezik & Co</b>", .quantity = 2}),
      make_debt({.total = 500, .currency = "GBP", .is_paid = true}),
  };
  testsupport::part<crm::CRMManager>(*win)._update_account_summary_label(receivables_label.get(),
                                                                         QStringLiteral("Alacak"), records);
  // The label is rich text, so a product name holding tags has to be escaped. Otherwise it would
  // be rendered as markup instead of shown as typed.
  EXPECT_EQ(receivables_label->text(), "<b>Alacak</b><br>0.02 USD<br>2.000 &lt;b&gt;Bilezik &amp; Co&lt;/b&gt;");
  EXPECT_EQ(receivables_label->textFormat(), Qt::RichText);

  // An overpaid debt alone gives 0, not minus 4, and does not lower what others owe.
  testsupport::part<crm::CRMManager>(*win)._update_account_summary_label(
      receivables_label.get(), QStringLiteral("Alacak"), {make_debt({.total = 5, .paid = 9, .currency = "EUR"})});
  EXPECT_EQ(receivables_label->text(), "<b>Alacak</b><br>0");
}

TEST_F(DebtTables, LongListArrivesInBatches) {
  std::vector<DebtRecord> records;
  for (int i = 0; i < 250; ++i) records.push_back(make_debt({.total = double(i + 1)}));
  testsupport::part<crm::CRMManager>(*win)._populate_debt_table(receivables.get(), records);
  // The row count is right at once, while the cells of later rows are still missing. Code that
  // reads this table straight after filling it has to expect null items.
  ASSERT_EQ(receivables->rowCount(), 250);
  // Rows 0 to 99 are filled before the call returns, and row 100 is the first one left for later.
  EXPECT_NE(receivables->item(99, 0), nullptr);
  EXPECT_EQ(receivables->item(100, 0), nullptr) << "later batches come from the event loop";
  // Waits on the last cell of the last row, so the whole list is in place. The minute is an upper
  // limit, and the wait ends as soon as the cell exists.
  ASSERT_TRUE(QTest::qWaitFor([&] { return receivables->item(249, 5) != nullptr; }, 60000));
  // 36 characters is the length of a UUID written with hyphens, so the last row carries a full id
  // too.
  EXPECT_EQ(receivables->item(249, 0)->data(Qt::UserRole).toString().size(), 36);
}

// ---- a money debt closed through the payment dialog ----

TEST_F(DebtSettlement, CashDebtSettledAsTable) {
  // An unchecked box for the case that must not touch the till. The other cases pass null, meaning
  // no box is there, and are expected to write the money movements.
  QCheckBox switch_off;
  switch_off.setChecked(false);
  struct Case {
    const char* name;
    DebtFields debt;
    std::vector<Json> parts;
    QCheckBox* affect_cash;
    double offered;
    const char* dialog_currency;  // empty: the display currency
    QStringList movements;        // account|type|amount|currency|base|description|related
    QStringList ledger;
    // Amount paid, paid flag, payment date and quantity paid, joined by bars.
    QString debt_after;
    QStringList queued;
  };
  const QString today = iso_today();
  // The debt of 1000 already had 400 paid. The payment of 600 closes it, so the amount paid ends
  // at 1000 and not at 600.
  const QString paid_1000 = QStringLiteral("1000|1|%1|0").arg(today);
  const QString paid_600 = QStringLiteral("600|1|%1|0").arg(today);
  // The expected order of writing for two parts: each part stores its movement and then its ledger
  // line, and the debt is updated once at the end.
  const QStringList two_parts{"financial_transactions|ADD", "customer_history_events|ADD", "financial_transactions|ADD",
                              "customer_history_events|ADD", "debt_records|UPDATE"};
  // In the expected rows "@" stands for the id of the debt made in the loop and "@DC" for the
  // display currency, since neither is known here. A receivable gives Income and fills the credit
  // side of the ledger, a payable gives Expense and fills the debit side.
  const Case cases[] = {
      {"receivable of 1000 USD with 400 paid",
       {.total = 1000, .paid = 400, .currency = "USD", .description = "Kolye"},
       {part("cash", cash_id, 600, "USD")},
       nullptr,
       600,
       "USD",
       {cash_id + "|Income|600|USD|600|Ayşe Yılmaz - Tahsilat (Kolye)|@"},
       {"Ayşe Yılmaz|Tahsilat|0|600|USD|Kolye|" + cash_id},
       paid_1000,
       {"financial_transactions|ADD", "customer_history_events|ADD", "debt_records|UPDATE"}},
      {"cash 300 and card 300",
       {.total = 600},
       {part("cash", cash_id, 300), part("card", card_id, 300)},
       nullptr,
       600,
       "TRY",
       {card_id + "|Income|300|TRY|300|Ayşe Yılmaz - Tahsilat (Borç kapatma)|@",
        cash_id + "|Income|300|TRY|300|Ayşe Yılmaz - Tahsilat (Borç kapatma)|@"},
       {"Ayşe Yılmaz|Tahsilat|0|300|TRY|Borç kapatma|" + card_id,
        "Ayşe Yılmaz|Tahsilat|0|300|TRY|Borç kapatma|" + cash_id},
       paid_600,
       two_parts},
      {"a payable",
       {.record_type = "Payable", .total = 600},
       {part("cash", cash_id, 300), part("card", card_id, 300)},
       nullptr,
       600,
       "TRY",
       {card_id + "|Expense|300|TRY|300|Ayşe Yılmaz - Ödeme (Borç kapatma)|@",
        cash_id + "|Expense|300|TRY|300|Ayşe Yılmaz - Ödeme (Borç kapatma)|@"},
       {"Ayşe Yılmaz|Ödeme|300|0|TRY|Borç kapatma|" + card_id, "Ayşe Yılmaz|Ödeme|300|0|TRY|Borç kapatma|" + cash_id},
       paid_600,
       two_parts},
      {"affect-cash off, an unknown account passes",
       {.total = 600},
       {part("cash", QStringLiteral("gone"), 600)},
       &switch_off,
       600,
       "TRY",
       {},
       {"Ayşe Yılmaz|Tahsilat|0|600|TRY|Borç kapatma|-"},
       paid_600,
       {"customer_history_events|ADD", "debt_records|UPDATE"}},
      {"no currency on the debt",
       {.total = 600, .currency = ""},
       {part("cash", cash_id, 600, "")},
       nullptr,
       600,
       "",
       {cash_id + "|Income|600|@DC|600|Ayşe Yılmaz - Tahsilat (Borç kapatma)|@"},
       {"Ayşe Yılmaz|Tahsilat|0|600|@DC|Borç kapatma|" + cash_id},
       paid_600,
       {"financial_transactions|ADD", "customer_history_events|ADD", "debt_records|UPDATE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before each case, so the expected lists can name complete table contents.
    db().execute(QStringLiteral("DELETE FROM financial_transactions"));
    db().execute(QStringLiteral("DELETE FROM customer_history_events"));
    db().execute(QStringLiteral("DELETE FROM debt_records"));
    const DebtRecord debt = add(c.debt);
    // Cleared after the debt is added, so that queued() shows what the payment wrote and nothing
    // from the set-up.
    db().execute(QStringLiteral("DELETE FROM local_sync_queue"));
    testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = c.affect_cash;
    // A part without its currency takes the dialog's.
    std::vector<Json> parts = c.parts;
    for (Json& p : parts)
      if (p.value("currency", std::string()).empty()) p.erase("currency");
    const auto seen = pay(parts);
    testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_debt(debt);

    const QString dc = testsupport::part<AppServices>(*win).display_currency;
    const auto fill = [&](QStringList rows) {
      // The order of the two replacements matters. "|@DC" also contains "|@", so replacing that
      // first would turn "|600|@DC|" into the debt's id followed by "DC".
      for (QString& r : rows) r.replace(QStringLiteral("@DC"), dc).replace(QStringLiteral("|@"), "|" + debt.id);
      return rows;
    };
    ASSERT_TRUE(seen->opened);
    EXPECT_TRUE(seen->accepted);
    EXPECT_FALSE(seen->credit_offered);
    EXPECT_DOUBLE_EQ(seen->total, c.offered);
    // An empty expectation means the dialog must fall back to the window's display currency.
    EXPECT_EQ(seen->currency, *c.dialog_currency ? QString::fromLatin1(c.dialog_currency) : dc);
    EXPECT_EQ(last_box(), QString());
    QStringList got_movements;
    // The last field, the date, is cut off here and checked by itself below.
    for (const QString& m : movements()) got_movements << m.section(QLatin1Char('|'), 0, 6);
    // Both sides are sorted because the rows begin with account ids, so the literal order of cash
    // and card in the table above need not be the sorted one.
    got_movements.sort();
    QStringList want_movements = fill(c.movements);
    want_movements.sort();
    EXPECT_EQ(got_movements, want_movements);
    for (const QString& m : movements()) EXPECT_EQ(m.section(QLatin1Char('|'), 7), iso_today());
    QStringList got_ledger = ledger();
    got_ledger.sort();
    QStringList want_ledger = fill(c.ledger);
    want_ledger.sort();
    EXPECT_EQ(got_ledger, want_ledger);
    EXPECT_EQ(debt_row(debt.id), c.debt_after);
    EXPECT_EQ(queued(), c.queued);
    EXPECT_EQ(status(), "Borç/alacak ödemesi işlendi ve kasa/kart kayıtlarına yazıldı.");
    // Forgets the boxes shown so far, so the next case's check for no box cannot be disturbed by
    // this one.
    testsupport::shown_texts(*win).clear();
  }
  // `switch_off` is local to this test and the window belongs to the fixture, so the window must
  // not keep a pointer to it.
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = nullptr;
}

TEST_F(DebtSettlement, CashDebtRefusalsWriteNothing) {
  const DebtRecord debt = add({.total = 600});
  const auto before = counts();
  struct Case {
    const char* name;
    std::vector<Json> parts;
    const char* error;
  };
  // A credit part is refused for its type even with an amount of 0, and even though the cash part
  // before it already covers the debt.
  Json credit = part("cash", cash_id, 0);
  credit["method_type"] = "On Credit";
  Json product = part("cash", cash_id, 100);
  product["method_type"] = "product";
  Json zero = part("cash", cash_id, 0);
  // The first case puts a valid part ahead of the bad one, so something may already be written
  // when the refusal comes. Zero parts are not an error by themselves, but a payment made of
  // nothing else is.
  const Case cases[] = {
      {"an account without manager after a valid part", {part("cash", cash_id, 300), part("card", "gone", 300)},
       crm::kAccountNotFound},
      {"a credit part of 0", {part("cash", cash_id, 600), credit}, crm::kCreditPartRefused},
      {"a product part", {product}, crm::kOnlyCashOrCard},
      {"only zero parts", {zero, zero}, crm::kNoValidPayment},
      {"no part", {}, crm::kNoValidPayment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sales::PaymentParts parts;
    for (const Json& p : c.parts) parts.push_back(std::make_shared<Json>(p));
    QString error;
    try {
      // The posting writes through the cursor of a transaction opened by its caller. Its exception
      // has to pass out of the scope for everything written so far to be rolled back, which is why
      // it is caught outside.
      testsupport::part<AppServices>(*win).data_manager->db.transaction_scope([&](core::Cursor& cursor) {
        testsupport::part<crm::CRMManager>(*win)._post_cash_card_breakdown_for_debt(
            {.debt_record = debt,
             .payment_breakdown = parts,
             .default_currency = QStringLiteral("TRY"),
             .description = QString(),
             .cursor = cursor});
      });
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    // If nothing was thrown the text is still empty, and the comparison fails.
    EXPECT_EQ(error, QString::fromUtf8(c.error));
    EXPECT_EQ(counts(), before);
  }

  // The whole path: the box names the refusal and nothing stays.
  pay({part("cash", cash_id, 300), part("card", "gone", 300)});
  testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_debt(debt);
  EXPECT_EQ(last_box(), "Hata / Ödeme işlenemedi: Seçilen kasa/kart hesabı bulunamadı.");
  EXPECT_EQ(counts(), before);
  // Nothing paid, not closed, no payment date and no quantity.
  EXPECT_EQ(debt_row(debt.id), "0|0||0");

  // A debt that is gone by the time it is updated.
  db().execute(QStringLiteral("DELETE FROM debt_records WHERE id = %s"), {debt.id});
  const auto without_debt = counts();
  pay({part("cash", cash_id, 600)});
  testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_debt(debt);
  EXPECT_EQ(last_box(), "Hata / Ödeme işlenemedi: Borç kaydı bulunamadı.");
  EXPECT_EQ(counts(), without_debt);

  // Nothing open: a box and no dialog. The waiting closer then cancels the dialog of an open debt,
  // which writes nothing and says nothing.
  for (const DebtFields& closed : {DebtFields{.total = 10, .paid = 9.9995}, DebtFields{.total = 10, .paid = 12},
                                 DebtFields{.total = 0}}) {
    const auto seen = pay({});
    const qsizetype before_boxes = boxes();
    // Never stored: the open amount is worked out from the record handed in, and the refusal comes
    // before any dialog.
    testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_debt(make_debt(closed));
    EXPECT_FALSE(seen->opened);
    EXPECT_EQ(boxes(), before_boxes + 1);
    EXPECT_EQ(last_box(), "Bilgi / Bu kayıt zaten kapatılmış görünüyor.");
    testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_debt(add({.total = 50}));
    EXPECT_TRUE(seen->opened);
    EXPECT_EQ(boxes(), before_boxes + 1);
  }
  // Just these two tables are compared, because each round of the loop added a debt of its own and
  // the full counts differ for that reason.
  EXPECT_EQ(counts().value("financial_transactions"), without_debt.value("financial_transactions"));
  EXPECT_EQ(counts().value("customer_history_events"), without_debt.value("customer_history_events"));
}

// The cases above put their parts in through pay(). Here the amount is typed and the dialog's own
// controls build the part, so the way from the entry field to the stored rows is covered as well.
TEST_F(DebtSettlement, RealDialogFilledAndAccepted) {
  const DebtRecord debt = add({.total = 1000, .paid = 400, .currency = "TRY"});
  // Shared because the closer runs later, inside the dialog's modal loop. It stays false if a
  // different modal comes up or the dialog does not close on OK.
  auto done = std::make_shared<bool>(false);
  on_next_modal([done](QWidget* modal) {
    auto* d = dynamic_cast<counter::PaymentDialog*>(modal);
    if (!d) return;
    // Exactly the open rest, 1000 less the 400 already paid.
    d->cash_amount_entry->setText(QStringLiteral("600"));
    d->_add_payment_part();
    d->buttons->button(QDialogButtonBox::Ok)->click();
    *done = !d->isVisible();
    // Closes a dialog that declined the payment, since the call below returns only when it is
    // gone.
    if (d->isVisible()) d->reject();
  });
  testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_debt(debt);
  EXPECT_TRUE(*done);
  EXPECT_EQ(debt_row(debt.id), QStringLiteral("1000|1|%1|0").arg(iso_today()));
  EXPECT_EQ(movements().size(), 1);
  EXPECT_EQ(ledger().size(), 1);
}

// ---- a product debt closed in money ----

TEST_F(DebtSettlement, CashEquivalentAsTable) {
  struct Case {
    const char* name;
    DebtFields debt;
    // The money agreed for the goods, given by the caller. The dialog must ask for this sum,
    // whatever value the debt itself records.
    double amount;
    std::vector<Json> parts;
    QStringList movements;
    QStringList ledger;
    QString debt_after;
  };
  const QString today = iso_today();
  const QString text = QStringLiteral("Bilezik borcu nakit karşılığı ile kapatıldı.");
  // The movement always carries the money received, but the debt's paid amount depends on its
  // recorded value. Without one it becomes the sum paid, 850, and with a value of 700 it stops at
  // 700. The quantity paid ends at the full quantity, so 4 of 10 becomes 10, not 6.
  const Case cases[] = {
      {"no money value recorded",
       {.debt_type = "Product", .total = 0, .product = "Bilezik", .quantity = 2},
       850,
       {part("cash", cash_id, 850)},
       {cash_id + "|Income|850|TRY|850|Ayşe Yılmaz - Tahsilat (" + text + ")"},
       {"Ayşe Yılmaz|Tahsilat|0|850|TRY|" + text + "|" + cash_id},
       "850|1|" + today + "|2"},
      {"a money value of 700",
       {.debt_type = "Product", .total = 700, .product = "Bilezik", .quantity = 2},
       850,
       {part("cash", cash_id, 850)},
       {cash_id + "|Income|850|TRY|850|Ayşe Yılmaz - Tahsilat (" + text + ")"},
       {"Ayşe Yılmaz|Tahsilat|0|850|TRY|" + text + "|" + cash_id},
       "700|1|" + today + "|2"},
      {"4 of 10 settled in product",
       {.debt_type = "Product", .product = "Bilezik", .quantity = 10, .paid_quantity = 4},
       300,
       {part("cash", cash_id, 300)},
       {cash_id + "|Income|300|TRY|300|Ayşe Yılmaz - Tahsilat (" + text + ")"},
       {"Ayşe Yılmaz|Tahsilat|0|300|TRY|" + text + "|" + cash_id},
       "300|1|" + today + "|10"},
      {"a payable in two parts",
       {.record_type = "Payable", .debt_type = "Product", .product = "Bilezik", .quantity = 1},
       1000,
       {part("cash", cash_id, 400), part("card", card_id, 600)},
       {card_id + "|Expense|600|TRY|600|Ayşe Yılmaz - Ödeme (" + text + ")",
        cash_id + "|Expense|400|TRY|400|Ayşe Yılmaz - Ödeme (" + text + ")"},
       {"Ayşe Yılmaz|Ödeme|400|0|TRY|" + text + "|" + cash_id, "Ayşe Yılmaz|Ödeme|600|0|TRY|" + text + "|" + card_id},
       "1000|1|" + today + "|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Movements and ledger are emptied for each case because both are compared whole. Debts may
    // pile up, as each is read by its own id.
    db().execute(QStringLiteral("DELETE FROM financial_transactions"));
    db().execute(QStringLiteral("DELETE FROM customer_history_events"));
    const DebtRecord debt = add(c.debt);
    const auto seen = pay(c.parts);
    testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_equivalent(debt, c.amount);
    ASSERT_TRUE(seen->opened);
    EXPECT_TRUE(seen->accepted);
    EXPECT_DOUBLE_EQ(seen->total, c.amount);
    // The agreed sum has no currency of its own and is asked for in the display currency.
    EXPECT_EQ(seen->currency, testsupport::part<AppServices>(*win).display_currency);
    EXPECT_EQ(last_box(), QString());
    QStringList got;
    // Keeps the fields up to the description, leaving out the related id and the date.
    for (const QString& m : movements()) got << m.section(QLatin1Char('|'), 0, 5);
    got.sort();
    QStringList want = c.movements;
    want.sort();
    EXPECT_EQ(got, want);
    QStringList got_ledger = ledger();
    got_ledger.sort();
    QStringList want_ledger = c.ledger;
    want_ledger.sort();
    EXPECT_EQ(got_ledger, want_ledger);
    EXPECT_EQ(debt_row(debt.id), c.debt_after);
    EXPECT_EQ(status(), "Ürün borcu nakit olarak kapatıldı. Kasa/kart kayıtları işlendi.");
  }

  // The same path with an account that has no manager: the box names the reason, and the product
  // debt stays open with no money and no quantity settled.
  const DebtRecord open_debt = add({.debt_type = "Product", .product = "Bilezik", .quantity = 3});
  const auto before = counts();
  pay({part("cash", QStringLiteral("gone"), 500)});
  testsupport::part<crm::CRMManager>(*win)._open_payment_dialog_for_cash_equivalent(open_debt, 500);
  EXPECT_EQ(last_box(), "Hata / Ödeme işlenemedi: Seçilen kasa/kart hesabı bulunamadı.");
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(debt_row(open_debt.id), "0|0||0");
}

// ---- quick payment ----

class QuickPayment : public DebtSettlement {
 protected:
  // Builds the quick payment form by hand and points the window at it. The account combo is set in
  // the money widgets and the rest in the customer widgets, so both structs have to be filled
  // before run() is used.
  void SetUp() override {
    DebtSettlement::SetUp();
    person = std::make_unique<QComboBox>();
    // Editable, so that run() can type names that are in no list, with blanks around them or in
    // another case.
    person->setEditable(true);
    amount = std::make_unique<QLineEdit>();
    currency = std::make_unique<QComboBox>();
    // The empty entry lets a test pay without naming a currency.
    currency->addItems({QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                        QString()});
    desc = std::make_unique<QLineEdit>();
    account = std::make_unique<QComboBox>();
    // The item data is the pair of account type and id, which is also how run() finds an account
    // again.
    account->addItem(QStringLiteral("Nakit - Çekmece"), QStringList{QStringLiteral("cash"), cash_id});
    account->addItem(QStringLiteral("Kart - Ziraat POS"), QStringList{QStringLiteral("card"), card_id});
    // An account that can be chosen on the form but that no manager knows.
    account->addItem(QStringLiteral("Kasa - Silinmiş"), QStringList{QStringLiteral("cash"), QStringLiteral("gone")});
    testsupport::part<CustomersWidgets>(*win).quick_acc_person_combo = person.get();
    testsupport::part<CustomersWidgets>(*win).quick_acc_payment_amount = amount.get();
    testsupport::part<CustomersWidgets>(*win).quick_acc_payment_currency = currency.get();
    testsupport::part<CustomersWidgets>(*win).quick_acc_payment_desc = desc.get();
    testsupport::part<MoneyWidgets>(*win).quick_acc_account_combo = account.get();
  }
  // `account_index`: 0 the cash account, 1 the card, 2 one without manager, -1 none chosen. Looked
  // up by data: the window refills the account combo after every posting.
  void run(const QString& who, const char* value, const char* record_type = "Receivable", int account_index = 0,
           const char* code = "TRY", const char* description = "") {
    person->setEditText(who);
    amount->setText(QString::fromLatin1(value));
    currency->setCurrentText(QString::fromLatin1(code));
    ASSERT_EQ(currency->currentText(), QString::fromLatin1(code));
    desc->setText(QString::fromUtf8(description));
    const QStringList choices[] = {{QStringLiteral("cash"), cash_id},
                                   {QStringLiteral("card"), card_id},
                                   {QStringLiteral("cash"), QStringLiteral("gone")}};
    // Index -1 clears the choice, which must lead to the request to choose an account.
    if (account_index < 0) {
      account->setCurrentIndex(-1);
    } else {
      const QStringList& data = choices[account_index];
      // A refill of the combo can drop the entry for the unknown account, so a missing choice is
      // added back before it is selected.
      if (account->findData(data) < 0) account->addItem(QStringLiteral("Hesap"), data);
      account->setCurrentIndex(account->findData(data));
    }
    testsupport::part<crm::CRMManager>(*win)._handle_quick_payment(QString::fromLatin1(record_type));
  }
  // Amount paid, paid flag and payment date, without the quantity, which says nothing about a
  // money debt.
  QString paid(const DebtRecord& debt) { return debt_row(debt.id).section(QLatin1Char('|'), 0, 2); }

  std::unique_ptr<QComboBox> person, currency, account;
  std::unique_ptr<QLineEdit> amount, desc;
};

// The open debts add up to 150. A payment may exceed that by one hundredth and no more: 150.02 is
// refused and 150.01 is taken.
TEST_F(QuickPayment, CapAndRowsWritten) {
  const DebtRecord a = add({.total = 100});
  const DebtRecord b = add({.total = 50, .date = "06.03.2024"});
  const auto before = counts();
  run(AYSE, "150.02");
  EXPECT_EQ(last_box(), "Uyarı / Tahsilat tutarı açık alacak toplamını aşıyor.");
  EXPECT_EQ(counts(), before);
  // A refusal leaves the typed amount in place to be corrected, whereas a stored payment clears it
  // further down.
  EXPECT_EQ(amount->text(), "150.02");

  db().execute(QStringLiteral("DELETE FROM local_sync_queue"));
  const qsizetype before_boxes = boxes();
  // Blanks around the name are ignored when the debts are looked up, but the field keeps the text
  // as typed.
  run(QStringLiteral("  ") + AYSE + QStringLiteral(" "), "150.01");
  EXPECT_EQ(boxes(), before_boxes) << last_box().toStdString();
  const QString today = iso_today();
  // Each debt receives its own total and no more. The extra hundredth goes to neither, though the
  // movement and the ledger record the full 150.01.
  EXPECT_EQ(paid(a), "100|1|" + today);
  EXPECT_EQ(paid(b), "50|1|" + today);
  const QStringList moved = movements();
  ASSERT_EQ(moved.size(), 1);
  EXPECT_EQ(moved[0], cash_id + "|Income|150.01|TRY|150.01|Borç ödemesi - Ayşe Yılmaz||" + today);
  EXPECT_EQ(ledger(), QStringList{"Ayşe Yılmaz|Borç ödemesi - |0|150.01|TRY|cash - Nakit - Çekmece|" + cash_id});
  // One payment gives one movement and one ledger line, however many debts it is spread over, and
  // then one update for each debt it reached.
  EXPECT_EQ(queued(), (QStringList{"financial_transactions|ADD", "customer_history_events|ADD",
                                   "debt_records|UPDATE", "debt_records|UPDATE"}));
  EXPECT_TRUE(amount->text().isEmpty());
  EXPECT_TRUE(desc->text().isEmpty());
  EXPECT_EQ(person->currentText(), QStringLiteral("  ") + AYSE + QStringLiteral(" "));
  EXPECT_EQ(status(), "Tahsilat alacaklara işlendi.");
}

TEST_F(QuickPayment, AllocationAndWhatIsLeftAlone) {
  const DebtRecord later = add({.total = 100, .date = "12.01.2024"});
  const DebtRecord first = add({.total = 100, .date = "05.03.2024"});  // its text sorts first
  // This and the following three are older by date than `later` but must be passed over: another
  // currency, already paid, a product debt, and a payable.
  const DebtRecord dollars = add({.total = 100, .currency = "USD", .date = "01.01.2024"});
  const DebtRecord settled = add({.total = 100, .paid = 100, .date = "01.01.2024", .is_paid = true});
  const DebtRecord goods = add({.debt_type = "Product", .date = "01.01.2024", .product = "Bilezik", .quantity = 2});
  const DebtRecord payable = add({.record_type = "Payable", .total = 70, .date = "01.01.2024"});

  run(AYSE, "150", "Receivable", 0, "TRY", "Peşinat");
  const QString today = iso_today();
  // 150 fills the first debt with 100 and leaves 50 for the next. That one stays open, so it gets
  // no payment date.
  EXPECT_EQ(paid(first), "100|1|" + today);
  EXPECT_EQ(paid(later), "50|0|");
  EXPECT_EQ(paid(dollars), "0|0|");
  EXPECT_EQ(paid(settled), "100|1|");
  EXPECT_EQ(debt_row(goods.id), "0|0||0");
  EXPECT_EQ(paid(payable), "0|0|");
  // A description typed on the form replaces the default text in the money movement.
  EXPECT_EQ(movements().value(0).section(QLatin1Char('|'), 5, 5), "Peşinat");

  // The other currency alone makes its own total; TRY's rest is 50 now.
  run(AYSE, "100.02", "Receivable", 1, "USD");
  EXPECT_EQ(last_box(), "Uyarı / Tahsilat tutarı açık alacak toplamını aşıyor.");
  run(AYSE, "100", "Receivable", 1, "USD");
  EXPECT_EQ(paid(dollars), "100|1|" + today);
  EXPECT_EQ(paid(later), "50|0|");
  EXPECT_EQ(lines(QStringLiteral("SELECT account_id, currency FROM financial_transactions WHERE currency = 'USD'"),
                  {"account_id", "currency"}),
            QStringList{card_id + "|USD"})
      << "cash " << cash_id.toStdString() << " card " << card_id.toStdString() << " "
      << movements().join("\n").toStdString();

  // A payable: money out, the ledger's debt side.
  run(AYSE, "70", "Payable");
  EXPECT_EQ(paid(payable), "70|1|" + today);
  EXPECT_EQ(status(), "Ödeme borçlara işlendi.");
  EXPECT_EQ(lines(QStringLiteral("SELECT transaction_type FROM financial_transactions WHERE amount = 70"),
                  {"transaction_type"}),
            QStringList{"Expense"});
}

TEST_F(QuickPayment, EmptyCurrencyCountsAsDisplayCurrency) {
  const DebtRecord blank = add({.total = 80, .currency = ""});
  const DebtRecord shown = add({.total = 20, .currency = "EUR"});
  // Changed after the debts were stored, so the blank one takes its meaning at payment time: 80
  // without a currency and 20 in EUR make up the 100 paid.
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("EUR");
  run(AYSE, "100", "Receivable", 0, "EUR");
  EXPECT_EQ(paid(blank).section(QLatin1Char('|'), 0, 1), "80|1")
      << last_box().toStdString();
  EXPECT_EQ(paid(shown).section(QLatin1Char('|'), 0, 1), "20|1");
  // And an empty payment currency stands for it too.
  const DebtRecord more = add({.total = 30, .currency = "EUR"});
  // Both blanks resolve to the display currency, so this payment finds the debt kept in EUR.
  run(AYSE, "30", "Receivable", 0, "");
  EXPECT_EQ(paid(more).section(QLatin1Char('|'), 0, 1), "30|1");
}

TEST_F(QuickPayment, RefusalsWriteNothing) {
  // One debt in TRY and one in USD, so the person has something open, yet nothing in GBP and no
  // payable.
  add({.total = 100});
  add({.total = 100, .currency = "USD"});
  const auto before = counts();
  struct Case {
    const char* name;
    QString who;
    const char* value;
    const char* record_type;
    int account;
    const char* code;
    const char* box;
  };
  // A currency without debts gives the same warning as an unknown name, since in both cases no
  // open debt is found. The name has to match in case, unlike the blanks around it.
  const Case cases[] = {
      {"no person", QStringLiteral("  "), "10", "Receivable", 0, "TRY", "Uyarı / Lütfen bir Kişi seçin."},
      {"name in another case", QStringLiteral("ayşe yılmaz"), "10", "Receivable", 0, "TRY",
       "Uyarı / Bu kişinin açık alacak kaydı bulunamadı."},
      {"no payable", AYSE, "10", "Payable", 0, "TRY", "Uyarı / Bu kişiye açık borç kaydı bulunamadı."},
      {"no debt in that currency", AYSE, "10", "Receivable", 0, "GBP",
       "Uyarı / Bu kişinin açık alacak kaydı bulunamadı."},
      {"account without manager", AYSE, "10", "Receivable", 2, "TRY", "Uyarı / Seçilen kasa/kart hesabı bulunamadı."},
      {"account not chosen", AYSE, "10", "Receivable", -1, "TRY", "Uyarı / Lütfen bir Hesap seçin."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.who, c.value, c.record_type, c.account, c.code);
    EXPECT_EQ(last_box(), QString::fromUtf8(c.box));
    EXPECT_EQ(counts(), before);
    // The amount stays on the form after each refusal.
    EXPECT_EQ(amount->text(), QString::fromLatin1(c.value));
  }
  const qsizetype before_boxes = boxes();
  run(AYSE, "0");
  // Just the number of boxes is checked, as the wording belongs to the amount reader.
  EXPECT_EQ(boxes(), before_boxes + 1) << "the amount reader refuses 0 with its own box";
  EXPECT_EQ(counts(), before);
}

TEST_F(QuickPayment, FailureAtLastDebtUpdateLeavesNothing) {
  add({.total = 100, .date = "01.01.2024"});
  // The later date puts this debt second, so it is the last one the payment reaches.
  const DebtRecord last = add({.total = 100, .date = "02.01.2024"});
  // Makes the database itself refuse the update of the second debt. The payment of 150 puts 100 on
  // the first debt and fails on the remaining 50, at a point where the movement, the ledger line
  // and the first update are already written.
  db().execute(QStringLiteral("CREATE TRIGGER debt_update_refused BEFORE UPDATE ON debt_records FOR EACH ROW "
                              "BEGIN IF NEW.id = '%1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                              "END IF; END")
                   .arg(last.id));
  const auto before = counts();
  testsupport::LogLines log;
  run(AYSE, "150", "Receivable", 0, "TRY", "Kısmi");
  // Dropped right after the run and before the checks, so the trigger does not outlive the one
  // payment it is meant for.
  db().execute(QStringLiteral("DROP TRIGGER debt_update_refused"));
  EXPECT_TRUE(last_box().startsWith("Hata / Ödeme işlenemedi: ")) << last_box().toStdString();
  // The failure has to reach the log as well as the box, and just once.
  EXPECT_EQ(log.count_containing(QStringLiteral("Hızlı ödeme hatası: ")), 1);
  EXPECT_EQ(counts(), before);
  // The counts cannot show an undone update, so the sum of the paid amounts proves that the 100
  // put on the first debt was taken back.
  EXPECT_EQ(lines(QStringLiteral("SELECT SUM(paid_amount_base) AS s FROM debt_records"), {"s"}),
            QStringList{"0"});
  // Amount and description are still on the form, so the payment can be tried again without typing
  // them anew.
  EXPECT_EQ(amount->text(), "150");
  EXPECT_EQ(desc->text(), "Kısmi");
}

}  // namespace
