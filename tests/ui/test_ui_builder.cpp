// The main tab configuration, the category pages per permission set, the sidebar, the menu bar and
// the six tab positions of the window.

#include "ui/window/ui_builder.h"

#include "core/account/tenant_manager.h"
#include "core/records/settings_manager.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::WindowTest;
using Config = InterfaceBuilder::MainTabsConfig;

// The fixture behind each test here: a test opens a window, sets state on it directly (user, boss
// flag, language texts, theme, tab position), calls the builder or _apply_tab_position, and
// compares the resulting widgets. The account record is kept apart from the window, so it is
// cleared on both sides of a test; one left behind would add the assistant page to the next test's
// tabs.
class UiBuilder : public WindowTest {
 protected:
  // The base set-up comes first, then the record is cleared, so a token exists only when the test
  // itself signs in.
  void SetUp() override {
    WindowTest::SetUp();
    core::TenantManager().clear_account_record();
  }
  // Runs in the reverse order of set-up: the window goes first, while the record and the base
  // fixture's environment still exist, and the base tear-down comes last.
  void TearDown() override {
    win.reset();
    core::TenantManager().clear_account_record();
    WindowTest::TearDown();
  }
  // qWaitFor keeps processing events while it waits, so the window's startup work can finish; it
  // gives up after 60 seconds. Tests read pages and layouts only after _startup_phase has cleared.
  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase; }, 60000));
  }
  // Stores a record with a token, which is what makes get_main_tabs_config add page 7. Call it
  // before open() when the window's own tabs must include that page, or after it when only a fresh
  // config is wanted.
  static void sign_in_account() {
    core::TenantManager().save_from_api(nlohmann::ordered_json{{"customer_username", "demo"}, {"api_token", "tok-1"}});
  }
  // A page that is not a tab widget, or is null, gives a marker text instead of an empty list.
  // Otherwise it would pass for a tab widget without tabs, which several cases expect.
  static QStringList tab_texts(QWidget* page) {
    QStringList out;
    auto* tabs = qobject_cast<QTabWidget*>(page);
    if (!tabs) return {QStringLiteral("<not a tab widget>")};
    for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
    return out;
  }
  // Walks the layout instead of searching children, so the buttons come in the order they are
  // shown. A stretch item has no widget, fails the cast and is skipped.
  static QList<QPushButton*> sidebar_buttons(QScrollArea* sidebar) {
    QList<QPushButton*> out;
    QLayout* layout = sidebar->widget()->layout();
    for (int i = 0; i < layout->count(); ++i)
      if (auto* b = qobject_cast<QPushButton*>(layout->itemAt(i)->widget())) out << b;
    return out;
  }
  // An employee with just the given permission codes and no allowed depots or accounts. Other
  // kinds of user are made from it by overwriting one key, such as the role.
  static QVariantMap employee(const QStringList& permissions) {
    return {{"username", "ayse"}, {"role", "employee"}, {"name", "Ayşe"}, {"permissions", permissions},
            {"allowed_depots", QStringList()}, {"allowed_cash_accounts", QStringList()},
            {"allowed_card_accounts", QStringList()}};
  }
  // Windows here run without an account the cloud knows: the settings tab's device list says so in
  // a box, which these answer.
  testsupport::ScriptedPrompts prompts;
  // Declared after prompts, so it is destroyed before them even if TearDown has not already reset
  // it; the boxes a window raises need the prompts alive.
  testsupport::OwnedWindow win;
};

// Each pair is a page number and its text. The number is also the page's tab index and the prefix
// of its sidebar label; index 0 is the dashboard, which is not part of the config.
const Config kNormal{{1, "Alışveriş"}, {2, "Para İşlemleri"}, {3, "Stok İşlemleri"},
                     {4, "Müşteri İşlemleri"}, {5, "Hizmetler"}, {6, "Araçlar"}};

// The two conditions act independently: boss view drops pages 1, 4 and 5 without renumbering the
// rest, and a token appends page 7. With both, the numbers are 2, 3, 6, 7.
TEST_F(UiBuilder, MainTabsConfigFollowsBossViewAndAccountSession) {
  open();
  Config with_ai = kNormal;
  with_ai.append({7, "AI Asistan"});
  const Config boss{{2, "Para İşlemleri"}, {3, "Stok İşlemleri"}, {6, "Araçlar"}};
  Config boss_ai = boss;
  boss_ai.append({7, "AI Asistan"});
  struct Case {
    bool boss;
    bool token;
    Config expected;
  };
  for (const Case& c : {Case{false, false, kNormal}, Case{false, true, with_ai}, Case{true, false, boss},
                        Case{true, true, boss_ai}}) {
    win->is_boss_mode = c.boss;
    // The else branch is needed because the cases share one store: the second case signs in, and
    // the third expects no assistant entry.
    if (c.token)
      sign_in_account();
    else
      core::TenantManager().clear_account_record();
    // Not cached: each call reads the session afresh.
    EXPECT_EQ(win->ui_builder->get_main_tabs_config(), c.expected) << "boss=" << c.boss << " token=" << c.token;
  }
}

TEST_F(UiBuilder, MainTabsConfigTakesLanguageTextsExceptForTheAssistant) {
  open();
  sign_in_account();
  win->lang.insert("cat_money", "Money");
  win->lang.insert("cat_tools", "Tools");
  const Config config = win->ui_builder->get_main_tabs_config();
  ASSERT_EQ(config.size(), 7);
  // The list counts from 0 and the pages from 1, so config[1] is page 2 and config[5] is page 6.
  // Entries whose language key was not set here keep their built-in text.
  EXPECT_EQ(config[1], qMakePair(2, QStringLiteral("Money")));
  EXPECT_EQ(config[5], qMakePair(6, QStringLiteral("Tools")));
  EXPECT_EQ(config[0], qMakePair(1, QStringLiteral("Alışveriş")));
  EXPECT_EQ(config[6], qMakePair(7, QStringLiteral("AI Asistan")));
}

// Builds all six category pages for each kind of user and compares their sub-tab texts in order.
// Boss view narrows only the money page, to its two account tabs, even for an admin.
TEST_F(UiBuilder, SubTabsPerPermissionSet) {
  open();
  struct Case {
    const char* name;
    QVariantMap user;
    bool boss;
    QList<QStringList> expected;  // shopping, money, stock, customers, services, tools
  };
  const QStringList all_shopping{"Gold Purchase (POS)", "Gold Sale (POS)", "Scrap Purchase", "Scrap Sale",
                                 "Ziynet Purchase", "Ziynet Sale"};
  const QStringList all_money{"Add Income", "Add Expense", "Inter-Account Transfer", "Scheduled Transactions",
                              "Cash Accounts", "Card Accounts", "Currency Exchange"};
  const QStringList all_stock{"Gold Stock", "Gold Definitions", "Scrap Stock", "Scrap Definitions",
                              "Ziynet Stock", "Ziynet Definitions", "Depots", "Categories"};
  const QStringList all_customers{"Current Accounts", "Customer Management"};
  const QStringList all_services{"Repair Tracking (Legacy)", "Services & Operations"};
  const QStringList all_tools{"Reporting", "Agenda", "Search", "Calculator", "Zakat Calculator"};
  const QList<QStringList> everything{all_shopping, all_money, all_stock, all_customers, all_services, all_tools};
  // Two separate ways to full access: here the permissions value is the string "ALL" instead of a
  // list while the role stays employee; the admin below has an empty list and gets everything
  // through the role.
  QVariantMap all_user = employee({});
  all_user["permissions"] = "ALL";
  QVariantMap admin = employee({});
  admin["role"] = "admin";
  // A category without a permitted sub-tab still yields a tab widget, just an empty one. One code
  // can open several tabs: perm_def_product gives both Gold Definitions and Categories.
  // perm_zakat_guest on its own adds no tab to the tools page.
  const std::vector<Case> cases{
      {"admin", admin, false, everything},
      {"ALL", all_user, false, everything},
      {"boss view", admin, true, {all_shopping, {"Cash Accounts", "Card Accounts"}, all_stock, all_customers, all_services, all_tools}},
      {"no codes", employee({}), false, {{}, {}, {}, {}, {}, {}}},
      {"definitions only",
       employee({"perm_def_product"}),
       false,
       {{}, {}, {"Gold Definitions", "Categories"}, {}, {}, {}}},
      {"guest zakat without store zakat", employee({"perm_zakat_guest", "perm_agenda"}), false, {{}, {}, {}, {}, {}, {"Agenda"}}},
      {"a few of each",
       employee({"perm_scrap_sale", "perm_card_view", "perm_transfer", "perm_depots", "perm_stock_ziynet", "perm_contacts",
                 "perm_services", "perm_zakat", "perm_reports"}),
       false,
       {{"Scrap Sale"},
        {"Inter-Account Transfer", "Card Accounts"},
        {"Ziynet Stock", "Depots"},
        {"Customer Management"},
        {"Services & Operations"},
        {"Reporting", "Zakat Calculator"}}},
  };
  for (const Case& c : cases) {
    // The builders read the user and the boss flag from the window when called, so one window
    // serves all cases as long as both are set before the first build.
    win->current_user = c.user;
    win->is_boss_mode = c.boss;
    InterfaceBuilder& b = *win->ui_builder;
    // A braced list is evaluated left to right, so the pages are built in this order. It must
    // match the order of the lists in expected, since both are read with the same index.
    const QList<QWidget*> pages{b.build_shopping_category(), b.build_finance_category(), b.build_stock_category(),
                                b.build_customer_category(), b.build_services_category(), b.build_tools_category()};
    for (int i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(tab_texts(pages[i]), c.expected[i]) << c.name << " category " << i;
      // Only the stock page (index 2) is checked for its selected tab: the first one if there are
      // tabs, or -1, Qt's value for an empty tab widget.
      if (auto* t = qobject_cast<QTabWidget*>(pages[i]); t && i == 2) {
        EXPECT_EQ(t->currentIndex(), t->count() ? 0 : -1) << c.name;
      }
    }
    // Each build rebinds the window's names to the new containers.
    EXPECT_EQ(win->shopping_tab_widget.data(), pages[0]);
    // Several names share one page: shopping and trading, finance and cash, contacts and
    // customers, services and repair. A build has to update both names of a pair, or one would
    // still refer to the page of the previous case.
    EXPECT_EQ(win->trading_tab_widget.data(), pages[0]);
    EXPECT_EQ(win->finance_tab_widget.data(), pages[1]);
    EXPECT_EQ(win->cash_tab_widget.data(), pages[1]);
    EXPECT_EQ(win->stocks_tab_widget.data(), pages[2]);
    EXPECT_EQ(win->contacts_tab_widget.data(), pages[3]);
    EXPECT_EQ(win->customers_tab_widget.data(), pages[3]);
    EXPECT_EQ(win->services_tab_widget.data(), pages[4]);
    EXPECT_EQ(win->repair_tab_widget.data(), pages[4]);
    EXPECT_EQ(win->tools_tab_widget.data(), pages[5]);
    // These pages were never added to the window's tabs, so the test deletes them, and only after
    // the pointer comparisons above.
    qDeleteAll(pages);
  }
}

TEST_F(UiBuilder, SubTabLabelsComeFromTheLanguageTable) {
  open();
  win->lang.insert("product_status_tab", "Altın Stoğu");
  // The test owns this page too and frees it before TearDown destroys the window. Only the first
  // label was replaced; the second shows that its neighbour keeps its default text.
  std::unique_ptr<QWidget> stock(win->ui_builder->build_stock_category());
  EXPECT_EQ(tab_texts(stock.get()).mid(0, 2), (QStringList{"Altın Stoğu", "Gold Definitions"}));
}

// The config is passed in by hand, so the buttons can be checked apart from the window's real
// tabs. An entry {2, text} becomes a button "2. text" with tab_index 2; the dashboard always
// leads, and admins get the settings button last.
TEST_F(UiBuilder, SidebarButtonsTextsIndicesAndSettings) {
  open();
  struct Case {
    const char* name;
    QString role;
    Config config;
    // When the window knows its settings page, the button takes that page's real tab position: 7
    // in boss view, although only three entries precede it. Otherwise the index follows the last
    // button: 7 after six entries, 1 after none.
    bool settings_page_known;
    QStringList texts;
    QList<int> indices;
  };
  const std::vector<Case> cases{
      {"employee", "employee", kNormal, true,
       {"Dashboard", "1. Alışveriş", "2. Para İşlemleri", "3. Stok İşlemleri", "4. Müşteri İşlemleri", "5. Hizmetler",
        "6. Araçlar"},
       {0, 1, 2, 3, 4, 5, 6}},
      {"admin", "admin", kNormal, true,
       {"Dashboard", "1. Alışveriş", "2. Para İşlemleri", "3. Stok İşlemleri", "4. Müşteri İşlemleri", "5. Hizmetler",
        "6. Araçlar", "Ayarlar"},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"boss view", "admin", {{2, "Para İşlemleri"}, {3, "Stok İşlemleri"}, {6, "Araçlar"}}, true,
       {"Dashboard", "2. Para İşlemleri", "3. Stok İşlemleri", "6. Araçlar", "Ayarlar"}, {0, 2, 3, 6, 7}},
      {"admin without settings page", "admin", kNormal, false,
       {"Dashboard", "1. Alışveriş", "2. Para İşlemleri", "3. Stok İşlemleri", "4. Müşteri İşlemleri", "5. Hizmetler",
        "6. Araçlar", "Ayarlar"},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"empty config, admin", "admin", {}, false, {"Dashboard", "Ayarlar"}, {0, 1}},
      {"empty config, employee", "employee", {}, true, {"Dashboard"}, {0}},
  };
  // Kept aside because the cases overwrite the window's own pointer, some with null; it is put
  // back after the loop. Position 7 follows from the dashboard plus six category pages in front.
  QPointer<QWidget> settings_page = win->settings_category_widget;
  ASSERT_TRUE(settings_page);
  ASSERT_EQ(win->tabs->indexOf(settings_page), 7);
  for (const Case& c : cases) {
    win->current_user["role"] = c.role;
    win->settings_category_widget = c.settings_page_known ? settings_page : nullptr;
    // Each sidebar is freed at the end of its turn and takes its buttons with it, so the button
    // pointers must not be kept beyond the case.
    std::unique_ptr<QScrollArea> sidebar(win->ui_builder->create_sidebar_widget(c.config));
    QStringList texts;
    QList<int> indices;
    for (QPushButton* b : sidebar_buttons(sidebar.get())) {
      texts << b->text();
      indices << b->property("tab_index").toInt();
      EXPECT_TRUE(b->isCheckable()) << c.name;
      EXPECT_EQ(b->minimumHeight(), 50) << c.name;
      EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor) << c.name;
    }
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(indices, c.indices) << c.name;
    // Settings sits below the stretch, at the bottom of the column.
    QLayout* layout = sidebar->widget()->layout();
    if (c.role == "admin") {
      // Guards the index below: with fewer than two items, count() - 2 would be negative.
      ASSERT_GE(layout->count(), 2);
      EXPECT_NE(layout->itemAt(layout->count() - 2)->spacerItem(), nullptr) << c.name;
    }
    EXPECT_EQ(sidebar->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(sidebar->frameShape(), QFrame::NoFrame);
  }
  win->settings_category_widget = settings_page;
}

TEST_F(UiBuilder, SidebarSettingsButtonFollowsTheSettingsPagePosition) {
  // Must come before open(), because the window creates its pages during startup. The count of 9
  // is the dashboard, six categories, the assistant and the settings page.
  sign_in_account();
  open();
  // With the assistant page the settings page moves to position 8.
  ASSERT_EQ(win->tabs->count(), 9);
  std::unique_ptr<QScrollArea> sidebar(win->ui_builder->create_sidebar_widget(win->ui_builder->get_main_tabs_config()));
  const QList<QPushButton*> buttons = sidebar_buttons(sidebar.get());
  ASSERT_EQ(buttons.size(), 9);
  EXPECT_EQ(buttons[7]->text(), "7. AI Asistan");
  EXPECT_EQ(buttons[8]->text(), "Ayarlar");
  EXPECT_EQ(buttons[8]->property("tab_index").toInt(), 8);
}

TEST_F(UiBuilder, SidebarThemeColoursAndFallbacks) {
  open();
  // Builds a new sidebar on each call, so it picks up the theme set just before. The dashboard
  // button exists even for an empty config, so first() has an element. The style sheets are
  // returned as copies that outlive the sidebar.
  const auto style_of = [&] {
    std::unique_ptr<QScrollArea> sidebar(win->ui_builder->create_sidebar_widget({}));
    return std::make_pair(sidebar->styleSheet(), sidebar_buttons(sidebar.get()).first()->styleSheet());
  };
  win->settings_manager->set_setting("theme_name", "Ocean Blue");
  const auto ocean = core::APP_THEMES().value("Ocean Blue");
  auto [area, button] = style_of();
  // The primary colour fills the column, the secondary draws its border, and the background colour
  // marks the checked button.
  EXPECT_EQ(area, "background-color: " + ocean.value("primary") + "; border-right: 1px solid " + ocean.value("secondary") + ";");
  EXPECT_TRUE(button.contains("QPushButton:checked { background-color: " + ocean.value("background")));

  // An unknown theme takes the catalogue's first, whose colours are the defaults.
  win->settings_manager->set_setting("theme_name", "Yok Böyle Tema");
  std::tie(area, button) = style_of();
  EXPECT_EQ(area, "background-color: #285430; border-right: 1px solid #5F8D4E;");

  // A record without background uses the default for the checked button; an empty window
  // catalogue falls back to the built-in one.
  win->all_themes = core::OrderedMap<core::ColourMap>{{"Mine", core::ColourMap{{"primary", "#112233"}}}};
  win->settings_manager->set_setting("theme_name", "Mine");
  std::tie(area, button) = style_of();
  // The fallback works per colour, not per theme: "Mine" supplies only primary, so #112233 is kept
  // while the missing secondary becomes #5F8D4E and the missing background #F1F8E9.
  EXPECT_EQ(area, "background-color: #112233; border-right: 1px solid #5F8D4E;");
  EXPECT_TRUE(button.contains("QPushButton:checked { background-color: #F1F8E9"));
  win->all_themes = {};
  win->settings_manager->set_setting("theme_name", "Ruby Red");
  std::tie(area, button) = style_of();
  EXPECT_TRUE(area.startsWith("background-color: " + core::APP_THEMES().value("Ruby Red").value("primary")));
}

TEST_F(UiBuilder, SixTabPositions) {
  open();
  // The window has to be shown, since isVisible() is false for any widget whose window is hidden.
  win->show();
  auto* stocks = qobject_cast<QTabWidget*>(win->stocks_tab_widget.data());
  ASSERT_TRUE(stocks);
  struct Case {
    const char* value;
    bool tab_bar;
    QTabWidget::TabPosition position;
    bool sidebar;
    bool menu_bar;
    int tabs_slot;  // position of `tabs` in the main layout
  };
  // The cases run in turn on one window, so each also checks that the previous layout was undone:
  // after "Alt 2" the menu bar must be gone before "Sol" shows the sidebar. Slot 1 means that a
  // bar stands before the tabs, slot 0 that they come first.
  const std::vector<Case> cases{
      {"Üst 1", true, QTabWidget::North, false, false, 0}, {"Alt 1", true, QTabWidget::South, false, false, 0},
      {"Üst 2", false, QTabWidget::North, false, true, 1},  {"Alt 2", false, QTabWidget::South, false, true, 0},
      {"Sol", false, QTabWidget::North, true, false, 1},    {"Sağ", false, QTabWidget::North, true, false, 0},
  };
  for (const Case& c : cases) {
    win->settings_manager->set_setting("tab_position", QString::fromUtf8(c.value));
    // Storing the setting is not enough for these checks; this call rearranges the window. Pending
    // events are then processed so that visibility and widths are settled before they are read.
    win->_apply_tab_position();
    QApplication::processEvents();
    EXPECT_EQ(win->tabs->tabBar()->isVisible(), c.tab_bar) << c.value;
    // With the main tab bar hidden its side is not compared, so the position given for those cases
    // has no effect.
    if (c.tab_bar) {
      EXPECT_EQ(win->tabs->tabPosition(), c.position) << c.value;
    }
    EXPECT_EQ(win->sidebar_container->isVisible(), c.sidebar) << c.value;
    EXPECT_EQ(bool(win->mac_menu_bar_widget), c.menu_bar) << c.value;
    if (c.menu_bar) {
      EXPECT_TRUE(win->mac_menu_bar_widget->isVisible()) << c.value;
      EXPECT_EQ(win->mac_menu_bar_widget->objectName(), "MacMenuBar");
    }
    // The sub-tab bars give way to the menus only in the menu bar layouts.
    EXPECT_EQ(stocks->tabBar()->isHidden(), c.menu_bar) << c.value;
    EXPECT_EQ(win->main_layout->indexOf(win->tabs), c.tabs_slot) << c.value;
    // The condition groups as (sidebar or menu bar) ? 2 : 1, so an unused bar must be out of the
    // main layout and not merely hidden in it.
    EXPECT_EQ(win->main_layout->count(), c.sidebar || c.menu_bar ? 2 : 1) << c.value;
    if (c.sidebar) {
      EXPECT_EQ(win->sidebar_container->width(), 260) << c.value;
    }
  }
}

TEST_F(UiBuilder, SidebarChecksTheButtonOfTheCurrentPage) {
  open();
  win->show();
  win->settings_manager->set_setting("tab_position", "Sol");
  win->_apply_tab_position();
  auto* sidebar = qobject_cast<QScrollArea*>(win->sidebar_layout->itemAt(0)->widget());
  ASSERT_TRUE(sidebar);
  const QList<QPushButton*> buttons = sidebar_buttons(sidebar);
  // Eight buttons for dashboard, six categories and settings. Without gaps in the numbering, a
  // button's place in this list equals its tab index, which the clicks below rely on.
  ASSERT_EQ(buttons.size(), 8);
  // Collects every checked button, so two checked at once, or none, fails the comparison just as a
  // wrong one does.
  const auto checked = [&] {
    QList<int> out;
    for (QPushButton* b : buttons)
      if (b->isChecked()) out << b->property("tab_index").toInt();
    return out;
  };
  EXPECT_EQ(checked(), QList<int>{0});
  QTest::mouseClick(buttons[3], Qt::LeftButton);
  EXPECT_EQ(win->tabs->currentIndex(), 3);
  EXPECT_EQ(checked(), QList<int>{3});
  QTest::mouseClick(buttons[7], Qt::LeftButton);
  EXPECT_EQ(win->tabs->currentIndex(), 7);
  EXPECT_EQ(checked(), QList<int>{7});
  // Changes the page without a click on the sidebar: the checked button has to follow the current
  // page, not just the mouse.
  win->go_home();
  EXPECT_EQ(checked(), QList<int>{0});
}

TEST_F(UiBuilder, MenuBarButtonsMenusAndScreenLabel) {
  open();
  win->show();
  win->settings_manager->set_setting("tab_position", "Üst 2");
  win->_apply_tab_position();
  ASSERT_TRUE(win->mac_menu_bar_widget);
  // One button per page, in tab order, so the loop can use the same index for both. The assertion
  // also keeps the indexing within the list.
  ASSERT_EQ(win->mac_menu_buttons.size(), win->tabs->count());
  for (int i = 0; i < win->tabs->count(); ++i) {
    QPushButton* b = win->mac_menu_buttons[i];
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), win->tabs->tabText(i));
    EXPECT_EQ(b->property("main_idx").toInt(), i);
    // No button starts out active, not even the dashboard's, although the label already names that
    // page.
    EXPECT_FALSE(b->property("active").toBool());
    EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
    const bool has_sub_tabs = i > 0;  // the dashboard is a plain page
    EXPECT_EQ(b->menu() != nullptr, has_sub_tabs) << i;
    EXPECT_EQ(b->property("hover_filter").isValid(), has_sub_tabs) << i;
    if (has_sub_tabs) {
      // The settings page holds its sub-tab bar below a frame; the window finds it the same way.
      QTabWidget* sub = win->_resolve_sub_tab_widget(win->tabs->widget(i));
      QStringList entries;
      for (QAction* a : b->menu()->actions()) entries << a->text();
      EXPECT_EQ(entries, tab_texts(sub)) << i;
      EXPECT_EQ(b->menu()->title(), win->tabs->tabText(i));
    }
  }
  ASSERT_TRUE(win->mac_current_screen_label);
  EXPECT_EQ(win->mac_current_screen_label->text(), "📍 Dashboard");
  EXPECT_TRUE(win->mac_btn_style.contains("QPushButton[active=\"true\"] { background-color: #5F8D4E; }"));

  // An entry opens its sub-tab by the indexes fixed at build time.
  QMenu* stock_menu = win->mac_menu_buttons[3]->menu();
  // The second entry of page 3 has to select both levels: main tab 3, then sub-tab 1. The label
  // writes the category with a small i, "Stok işlemleri", unlike the config text, and leaves the
  // sub-tab name as it is.
  stock_menu->actions()[1]->trigger();
  EXPECT_EQ(win->tabs->currentIndex(), 3);
  EXPECT_EQ(qobject_cast<QTabWidget*>(win->stocks_tab_widget.data())->currentIndex(), 1);
  EXPECT_EQ(win->mac_current_screen_label->text(), "📍 Stok işlemleri > Gold Definitions");
  EXPECT_TRUE(win->mac_menu_buttons[3]->property("active").toBool());
  EXPECT_FALSE(win->mac_menu_buttons[0]->property("active").toBool());

  // The dashboard button has no menu: a click opens the page.
  QTest::mouseClick(win->mac_menu_buttons[0], Qt::LeftButton);
  EXPECT_EQ(win->tabs->currentIndex(), 0);
  EXPECT_EQ(win->mac_current_screen_label->text(), "📍 Dashboard");

  // A rebuild replaces the buttons the menus switch among.
  const QList<QPointer<QPushButton>> old_buttons = win->mac_menu_buttons;
  win->_apply_tab_position();
  auto* menu = qobject_cast<MacStyleMenu*>(win->mac_menu_buttons[2]->menu());
  ASSERT_TRUE(menu);
  // The menu gets the buttons through a callback, so it must return the list as it is after the
  // rebuild, not the one from the first build.
  const QList<QPushButton*> provided = menu->get_all_buttons_cb();
  ASSERT_EQ(provided.size(), win->tabs->count());
  for (int i = 0; i < provided.size(); ++i) {
    EXPECT_EQ(provided[i], win->mac_menu_buttons[i].data());
    EXPECT_NE(provided[i], old_buttons[i].data());
  }
}

TEST_F(UiBuilder, MenuBarUnknownThemeUsesDefaults) {
  open();
  win->settings_manager->set_setting("theme_name", "Yok Böyle Tema");
  // Called directly, so the bar belongs to this test and not to the window's layout. The builder
  // still stores its style, its label and its buttons on the window.
  std::unique_ptr<QFrame> bar(win->ui_builder->create_mac_style_menubar());
  EXPECT_EQ(bar->styleSheet(), "QFrame#MacMenuBar { background-color: #285430; border-bottom: 1px solid rgba(0,0,0,0.4); }");
  EXPECT_TRUE(win->mac_btn_style.contains("color: #FFFFFF;"));
  EXPECT_TRUE(win->mac_btn_style.contains("background-color: #5F8D4E;"));
  // The label and the buttons live inside the bar, which is freed when the test ends. The window
  // outlives it until TearDown, so its references are dropped first.
  win->mac_current_screen_label = nullptr;
  win->mac_menu_buttons.clear();
}

TEST_F(UiBuilder, MenuSwitchesToTheButtonUnderThePointer) {
  open();
  win->resize(1200, 700);
  win->show();
  win->settings_manager->set_setting("tab_position", "Üst 2");
  win->_apply_tab_position();
  // The button positions are mapped to screen coordinates below, so the window must really be on
  // screen by then.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  QPushButton* money = win->mac_menu_buttons[2];
  QPushButton* stock = win->mac_menu_buttons[3];
  QPushButton* home = win->mac_menu_buttons[0];
  auto* money_menu = qobject_cast<MacStyleMenu*>(money->menu());
  ASSERT_TRUE(money_menu);
  // popup() returns at once, unlike exec(), so the test waits until the menu is visible before it
  // sends any moves.
  money_menu->popup(money->mapToGlobal(QPoint(0, money->height())));
  ASSERT_TRUE(QTest::qWaitFor([money_menu] { return money_menu->isVisible(); }, 60000));
  // An open menu receives the mouse moves even outside its own area, so the event goes to the menu
  // and not to the button. Its local position may lie outside the menu; the global one is the
  // centre of the target button. sendEvent returns only after the event has been handled.
  const auto move_to = [&](QPushButton* target) {
    const QPoint global = target->mapToGlobal(target->rect().center());
    QMouseEvent move(QEvent::MouseMove, money_menu->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(money_menu, &move);
  };
  move_to(money);  // its own button: nothing changes
  EXPECT_TRUE(money_menu->isVisible());
  // Set up before the move, because the switch opens the stock menu and may not return while that
  // menu is open. The timer closes it so the test can go on.
  QTimer::singleShot(50, [stock] {
    if (stock->menu()->isVisible()) stock->menu()->hide();
  });
  move_to(stock);
  EXPECT_FALSE(money_menu->isVisible());
  // The switch closed this menu, so it is opened again for the move to a button without one.
  money_menu->popup(money->mapToGlobal(QPoint(0, money->height())));
  ASSERT_TRUE(QTest::qWaitFor([money_menu] { return money_menu->isVisible(); }, 60000));
  move_to(home);  // no menu there: the open one just closes
  EXPECT_FALSE(money_menu->isVisible());

  // The pointer entering a button with a menu opens it at once; the dashboard button has none.
  bool seen_open = false;
  // The timer can run before sendEvent returns only if the handler keeps an event loop going while
  // the menu is open. That is why seen_open can be checked right after the call, and why the timer
  // must hide the menu to end it.
  QTimer::singleShot(50, [stock, &seen_open] {
    seen_open = stock->menu()->isVisible();
    stock->menu()->hide();
  });
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(stock, &enter);
  EXPECT_TRUE(seen_open);
  // No timer is needed here: the dashboard button has no menu, so nothing opens that would have to
  // be closed.
  QEvent enter_home(QEvent::Enter);
  QApplication::sendEvent(home, &enter_home);
  EXPECT_EQ(home->menu(), nullptr);
}

// Run by hand under a virtual X screen with RIDODA_SCREENSHOT_DIR set and QT_QPA_PLATFORM=xcb:
// draws a sample dashboard with the sidebar, then the menu bar with a menu open, and takes a
// picture of the whole screen after each.
TEST_F(UiBuilder, DISABLED_Screenshots) {
  // The DISABLED_ prefix keeps this out of ordinary runs; gtest needs
  // --gtest_also_run_disabled_tests to start it. Without a folder it skips before opening a
  // window.
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "RIDODA_SCREENSHOT_DIR not set";
  open();
  win->settings_manager->set_setting("shop_name", "Altın Sarayı Kuyumculuk");
  win->settings_manager->set_setting("tab_position", "Sol");
  win->_apply_tab_position();
  QVariantList cards;
  // Each balance is a pair of currency and amount; the samples include a tiny, a negative and a
  // missing one. The single pair of card_2 is wrapped in a QVariant because a list braced around
  // one list can be taken as a copy of it, which would lose a level.
  const QList<QPair<QString, QVariantList>> accounts{
      {"cash_1", {QVariantList{"TRY", 1500.0}, QVariantList{"USD", 0.004}, QVariantList{"EUR", -250.5}}},
      {"card_2", QVariantList{QVariant(QVariantList{"TRY", 48250.75})}},
      {"cash_3", {}},
      {"card_4", {QVariantList{"USD", 1200}, QVariantList{"GBP", 75.5}}},
  };
  const QStringList titles{"Ana Kasa", "POS Kartı", "Yedek Kasa", "Döviz Kartı"};
  // Accounts and titles are matched by index, so both lists need the same length. The subtitle
  // comes from the id prefix: cash_1 gives "Nakit", card_2 gives "Kart".
  for (int i = 0; i < accounts.size(); ++i)
    cards << QVariantMap{{"id", accounts[i].first}, {"title", titles[i]},
                         {"subtitle", accounts[i].first.startsWith("cash") ? "Nakit" : "Kart"},
                         {"balances", QVariant(accounts[i].second)}};
  // A card whose balance could not be read carries balance_error and no balances key.
  QVariantMap failed{{"id", "cash_5"}, {"title", "Şube Kasası"}, {"subtitle", "Nakit"}, {"balance_error", true}};
  cards << failed;
  QVariantList transactions;
  // The times run from newest to oldest: i = 0 gives 17:10 and i = 7 gives 10:45. Every third row,
  // from the first, is an expense, and the currencies alternate starting with USD.
  for (int i = 0; i < 8; ++i)
    transactions << QVariantMap{{"created_at", QString("2024-05-01 1%1:%2:00").arg(7 - i % 8).arg(10 + i * 5)},
                                {"transaction_type", i % 3 ? "Income" : "Expense"},
                                {"original_amount", 250.5 * (i + 1)},
                                {"currency", i % 2 ? "TRY" : "USD"},
                                {"description", QString("İşlem %1").arg(i + 1)}};
  const QVariantMap rates{{"USD", QVariantMap{{"Alış", "32.10"}, {"Satış", "32.25"}}},
                          {"EUR", QVariantMap{{"Alış", "34.80"}, {"Satış", "35.05"}}},
                          {"GBP", QVariantMap{{"Alış", "40.5"}, {"Satış", "41"}}},
                          {"gram-altin", QVariantMap{{"Alış", "2450.0"}, {"Satış", "2480"}}},
                          {"ceyrek-altin", QVariantMap{{"Alış", "4010"}, {"Satış", "4100"}}},
                          {"22-ayar-bilezik", QVariantMap{{"Alış", "2210.5678"}, {"Satış", "2290"}}}};
  // The whole dashboard is drawn from this one map, so the sample needs no stored accounts or
  // transactions.
  win->ui_builder->render_dashboard_snapshot(
      QVariantMap{{"cards", cards}, {"recent_transactions", transactions}, {"rates", rates}, {"display_currency", "TRY"}});
  win->dashboard_date_label->setText("01 Mayıs 2024 Çarşamba - 14:30:00");
  win->resize(1366, 740);
  win->move(0, 0);
  win->show();
  // Processes events while waiting, so the window is laid out and painted before the picture is
  // taken.
  QTest::qWait(800);
  // ImageMagick's import captures the root window, hence also menus, which are windows of their
  // own. execute() blocks until the file has been written, so the layout cannot change during the
  // capture.
  QProcess::execute("import", {"-window", "root", folder + "/dashboard_sidebar.png"});

  win->settings_manager->set_setting("tab_position", "Üst 2");
  win->_apply_tab_position();
  win->mac_menu_buttons[3]->menu()->actions()[1]->trigger();
  QTest::qWait(300);
  QPushButton* money = win->mac_menu_buttons[2];
  // Opened with popup(), which does not block, so the capture below runs while the menu is still
  // open.
  money->menu()->popup(money->mapToGlobal(QPoint(0, money->height())));
  QTest::qWait(800);
  QProcess::execute("import", {"-window", "root", folder + "/menubar.png"});
  money->menu()->hide();
  // Back to the dashboard for a third picture, now with the menu bar and no open menu.
  win->go_home();
  QTest::qWait(500);
  QProcess::execute("import", {"-window", "root", folder + "/dashboard_menubar.png"});
}

}  // namespace
