// The compact and side-panel layouts of the customer accounts page: the style sheets drawn from a
// theme, byte for byte; on a signed-in window over the real server, which stored value builds which
// layout, the toolbar and body of each, the actions menu and what its entries open, the balance
// areas' sizes, the person dialog, the keys, a failed build that leaves nothing behind, and a
// rebuild after a settings change.

#include "accounts_page_fixture.h"

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/customers/accounts_page_parts.h"
#include "ui/customers/compact_account_styles.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/quick_choice_dialogs.h"
#include "ui/window/shell_widgets.h"
#include "ui/window/ui_builder.h"
#include "support/window_settled.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using accounts_page::compact_styles;
using accounts_page::CompactStyles;
using core::ColourMap;

// ---------------------------------------------------------------------------------------------
// Style sheets

struct Colours {
  // The colours a sheet is expected to carry, as plain text. They are not parsed here, so a case
  // can hold a string that is no colour and expect it to come through unchanged.
  const char *primary, *secondary, *text_light, *hover_bg, *pressed_bg, *hover_text;
};

// Builds the expected sheets from literal text with named slots and never calls the code under
// test, so a changed space or line break in compact_styles fails the comparison.
CompactStyles expected_styles(const Colours& c) {
  CompactStyles s;
  s.nav = QStringLiteral(
              "\n"
              "            QPushButton {\n"
              "                background-color: {secondary};\n"
              "                color: {light};\n"
              "                font-size: 16px;\n"
              "                font-weight: bold;\n"
              "                padding: 0px;\n"
              "                border: 1px solid {secondary};\n"
              "                border-radius: 6px;\n"
              "            }\n"
              "            QPushButton:hover {\n"
              "                background-color: {hover};\n"
              "                color: {hover_text};\n"
              "                border-color: {primary};\n"
              "            }\n"
              "            QPushButton:pressed {\n"
              "                background-color: {pressed};\n"
              "                color: {light};\n"
              "                border-color: {primary};\n"
              "            }\n"
              "        ");
  // This sheet has no border-color in its pressed rule, unlike the one for nav. It also hides the
  // menu indicator, as the button's own text already ends in an arrow.
  s.menu_button = QStringLiteral(
                      "\n"
                      "            QPushButton {\n"
                      "                background-color: {primary};\n"
                      "                color: {light};\n"
                      "                font-weight: bold;\n"
                      "                padding: 6px 12px;\n"
                      "                border: 1px solid {primary};\n"
                      "                border-radius: 6px;\n"
                      "            }\n"
                      "            QPushButton:hover {\n"
                      "                background-color: {hover};\n"
                      "                color: {hover_text};\n"
                      "                border-color: {primary};\n"
                      "            }\n"
                      "            QPushButton:pressed {\n"
                      "                background-color: {pressed};\n"
                      "                color: {light};\n"
                      "            }\n"
                      "            QPushButton::menu-indicator {\n"
                      "                image: none;\n"
                      "                width: 0px;\n"
                      "            }\n"
                      "        ");
  s.menu = QStringLiteral(
               "\n"
               "            QMenu {\n"
               "                background-color: {primary};\n"
               "                color: {light};\n"
               "                border: 1px solid {primary};\n"
               "                padding: 6px 0px;\n"
               "            }\n"
               "            QMenu::item {\n"
               "                padding: 7px 18px;\n"
               "                background: transparent;\n"
               "            }\n"
               "            QMenu::item:selected {\n"
               "                background-color: {hover};\n"
               "                color: {hover_text};\n"
               "            }\n"
               "            QMenu::separator {\n"
               "                height: 1px;\n"
               "                background: rgba(255, 255, 255, 0.18);\n"
               "                margin: 4px 10px;\n"
               "            }\n"
               "        ");
  // The loop holds pointers to the three members, so replace() edits the sheets inside s.
  // Iterating over the strings by value would fill copies and return the slots unfilled.
  for (QString* sheet : {&s.nav, &s.menu_button, &s.menu}) {
    // Each slot name includes its closing brace, so "{hover}" cannot match inside "{hover_text}",
    // and the order of the fills does not matter.
    const std::pair<const char*, const char*> fills[] = {{"{primary}", c.primary},   {"{secondary}", c.secondary},
                                                         {"{light}", c.text_light},  {"{hover}", c.hover_bg},
                                                         {"{pressed}", c.pressed_bg}, {"{hover_text}", c.hover_text}};
    for (const auto& [name, colour] : fills) sheet->replace(QLatin1String(name), QLatin1String(colour));
  }
  return s;
}

// Holds just the roles that are named. A role left out is truly absent from the map, which is how
// the cases below reach the defaults for missing roles.
ColourMap theme(std::initializer_list<std::pair<const char*, const char*>> roles) {
  ColourMap map;
  for (const auto& [role, colour] : roles) map.insert(QString::fromLatin1(role), QString::fromLatin1(colour));
  return map;
}

// Compares as std::string so that a mismatch is printed as readable text. Each sheet has its own
// check, so one run reports all the sheets that differ.
void expect_styles(const CompactStyles& actual, const CompactStyles& expected) {
  EXPECT_EQ(actual.nav.toStdString(), expected.nav.toStdString());
  EXPECT_EQ(actual.menu_button.toStdString(), expected.menu_button.toStdString());
  EXPECT_EQ(actual.menu.toStdString(), expected.menu.toStdString());
}

// Checks the colour derivation without a window. In the readable cases the hover colour is a
// lighter secondary, for example 0x7a (122) becoming 0x8c (140), and the pressed colour is a
// slightly darker primary. The hover text turns to the dark role once the hover shade's lightness
// reaches 140.
TEST(CompactAccountStyles, FromATheme) {
  struct Case {
    const char* name;
    ColourMap theme;
    Colours expected;
  };
  // In the first case the hover shade #6da25a has lightness (162 + 90) / 2 = 126, below 140, so
  // the light text is expected although the theme also names a dark one. The two grey cases differ
  // by one step in the secondary colour and land on either side of the boundary.
  const Case cases[] = {
      {"full theme, dark hover",
       theme({{"primary", "#285430"}, {"secondary", "#5F8D4E"}, {"text_light", "#FAFAFA"}, {"text_dark", "#101010"}}),
       {"#285430", "#5F8D4E", "#FAFAFA", "#6da25a", "#26502e", "#FAFAFA"}},
      // Missing roles take their own defaults; the hover shade's lightness is 140 exactly.
      {"some roles missing, lightness 140", theme({{"secondary", "#7a7a7a"}, {"text_dark", "#202020"}}),
       {"#3E5C76", "#7a7a7a", "#FFFFFF", "#8c8c8c", "#3b5870", "#202020"}},
      {"lightness 139", theme({{"secondary", "#797979"}, {"text_dark", "#202020"}}),
       {"#3E5C76", "#797979", "#FFFFFF", "#8b8b8b", "#3b5870", "#FFFFFF"}},
      {"no theme at all", ColourMap(), {"#3E5C76", "#4F6D8C", "#FFFFFF", "#5b7da1", "#3b5870", "#FFFFFF"}},
      // An unreadable primary: all three fallbacks, although the hover shade alone would have worked
      // (and would have asked for the dark text).
      {"unreadable primary",
       theme({{"primary", "not-a-colour"}, {"secondary", "#7a7a7a"}, {"text_light", "#EEEEEE"}, {"text_dark", "#202020"}}),
       {"not-a-colour", "#7a7a7a", "#EEEEEE", "#7a7a7a", "not-a-colour", "#EEEEEE"}},
      {"unreadable secondary", theme({{"secondary", "#12345"}, {"text_dark", "#202020"}}),
       {"#3E5C76", "#12345", "#FFFFFF", "#12345", "#3E5C76", "#FFFFFF"}},
  };
  // Both sides start from the same row: the theme goes through compact_styles, and the colours
  // written out beside it fill the literal sheets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_styles(compact_styles(c.theme), expected_styles(c.expected));
  }
  // The lightness boundary is what the two cases above say it is.
  EXPECT_EQ(QColor(QStringLiteral("#8c8c8c")).lightness(), 140);
  // A grey's lightness equals its channel value, so 0x8b is 139. If these two checks fail, the
  // boundary cases above no longer test the boundary.
  EXPECT_EQ(QColor(QStringLiteral("#8b8b8b")).lightness(), 139);
}

// ---------------------------------------------------------------------------------------------
// The page on a window

enum class Layout { Classic, Compact, SidePanel, Unknown };

// EXPECT_EQ compares two const char* by address. That works here because a given layout returns
// the same literal from the same statement, so both sides of a comparison must come from this
// function and not from a string written in the test.
const char* layout_name(Layout layout) {
  switch (layout) {
    case Layout::Classic: return "classic";
    case Layout::Compact: return "compact";
    case Layout::SidePanel: return "side panel";
    // Leaves the switch for the shared return below. With no default label, a compiler can warn
    // when a new layout is added to the enum but not named here.
    case Layout::Unknown: break;
  }
  return "unknown";
}

// One layout item's widget and stretch.
struct Item {
  // Null when the layout item is a spacer or a nested layout, since such an item has no widget.
  QWidget* widget;
  int stretch;
  // Compares member by member, so two items are equal only if they hold the very same widget
  // object and the same stretch. A second widget that looks alike does not match.
  bool operator==(const Item&) const = default;
};

// Lists the items in layout order, which lets a test compare a whole toolbar at once, order and
// stretch included. Spacers are kept as entries with a null widget, so the indexes match those of
// itemAt().
std::vector<Item> items(QBoxLayout* layout) {
  std::vector<Item> out;
  for (int i = 0; i < layout->count(); ++i) out.push_back({layout->itemAt(i)->widget(), layout->stretch(i)});
  return out;
}

// Fixture for the page inside a signed-in window. Its accessors look up the page, layouts and
// buttons anew on each call, because a rebuild replaces them; a raw pointer taken before a rebuild
// must not be used after it.
class CompactAccountsTab : public accountstest::AccountsPageTest {
 protected:
  // The persons and lines are stored before a test builds the page, so the selector can list them.
  // No layout value is stored here, which the first layout test relies on.
  void SetUp() override {
    AccountsPageTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check the
    // code below would go on with a window that may not exist.
    if (HasFatalFailure()) return;
    add_person("Ayşe Yılmaz", "0532 111 22 33", "Kadıköy, Moda Caddesi No: 12");
    add_person("Zeynep Kaya", "0555 000 00 00", "Beşiktaş");
    add_person("Ali Veli");
    // The first amount counts for the debtor side and the second for the creditor side. Ayşe's
    // three lines give 1000 - 300 = 700 TRY and 50 USD owed, the figures expected later.
    add_event("Ayşe Yılmaz", "01.03.2024 10:00", "TRY", 0, 300);
    add_event("Ayşe Yılmaz", "", "USD", 50, 0);
    add_event("Ayşe Yılmaz", "05.03.2024 09:30", "TRY", 1000, 0);
    show_active();
  }

  void TearDown() override {
    // The watcher is set through a free function and is not part of the window. One test installs
    // a lambda that refers to its own local counter, so it must be removed even when that test
    // leaves early through an ASSERT.
    accounts_page::set_focus_key_watcher(nullptr);
    AccountsPageTest::TearDown();
  }

  // Stores the layout value as the settings save does and rebuilds the category, then shows the page.
  void build(const QVariant& view) {
    // Takes a QVariant and stores it as it comes, so a test can store a number as well as text.
    testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("customer_account_view"), view);
    rebuild();
  }

  // Brings the page into a state where clicks and keys work: built, window active, page in front,
  // delayed refresh over, statement read. A failed ASSERT in here ends just this helper, and the
  // calling test goes on.
  void rebuild() {
    testsupport::rebuild_customer_category_tab(*win);
    // A closed dialog may have left no window active; the page's keys need the window active.
    testsupport::part<QMainWindow>(*win).activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&testsupport::part<QMainWindow>(*win)));
    // The outer tab must be chosen as well as the inner one, because the page sits in a tab widget
    // that is itself a page of the main tabs.
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
        testsupport::part<ShellWidgets>(*win).contacts_tab_widget);
    customers()->setCurrentWidget(page());
    // The tab change refreshes every display shortly after; let that pass first.
    ASSERT_TRUE(testsupport::wait_past_timers(120));
    // A person chosen before the rebuild is shown again, which starts a new read of the statement.
    // Without this wait a test could see the table before its rows are in.
    wait_for_statement();
  }

  // Null when there is no category widget or when it is not a tab widget, as qobject_cast passes
  // null through.
  QTabWidget* customers() const {
    return qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).contacts_tab_widget.data());
  }
  // Finds the page by its object name. After a failed rebuild the old category is still in place,
  // so this then returns the old page.
  QWidget* page() const { return customers() ? customers()->findChild<QWidget*>(QStringLiteral("accounts_tab")) : nullptr; }
  QVBoxLayout* main_layout() const { return qobject_cast<QVBoxLayout*>(page()->layout()); }
  // A layout item that holds a widget has no layout, so this gives null on a page whose first item
  // is the group box. layout_of_page() relies on that null.
  QHBoxLayout* top_bar() const { return qobject_cast<QHBoxLayout*>(main_layout()->itemAt(0)->layout()); }
  QHBoxLayout* body() const { return qobject_cast<QHBoxLayout*>(main_layout()->itemAt(1)->layout()); }

  // Tells the layouts apart by their structure instead of reading the setting back, so it shows
  // what was really built. The classic page starts with a group box. The other two must match in
  // both the number of toolbar items and the main spacing; a mix of the two counts as unknown.
  Layout layout_of_page() const {
    QVBoxLayout* main = main_layout();
    if (!main) return Layout::Unknown;
    if (qobject_cast<QGroupBox*>(main->itemAt(0)->widget())) return Layout::Classic;
    QHBoxLayout* bar = top_bar();
    if (!bar) return Layout::Unknown;
    if (bar->count() == 7 && main->spacing() == 8) return Layout::Compact;
    if (bar->count() == 2 && main->spacing() == 4) return Layout::SidePanel;
    return Layout::Unknown;
  }

  // Matches the whole text and returns the first hit, or null. The buttons searched for this way
  // have no published pointer in CustomersWidgets, so their text is the handle the tests use.
  QPushButton* button(const QString& text) const {
    for (QPushButton* b : page()->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }

  // Dereferences the button without a check, so the page must be one that has it. The callers
  // build the compact or the side-panel layout first.
  QMenu* actions_menu() const { return button(QStringLiteral("İşlemler ▼"))->menu(); }

  // Reads the pointers at the moment of the call, so the list must be fetched again after each
  // build. Tests use it in two ways: after a good build all entries lie inside the page, and after
  // a failed one all are null.
  QList<QWidget*> published() const {
    return {testsupport::part<CustomersWidgets>(*win).acc_search_combo,
            testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox,
            testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad,
            testsupport::part<CustomersWidgets>(*win).lbl_telefon,
            testsupport::part<CustomersWidgets>(*win).lbl_adres,
            testsupport::part<CustomersWidgets>(*win).lbl_borclu_val,
            testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val,
            testsupport::part<CustomersWidgets>(*win).excel_table,
            testsupport::part<CustomersWidgets>(*win).acc_excel_edit_btn,
            testsupport::part<CustomersWidgets>(*win).acc_excel_delete_btn,
            testsupport::part<CustomersWidgets>(*win).acc_balance_up_btn,
            testsupport::part<CustomersWidgets>(*win).acc_balance_down_btn,
            testsupport::part<CustomersWidgets>(*win).acc_balance_position_lbl};
  }
};

// Only exact texts choose the classic or the side-panel layout. A change of case, a blank at
// either end, an empty text or a number leads to the compact one, while a value never stored leads
// to the classic one.
TEST_F(CompactAccountsTab, TheStoredValueChoosesTheLayout) {
  // Never stored: classic.
  rebuild();
  // Compared through layout_name() on both sides, so that a failure prints a layout's name.
  EXPECT_EQ(layout_name(layout_of_page()), layout_name(Layout::Classic));
  struct Case {
    QVariant value;
    Layout layout;
  };
  // The rows run in order on one window. The last repeats the first value after a run of compact
  // results, which shows that the classic layout can be reached again. The number 3 gives the
  // compact layout although the text "Tip 3" gives the side panel.
  const Case cases[] = {
      {QStringLiteral("Tip 1 (Klasik)"), Layout::Classic},
      {QStringLiteral("Tip 2 (Kompakt)"), Layout::Compact},
      {QStringLiteral("Tip 3"), Layout::SidePanel},
      {QStringLiteral("Tip 3 (Yan Panel)"), Layout::SidePanel},
      {QStringLiteral("tip 1 (klasik)"), Layout::Compact},
      {QStringLiteral("TIP 3 (YAN PANEL)"), Layout::Compact},
      {QStringLiteral("tip 3"), Layout::Compact},
      {QStringLiteral(" Tip 1 (Klasik)"), Layout::Compact},
      {QStringLiteral("Tip 3 "), Layout::Compact},
      {QStringLiteral("Tip 1"), Layout::Compact},
      {QStringLiteral(""), Layout::Compact},
      {QVariant(3), Layout::Compact},
      {QStringLiteral("Tip 1 (Klasik)"), Layout::Classic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    build(c.value);
    EXPECT_EQ(layout_name(layout_of_page()), layout_name(c.layout));
    // The short value is read, never rewritten.
    if (c.value.typeId() == QMetaType::QString) {
      // An invalid QVariant is passed as the default, so a missing value could not pass for the
      // stored text. The number is left out of this check, and only its layout is tested.
      EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting(
                    QStringLiteral("customer_account_view"), QVariant()),
                c.value);
    }
  }
}

// Checks the compact layout from the outside in: the main layout, the toolbar, the table panel,
// then the balance strip. The ASSERTs on counts come before the indexing that depends on them.
TEST_F(CompactAccountsTab, CompactToolbarAndBody) {
  build(QStringLiteral("Tip 2 (Kompakt)"));
  ASSERT_EQ(layout_of_page(), Layout::Compact);
  // No theme name has been stored in this test, so the page is expected to use Green Harmony. The
  // theme test further down covers stored names.
  const CompactStyles styles =
      compact_styles(testsupport::part<AppServices>(*win).all_themes.value(QStringLiteral("Green Harmony")));
  QVBoxLayout* main = main_layout();
  EXPECT_EQ(main->contentsMargins(), QMargins(10, 10, 10, 10));
  ASSERT_EQ(main->count(), 2);
  // The toolbar keeps its natural height and the body takes the rest of the page.
  EXPECT_EQ(main->stretch(0), 0);
  EXPECT_EQ(main->stretch(1), 1);

  QHBoxLayout* bar = top_bar();
  EXPECT_EQ(bar->spacing(), 6);
  EXPECT_EQ(bar->contentsMargins(), QMargins(0, 0, 0, 0));
  QPushButton* prev = button(QStringLiteral("←"));
  QPushButton* next = button(QStringLiteral("→"));
  QPushButton* info = button(QStringLiteral("?"));
  QPushButton* actions = button(QStringLiteral("İşlemler ▼"));
  const std::vector<Item> bar_items = items(bar);
  ASSERT_EQ(bar_items.size(), 7u);
  // The search label has no published pointer, so it is checked by its text. The other six items
  // are compared by identity below.
  auto* search_label = qobject_cast<QLabel*>(bar_items[0].widget);
  ASSERT_NE(search_label, nullptr);
  EXPECT_EQ(search_label->text(), "Kişi Seç:");
  // The selector alone has a stretch, so it takes the spare width and the buttons keep theirs. The
  // side panel expects 0 for the same widget.
  EXPECT_EQ(std::vector<Item>(bar_items.begin() + 1, bar_items.end()),
            (std::vector<Item>{{testsupport::part<CustomersWidgets>(*win).acc_search_combo, 1},
                               {prev, 0},
                               {next, 0},
                               {info, 0},
                               {actions, 0},
                               {testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox, 0}}));
  // Only a lower limit is set, and QWIDGETSIZE_MAX is Qt's value for no upper limit. The selector
  // can therefore grow with the window.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_search_combo->minimumWidth(), 300);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_search_combo->maximumWidth(), QWIDGETSIZE_MAX);
  for (QPushButton* b : {prev, next, info}) {
    EXPECT_EQ(b->size(), QSize(30, 28));
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(b->styleSheet(), styles.nav);
  }
  EXPECT_EQ(prev->toolTip(), "Previous Customer");
  EXPECT_EQ(info->toolTip(), "Kişi Bilgileri");
  EXPECT_EQ(actions->styleSheet(), styles.menu_button);
  EXPECT_EQ(actions->menu()->styleSheet(), styles.menu);
  EXPECT_EQ(actions->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox->isChecked());

  // Body: the table panel, then the balance strip.
  QHBoxLayout* body_row = body();
  EXPECT_EQ(body_row->spacing(), 10);
  EXPECT_EQ(body_row->alignment(), Qt::Alignment(Qt::AlignTop));
  const std::vector<Item> body_items = items(body_row);
  ASSERT_EQ(body_items.size(), 2u);
  QWidget* table_panel = body_items[0].widget;
  // Stretches of 4 and 1 share the width beyond what the two parts need at least, so the table
  // gets the larger part.
  EXPECT_EQ(body_items[0].stretch, 4);
  EXPECT_EQ(body_items[1].stretch, 1);
  auto* table_layout = qobject_cast<QVBoxLayout*>(table_panel->layout());
  EXPECT_EQ(table_layout->spacing(), 8);
  EXPECT_EQ(table_layout->itemAt(0)->widget(), testsupport::part<CustomersWidgets>(*win).excel_table.data());
  EXPECT_EQ(table_layout->stretch(0), 1);
  EXPECT_TRUE(table_panel->isAncestorOf(testsupport::part<CustomersWidgets>(*win).acc_excel_edit_btn));

  QWidget* strip = body_items[1].widget;
  auto* group = strip->findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Bakiye Durumu");
  auto* group_layout = qobject_cast<QVBoxLayout*>(group->layout());
  // The six items are the debtor heading, its scroll area, the creditor heading, its scroll area,
  // the row of balance buttons and a spacer that takes up the remaining height.
  ASSERT_EQ(group_layout->count(), 6);
  EXPECT_EQ(qobject_cast<QLabel*>(group_layout->itemAt(0)->widget())->text(), "<b>BORÇLU</b>");
  auto* debtor_scroll = qobject_cast<QScrollArea*>(group_layout->itemAt(1)->widget());
  EXPECT_EQ(qobject_cast<QLabel*>(group_layout->itemAt(2)->widget())->text(), "<b>ALACAKLI</b>");
  auto* creditor_scroll = qobject_cast<QScrollArea*>(group_layout->itemAt(3)->widget());
  // Both casts must have worked before the scroll areas are used in the checks and the loop below.
  ASSERT_TRUE(debtor_scroll && creditor_scroll);
  EXPECT_TRUE(debtor_scroll->isAncestorOf(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val));
  EXPECT_TRUE(creditor_scroll->isAncestorOf(testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val));
  // The expected height comes from the label's own font, so the test holds on a machine with other
  // fonts or scaling.
  const int line = testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->fontMetrics().lineSpacing();
  for (QScrollArea* scroll : {debtor_scroll, creditor_scroll}) {
    // Equal minimum and maximum make the height fixed at five text lines plus 8 pixels. With a
    // line spacing of 16 that is 5 * 16 + 8 = 88. The values do not depend on how many currencies
    // a person has.
    EXPECT_EQ(scroll->minimumHeight(), 5 * line + 8);
    EXPECT_EQ(scroll->maximumHeight(), 5 * line + 8);
    EXPECT_EQ(scroll->height(), 5 * line + 8);
  }
  EXPECT_TRUE(
      group_layout->itemAt(4)->widget()->isAncestorOf(testsupport::part<CustomersWidgets>(*win).acc_balance_up_btn));
  EXPECT_NE(group_layout->itemAt(5)->spacerItem(), nullptr);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_up_btn->styleSheet(), styles.nav);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_down_btn->styleSheet(), styles.nav);
  // The strip lies right of the table.
  EXPECT_GT(strip->mapTo(page(), QPoint()).x(), table_panel->mapTo(page(), QPoint()).x());

  // Nothing chosen yet.
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).acc_excel_edit_btn->isEnabled());
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).acc_excel_delete_btn->isEnabled());
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text(), "0");
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val->text(), "0");
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).acc_search_combo->currentText().isEmpty());
  // The person labels belong to the page but show nowhere on it.
  for (QLabel* label : {testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad.data(),
                        testsupport::part<CustomersWidgets>(*win).lbl_telefon.data(),
                        testsupport::part<CustomersWidgets>(*win).lbl_adres.data()}) {
    // The labels have a parent, so they die with the page, but no layout shows them. They hold the
    // chosen person's details until the person dialog takes them in.
    EXPECT_EQ(label->parentWidget(), page());
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->text(), "-");
  }
}

// The side panel has the same parts as the compact layout with other proportions: two toolbar
// blocks, the balances on the left in a grid, and scroll areas that grow with the page.
TEST_F(CompactAccountsTab, SidePanelToolbarAndBody) {
  build(QStringLiteral("Tip 3 (Yan Panel)"));
  ASSERT_EQ(layout_of_page(), Layout::SidePanel);
  const CompactStyles styles =
      compact_styles(testsupport::part<AppServices>(*win).all_themes.value(QStringLiteral("Green Harmony")));
  EXPECT_EQ(main_layout()->contentsMargins(), QMargins(10, 10, 10, 10));
  EXPECT_EQ(main_layout()->stretch(1), 1);

  QHBoxLayout* bar = top_bar();
  EXPECT_EQ(bar->spacing(), 4);
  // Indexing 0 and 1 is covered by the ASSERT above, as layout_of_page() reports the side panel
  // only for a toolbar of two items.
  const std::vector<Item> blocks = items(bar);
  QWidget* left = blocks[0].widget;
  QWidget* right = blocks[1].widget;
  EXPECT_EQ(blocks[0].stretch, 0);
  EXPECT_EQ(blocks[1].stretch, 1);
  // With the Maximum policy the size hint is an upper bound, so the left block cannot take spare
  // width. The right block expands in its place.
  EXPECT_EQ(left->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
  EXPECT_EQ(left->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
  EXPECT_EQ(right->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  auto* left_layout = qobject_cast<QHBoxLayout*>(left->layout());
  auto* right_layout = qobject_cast<QHBoxLayout*>(right->layout());
  EXPECT_EQ(left_layout->spacing(), 6);
  EXPECT_EQ(right_layout->spacing(), 4);
  const std::vector<Item> left_items = items(left_layout);
  ASSERT_EQ(left_items.size(), 7u);
  EXPECT_EQ(qobject_cast<QLabel*>(left_items[0].widget)->text(), "Kişi Seç:");
  // Leaves out the label in front, checked by its text above, and the last item, which is a spacer
  // and is checked on its own below.
  EXPECT_EQ(std::vector<Item>(left_items.begin() + 1, left_items.end() - 1),
            (std::vector<Item>{{testsupport::part<CustomersWidgets>(*win).acc_search_combo, 0},
                               {button(QStringLiteral("←")), 0},
                               {button(QStringLiteral("→")), 0},
                               {button(QStringLiteral("?")), 0},
                               {button(QStringLiteral("İşlemler ▼")), 0}}));
  EXPECT_NE(left_layout->itemAt(6)->spacerItem(), nullptr);
  ASSERT_EQ(right_layout->count(), 2);
  EXPECT_EQ(right_layout->itemAt(0)->widget(), testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox.data());
  EXPECT_EQ(right_layout->itemAt(0)->alignment(), Qt::Alignment(Qt::AlignLeft));
  EXPECT_NE(right_layout->itemAt(1)->spacerItem(), nullptr);
  // Unlike in the compact layout, the selector has an upper limit here, so it stays between 160
  // and 180 pixels wide.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_search_combo->minimumWidth(), 160);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_search_combo->maximumWidth(), 180);
  // At 1024 wide the left block keeps its natural width; the switch stands at the right block's left edge.
  EXPECT_LE(left->width(), left->sizeHint().width());
  EXPECT_LE(testsupport::part<CustomersWidgets>(*win).acc_search_combo->width(), 180);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox->x(), 0);
  // The 4 is the toolbar's spacing checked above, so nothing else lies between the two blocks.
  EXPECT_EQ(right->x(), left->x() + left->width() + 4);
  // QRect::right() is the last pixel inside the rectangle, one less than x + width. A bar at x 10
  // with a width of 1000 gives 1009, hence the + 1.
  EXPECT_EQ(right->x() + right->width(), bar->geometry().right() + 1);

  // Body: the balance column, then the table panel.
  const std::vector<Item> body_items = items(body());
  ASSERT_EQ(body_items.size(), 2u);
  QWidget* column = body_items[0].widget;
  // The balances get 2 parts to the table's 4, a third of the spare width, where the compact strip
  // gets a fifth.
  EXPECT_EQ(body_items[0].stretch, 2);
  EXPECT_EQ(body_items[1].stretch, 4);
  EXPECT_TRUE(body_items[1].widget->isAncestorOf(testsupport::part<CustomersWidgets>(*win).excel_table));
  EXPECT_EQ(column->minimumWidth(), 280);
  EXPECT_GE(column->width(), 280);
  EXPECT_EQ(column->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  auto* group = column->findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Bakiye Durumu");
  auto* grid = qobject_cast<QGridLayout*>(group->layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->contentsMargins(), QMargins(10, 10, 10, 10));
  EXPECT_EQ(grid->horizontalSpacing(), 10);
  EXPECT_EQ(grid->verticalSpacing(), 8);
  EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(), "<b>BORÇLU</b>");
  EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 1)->widget())->text(), "<b>ALACAKLI</b>");
  auto* debtor_scroll = qobject_cast<QScrollArea*>(grid->itemAtPosition(1, 0)->widget());
  auto* creditor_scroll = qobject_cast<QScrollArea*>(grid->itemAtPosition(1, 1)->widget());
  ASSERT_TRUE(debtor_scroll && creditor_scroll);
  EXPECT_TRUE(debtor_scroll->isAncestorOf(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val));
  EXPECT_TRUE(grid->itemAtPosition(2, 1)->widget()->isAncestorOf(
      testsupport::part<CustomersWidgets>(*win).acc_balance_down_btn));
  // The two columns share the width equally. Only the middle row, which holds the scroll areas,
  // takes spare height; the headings and buttons stay as high as they need to be.
  EXPECT_EQ(std::vector<int>({grid->columnStretch(0), grid->columnStretch(1), grid->rowStretch(0), grid->rowStretch(1),
                              grid->rowStretch(2)}),
            std::vector<int>({1, 1, 0, 1, 0}));
  const int line = testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->fontMetrics().lineSpacing();
  const int scroll_height = 5 * line + 8;
  for (QScrollArea* scroll : {debtor_scroll, creditor_scroll}) {
    // Twice the compact height, but at least 220. A line spacing of 16 gives 2 * 88 = 176, so 220
    // applies; a spacing of 24 gives 2 * 128 = 256, which then counts.
    EXPECT_EQ(scroll->minimumHeight(), std::max(2 * scroll_height, 220));
    // The height is open upwards here, where the compact layout fixes it. The Expanding policy
    // then lets the area use the height of the column.
    EXPECT_EQ(scroll->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(scroll->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_GE(scroll->height(), std::max(2 * scroll_height, 220));
  }
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_up_btn->styleSheet(), styles.nav);
  EXPECT_LT(column->mapTo(page(), QPoint()).x(), body_items[1].widget->mapTo(page(), QPoint()).x());
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).acc_excel_edit_btn->isEnabled());
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text(), "0");
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val->text(), "0");
}

TEST_F(CompactAccountsTab, ThemeColoursAndTheirFallback) {
  const ColourMap test_theme = theme({{"primary", "#102030"}, {"secondary", "#405060"}, {"text_light", "#F0F0F0"}});
  // Added to the window's theme map in memory, so the name stored below can be found there at the
  // next build.
  testsupport::part<AppServices>(*win).all_themes.insert(QStringLiteral("Deneme Tema"), test_theme);
  struct Case {
    const char* theme_name;  // nullptr: never stored
    ColourMap expected_from;
  };
  // The order matters. The case that stores no name has to come first, because a theme name stored
  // by a later case stays for the cases after it. A name that no theme has is expected to give the
  // colours of an empty map.
  const Case cases[] = {
      {nullptr, testsupport::part<AppServices>(*win).all_themes.value(QStringLiteral("Green Harmony"))},
      {"Deneme Tema", test_theme},
      {"Böyle Bir Tema Yok", ColourMap()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme_name ? c.theme_name : "default");
    if (c.theme_name)
      testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("theme_name"),
                                                                        QString::fromUtf8(c.theme_name));
    build(QStringLiteral("Tip 2 (Kompakt)"));
    const CompactStyles expected = compact_styles(c.expected_from);
    // One button of each kind stands for its sheet; the toolbar test checks that the other small
    // buttons share the one for nav.
    EXPECT_EQ(button(QStringLiteral("?"))->styleSheet(), expected.nav);
    EXPECT_EQ(button(QStringLiteral("İşlemler ▼"))->styleSheet(), expected.menu_button);
    EXPECT_EQ(actions_menu()->styleSheet(), expected.menu);
  }
  // Runs on the page of the last case, the unknown theme. The colour is written out here, so this
  // check does not lean on compact_styles for both sides as the ones above do.
  EXPECT_TRUE(button(QStringLiteral("?"))->styleSheet().contains(QStringLiteral("background-color: #4F6D8C;")));
}

// Goes through both layouts with a menu and checks its entries twice: without a person, where a
// quick action may only warn, and with one, where each entry must open its own dialog.
TEST_F(CompactAccountsTab, TheMenuOffersTheQuickActionsAndExports) {
  for (const char* view : {"Tip 2 (Kompakt)", "Tip 3"}) {
    SCOPED_TRACE(view);
    build(QString::fromUtf8(view));
    // The rebuild chose the earlier person again; start from nobody.
    testsupport::part<CustomersWidgets>(*win).acc_search_combo->setCurrentIndex(-1);
    QStringList texts;
    const QStringList icons = {"SP_ArrowDown",     "SP_FileDialogNewFolder", "SP_FileDialogBack", "SP_FileDialogBack",
                               "SP_BrowserReload", "SP_DirLinkIcon",         "SP_FilePrint",      "SP_DialogSaveButton"};
    // The loop below indexes the actions by the icon list, so the two must have the same length
    // first.
    ASSERT_EQ(actions_menu()->actions().size(), icons.size());
    for (int i = 0; i < icons.size(); ++i) {
      QAction* action = actions_menu()->actions()[i];
      EXPECT_FALSE(action->isSeparator());
      // An entry with a shortcut of its own could clash with the page's Alt keys for the same
      // action, so the menu is expected to carry none.
      EXPECT_TRUE(action->shortcut().isEmpty());
      // QIcon has no equality operator, so both icons are drawn at 16 pixels and compared as
      // images.
      EXPECT_EQ(action->icon().pixmap(16).toImage(),
                testsupport::part<AppServices>(*win)._get_icon(icons[i]).pixmap(16).toImage())
          << i;
      texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{"Nakit", "Altın", "Hurda", "Ziynet", "Çeviri", "Virman", "PDF Aktar", "Excel Aktar"}));

    // Without a person each quick action warns, as the classic buttons do.
    const qsizetype asked = prompts->calls().size();
    actions_menu()->actions()[0]->trigger();
    ASSERT_EQ(prompts->calls().size(), asked + 1);
    EXPECT_EQ(prompts->calls().last().text, "Lütfen önce listeden bir kişi seçin.");

    // With a person each entry opens its own choice for that person.
    choose("Ayşe Yılmaz");
    // The three product entries open the same dialog class and differ in its stock_type, which is
    // why these names are compared. The other names are marks set by the handler below.
    const QStringList expected = {"cash", "Product", "Scrap", "Ziynet", "exchange", "transfer"};
    for (int i = 0; i < 6; ++i) {
      // Shared with the handler, which may outlive this pass of the loop if no dialog appears. A
      // reference to a local would then dangle.
      auto opened = std::make_shared<QString>();
      // Must be installed before the trigger. A modal dialog runs its own event loop inside the
      // call, so the test gets no turn until something closes the dialog.
      testsupport::on_next_modal([opened](QWidget* modal) {
        if (dynamic_cast<crm::CashTransactionsDialog*>(modal))
          *opened = QStringLiteral("cash");
        else if (auto* product = dynamic_cast<crm::ProductTransactionsDialog*>(modal))
          *opened = product->stock_type;
        else if (dynamic_cast<crm::ExchangeSelectionDialog*>(modal))
          *opened = QStringLiteral("exchange");
        else if (dynamic_cast<crm::VirmanSelectionDialog*>(modal))
          *opened = QStringLiteral("transfer");
        // Ends the dialog's event loop without a choice, which lets trigger() return. Without it
        // the test would hang.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      });
      actions_menu()->actions()[i]->trigger();
      QApplication::processEvents();
      // Still empty if no dialog opened or if it was of another class, so both mistakes fail here,
      // with the entry's index in the message.
      EXPECT_EQ(*opened, expected[i]) << i;
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The exports ask where to write, PDF first; a cancelled answer writes nothing.
    actions_menu()->actions()[6]->trigger();
    actions_menu()->actions()[7]->trigger();
    // One warning from the first trigger and one file prompt from each export make three. The
    // quick actions for the chosen person must add none.
    ASSERT_EQ(prompts->calls().size(), asked + 3);
    EXPECT_EQ(prompts->calls()[asked + 1].kind, testsupport::PromptCall::Kind::SaveFile);
    EXPECT_TRUE(prompts->calls()[asked + 1].filter.contains(QStringLiteral("pdf"), Qt::CaseInsensitive));
    EXPECT_EQ(prompts->calls()[asked + 2].kind, testsupport::PromptCall::Kind::SaveFile);
    EXPECT_TRUE(prompts->calls()[asked + 2].filter.contains(QStringLiteral("xlsx"), Qt::CaseInsensitive));
  }
}

// Drives both layouts through clicks and keys, to show that their controls are wired to the same
// behaviour as the classic page: steps, cutoff, Alt keys and the affect-cash switch.
TEST_F(CompactAccountsTab, StepsRowsAndTheCutoffWorkAsOnTheClassicPage) {
  for (const char* view : {"Tip 2 (Kompakt)", "Tip 3 (Yan Panel)"}) {
    SCOPED_TRACE(view);
    build(QString::fromUtf8(view));
    QPushButton* prev = button(QStringLiteral("←"));
    QPushButton* next = button(QStringLiteral("→"));
    QComboBox* combo = testsupport::part<CustomersWidgets>(*win).acc_search_combo;
    // "→" from the last name wraps to the first entry, "←" from the first to the last.
    choose("Zeynep Kaya");
    QTest::mouseClick(next, Qt::LeftButton);
    // Checks the index and not a name, as the first entry of the selector need not be a person.
    EXPECT_EQ(combo->currentIndex(), 0);
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(combo->currentText(), "Zeynep Kaya");
    choose("Ali Veli");
    // The steps follow the order Ali Veli, Ayşe Yılmaz, Zeynep Kaya. The selector changes at once,
    // so the test waits for the statement only after the last step, when it needs the rows.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(combo->currentText(), "Ayşe Yılmaz");
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(combo->currentText(), "Ali Veli");
    QTest::mouseClick(next, Qt::LeftButton);
    wait_for_statement();
    ASSERT_EQ(combo->currentText(), "Ayşe Yılmaz");
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).excel_table->model()->rowCount(), 3);
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad->text(), "Ayşe Yılmaz");
    // At the top row all three lines count: 1000 - 300 = 700 TRY and 50 USD, with one currency on
    // each text line.
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_borclu_val->text(), "700 TRY\n50 USD");
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_position_lbl->text(), "1 / 3");
    EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).acc_excel_edit_btn->isEnabled());
    EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).acc_excel_delete_btn->isEnabled());

    QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).acc_balance_down_btn, Qt::LeftButton);
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_cutoff_row, 1);
    // Row 1 leaves out the newest line, the 1000 TRY. What remains in TRY is the 300 on the
    // creditor side, so the balance changes sides.
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_alacakli_val->text(), "300 TRY");
    // visualRect() gives viewport coordinates, so the click below has to go to the viewport and
    // not to the table itself.
    const QRect cell = testsupport::part<CustomersWidgets>(*win).excel_table->visualRect(
        testsupport::part<CustomersWidgets>(*win).excel_table->model()->index(2, 1));
    QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).excel_table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell.center());
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_cutoff_row, 2);
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_position_lbl->text(), "3 / 3");

    // Alt+T from the selector: the top row, the table focused.
    testsupport::part<CustomersWidgets>(*win).acc_search_combo->setFocus();
    QTest::keyClick(testsupport::part<CustomersWidgets>(*win).acc_search_combo, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_balance_cutoff_row, 0);
    EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).excel_table->hasFocus());

    // Alt+1 on the page opens the cash choice.
    auto opened = std::make_shared<bool>(false);
    // Installed before the key press, since the dialog blocks until it is rejected. The flag is
    // shared because the handler may outlive this pass.
    testsupport::on_next_modal([opened](QWidget* modal) {
      *opened = dynamic_cast<crm::CashTransactionsDialog*>(modal) != nullptr;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    QTest::keyClick(testsupport::part<CustomersWidgets>(*win).excel_table, Qt::Key_1, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(*opened);

    // The switch stores each toggle.
    const bool was_ticked = testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox->isChecked();
    QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox, Qt::LeftButton);
    // The old state is passed as the default, so a toggle that was never stored would return it
    // and fail. In the second pass the switch starts from the value the first pass stored, which
    // tests the other direction.
    EXPECT_EQ(testsupport::part<AppServices>(*win).settings_manager->get_setting(
                  QStringLiteral("affect_cash_in_accounts"), was_ticked),
              QVariant(!was_ticked));
  }
}

// Follows the person labels through their life: hidden on the page, moved into the dialog by the
// first click, deleted with it by the next build, and replaced by new ones on the new page.
TEST_F(CompactAccountsTab, TheQuestionMarkShowsTheChosenPerson) {
  build(QStringLiteral("Tip 2 (Kompakt)"));
  choose("Ayşe Yılmaz");
  // Kept as a QPointer, so the test can see both that the dialog takes over this very label and,
  // after the rebuild, that it was deleted.
  QPointer<QLabel> name = testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad;
  QTest::mouseClick(button(QStringLiteral("?")), Qt::LeftButton);
  QPointer<QDialog> dialog = testsupport::part<CustomersWidgets>(*win).acc_info_dialog;
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), "Kişi Bilgileri");
  auto* form = qobject_cast<QFormLayout*>(dialog->layout());
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->rowCount(), 3);
  // The field holds the page's own label and not a copy. That is why later choices show in an open
  // dialog without further work.
  EXPECT_EQ(form->itemAt(0, QFormLayout::FieldRole)->widget(), name.data());
  for (QLabel* label : {testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad.data(),
                        testsupport::part<CustomersWidgets>(*win).lbl_telefon.data(),
                        testsupport::part<CustomersWidgets>(*win).lbl_adres.data()}) {
    // window() gives the top-level widget above the label. It is the dialog now, where it was the
    // main window before the click.
    EXPECT_EQ(label->window(), dialog.data());
    EXPECT_TRUE(label->isVisible());
  }
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad->text(), "Ayşe Yılmaz");
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_telefon->text(), "0532 111 22 33");
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_adres->text(), "Kadıköy, Moda Caddesi No: 12");
  testsupport::save_screenshot(dialog, QStringLiteral("accounts-compact-person-dialog.png"));
  // It follows the next choice while open; the second click reuses it.
  QTest::mouseClick(button(QStringLiteral("→")), Qt::LeftButton);
  // No wait is needed, as the header is filled when the choice is made and only the rows come from
  // the later read.
  EXPECT_EQ(name->text(), "Zeynep Kaya");
  QTest::mouseClick(button(QStringLiteral("?")), Qt::LeftButton);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_info_dialog.data(), dialog.data());

  // The next build closes it and takes the old labels with it.
  rebuild();
  // The published pointer must be cleared by the build itself, before the old dialog object is
  // gone.
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).acc_info_dialog);
  // Carries out pending deleteLater() calls now, so the two checks below do not depend on when the
  // event loop would get to them.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(name);
  // The new build made new labels. They are hidden children of the new page again, ready for the
  // next dialog.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad->parentWidget(), page());
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad->isVisible());
}

TEST_F(CompactAccountsTab, ARebuildLeavesNoPersonLabelBehind) {
  for (const char* view : {"Tip 2 (Kompakt)", "Tip 3 (Yan Panel)"}) {
    SCOPED_TRACE(view);
    build(QString::fromUtf8(view));
    QPointer<QLabel> labels[] = {testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad,
                                 testsupport::part<CustomersWidgets>(*win).lbl_telefon,
                                 testsupport::part<CustomersWidgets>(*win).lbl_adres};
    // A label that lost its parent would count as a top-level widget, so a leak shows up as a
    // higher number after the rebuild.
    const qsizetype top_levels = QApplication::topLevelWidgets().size();
    rebuild();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointers turn null when the old labels are destroyed, so a label kept alive anywhere
    // fails here, even one that still has a parent.
    for (const QPointer<QLabel>& label : labels) EXPECT_FALSE(label);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), top_levels);
  }
}

// Makes a build fail by throwing from the key watcher, for all three layouts. It checks the direct
// call, then the rebuild that catches the error, then the use of what is left on screen, and last
// that a normal build works again.
TEST_F(CompactAccountsTab, AFailedBuildLeavesNothingPublished) {
  for (const char* view : {"Tip 2 (Kompakt)", "Tip 3 (Yan Panel)", "Tip 1 (Klasik)"}) {
    SCOPED_TRACE(view);
    build(QString::fromUtf8(view));
    choose("Ayşe Yılmaz");
    QPointer<QWidget> category = testsupport::part<ShellWidgets>(*win).contacts_tab_widget.data();
    const int category_index = testsupport::part<ShellWidgets>(*win).tabs->indexOf(category);
    // Clears out widgets still waiting to be deleted after build(). Otherwise they would be in the
    // count below and hide a leak of the same size.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype top_levels = QApplication::topLevelWidgets().size();

    int calls = 0;
    // The lambda refers to the local counter, so it must be removed before this pass ends. The
    // line further down does that, and TearDown does it when an ASSERT ends the test early.
    accounts_page::set_focus_key_watcher([&calls](QWidget*) {
      ++calls;
      throw std::runtime_error("key table full");
    });
    // Called directly, the error reaches the caller unchanged. The same error raised during a
    // rebuild is caught and logged, as checked below.
    EXPECT_THROW(testsupport::part<InterfaceBuilder>(*win).create_accounts_tab(), std::runtime_error);
    EXPECT_EQ(calls, 1);
    // A failed build must not leave pointers to widgets of its half-built page, nor to those of
    // the page before it.
    for (QWidget* widget : published()) EXPECT_EQ(widget, nullptr);
    EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).acc_info_dialog);
    // The half-built page must be gone at once. Deferred deletions have not been run since the
    // count was taken.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), top_levels);

    // Through the settings save's rebuild: logged, the old category stays, nothing crashes later.
    testsupport::LogLines log;
    // The watcher still throws, so this rebuild fails too. The helper's other steps then act on
    // the old category, which is still in the tabs.
    rebuild();
    // Exactly one line names the failed call and one carries the error's text, so the failure is
    // neither lost nor logged twice.
    EXPECT_EQ(log.count_containing("rebuild_customer_category_tab"), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count_containing("key table full"), 1);
    EXPECT_EQ(testsupport::part<ShellWidgets>(*win).contacts_tab_widget.data(), category.data());
    EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->indexOf(category), category_index);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), top_levels);
    for (QWidget* widget : published()) EXPECT_EQ(widget, nullptr);
    // The old page is still on screen, but its widgets are no longer published, so the selector
    // has to be found through the category.
    auto* old_combo = category->findChild<QComboBox*>();
    ASSERT_NE(old_combo, nullptr);
    // Changing the old selector runs its handlers while the published pointers are null. This and
    // the three calls after it have no checks of their own: they must simply get through without a
    // crash.
    old_combo->setCurrentIndex(1);
    testsupport::part<WindowRequests>(*win).refresh_current_account_table();
    testsupport::part<crm::CRMManager>(*win)._navigate_excel_account_balance(1);
    testsupport::part<InterfaceBuilder>(*win)._show_compact_account_info_dialog();
    // The call above may or may not open a dialog in this state. Both are accepted, but an open
    // one is closed before the next build.
    if (testsupport::part<CustomersWidgets>(*win).acc_info_dialog)
      testsupport::part<CustomersWidgets>(*win).acc_info_dialog->close();

    accounts_page::set_focus_key_watcher(nullptr);
    // With the watcher gone the same rebuild must succeed, which shows that the failures left no
    // lasting damage. The next layout also starts from a whole page.
    rebuild();
    for (QWidget* widget : published()) EXPECT_TRUE(page()->isAncestorOf(widget));
  }
}

// Switches the layout the way a saved setting does. The category must keep its place among the
// tabs, and the chosen person must survive each switch with header and rows.
TEST_F(CompactAccountsTab, ALayoutChangeRebuildsInPlaceWithTheSamePerson) {
  rebuild();
  ASSERT_EQ(layout_of_page(), Layout::Classic);
  choose("Ayşe Yılmaz");
  const int category_index =
      testsupport::part<ShellWidgets>(*win).tabs->indexOf(testsupport::part<ShellWidgets>(*win).contacts_tab_widget);
  for (const char* view : {"Tip 3 (Yan Panel)", "Tip 2 (Kompakt)", "Tip 1 (Klasik)"}) {
    SCOPED_TRACE(view);
    build(QString::fromUtf8(view));
    // Inserting the new category at the end in place of the old index would reorder the user's
    // tabs, so the position is compared after each layout.
    EXPECT_EQ(
        testsupport::part<ShellWidgets>(*win).tabs->indexOf(testsupport::part<ShellWidgets>(*win).contacts_tab_widget),
        category_index);
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_search_combo->currentText(), "Ayşe Yılmaz");
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).excel_table->model()->rowCount(), 3);
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).lbl_ad_soyad->text(), "Ayşe Yılmaz");
    // Holds for the person labels as well, since the layouts without visible labels still make
    // them children of the page.
    for (QWidget* widget : published()) EXPECT_TRUE(page()->isAncestorOf(widget));
  }
}

TEST_F(CompactAccountsTab, Screenshots) {
  for (const auto& [view, file] : {std::pair{"Tip 2 (Kompakt)", "accounts-compact.png"},
                                   std::pair{"Tip 3 (Yan Panel)", "accounts-side-panel.png"}}) {
    build(QString::fromUtf8(view));
    choose("Ayşe Yılmaz");
    // Moves the cutoff to the second row, so the picture shows a faded row and both balance sides
    // filled.
    QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).acc_balance_down_btn, Qt::LeftButton);
    testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QString::fromLatin1(file));
  }
  // The actions menu is a window of its own.
  build(QStringLiteral("Tip 2 (Kompakt)"));
  QPushButton* actions = button(QStringLiteral("İşlemler ▼"));
  // popup() returns at once, whereas a click on a button with a menu would block until the menu
  // closes. The point is the button's lower left corner in screen coordinates, where the menu
  // would drop down.
  actions_menu()->popup(actions->mapToGlobal(QPoint(0, actions->height())));
  ASSERT_TRUE(QTest::qWaitFor([this] { return actions_menu()->isVisible(); }, 60000));
  testsupport::save_screenshot(actions_menu(), QStringLiteral("accounts-compact-menu.png"));
  actions_menu()->close();
}

}  // namespace
