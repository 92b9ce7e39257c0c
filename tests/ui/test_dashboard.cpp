// The dashboard page: money and time texts, the card grid, both tables, the rates in the display
// currency, and the snapshot collected from the accounts the user may see.

#include "ui/window/ui_builder.h"

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::WindowTest;

// Checks the balance line of a card without a window. Balances may come as an ordered list of
// pairs or as a map, and both forms must give the same kind of text.
TEST(DashboardText, CardValues) {
  struct Case {
    const char* name;
    QVariant balances;
    QString expected;
  };
  // Builds a list of two-element lists, which keeps the order written. A QVariantMap sorts by key,
  // so the same balances would come out with EUR first.
  const auto pairs = [](std::initializer_list<std::pair<const char*, QVariant>> list) {
    QVariantList out;
    for (const auto& [code, value] : list) out.append(QVariant(QVariantList{QString::fromLatin1(code), value}));
    return QVariant(out);
  };
  // An amount is shown only if its size is above 0.01: 0.011 appears as "0.01 TRY", while 0.01 and
  // -0.01 are left out. If nothing remains, the text is "0.00" without a currency. Numbers given
  // as text count, and other text is skipped without spoiling its neighbours.
  const std::vector<Case> cases{
      {"ordered, tiny left out", pairs({{"TRY", 1500.0}, {"USD", 0.004}, {"EUR", -250.5}}), "1,500 TRY | -250.50 EUR"},
      {"map reads in key order", QVariantMap{{"TRY", 1500.0}, {"USD", 0.004}, {"EUR", -250.5}}, "-250.50 EUR | 1,500 TRY"},
      {"exactly 0.01", QVariantMap{{"TRY", 0.01}}, "0.00"},
      {"exactly -0.01", QVariantMap{{"TRY", -0.01}}, "0.00"},
      {"just above", QVariantMap{{"TRY", 0.011}}, "0.01 TRY"},
      {"empty map", QVariantMap{}, "0.00"},
      {"absent", QVariant(), "0.00"},
      {"text that is no number skipped", pairs({{"TRY", "abc"}, {"USD", 12.5}}), "12.50 USD"},
      {"numeric text", QVariantMap{{"EUR", "1234.567"}}, "1,234.57 EUR"},
      {"empty value counts as 0", QVariantMap{{"TRY", ""}, {"GBP", 3}}, "3 GBP"},
      {"large whole", QVariantMap{{"TRY", 1234567.0}}, "1,234,567 TRY"},
  };
  for (const Case& c : cases) EXPECT_EQ(InterfaceBuilder::dashboard_value_text(c.balances), c.expected) << c.name;
}

TEST(DashboardText, TimeCells) {
  // The clock time is taken as written: neither "Z" nor "+03:00" shifts it. A bare date counts as
  // midnight. The day-first form, a date such as 30 February and an hour of 25 all give "-".
  const std::vector<std::pair<const char*, const char*>> cases{
      {"2024-05-01 14:30:00", "14:30"},        {"2024-05-01T14:30:00", "14:30"},
      {"2024-05-01T14:30:00Z", "14:30"},       {"2024-05-01T09:05:07.123456+03:00", "09:05"},
      {"2024-05-01 23:59", "23:59"},           {"2024-05-01", "00:00"},
      {"01.05.2024 14:30", "-"},               {"", "-"},
      {"2024-02-30 10:00:00", "-"},            {"2024-05-01 25:00:00", "-"},
      {"gibberish", "-"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(InterfaceBuilder::dashboard_time_text(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

TEST(DashboardText, RateRowNames) {
  // Fixes the order of the rows as well as their names, since the names are collected in the order
  // of the codes.
  const QStringList expected{"USD", "EUR", "GBP", "Gram Altin", "Ceyrek Altin", "Yarim Altin", "Tam Altin",
                             "Cumhuriyet Altini", "22 Ayar Bilezik"};
  QStringList names;
  for (const QString& code : InterfaceBuilder::dashboard_rate_codes()) names << InterfaceBuilder::dashboard_rate_row_name(code);
  EXPECT_EQ(names, expected);
}

// Gives each test a window that has finished starting, with a pointer to the builder that draws
// its dashboard. The window owns the builder, so b must not be used after win is reset.
class Dashboard : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // Waits with the event loop running until start-up is over, so that its steps do not mix with
    // what a test draws.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase; }, 60000));
    b = win->dashboard_ui_helper;
    // The window reaches the builder through two members; the tests use one and rely on both
    // naming the same object.
    ASSERT_EQ(b, win->ui_builder.get());
  }
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }
  // A cell without an item reads as an empty text, so a gap shows up as a failed comparison and
  // not as a null access.
  QStringList row_texts(QTableWidget* table, int row) const {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) out << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return out;
  }
  QStringList header_texts(QTableWidget* table) const {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) out << table->horizontalHeaderItem(c)->text();
    return out;
  }
  // The least a card needs in order to draw. There is no balance_error entry, so such a card
  // counts as readable unless the test adds one.
  static QVariantMap card(const QString& id, const QVariant& balances) {
    return {{"id", id}, {"title", "Hesap " + id}, {"subtitle", "Nakit"}, {"balances", balances}};
  }
  testsupport::OwnedWindow win;
  InterfaceBuilder* b = nullptr;
};

TEST_F(Dashboard, PageLayoutAndTables) {
  QWidget* page = win->dashboard_tab_widget;
  ASSERT_TRUE(page);
  EXPECT_EQ(win->tabs->widget(0), page);
  // Title: the default shop name in the default theme's primary colour.
  QLabel* title = nullptr;
  // The title label is found by its text, which makes this search the check of the default shop
  // name too.
  for (QLabel* l : page->findChildren<QLabel*>())
    if (l->text() == "RIDODA KUYUMCU MUHASEBE PROGRAMI") title = l;
  ASSERT_TRUE(title);
  EXPECT_EQ(title->styleSheet(), "font-size: 32px; font-weight: bold; color: #285430;");
  ASSERT_TRUE(win->dashboard_date_label);
  EXPECT_EQ(win->dashboard_date_label->styleSheet(), "font-size: 16px; color: #7f8c8d;");
  ASSERT_TRUE(win->dashboard_logo_label);
  EXPECT_TRUE(win->dashboard_logo_label->pixmap().isNull());

  QTableWidget* trans = b->dash_trans_table;
  ASSERT_TRUE(trans);
  EXPECT_EQ(header_texts(trans), (QStringList{"Time", "Type", "Amount", "Description"}));
  EXPECT_EQ(trans->columnWidth(0), 60);
  EXPECT_EQ(trans->columnWidth(1), 110);
  EXPECT_EQ(trans->columnWidth(2), 130);
  EXPECT_EQ(trans->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
  EXPECT_EQ(trans->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(trans->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_FALSE(trans->verticalHeader()->isVisible() && !trans->verticalHeader()->isHidden());
  ASSERT_TRUE(b->dash_rates_table);
  EXPECT_EQ(b->dash_rates_table->editTriggers(), QAbstractItemView::NoEditTriggers);
  ASSERT_TRUE(b->cards_layout);
  EXPECT_EQ(b->cards_layout->spacing(), 20);
  // The window's rates may have come in already and named the display currency; a page just built
  // and not yet filled shows the bare headers.
  std::unique_ptr<QWidget> fresh(b->create_dashboard_tab());
  ASSERT_TRUE(b->dash_rates_table);
  EXPECT_EQ(header_texts(b->dash_rates_table), (QStringList{"Unit", "Buy", "Sell"}));
}

TEST_F(Dashboard, ShopNameStoredEmptyAndLogo) {
  // A name stored as empty is a choice and has to stay empty; the default title is for when no
  // name is stored.
  win->settings_manager->set_setting("shop_name", "");
  // A logo in the resources folder shows 350 wide, right-aligned.
  QDir().mkpath(core::RESOURCES_DIR());
  const QString logo = QDir(core::RESOURCES_DIR()).filePath("ridoda.png");
  // At 700 by 200 the image is twice the expected width, so the height of 100 below shows that the
  // proportions are kept.
  QImage image(700, 200, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(logo));
  // Both the shop name and the logo file are read while the page is built, so they have to be in
  // place before this call.
  std::unique_ptr<QWidget> page(b->create_dashboard_tab());
  // The label holds its own picture by now. Removing the file here keeps it away from the layout
  // test, which expects no logo.
  QFile::remove(logo);
  EXPECT_EQ(win->dashboard_logo_label->pixmap().width(), 350);
  EXPECT_EQ(win->dashboard_logo_label->pixmap().height(), 100);
  EXPECT_EQ(win->dashboard_logo_label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  // An empty title cannot be found by its text, so its 32px style identifies it.
  bool empty_title = false;
  for (QLabel* l : page->findChildren<QLabel*>())
    if (l->text().isEmpty() && l->styleSheet().startsWith("font-size: 32px")) empty_title = true;
  EXPECT_TRUE(empty_title);
}

TEST_F(Dashboard, CardsFillTwoColumns) {
  QVariantList cards;
  // Balances run from 100 to 500 TRY, so each card has a text of its own and a mix-up would show.
  for (int i = 0; i < 5; ++i) cards << card(QString("cash_%1").arg(i), QVariantMap{{"TRY", 100.0 * (i + 1)}});
  b->render_dashboard_snapshot(QVariantMap{{"cards", cards}});
  ASSERT_EQ(b->dashboard_widgets.size(), 5);
  // Cards fill a row from left to right before starting the next: card i sits at row i / 2, column
  // i % 2, so the fifth is alone at (2, 0).
  const QList<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
  for (int i = 0; i < 5; ++i) {
    QFrame* frame = b->dashboard_widgets.value(QString("cash_%1").arg(i));
    ASSERT_TRUE(frame);
    // Position is asked of the layout by the frame's index in it, which ties the frame stored
    // under an id to the place where it is drawn.
    const int index = b->cards_layout->indexOf(frame);
    int row = -1, col = -1, rs = 0, cs = 0;
    b->cards_layout->getItemPosition(index, &row, &col, &rs, &cs);
    EXPECT_EQ(std::make_pair(row, col), expected[i]) << i;
    EXPECT_EQ(frame->findChild<QLabel*>("val")->text(), QString("%1 TRY").arg(100 * (i + 1)));
  }
  // A second render replaces every card.
  QPointer<QFrame> old = b->dashboard_widgets.value("cash_0");
  b->render_dashboard_snapshot(QVariantMap{{"cards", QVariantList{card("card_9", QVariantMap{})}}});
  // Counts layout items, so an old card left in the grid fails here even if its id is gone from
  // the map.
  EXPECT_EQ(b->cards_layout->count(), 1);
  EXPECT_EQ(b->dashboard_widgets.keys(), QStringList{"card_9"});
  EXPECT_EQ(b->dashboard_widgets.value("card_9")->findChild<QLabel*>("val")->text(), "0.00");
  // Deletions put off with deleteLater run only when their events are handled. Handling them here
  // makes the guarded pointer turn null if the old card was really released.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(old);
}

TEST_F(Dashboard, FailingAccountShowsDashAndTheOthersDraw) {
  QVariantMap failed = card("cash_2", QVariantMap{});
  // The flag makes the difference: its balances are empty, and without the flag an empty balance
  // reads "0.00", as if the account had been read and held nothing.
  failed["balance_error"] = true;
  b->render_dashboard_snapshot(
      QVariantMap{{"cards", QVariantList{card("cash_1", QVariantMap{{"TRY", 5.0}}), failed, card("card_3", QVariantMap{{"USD", 7}})}}});
  EXPECT_EQ(b->dashboard_widgets.value("cash_1")->findChild<QLabel*>("val")->text(), "5 TRY");
  EXPECT_EQ(b->dashboard_widgets.value("cash_2")->findChild<QLabel*>("val")->text(), "—");
  EXPECT_EQ(b->dashboard_widgets.value("card_3")->findChild<QLabel*>("val")->text(), "7 USD");
}

TEST_F(Dashboard, MalformedEntriesEndTheRenderKeepingWhatWasDrawn) {
  // The second entry is a text where a record is expected. The error reaches the caller, and the
  // card drawn before it stays in place.
  EXPECT_THROW(b->render_dashboard_snapshot(
                   QVariantMap{{"cards", QVariantList{card("cash_1", QVariantMap{{"TRY", 5.0}}), QString("bozuk")}}}),
               core::RidodaError);
  EXPECT_EQ(b->dashboard_widgets.keys(), QStringList{"cash_1"});
  // The first row is sound and the second has an amount that is no number, so the render stops
  // between the two.
  const QVariantList transactions{
      QVariantMap{{"created_at", "2024-05-01 14:30:00"}, {"transaction_type", "Income"}, {"original_amount", 1.0}},
      QVariantMap{{"created_at", "2024-05-01 14:31:00"}, {"original_amount", "on beş"}}};
  EXPECT_THROW(b->render_dashboard_snapshot(QVariantMap{{"recent_transactions", transactions}}), core::RidodaError);
  // The amount and the currency are joined by a space. This row has no currency, which leaves "1 "
  // with the space at its end.
  EXPECT_EQ(b->dash_trans_table->item(0, 2)->text(), "1 ");
}

TEST_F(Dashboard, CardColoursFollowTheTheme) {
  // Draws a single card with the given id and returns its style sheet. It renders anew on each
  // call, so a theme changed in between takes effect.
  const auto style_of = [&](const QString& id) {
    b->render_dashboard_snapshot(QVariantMap{{"cards", QVariantList{card(id, QVariantMap{})}}});
    return b->dashboard_widgets.value(id)->styleSheet();
  };
  // Rebuilds the end of the expected gradient: the base colour, then the same colour darkened by
  // Qt's factor of 140. QColor::name() writes lower case, so "#5F8D4E" is looked for as "#5f8d4e".
  const auto gradient = [](const QString& base) {
    return "stop:0 " + QColor(base).name() + ", stop:1 " + QColor(base).darker(140).name() + ")";
  };
  // Ids with "cash" anywhere in them get the primary colour, the others the secondary. Case
  // counts, so "Cash_1" is treated as a card account while "x_cash" is not.
  EXPECT_TRUE(style_of("cash_1").contains(gradient("#285430")));
  EXPECT_TRUE(style_of("card_1").contains(gradient("#5F8D4E")));
  EXPECT_TRUE(style_of("Cash_1").contains(gradient("#5F8D4E")));
  EXPECT_TRUE(style_of("x_cash").contains(gradient("#285430")));
  win->settings_manager->set_setting("theme_name", "Ocean Blue");
  EXPECT_TRUE(style_of("card_1").contains(gradient(core::APP_THEMES().value("Ocean Blue").value("secondary"))));
  win->settings_manager->set_setting("theme_name", "Yok Böyle Tema");
  // With an unknown theme name the secondary colour falls back to "#285430", not to the default
  // theme's "#5F8D4E".
  EXPECT_TRUE(style_of("card_1").contains(gradient("#285430")));
  EXPECT_TRUE(style_of("cash_1").contains("QLabel { color: white; background: transparent; }"));
}

TEST_F(Dashboard, TransactionsTable) {
  // The second record differs from the first in the case of its type, and the third has an empty
  // type, an unreadable time and neither amount nor description.
  QVariantList transactions{
      QVariantMap{{"created_at", "2024-05-01 14:30:00"}, {"transaction_type", "Income"}, {"original_amount", 1500.0},
                  {"currency", "TRY"}, {"description", "Satış"}},
      QVariantMap{{"created_at", "2024-05-01T08:15:00Z"}, {"transaction_type", "income"}, {"original_amount", 250.5},
                  {"currency", "EUR"}, {"description", "Alış"}},
      QVariantMap{{"created_at", "01.05.2024"}, {"transaction_type", ""}, {"currency", "USD"}},
  };
  b->render_dashboard_snapshot(QVariantMap{{"recent_transactions", transactions}});
  QTableWidget* t = b->dash_trans_table;
  ASSERT_EQ(t->rowCount(), 3);
  EXPECT_EQ(row_texts(t, 0), (QStringList{"14:30", "Entry", "1,500 TRY", "Satış"}));
  // Only the exact text "Income" counts as an entry. "income" is drawn as an exit, and so is an
  // empty type.
  EXPECT_EQ(row_texts(t, 1), (QStringList{"08:15", "Exit", "250.50 EUR", "Alış"}));
  // An absent amount is drawn as 0 and an absent description as an empty cell; the row itself is
  // kept.
  EXPECT_EQ(row_texts(t, 2), (QStringList{"-", "Exit", "0 USD", ""}));
  EXPECT_EQ(t->item(0, 1)->foreground().color(), QColor("green"));
  EXPECT_EQ(t->item(1, 1)->foreground().color(), QColor("#D32F2F"));
  EXPECT_TRUE(t->item(0, 1)->font().bold());
  EXPECT_EQ(t->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));

  // Nothing to draw: no cards, no rows, the rates header as it was.
  b->dash_rates_table->setHorizontalHeaderLabels({"Unit (USD)", "Buy", "Sell"});
  // A snapshot that is no map at all clears what the previous render drew. The rates header was
  // changed by hand just before, so that a rewritten header would be noticed.
  b->render_dashboard_snapshot(QVariant(QStringLiteral("not a map")));
  EXPECT_EQ(t->rowCount(), 0);
  EXPECT_EQ(b->cards_layout->count(), 0);
  EXPECT_EQ(b->dash_rates_table->rowCount(), 0);
  EXPECT_EQ(header_texts(b->dash_rates_table), (QStringList{"Unit (USD)", "Buy", "Sell"}));
}

TEST_F(Dashboard, RatesInTheDisplayCurrency) {
  // Rates come as text. The entry that is no record and the code that is not among the dashboard's
  // own are left out without an error, so four of the six entries can give rows.
  const QVariantMap rates{
      {"USD", QVariantMap{{"Alış", "0"}, {"Satış", "40"}}},
      {"EUR", QVariantMap{{"Alış", "44"}, {"Satış", "48"}}},
      {"gram-altin", QVariantMap{{"Alış", "2450.0"}, {"Satış", "2480"}}},
      {"tam-altin", QString("not a record")},
      {"22-ayar-bilezik", QVariantMap{{"Alış", "34.5678"}, {"Satış", "36"}}},
      {"XAU", QVariantMap{{"Alış", "1"}}},
  };
  struct Case {
    const char* display;
    QString header;
    QList<QStringList> rows;
  };
  // Prices are divided by the display currency's rate. With USD at 40, EUR becomes 44 / 40 = 1.10
  // and 48 / 40 = 1.20, and Gram Altin 2450 / 40 = 61.25 and 2480 / 40 = 62. TRY needs no
  // division.
  const std::vector<Case> cases{
      {"TRY",
       "Unit (TRY)",
       {{"USD", "0", "40"}, {"EUR", "44", "48"}, {"Gram Altin", "2,450", "2,480"}, {"22 Ayar Bilezik", "34.57", "36"}}},
      // Buy 0, sell 40: the target rate is 40 and the USD row is left out.
      {"USD", "Unit (USD)", {{"EUR", "1.10", "1.20"}, {"Gram Altin", "61.25", "62"}, {"22 Ayar Bilezik", "0.86", "0.90"}}},
  };
  for (const Case& c : cases) {
    b->render_dashboard_snapshot(QVariantMap{{"rates", rates}, {"display_currency", c.display}});
    QTableWidget* t = b->dash_rates_table;
    EXPECT_EQ(header_texts(t).first(), c.header) << c.display;
    // Stops on a wrong count, because the loop below uses the table's row number as an index into
    // the expected rows.
    ASSERT_EQ(t->rowCount(), c.rows.size()) << c.display;
    for (int r = 0; r < t->rowCount(); ++r) EXPECT_EQ(row_texts(t, r), c.rows[r]) << c.display << " row " << r;
  }
  // No GBP record: the target rate stays 1, the header still names GBP.
  b->render_dashboard_snapshot(QVariantMap{{"rates", rates}, {"display_currency", "GBP"}});
  EXPECT_EQ(header_texts(b->dash_rates_table).first(), "Unit (GBP)");
  // Row 2 because USD and EUR come first; the prices equal those for TRY, as they are divided by
  // 1.
  EXPECT_EQ(row_texts(b->dash_rates_table, 2), (QStringList{"Gram Altin", "2,450", "2,480"}));
  // No display currency in the snapshot: the window's.
  win->display_currency = "EUR";
  b->render_dashboard_snapshot(QVariantMap{{"rates", rates}});
  EXPECT_EQ(header_texts(b->dash_rates_table).first(), "Unit (EUR)");
  // The buy rate is the divisor when it is not 0: 40 / 44 gives 0.91, where the sell rate of 48
  // would give 0.83. USD's own buy price of 0 stays 0.
  EXPECT_EQ(row_texts(b->dash_rates_table, 0), (QStringList{"USD", "0", "0.91"}));
  // Only unknown codes: no rows, the header set all the same.
  b->render_dashboard_snapshot(QVariantMap{{"rates", QVariantMap{{"XAU", QVariantMap{{"Alış", "1"}}}}}, {"display_currency", "TRY"}});
  // XAU has a price but no row of its own, and the header names the currency even above an empty
  // table.
  EXPECT_EQ(b->dash_rates_table->rowCount(), 0);
  EXPECT_EQ(header_texts(b->dash_rates_table).first(), "Unit (TRY)");
}

// A transaction manager whose rows and balance the test chooses.
class FakeTransactions : public cash::FinancialTransactionManager {
 public:
  // Passes a real data manager and key to the base class, since only the methods overridden below
  // are replaced.
  FakeTransactions(core::db::DataManager& dm, const QString& key) : cash::FinancialTransactionManager(dm, key) {}
  // Throws the error a lost connection would bring while fail is set, so one manager can go from
  // working to failing and back within a test.
  QMap<QString, double> calculate_balance(core::Cursor* = nullptr) override {
    if (fail) throw core::DatabaseError(QStringLiteral("bağlantı koptu"));
    return balance;
  }
  RecordList get_all() override { return rows; }
  QMap<QString, double> balance;
  RecordList rows;
  bool fail = false;
};

// Builds an income row in TRY. The transaction date is the same for all of them, which leaves
// created_at as the stamp that tells rows apart.
core::db::FinancialTransaction tx(const QString& created_at, const QString& description, double amount = 1.0) {
  return core::db::FinancialTransaction{.transaction_date = "01.05.2024",
                                        .transaction_type = "Income",
                                        .original_amount = amount,
                                        .currency = "TRY",
                                        .base_amount = amount,
                                        .description = description,
                                        .created_at = created_at};
}

TEST_F(Dashboard, CollectsCardsAndNewestFifteen) {
  // A new window already has one cash account; the card account is added here, so there is one of
  // each kind.
  const QString cash_id = win->cash_account_manager->get_all().at(0).id;
  win->card_account_manager->add_item(core::db::CardAccount{.name = "POS Kartı"});
  const QString card_id = win->card_account_manager->get_all().at(0).id;
  FakeTransactions cash(*win->data_manager, "cash_transactions_" + cash_id);
  FakeTransactions card(*win->data_manager, "card_transactions_" + card_id);
  // The EUR balance is negative and the map sorts by code, so the card is expected to read
  // "-250.50 EUR | 1,500 TRY".
  cash.balance = {{"TRY", 1500.0}, {"EUR", -250.5}};
  card.balance = {{"USD", 12.0}};
  // Twenty rows over both accounts; one stamp appears in both.
  for (int i = 0; i < 10; ++i) cash.rows.push_back(tx(QString("2024-05-01 10:%1:00").arg(i * 2, 2, 10, QChar('0')), QString("k%1").arg(i)));
  for (int i = 0; i < 10; ++i) card.rows.push_back(tx(QString("2024-05-01 10:%1:00").arg(i * 2 + 1, 2, 10, QChar('0')), QString("c%1").arg(i)));
  // Shares 10:19 with c9, the newest card row, and so tests how a tie between accounts is settled.
  cash.rows.push_back(tx("2024-05-01 10:19:00", "k-same"));
  // A row without a stamp ranks behind all the stamped ones. It misses the first fifteen here and
  // appears once only the cash account is read.
  cash.rows.push_back(tx("", "k-empty"));
  // Kept so that the window's own manager can be put back at the end.
  auto* real_cash = win->cash_managers->value(cash_id);
  (*win->cash_managers)[cash_id] = &cash;
  (*win->card_managers)[card_id] = &card;

  const QVariantMap snapshot = b->collect_dashboard_snapshot();
  const QVariantList cards = snapshot.value("cards").toList();
  ASSERT_EQ(cards.size(), 2);
  // The card id is the account kind plus the account's id, which keeps the two kinds apart in one
  // map of widgets.
  EXPECT_EQ(cards[0].toMap().value("id"), "cash_" + cash_id);
  EXPECT_EQ(cards[0].toMap().value("title"), "Ana Kasa");
  EXPECT_EQ(cards[0].toMap().value("subtitle"), "Nakit");
  EXPECT_EQ(cards[1].toMap().value("id"), "card_" + card_id);
  EXPECT_EQ(cards[1].toMap().value("subtitle"), "Kart");
  QStringList order;
  // The descriptions name each row's account and number, so their sequence shows the merged order
  // at a glance.
  for (const QVariant& t : snapshot.value("recent_transactions").toList()) order << t.toMap().value("description").toString();
  // Equal stamps keep collection order: the cash account's row before the card account's.
  EXPECT_EQ(order, (QStringList{"k-same", "c9", "k9", "c8", "k8", "c7", "k7", "c6", "k6", "c5", "k5", "c4", "k4", "c3", "k3"}));

  // Collects and draws in one call, so from here on the widgets are checked and not the snapshot.
  b->update_dashboard_data();
  EXPECT_EQ(b->dashboard_widgets.value("cash_" + cash_id)->findChild<QLabel*>("val")->text(), "-250.50 EUR | 1,500 TRY");
  EXPECT_EQ(b->dash_trans_table->rowCount(), 15);
  EXPECT_EQ(row_texts(b->dash_trans_table, 0).first(), "10:19");

  // A failing balance shows "—" on its card only; the rest still draws.
  cash.fail = true;
  // Only the balance fails. The rows of the same account can still be read, which is why the table
  // below keeps its 15 rows.
  b->update_dashboard_data();
  EXPECT_EQ(b->dashboard_widgets.value("cash_" + cash_id)->findChild<QLabel*>("val")->text(), "—");
  EXPECT_EQ(b->dashboard_widgets.value("card_" + card_id)->findChild<QLabel*>("val")->text(), "12 USD");
  EXPECT_EQ(b->dash_trans_table->rowCount(), 15);

  // An employee who may see the cash account only.
  cash.fail = false;
  // The account lists narrow what is seen even though permissions says "ALL"; the empty card list
  // means no card accounts.
  win->current_user = {{"username", "ayse"}, {"role", "employee"}, {"permissions", "ALL"},
                       {"allowed_cash_accounts", QStringList{cash_id}}, {"allowed_card_accounts", QStringList()}};
  b->update_dashboard_data();
  EXPECT_EQ(b->dashboard_widgets.keys(), QStringList{"cash_" + cash_id});
  // The cash account has 12 rows, ten numbered ones plus k-same and k-empty, so all of them fit
  // under the limit of fifteen.
  EXPECT_EQ(b->dash_trans_table->rowCount(), 12);
  for (int r = 0; r < 12; ++r) EXPECT_TRUE(b->dash_trans_table->item(r, 3)->text().startsWith("k")) << r;
  // With everything shown, the row without a stamp comes last and its time reads "-".
  EXPECT_EQ(row_texts(b->dash_trans_table, 11).first(), "-");

  (*win->cash_managers)[cash_id] = real_cash;
  // The window is closed only in TearDown, after the local managers are gone, so it must not keep
  // pointers to them.
  win->card_managers->remove(card_id);
}

TEST_F(Dashboard, ReadsRealAccountRows) {
  const QString cash_id = win->cash_account_manager->get_all().at(0).id;
  cash::FinancialTransactionManager* manager = win->cash_managers->value(cash_id);
  ASSERT_TRUE(manager);
  // The empty stamp leaves it to the manager or the database to set the time of creation; the last
  // check here relies on that.
  manager->add_item(tx("", "Açılış", 1500.0));
  auto expense = tx("", "Kira", 250.5);
  // An expense lowers the balance: 250.5 EUR is stored as a positive amount and the card shows
  // -250.50.
  expense.transaction_type = "Expense";
  expense.currency = "EUR";
  manager->add_item(expense);
  b->update_dashboard_data();
  EXPECT_EQ(b->dashboard_widgets.value("cash_" + cash_id)->findChild<QLabel*>("val")->text(), "-250.50 EUR | 1,500 TRY");
  ASSERT_EQ(b->dash_trans_table->rowCount(), 2);
  QStringList descriptions{b->dash_trans_table->item(0, 3)->text(), b->dash_trans_table->item(1, 3)->text()};
  // Both rows are written in quick succession and may carry the same stamp, so their order on the
  // page is not relied upon.
  descriptions.sort();
  EXPECT_EQ(descriptions, (QStringList{"Açılış", "Kira"}));
  EXPECT_NE(b->dash_trans_table->item(0, 0)->text(), "-");
}


TEST_F(Dashboard, NewestFifteenReadFromIndexMatchFullRead) {
  const QString cash_id = win->cash_account_manager->get_all().at(0).id;
  win->card_account_manager->add_item(core::db::CardAccount{.name = "POS Kartı"});
  const QString card_id = win->card_account_manager->get_all().at(0).id;
  cash::FinancialTransactionManager* cash = win->cash_managers->value(cash_id);
  ASSERT_TRUE(cash);
  cash::FinancialTransactionManager card_manager(*win->data_manager, "card_transactions_" + card_id);
  cash::FinancialTransactionManager* card = &card_manager;
  (*win->card_managers)[card_id] = card;
  // Written with chosen stamps: shared across the accounts, several at the fifteenth place, and a
  // deleted newest row.
  const auto add = [&](const QString& account, const QString& stamp, const QString& description, int deleted) {
    // Goes around the managers, because the test needs exact stamps and a row already marked as
    // deleted.
    db().execute(QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                                "transaction_type, amount, currency, base_amount, description, created_at, is_deleted) "
                                "VALUES (UUID(), %s, %s, '2024-05-01', 'Income', 1, 'TRY', 1, %s, %s, %s)"),
                 {win->data_manager->profile_id, account, description, stamp, deleted});
  };
  // Each minute from 10:00 to 10:09 gets three rows, two for cash and one for the card: i = 4 goes
  // to cash at 10:01 and i = 5 to the card at 10:01. Cash ends up with 20 live rows.
  for (int i = 0; i < 30; ++i)
    add(i % 3 == 2 ? card_id : cash_id, QString("2024-05-01 10:%1:00").arg(i / 3, 2, 10, QChar('0')), QString("t%1").arg(i), 0);
  // Four more card rows fall on the half minutes between the earliest shared stamps, so the two
  // accounts do not run in step.
  for (int i = 0; i < 4; ++i) add(card_id, QString("2024-05-01 10:0%1:30").arg(i), QString("c%1").arg(i), 0);
  // The latest stamp of all: if deleted rows were read, this one would head the list.
  add(cash_id, "2024-05-02 09:00:00", "silinen", 1);

  // What a full read of both accounts gives, ranked as the dashboard ranks.
  std::vector<core::db::FinancialTransaction> all = cash->get_all();
  // Card rows are appended after the cash rows, and the stable sort below keeps that order for
  // equal stamps, matching how the dashboard settles ties. The stamps share one fixed-width form,
  // so comparing them newest first puts them in time order.
  for (const auto& row : card->get_all()) all.push_back(row);
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& x) { return a.created_at > x.created_at; });
  QStringList expected;
  for (size_t i = 0; i < 15; ++i) expected << all[i].description;

  // The 15th cash row falls on 10:02, which two cash rows share, so one row beyond the limit may
  // come along to complete the tie. A bound of 16 is still below the 20 live rows, which rules out
  // a full read.
  EXPECT_LE(cash->get_newest(15).size(), 16u);
  const QVariantMap snapshot = b->collect_dashboard_snapshot();
  QStringList order;
  for (const QVariant& t : snapshot.value("recent_transactions").toList()) order << t.toMap().value("description").toString();
  // Compares the full sequence, so a tie settled differently fails as well as a wrong selection.
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(order.contains("silinen"));
  win->card_managers->remove(card_id);
}

}  // namespace
