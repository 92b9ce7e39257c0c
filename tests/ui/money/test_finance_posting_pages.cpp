// The income, expense, transfer and exchange pages as the builder leaves them, offscreen: the
// amount fields' validator, the currency preselection, who gets the pages, focus chains, the
// save button's wiring, and the exchange page's delayed rates refresh.

#include "tests/ui/money/postings_fixture.h"

#include "support/screenshot.h"
#include "support/timer_mark.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/money_widgets.h"
#include "ui/window/ui_builder.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace financetest {
namespace {

// Builds the four posting pages through InterfaceBuilder and checks the widgets the builder leaves
// in MoneyWidgets. The tests first open a window, then set whatever the builder reads, such as the
// user, the boss flag or the display currency, and build the page only after that, because the
// choices are made at build time. The static helpers walk the focus chain, find a button by its
// caption and gather the form's captions. The built pages are held by unique_ptr, so the widgets
// MoneyWidgets points at live only as long as that page. Two tests go further: one posts through
// the save buttons, the other waits for the exchange page's timer.
class PostingPages : public PostingsTest {
 protected:
  // Walks Qt's focus chain from the first expected widget and notes the expected ones in the order
  // they are met, passing over others such as containers and labels. The chain is a ring, so the
  // walk needs its 500-step bound: a widget that is not in the chain gives a shorter list and a
  // failed comparison, not an endless loop. The list must not be empty and its first entry must
  // not be null.
  static QList<QWidget*> focus_order(const QList<QWidget*>& expected) {
    QList<QWidget*> seen;
    QWidget* w = expected.first();
    for (int steps = 0; steps < 500 && seen.size() < expected.size(); ++steps) {
      if (expected.contains(w) && !seen.contains(w)) seen << w;
      w = w->nextInFocusChain();
    }
    return seen;
  }
  // Matches the whole caption exactly, so a changed word or an added mnemonic "&" gives nullptr.
  // With two buttons of one caption the first that findChildren returns wins.
  static QPushButton* button(QWidget* page, const QString& text) {
    for (QPushButton* b : page->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Keeps only the texts ending in a colon, which leaves out labels that are not field captions.
  // The order is that of findChildren, so comparing the list also checks the order of the
  // captions.
  static QStringList labels(QWidget* page) {
    QStringList out;
    for (QLabel* label : page->findChildren<QLabel*>())
      if (label->text().endsWith(':')) out << label->text();
    return out;
  }
};

// The four pages stay alive to the end of the test because the amount fields belong to them. The
// validator's answer is Acceptable for the whole list, including "12a", "12.345" and the empty
// text, so it blocks no key and refuses no finished text.
TEST_F(PostingPages, AmountFieldsTakeTwoDecimalsAtMost) {
  open();
  std::unique_ptr<QWidget> income(testsupport::part<InterfaceBuilder>(*win).create_income_subtab());
  std::unique_ptr<QWidget> expense(testsupport::part<InterfaceBuilder>(*win).create_expense_subtab());
  std::unique_ptr<QWidget> transfer(testsupport::part<InterfaceBuilder>(*win).create_account_transfer_subtab());
  std::unique_ptr<QWidget> exchange(testsupport::part<InterfaceBuilder>(*win).create_currency_exchange_tab());
  // Every key is kept as typed, for the reader to judge when the posting reads it.
  const char* typed[] = {"12", "12.5", "12,50", "12.", "", "250,75", "12.345", "-5", ",5", "1.000,00", "12a", "250.755"};
  for (QLineEdit* field : {testsupport::part<MoneyWidgets>(*win).daily_income_amount.data(),
                           testsupport::part<MoneyWidgets>(*win).daily_expense_amount.data(),
                           testsupport::part<MoneyWidgets>(*win).transfer_amount_entry.data(),
                           testsupport::part<MoneyWidgets>(*win).exchange_sold_amount.data(),
                           testsupport::part<MoneyWidgets>(*win).exchange_bought_amount.data()}) {
    // Asserted, not merely expected: the lines below go through both pointers, and a field the
    // builder did not set would crash the run.
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->validator(), nullptr);
    for (const char* text : typed) {
      QString t = QString::fromLatin1(text);
      // validate() takes the text and the cursor position by reference and may change both, so
      // each text starts from a fresh copy and position 0.
      int pos = 0;
      EXPECT_EQ(field->validator()->validate(t, pos), QValidator::Acceptable) << text;
    }
  }
  // Each field its own validator.
  EXPECT_NE(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->validator(),
            testsupport::part<MoneyWidgets>(*win).exchange_bought_amount->validator());
}

// Each round replaces the four pages with new ones, and the checks read the MoneyWidgets pointers
// that the latest build has set. Income, expense and transfer follow the display currency, while
// the exchange page does not: with "USD" displayed both its sides still start on TRY.
TEST_F(PostingPages, DisplayCurrencyPreselected) {
  open();
  for (const char* display : {"USD", "EUR", "TRY", "XAU"}) {
    SCOPED_TRACE(display);
    // Set before the pages are built, since the preselection is made during the build; a later
    // change would not be seen by these checks.
    testsupport::part<AppServices>(*win).display_currency = QString::fromLatin1(display);
    std::unique_ptr<QWidget> income(testsupport::part<InterfaceBuilder>(*win).create_income_subtab());
    std::unique_ptr<QWidget> expense(testsupport::part<InterfaceBuilder>(*win).create_expense_subtab());
    std::unique_ptr<QWidget> transfer(testsupport::part<InterfaceBuilder>(*win).create_account_transfer_subtab());
    std::unique_ptr<QWidget> exchange(testsupport::part<InterfaceBuilder>(*win).create_currency_exchange_tab());
    // "XAU" is not among the four codes the combos offer, so the first one, TRY, is expected in
    // its place. "EUR" is offered and is expected as it is.
    const QString expected = QString::fromLatin1(display) == "XAU" ? "TRY" : QString::fromLatin1(display);
    for (QComboBox* combo : {testsupport::part<MoneyWidgets>(*win).daily_income_currency.data(),
                             testsupport::part<MoneyWidgets>(*win).daily_expense_currency.data(),
                             testsupport::part<MoneyWidgets>(*win).transfer_currency_combo.data()}) {
      // The list is compared in order, so TRY must stay first: it is what the combos fall back to
      // when the display currency is not offered.
      EXPECT_EQ(items(combo), QStringList({"TRY", "USD", "EUR", "GBP"}));
      EXPECT_EQ(combo->currentText(), expected);
      EXPECT_FALSE(combo->isEditable());
    }
    // The exchange page opens both sides on the first code.
    EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_sold_currency->currentText(), "TRY");
    EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_bought_currency->currentText(), "TRY");
    // Building a page does not fill its account combos. They are empty here, and a test that posts
    // has to choose an account first.
    for (QComboBox* combo : {testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo.data(),
                             testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo.data(),
                             testsupport::part<MoneyWidgets>(*win).transfer_source_combo.data(),
                             testsupport::part<MoneyWidgets>(*win).transfer_dest_combo.data(),
                             testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo.data(),
                             testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo.data()})
      EXPECT_EQ(combo->count(), 0);
  }
}

// Builds the finance category once per row and tells from the MoneyWidgets pointers which pages
// were made. A page counts as present only if its listed widgets are all set, and as absent only
// if they are all null.
TEST_F(PostingPages, WhoGetsThePostingPages) {
  open();
  struct Case {
    const char* name;
    QVariantMap user;
    // Boss mode wins over the user's rights: the same admin who gets the four pages in the first
    // row gets none in the second, where only this flag differs.
    bool boss;
    bool income, expense, transfer, exchange;
  };
  // The rows show that each right opens its own page and no other: "perm_add_expense" brings the
  // expense page alone, and "perm_cash_view" brings none of the four.
  const Case cases[] = {
      {"admin", admin_user(), false, true, true, true, true},
      {"boss view", admin_user(), true, false, false, false, false},
      {"expense only", employee_user("Can", {"perm_add_expense"}), false, false, true, false, false},
      {"transfer and exchange", employee_user("Su", {"perm_transfer", "perm_exchange"}), false, false, false, true, true},
      {"no right", employee_user("Ece", {"perm_cash_view"}), false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // User and mode must be in place before build_finance_category runs, because it decides during
    // the build which pages to create.
    testsupport::part<AppServices>(*win).current_user = c.user;
    testsupport::part<AppServices>(*win).is_boss_mode = c.boss;
    // open() has already built the window's own pages, so these pointers may be set before the row
    // starts. Clearing them means that a non-null pointer after the build was set by this row's
    // build. A widget added to the checks below has to be cleared here too.
    testsupport::part<MoneyWidgets>(*win).daily_income_amount = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_income_currency = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_income_desc = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_expense_amount = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_expense_currency = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_expense_desc = nullptr;
    testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).transfer_source_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).transfer_dest_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).transfer_amount_entry = nullptr;
    testsupport::part<MoneyWidgets>(*win).transfer_currency_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).transfer_desc_entry = nullptr;
    testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo = nullptr;
    testsupport::part<MoneyWidgets>(*win).exchange_sold_amount = nullptr;
    testsupport::part<MoneyWidgets>(*win).exchange_bought_amount = nullptr;
    testsupport::part<MoneyWidgets>(*win).exchange_sold_currency = nullptr;
    testsupport::part<MoneyWidgets>(*win).exchange_bought_currency = nullptr;
    testsupport::part<MoneyWidgets>(*win).rates_table = nullptr;
    testsupport::part<MoneyWidgets>(*win).rates_last_updated_label = nullptr;
    // Owned per row: the category and its pages are deleted at the end of the round, before the
    // next row clears the pointers and builds again.
    std::unique_ptr<QWidget> category(testsupport::part<InterfaceBuilder>(*win).build_finance_category());
    // The casts to QObject* bring line edits and combos of different classes into one list, so
    // that a single comparison with the row's flag serves them all.
    for (QObject* o : {static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_income_amount),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_income_currency),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_income_desc),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo)})
      EXPECT_EQ(o != nullptr, c.income);
    for (QObject* o : {static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_expense_amount),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_expense_currency),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_expense_desc),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo)})
      EXPECT_EQ(o != nullptr, c.expense);
    for (QObject* o : {static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).transfer_source_combo),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).transfer_dest_combo),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).transfer_amount_entry),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).transfer_currency_combo),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).transfer_desc_entry)})
      EXPECT_EQ(o != nullptr, c.transfer);
    // The rates table and its time label are checked with the exchange fields, since they are part
    // of that page and must not appear without the right to it.
    for (QObject* o : {static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).exchange_bought_amount),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).exchange_sold_currency),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).exchange_bought_currency),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).rates_table),
                       static_cast<QObject*>(testsupport::part<MoneyWidgets>(*win).rates_last_updated_label)})
      EXPECT_EQ(o != nullptr, c.exchange);
  }
  // The last row already leaves the flag false; this line keeps it so if a boss row is ever moved
  // to the end.
  testsupport::part<AppServices>(*win).is_boss_mode = false;
}

// Goes through the four pages in turn. For each, the captions are compared in order and the Tab
// order is compared with the list of widgets a user fills in, ending on the button that posts, or
// on the rates table for the exchange page.
TEST_F(PostingPages, FormsLabelsAndFocusChains) {
  open();
  std::unique_ptr<QWidget> income(testsupport::part<InterfaceBuilder>(*win).create_income_subtab());
  QPushButton* save = button(income.get(), "Kaydet");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->objectName(), "primaryButton");
  // QPushButton is autoDefault by itself only inside a QDialog, which this page is not. With the
  // flag set, Return on the focused button clicks it.
  EXPECT_TRUE(save->autoDefault());
  EXPECT_EQ(labels(income.get()), QStringList({"Tutar:", "Açıklama:", "Hedef Hesap:"}));
  EXPECT_EQ(income->findChild<QGroupBox*>()->title(), "Gelir Ekle");
  QList<QWidget*> chain{testsupport::part<MoneyWidgets>(*win).daily_income_amount,
                        testsupport::part<MoneyWidgets>(*win).daily_income_currency,
                        testsupport::part<MoneyWidgets>(*win).daily_income_desc,
                        testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo, save};
  // Equal only when the walk from the amount field meets the others in exactly this order. Were
  // the description reached before the currency, the two would come back swapped and the lists
  // would differ.
  EXPECT_EQ(focus_order(chain), chain);

  // Same order of fields as on the income page, but the account caption names a source, since the
  // money leaves that account.
  std::unique_ptr<QWidget> expense(testsupport::part<InterfaceBuilder>(*win).create_expense_subtab());
  QPushButton* expense_save = button(expense.get(), "Kaydet");
  EXPECT_EQ(labels(expense.get()), QStringList({"Tutar:", "Açıklama:", "Kaynak Hesap:"}));
  // A button that was not found would stand here as a null entry. The walk never meets one, so the
  // comparison below would fail.
  chain = {testsupport::part<MoneyWidgets>(*win).daily_expense_amount,
           testsupport::part<MoneyWidgets>(*win).daily_expense_currency,
           testsupport::part<MoneyWidgets>(*win).daily_expense_desc,
           testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo, expense_save};
  EXPECT_EQ(focus_order(chain), chain);

  // Here the two accounts come before the amount, both in the captions and in the focus chain,
  // unlike on the income and expense pages.
  std::unique_ptr<QWidget> transfer(testsupport::part<InterfaceBuilder>(*win).create_account_transfer_subtab());
  QPushButton* execute = button(transfer.get(), "Transferi Yap");
  ASSERT_NE(execute, nullptr);
  EXPECT_EQ(labels(transfer.get()), QStringList({"Kaynak Hesap:", "Hedef Hesap:", "Tutar:", "Açıklama:"}));
  chain = {testsupport::part<MoneyWidgets>(*win).transfer_source_combo,
           testsupport::part<MoneyWidgets>(*win).transfer_dest_combo,
           testsupport::part<MoneyWidgets>(*win).transfer_amount_entry,
           testsupport::part<MoneyWidgets>(*win).transfer_currency_combo,
           testsupport::part<MoneyWidgets>(*win).transfer_desc_entry,
           execute};
  EXPECT_EQ(focus_order(chain), chain);

  std::unique_ptr<QWidget> exchange(testsupport::part<InterfaceBuilder>(*win).create_currency_exchange_tab());
  QPushButton* exchange_btn = button(exchange.get(), "Çevir");
  QPushButton* refresh = button(exchange.get(), "Yenile");
  ASSERT_NE(exchange_btn, nullptr);
  ASSERT_NE(refresh, nullptr);
  // The income page's save button is named "primaryButton"; this one must have no name, so a style
  // rule written for that name does not reach it.
  EXPECT_TRUE(refresh->objectName().isEmpty());
  EXPECT_EQ(labels(exchange.get()), QStringList({"Kaynak Hesap:", "Hedef Hesap:", "Verilen:", "Alınan:"}));
  // Straight after the build the table has its three headings but no rows, and the time label has
  // no text. Both are filled only by a refresh, which needs the event loop.
  EXPECT_EQ(rows_of(testsupport::part<MoneyWidgets>(*win).rates_table), QStringList());
  EXPECT_EQ(header_of(testsupport::part<MoneyWidgets>(*win).rates_table),
            QStringList({"Para Birimi", "Alış", "Satış"}));
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).rates_table->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).rates_last_updated_label->text().isEmpty());
  // Each amount is followed by its own currency, the sold pair before the bought pair. The refresh
  // button and the read-only table come after the button that posts.
  chain = {testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo,
           testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo,
           testsupport::part<MoneyWidgets>(*win).exchange_sold_amount,
           testsupport::part<MoneyWidgets>(*win).exchange_sold_currency,
           testsupport::part<MoneyWidgets>(*win).exchange_bought_amount,
           testsupport::part<MoneyWidgets>(*win).exchange_bought_currency,
           exchange_btn,
           refresh,
           testsupport::part<MoneyWidgets>(*win).rates_table};
  EXPECT_EQ(focus_order(chain), chain);
}

// Both buttons carry the same caption, so the status text is what tells the types apart: "Gelir"
// after the income page's button, "Gider" after the expense page's. One is clicked and the other
// pressed with Return, which covers both ways of using them.
TEST_F(PostingPages, SaveButtonsHandTheirTypeToThePosting) {
  open();
  const QString kasa = main_cash();
  // The opening 100 TRY makes the later expense possible: 100 + 40 of income gives 140, and the
  // expense takes exactly that.
  add_movement(cash_manager(kasa), "Income", 100);
  std::unique_ptr<QWidget> income(testsupport::part<InterfaceBuilder>(*win).create_income_subtab());
  std::unique_ptr<QWidget> expense(testsupport::part<InterfaceBuilder>(*win).create_expense_subtab());
  choose(testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo, kasa);
  choose(testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo, kasa);
  testsupport::part<MoneyWidgets>(*win).daily_income_amount->setText("40");
  QTest::mouseClick(button(income.get(), "Kaydet"), Qt::LeftButton);
  EXPECT_EQ(status(), "Gelir added: 40 TRY");
  testsupport::part<MoneyWidgets>(*win).daily_expense_amount->setText("140");
  button(expense.get(), "Kaydet")->setFocus();
  // Return reaches the posting only because the button is autoDefault; without that flag a
  // QPushButton may ignore the key and the status would stay at the income's text.
  QTest::keyClick(button(expense.get(), "Kaydet"), Qt::Key_Return);
  EXPECT_EQ(status(), "Gider added: 140 TRY");
  // 100 + 40 - 140 leaves 0, and a currency that comes to zero is not kept in the map, so the
  // balance is empty and does not hold TRY with 0.
  EXPECT_TRUE(cash_manager(kasa)->calculate_balance().isEmpty());
}

// The page's own delayed refresh fills the table once the event loop runs.
TEST_F(PostingPages, ExchangePageFetchesAfterASecond) {
  // With this right alone build_finance_category makes no exchange page, as the "no right" row
  // above shows, so the rates table watched below is that of the page built here.
  open(employee_user("Ece", {"perm_cash_view"}));
  // The window's own first refresh finds its cache fresh and leaves the test's feed alone.
  ASSERT_TRUE(testsupport::part<AppServices>(*win).currency_manager->_fetch_all_rates());
  RatesFeed feed;
  // Three currencies and six kinds of gold, nine entries in all, are the nine rows expected at the
  // end. The prices are written with a decimal comma and a dot for thousands.
  feed.set({{"USD", RatesFeed::price("34,1250", "34,2010")},
            {"EUR", RatesFeed::price("37,0540", "37,1830")},
            {"GBP", RatesFeed::price("43,2210", "43,4020")},
            {"gram-altin", RatesFeed::price("2.950,12", "2.958,40")},
            {"ceyrek-altin", RatesFeed::price("4.812,00", "4.890,00")},
            {"yarim-altin", RatesFeed::price("9.624,00", "9.780,00")},
            {"tam-altin", RatesFeed::price("19.180,00", "19.490,00")},
            {"cumhuriyet-altini", RatesFeed::price("19.620,00", "19.900,00")},
            {"22-ayar-bilezik", RatesFeed::price("2.690,25", "2.790,10")}});
  // finance() only borrows the manager through a plain pointer, so this owner has to outlive its
  // use there. Declared after the feed, it is also destroyed before the feed it reads from.
  std::unique_ptr<cash::CurrencyManager> rates = feed.manager();
  finance().currency_manager = rates.get();
  // Started before the page: the page's own one-second timer starts later.
  const testsupport::TimerMark before_fetch(900);
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_currency_exchange_tab());
  page->resize(1024, 700);
  page->show();
  // The page's timer can fire only when events are processed, so at this point no request has been
  // made and the table is still empty.
  EXPECT_EQ(feed.hits.load(), 0);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).rates_table->rowCount(), 0);
  // qWaitFor runs the event loop and returns as soon as the first row appears. The 60 seconds are
  // only the limit for a slow machine.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return testsupport::part<MoneyWidgets>(*win).rates_table->rowCount() > 0; }, 60000));
  EXPECT_TRUE(before_fetch.passed()) << "the page fetches a second after it was built";
  // One refresh is one request, and its answer fills the whole table; a second hit would mean that
  // something besides the page's timer had fetched as well.
  EXPECT_EQ(feed.hits.load(), 1);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).rates_table->rowCount(), 9);
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).rates_last_updated_label->text().startsWith("Son Güncelleme: "));
  testsupport::save_screenshot(page.get(), QStringLiteral("exchange_page.png"));
  // The page goes first, then finance() gets the window's manager back, and only then does the end
  // of the test destroy the borrowed one. In another order the pointer would outlive its manager.
  page.reset();
  finance().currency_manager = testsupport::part<AppServices>(*win).currency_manager;
}

}  // namespace
}  // namespace financetest
