// The customer screen's quick actions on a signed-in window: the person check, the choice dialogs,
// the quick transaction window in the chosen mode, the cash and stock flags of its result and the
// posting it reaches. Every modal is filled and closed by the test closer.

#include "quick_dialog_fixture.h"

#include "core/records/data_manager.h"
#include "support/window_parts.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/quick_choice_dialogs.h"
#include "support/scoped_desktop_locale.h"
#include "support/typed_amounts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using testsupport::on_next_modal;

// Each test queues its modal handler first and only then calls the CRM action, because the action
// blocks in the modal until the handler closes it. Handlers leave their findings in shared
// pointers, and the test checks them once the action has returned. An empty wrong_modal means that
// the expected dialogs came up and closed themselves.
class QuickActionsWindow : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    // The window builds one transaction manager per account when it opens.
    open(std::nullopt);
    // The combo has to be editable: setEditText can then put in any text, including names that
    // match no customer. The main window is its parent and deletes it.
    combo = new QComboBox(&testsupport::part<QMainWindow>(*win));
    combo->setEditable(true);
    // The person check reads the name from this pointer, so replacing it here puts the typed text
    // under the test's control.
    testsupport::part<CustomersWidgets>(*win).acc_search_combo = combo;
    // The id is looked up by account name and stays empty if no account carries it. The payment
    // source lookups and the account_id checks depend on it.
    for (const auto& account : testsupport::part<AppServices>(*win).cash_account_manager->get_all())
      if (account.name == QStringLiteral("Çekmece")) cash_id = account.id;
  }

  qint64 rows(const char* table) { return managertest::count(db(), QString::fromUtf8(table)); }

  // Closes the next modal with `act` when it is a `Dialog`; anything else is rejected and noted.
  template <class Dialog>
  void next(std::function<void(Dialog&)> act) {
    // The handler gets its own copy of the shared pointer instead of going through the fixture. A
    // title noted here is not cleared between the cases of one test, so later cases report it too.
    auto wrong = wrong_modal;
    on_next_modal([act, wrong](QWidget* modal) {
      auto* dialog = dynamic_cast<Dialog*>(modal);
      if (!dialog) {
        *wrong = modal->windowTitle();
        // Rejecting the unexpected dialog lets the blocked action return, so the test fails on the
        // noted title instead of waiting.
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      // This runs while the modal is open, so act may queue a further handler before it clicks the
      // button that opens a nested dialog.
      act(*dialog);
      // A dialog the act left open (a refused entry) must not hang the test.
      if (dialog->isVisible()) {
        *wrong = QStringLiteral("still open: ") + dialog->windowTitle();
        dialog->reject();
      }
    });
  }

  // Fills a cash entry of 500 TRY on the drawer and saves it.
  void save_cash_entry() {
    // The id is copied into a local so that the handler captures the value and not the fixture.
    const QString account = cash_id;
    next<cash::ExcelStyleTransactionDialog>([account](cash::ExcelStyleTransactionDialog& d) {
      d.amount_edit->setText(QStringLiteral("500"));
      // Each source item carries a two-part list as its data, the kind and then the account id,
      // and both must match. findData gives -1 for no match, which would leave the combo with no
      // selection.
      d.source_combo->setCurrentIndex(d.source_combo->findData(QStringList{QStringLiteral("cash"), account}));
      d.accept_save();
    });
  }

  QComboBox* combo = nullptr;
  QString cash_id;
  // Shared ownership lets a handler write its note whatever the lifetime of the scope that queued
  // it.
  std::shared_ptr<QString> wrong_modal = std::make_shared<QString>();
};

TEST_F(QuickActionsWindow, PersonCheck) {
  // An empty stored value means the person is refused, and a null warning means no prompt may
  // appear. shown is the combo text after the check: refused text stays exactly as typed, while an
  // accepted name is replaced by its stored spelling.
  struct Case {
    const char* typed;
    std::optional<QString> stored;
    const char* warning;
    const char* shown;
  };
  // Blank text and unknown names get different warnings. A first name alone is not enough, letter
  // case and outer spaces are forgiven, and the part after " - " is dropped, so the last row is
  // stored as "Zeynep Kaya".
  const Case cases[] = {
      {"", std::nullopt, "Uyarı / Lütfen önce listeden bir kişi seçin.", ""},
      {"   ", std::nullopt, "Uyarı / Lütfen önce listeden bir kişi seçin.", "   "},
      {"Hiç Kimse", std::nullopt, "Uyarı / Lütfen geçerli bir müşteri seçiniz.", "Hiç Kimse"},
      {"Ayşe", std::nullopt, "Uyarı / Lütfen geçerli bir müşteri seçiniz.", "Ayşe"},
      {"Ayşe Yılmaz", "Ayşe Yılmaz", nullptr, "Ayşe Yılmaz"},
      {"  ayşe yılmaz ", "Ayşe Yılmaz", nullptr, "Ayşe Yılmaz"},
      {"Zeynep Kaya - 0555 111 22 33", "Zeynep Kaya", nullptr, "Zeynep Kaya"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Prompts pile up over the cases, so each case compares against the count taken just before
    // it.
    const qsizetype before = prompts().calls().size();
    combo->setEditText(QString::fromUtf8(c.typed));
    EXPECT_EQ(testsupport::part<crm::CRMManager>(*win)._get_current_person(), c.stored);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.shown));
    if (c.warning) {
      // This stops the test when no prompt was added, since last_prompt would otherwise show the
      // one from an earlier case.
      ASSERT_EQ(prompts().calls().size(), before + 1);
      EXPECT_EQ(last_prompt(), QString::fromUtf8(c.warning));
      EXPECT_EQ(prompts().calls().last().parent, &testsupport::part<QMainWindow>(*win));
    } else {
      EXPECT_EQ(prompts().calls().size(), before);
    }
  }
  // Without the screen's combo there is nobody to take.
  testsupport::part<CustomersWidgets>(*win).acc_search_combo = nullptr;
  // A missing combo is treated like an empty one: no person is returned and the same warning
  // appears.
  EXPECT_EQ(testsupport::part<crm::CRMManager>(*win)._get_current_person(), std::nullopt);
  EXPECT_EQ(last_prompt(), "Uyarı / Lütfen önce listeden bir kişi seçin.");
}

TEST_F(QuickActionsWindow, NoPersonOpensNothing) {
  combo->setEditText(QStringLiteral("Hiç Kimse"));
  // Returning at all shows that no choice dialog waited for an answer.
  testsupport::part<crm::CRMManager>(*win)._open_cash_transactions_dialog();
  testsupport::part<crm::CRMManager>(*win)._open_product_transactions_dialog();
  testsupport::part<crm::CRMManager>(*win)._excel_action_virman();
  testsupport::part<crm::CRMManager>(*win)._excel_action_prod_out();
  // Four actions give four prompts, one refusal each, whether the action starts from a choice
  // dialog or belongs to the transfer and product shortcuts.
  EXPECT_EQ(prompts().calls().size(), 4);
  EXPECT_EQ(rows("customer_history_events"), 0);
}

// The history row is written in every case; only the money movement depends on the box. A missing
// box counts as ticked, which is why the third case expects one transaction like the first.
TEST_F(QuickActionsWindow, CashEntryFollowsTheAffectCashBox) {
  struct Case {
    const char* name;
    std::optional<bool> box;
    qint64 transactions;
  };
  const Case cases[] = {{"ticked", true, 1}, {"cleared", false, 0}, {"no box", std::nullopt, 1}};
  qint64 events = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box of the previous round is removed first, so the last case, which creates none, really
    // runs without one. Deleting a null pointer does nothing.
    delete testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox.data();
    if (c.box) {
      auto* box = new QCheckBox(&testsupport::part<QMainWindow>(*win));
      box->setChecked(*c.box);
      testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
    }
    // Transactions from earlier rounds stay in the table, so the check uses the difference and not
    // the total.
    const qint64 transactions_before = rows("financial_transactions");
    combo->setEditText(QStringLiteral("ayşe yılmaz"));
    auto seen = std::make_shared<QString>();
    next<crm::CashTransactionsDialog>([this, seen](crm::CashTransactionsDialog& d) {
      *seen = d.header_label->text();
      // The handler for the quick window must be queued before the click below, because the click
      // does not return until that window has closed.
      save_cash_entry();
      d.choice_buttons[0]->click();
    });
    testsupport::part<crm::CRMManager>(*win)._open_cash_transactions_dialog();
    EXPECT_EQ(*wrong_modal, QString());
    EXPECT_EQ(*seen, "Kişi: Ayşe Yılmaz") << "the stored name, written back before the dialog";
    // The expected count grows by exactly one per round, 1, 2 and then 3, so both a lost posting
    // and a double one would show.
    EXPECT_EQ(rows("customer_history_events"), ++events);
    EXPECT_EQ(rows("financial_transactions") - transactions_before, c.transactions);
  }
  const auto line = db().fetch_one(QStringLiteral(
      "SELECT person_full_name, event_type FROM customer_history_events ORDER BY created_at DESC LIMIT 1"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->value(QStringLiteral("person_full_name")).toString(), "Ayşe Yılmaz");
  EXPECT_EQ(line->value(QStringLiteral("event_type")).toString(), "NAKİT GİRİŞ (TAHSİLAT)");
}

TEST_F(QuickActionsWindow, SavedAsFineGoldMovesNoMoneyWhateverTheBoxShows) {
  auto* box = new QCheckBox(&testsupport::part<QMainWindow>(*win));
  // The box is ticked on purpose: an ordinary cash entry would move money here, so the zero
  // transactions below come from saving as fine gold.
  box->setChecked(true);
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
  combo->setEditText(QStringLiteral("Ayşe Yılmaz"));
  // The answer is queued before the action starts, since the whole save runs inside the modal and
  // the test gets no turn until it is over.
  prompts().answer(QStringLiteral("2500"));
  next<cash::ExcelStyleTransactionDialog>([](cash::ExcelStyleTransactionDialog& d) {
    d.amount_edit->setText(QStringLiteral("5000"));
    d.accept_save_as_has();
  });
  testsupport::part<crm::CRMManager>(*win)._excel_action_cash_in();
  EXPECT_EQ(*wrong_modal, QString());
  EXPECT_EQ(rows("financial_transactions"), 0);
  const auto line = db().fetch_one(QStringLiteral("SELECT event_type, currency FROM customer_history_events"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->value(QStringLiteral("event_type")).toString(), "HAS GİRİŞ (TAHSİLAT)");
  // The row is kept in fine gold and not in the currency of the typed amount.
  EXPECT_EQ(line->value(QStringLiteral("currency")).toString(), "Has");
}

TEST_F(QuickActionsWindow, ChoicesOpenTheQuickWindowInTheirMode) {
  combo->setEditText(QStringLiteral("Zeynep Kaya"));
  struct Case {
    const char* action;
    int button;
    const char* mode;
  };
  // The number is the index into choice_buttons of the dialog that the action opens. For example,
  // "scrap" with button 2 must lead to the quick window in mode ScrapPaidIn. Reordering the
  // buttons of a choice dialog changes what these rows test.
  const Case cases[] = {{"gold", 1, "ProductOut"},       {"scrap", 2, "ScrapPaidIn"},
                        {"coins", 3, "ZiynetPaidOut"},    {"exchange", 1, "ExchangeReceivable"},
                        {"transfer", 0, "VirmanPayable"}, {"cash", 1, "CashOut"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Both strings are new for each case, so a quick window that never opens leaves them empty and
    // fails the checks instead of passing on the previous values.
    auto mode = std::make_shared<QString>();
    auto person = std::make_shared<QString>();
    const int button = c.button;
    // Asking for the base type lets one handler serve the different choice dialogs, because the
    // cast in next accepts derived classes.
    next<crm::ChoiceDialog>([this, mode, person, button](crm::ChoiceDialog& d) {
      next<cash::ExcelStyleTransactionDialog>([mode, person](cash::ExcelStyleTransactionDialog& quick) {
        *mode = quick.mode;
        *person = quick.person_name;
        // Rejecting the quick window ends the case without a posting, which the row count after
        // the loop relies on.
        quick.reject();
      });
      d.choice_buttons[button]->click();
    });
    const QString action = QString::fromLatin1(c.action);
    if (action == "gold") testsupport::part<crm::CRMManager>(*win)._open_product_transactions_dialog();
    if (action == "scrap") testsupport::part<crm::CRMManager>(*win)._open_scrap_transactions_dialog();
    if (action == "coins") testsupport::part<crm::CRMManager>(*win)._open_ziynet_transactions_dialog();
    if (action == "exchange") testsupport::part<crm::CRMManager>(*win)._excel_action_exchange();
    if (action == "transfer") testsupport::part<crm::CRMManager>(*win)._excel_action_virman();
    if (action == "cash") testsupport::part<crm::CRMManager>(*win)._open_cash_transactions_dialog();
    EXPECT_EQ(*wrong_modal, QString());
    EXPECT_EQ(*mode, QString::fromLatin1(c.mode));
    EXPECT_EQ(*person, "Zeynep Kaya");
  }
  EXPECT_EQ(rows("customer_history_events"), 0) << "a cancelled quick window posts nothing";
  EXPECT_TRUE(prompts().calls().isEmpty());
}

TEST_F(QuickActionsWindow, CancelledChoiceEndsTheAction) {
  combo->setEditText(QStringLiteral("Ayşe Yılmaz"));
  // The first round leaves through the cancel button and the second through reject; both must end
  // the action in the same way.
  for (int i = 0; i < 2; ++i) {
    next<crm::ChoiceDialog>([i](crm::ChoiceDialog& d) {
      if (i == 0)
        d.cancel_button->click();
      else
        d.reject();
    });
    // Returning shows that no quick window opened after the cancelled choice.
    testsupport::part<crm::CRMManager>(*win)._excel_action_exchange();
    EXPECT_EQ(*wrong_modal, QString());
  }
  // Cancelling is an ordinary way out and brings up no message.
  EXPECT_TRUE(prompts().calls().isEmpty());
}

TEST_F(QuickActionsWindow, PaymentButtonPostsACashPurchase) {
  // The box is cleared, yet the purchase paid on the spot still moves the money it was paid with.
  auto* box = new QCheckBox(&testsupport::part<QMainWindow>(*win));
  box->setChecked(false);
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
  combo->setEditText(QStringLiteral("Ayşe Yılmaz"));
  const QString account = cash_id;
  // The total is read inside the payment dialog but checked after it has closed, so it lives in
  // shared storage.
  auto total = std::make_shared<double>(0.0);
  // Three modals are nested here: choice, quick window, payment. Each handler queues the next one
  // just before the call that opens it, so the order of these statements matters.
  next<crm::ProductTransactionsDialog>([this, account, total](crm::ProductTransactionsDialog& d) {
    next<cash::ExcelStyleTransactionDialog>([this, account, total](cash::ExcelStyleTransactionDialog& quick) {
      quick.product_combo->setCurrentText(QStringLiteral("22 Ayar Hurda"));
      quick.depot_combo->setCurrentText(QStringLiteral("Merkez"));
      quick.quantity_edit->setText(QStringLiteral("2"));
      quick.price_edit->setText(QStringLiteral("1500"));
      next<counter::PaymentDialog>([account, total](counter::PaymentDialog& pay) {
        *total = pay.total_amount;
        pay.account_combo->setCurrentIndex(pay.account_combo->findData(QStringList{QStringLiteral("cash"), account}));
        pay.cash_amount_entry->setText(QStringLiteral("3000"));
        // The typed amount has to be added as a payment part before the dialog is accepted. One
        // part of 3000 covers the full total of 2 × 1500.
        pay._add_payment_part();
        pay.accept();
      });
      quick.accept_payment();
    });
    d.choice_buttons[0]->click();
  });
  testsupport::part<crm::CRMManager>(*win)._open_scrap_transactions_dialog();
  EXPECT_EQ(*wrong_modal, QString());
  // Quantity 2 at a price of 1500 must reach the payment dialog as 3000.
  EXPECT_EQ(*total, 3000.0);
  const auto line = db().fetch_one(QStringLiteral(
      "SELECT event_type, debt_original, credit_original, currency FROM customer_history_events"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->value(QStringLiteral("event_type")).toString(), "PEŞİN ALIŞ");
  // For a product line the currency column holds the product name.
  EXPECT_EQ(line->value(QStringLiteral("currency")).toString(), "22 Ayar Hurda");
  const auto paid = db().fetch_one(QStringLiteral("SELECT account_id, transaction_type FROM financial_transactions"));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->value(QStringLiteral("account_id")).toString(), cash_id);
  // The shop is buying, so the money leaves the drawer as an expense.
  EXPECT_EQ(paid->value(QStringLiteral("transaction_type")).toString(), "Expense");
  // A purchase paid in full on the spot leaves no debt behind.
  EXPECT_EQ(rows("debt_records"), 0);
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt().toStdString();
}

// Coins sold for cash with no price: the refusal is told over the quick window, which stays open
// with what was typed; the price typed there then books the sale and its money.
TEST_F(QuickActionsWindow, ALineOfNoPriceIsRefusedWithTheWindowKeptOpen) {
  // Ten coins go into stock, so a sale of two must leave eight at the end of the test.
  testsupport::part<AppServices>(*win).ziynet_stock_manager->add_item(core::db::StockItem{
      .item_type = QStringLiteral("Çeyrek"), .quantity = 10, .depot_name = QStringLiteral("Vitrin")});
  combo->setEditText(QStringLiteral("Ayşe Yılmaz"));
  const QString account = cash_id;
  // events_at_refusal starts at -1, so a handler that never ran cannot be mistaken for a refusal
  // that stored nothing.
  struct Seen {
    bool open_after_refusal = false;
    QString quantity, product, depot;
    qint64 events_at_refusal = -1;
    double total = 0.0;
  };
  auto seen = std::make_shared<Seen>();
  next<cash::ExcelStyleTransactionDialog>([this, account, seen](cash::ExcelStyleTransactionDialog& quick) {
    quick.product_combo->setCurrentText(QStringLiteral("Çeyrek"));
    quick.depot_combo->setCurrentText(QStringLiteral("Vitrin"));
    // Both the rate and the price are emptied, because either could give the line an amount and
    // the refusal would not occur.
    quick.live_rate_edit->clear();
    quick.price_edit->clear();
    quick.quantity_edit->clear();
    // Real key presses go through the field's input handling, which setText would bypass.
    QTest::keyClicks(quick.quantity_edit, QStringLiteral("2"));
    // This first attempt must return without opening the payment dialog. What the window holds
    // right afterwards is recorded before anything else is typed.
    quick.accept_payment();
    seen->open_after_refusal = quick.isVisible();
    seen->quantity = quick.quantity_edit->text();
    seen->product = quick.product_combo->currentText();
    seen->depot = quick.depot_combo->currentText();
    seen->events_at_refusal = rows("customer_history_events");
    QTest::keyClicks(quick.price_edit, QStringLiteral("4000"));
    // The payment handler is queued only now, after the refusal, so it belongs to the second
    // attempt alone.
    next<counter::PaymentDialog>([account, seen](counter::PaymentDialog& pay) {
      seen->total = pay.total_amount;
      pay.account_combo->setCurrentIndex(pay.account_combo->findData(QStringList{QStringLiteral("cash"), account}));
      pay.cash_amount_entry->setText(QStringLiteral("8000"));
      pay._add_payment_part();
      pay.accept();
    });
    quick.accept_payment();
  });
  // The mode is passed directly, so no choice dialog comes first and the quick window is the first
  // modal.
  testsupport::part<crm::CRMManager>(*win)._open_excel_dialog(QStringLiteral("ZiynetOut"));
  EXPECT_EQ(*wrong_modal, QString());
  // One prompt in all: the refusal gave it, and the successful second attempt adds none.
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(last_prompt(),
            "Hata / Satırın tutarı 0: 'Birim Fiyat' alanına fiyat yazın ya da güncel has kurunu girin.");
  EXPECT_TRUE(seen->open_after_refusal);
  EXPECT_EQ(seen->quantity, "2");
  EXPECT_EQ(seen->product, "Çeyrek");
  EXPECT_EQ(seen->depot, "Vitrin");
  EXPECT_EQ(seen->events_at_refusal, 0) << "nothing is stored by the refusal";
  EXPECT_EQ(seen->total, 8000.0);
  const auto line = db().fetch_one(QStringLiteral(
      "SELECT event_type, CAST(transaction_amount AS DOUBLE) AS qty, currency FROM customer_history_events"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->value(QStringLiteral("event_type")).toString(), "PEŞİN SATIŞ");
  EXPECT_EQ(line->value(QStringLiteral("qty")).toDouble(), 2.0);
  EXPECT_EQ(line->value(QStringLiteral("currency")).toString(), "Çeyrek");
  const auto paid = db().fetch_one(QStringLiteral(
      "SELECT account_id, transaction_type, CAST(amount AS DOUBLE) AS amount FROM financial_transactions"));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->value(QStringLiteral("account_id")).toString(), cash_id);
  EXPECT_EQ(paid->value(QStringLiteral("transaction_type")).toString(), "Income");
  EXPECT_EQ(paid->value(QStringLiteral("amount")).toDouble(), 8000.0);
  // A sum without grouping returns one row even when nothing matches, so the row itself needs no
  // check here.
  const auto held = db().fetch_one(QStringLiteral(
      "SELECT CAST(SUM(quantity) AS DOUBLE) AS q FROM stock_items WHERE item_type_name = 'Çeyrek' AND is_deleted = 0"));
  EXPECT_EQ(held->value(QStringLiteral("q")).toDouble(), 8.0);
}

// Coins given on the customer's debt, the count typed key by key under C and under the shop's
// locale: the field keeps what is typed, a fraction meets the whole-pieces message and a count of
// two readings the reader's, and only a whole count is booked and taken from the stock.
TEST_F(QuickActionsWindow, CoinCountsAreBookedWholeOrRefusedAsTyped) {
  // Each locale books 15 coins and the stock is not refilled between them, so 100 pieces last for
  // six locales. Adding locales or raising the booked count may need a larger quantity.
  testsupport::part<AppServices>(*win).ziynet_stock_manager->add_item(core::db::StockItem{
      .item_type = QStringLiteral("Çeyrek"), .quantity = 100, .depot_name = QStringLiteral("Vitrin")});
  combo->setEditText(QStringLiteral("Ayşe Yılmaz"));
  // Each row has either a booked count or a refusal text, and the loop below picks its checks by
  // whether booked is set.
  struct Case {
    const char* typed;
    std::optional<int> booked;
    const char* refusal;
  };
  const Case cases[] = {
      {"1,5", std::nullopt, "Hata / 'Miktar' alanı küsurat almaz: \"1,5\". Tam sayı yazınız, örneğin 2500."},
      {"1.5", std::nullopt, "Hata / 'Miktar' alanı küsurat almaz: \"1.5\". Tam sayı yazınız, örneğin 2500."},
      {",5", std::nullopt, "Hata / 'Miktar' alanı küsurat almaz: \",5\". Tam sayı yazınız, örneğin 2500."},
      {"1e3", std::nullopt,
       "Hata / 'Miktar' alanına yazılan \"1e3\" bir sayı olarak okunamadı. Örneğin 2500 biçiminde yazınız."},
      {"1.000", std::nullopt,
       "Hata / 'Miktar' alanına yazılan \"1.000\" iki türlü okunabilir: 1 ya da 1000. Binlik ayırıcı koymadan "
       "yazınız, örneğin 2500."},
      {"15", 15, nullptr},
  };
  // The stock is read from the table each time and compared with a running figure, so the test
  // does not assume the starting amount.
  const auto stock_left = [this] {
    return db().fetch_one(QStringLiteral("SELECT CAST(SUM(quantity) AS DOUBLE) AS q FROM stock_items WHERE item_type_name = 'Çeyrek' AND stock_type = 'Ziynet' AND is_deleted = 0"))
        ->value(QStringLiteral("q")).toDouble();
  };
  double stock = stock_left();
  for (const char* locale : testsupport::kDesktopLocales) {
    // The quick window is created while this locale is in force, so its fields are built and read
    // under it. The main window was opened earlier, in SetUp.
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed);
      const qint64 events_before = rows("customer_history_events");
      const qsizetype prompts_before = prompts().calls().size();
      auto shown = std::make_shared<QString>();
      auto kept_open = std::make_shared<bool>(false);
      // The plain hook is used instead of next, because a refused entry is expected to leave the
      // dialog open, and next would note that as a wrong modal.
      on_next_modal([c, shown, kept_open](QWidget* modal) {
        auto* d = dynamic_cast<cash::ExcelStyleTransactionDialog*>(modal);
        // An unexpected dialog is closed without a note, but shown then stays empty and the
        // comparison with the typed text fails.
        if (!d) return void(qobject_cast<QDialog*>(modal)->reject());
        d->product_combo->setCurrentText(QStringLiteral("Çeyrek"));
        d->depot_combo->setCurrentText(QStringLiteral("Vitrin"));
        d->price_edit->setText(QStringLiteral("4000"));
        d->quantity_edit->clear();
        QTest::keyClicks(d->quantity_edit, QString::fromLatin1(c.typed));
        *shown = d->quantity_edit->text();
        d->accept_save();
        *kept_open = d->isVisible();
        // A refused dialog must be closed by hand, or the action below would not return.
        if (*kept_open) d->reject();
      });
      testsupport::part<crm::CRMManager>(*win)._open_excel_dialog(QStringLiteral("ZiynetOut"));
      EXPECT_EQ(*shown, QString::fromLatin1(c.typed)) << "nothing is dropped as it is typed";
      if (c.booked) {
        EXPECT_FALSE(*kept_open);
        ASSERT_EQ(rows("customer_history_events"), events_before + 1);
        // Rows booked under earlier locales are still there, so only the newest one is read.
        const auto line = db().fetch_one(QStringLiteral(
            "SELECT CAST(debt_original AS DOUBLE) AS debt, currency FROM customer_history_events "
            "ORDER BY created_at DESC LIMIT 1"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->value(QStringLiteral("currency")).toString(), "TRY");
        // For 15 coins the debt must be 60000. It is booked in TRY, while the coins themselves
        // show up only in the stock.
        EXPECT_DOUBLE_EQ(line->value(QStringLiteral("debt")).toDouble(), *c.booked * 4000.0) << "whole coins at 4000";
        // The expected stock falls only on a booking: a start of 100 gives 85 after the first
        // locale and 70 after the second.
        stock -= *c.booked;
      } else {
        EXPECT_TRUE(*kept_open);
        EXPECT_EQ(rows("customer_history_events"), events_before) << "nothing is booked";
        ASSERT_EQ(prompts().calls().size(), prompts_before + 1);
        EXPECT_EQ(last_prompt(), QString::fromUtf8(c.refusal));
      }
      // This runs after refused cases as well, so a refusal that still took coins from the stock
      // would be caught.
      EXPECT_DOUBLE_EQ(stock_left(), stock);
    }
  }
}

}  // namespace
