// The search page over the real window and database: which screens and records a term finds and
// in what order, the cases compared as stored, the go buttons of screens for an administrator
// and for a user without the right to the screen, a failing read, and the keyboard order.

#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/services/repair_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "support/screenshot.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/ui/tools/search_clicks.h"
#include "ui/context/app_services.h"
#include "ui/settings/settings_widgets.h"
#include "ui/tools/search_results_model.h"
#include "ui/tools/tools_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ScriptedPrompts;
using testsupport::WindowTest;

// Drives the real window as its user would: a test opens it, may add records through the window's
// own managers, types a term and presses Enter, then reads the result table back as text lines and
// compares them. open() comes first in each test, because the other helpers reach into win without
// checking it. The lines from rows() keep the model's order and join its columns with " | ", and
// screens() and row_named() split them at the same mark, so a changed separator has to change in
// all three.
class SearchPage : public WindowTest {
 protected:
  // The window is destroyed before the base fixture is torn down, so nothing in it outlives what
  // the base class provides.
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }
  // Returns nothing because the fatal assertions need a void function; the window is handed over
  // through win instead.
  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    // The wait keeps the event loop turning, so start-up work queued there can finish; it gives up
    // after 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    ASSERT_TRUE(testsupport::part<ToolsWidgets>(*win).search_input);
    ASSERT_TRUE(testsupport::part<ToolsWidgets>(*win).search_results_table);
  }
  // Ayşe Demir stands in a person, a repair and a debt, so one term reaches three groups. Ayhan
  // Kaya has no phone and the old ring no barcode, which leaves the details after the label empty.
  void seed() {
    core::db::Person person;
    person.full_name = QStringLiteral("Ayşe Demir");
    person.phone_number = QStringLiteral("555 12 34");
    testsupport::part<AppServices>(*win).person_manager->add_item(person);
    core::db::Person no_phone;
    no_phone.full_name = QStringLiteral("Ayhan Kaya");
    testsupport::part<AppServices>(*win).person_manager->add_item(no_phone);
    core::db::ProductDefinition bracelet;
    bracelet.product_name = QStringLiteral("Burma Bilezik");
    bracelet.barcode = QStringLiteral("AB12");
    testsupport::part<AppServices>(*win).product_manager->add_item(bracelet);
    core::db::ProductDefinition old_ring;
    old_ring.product_name = QStringLiteral("Eski Yüzük");
    // Inactive, and still expected for "yüzük": the search does not leave such products out.
    old_ring.is_active = false;
    testsupport::part<AppServices>(*win).product_manager->add_item(old_ring);
    core::db::ProductDefinition scrap;
    scrap.product_name = QStringLiteral("Kırık Hurda");
    scrap.stock_type = QStringLiteral("Scrap");
    scrap.karat_purity = QStringLiteral("14");
    testsupport::part<AppServices>(*win).scrap_manager->add_item(scrap);
    core::db::ProductDefinition coin;
    coin.product_name = QStringLiteral("Çeyrek Altın");
    coin.stock_type = QStringLiteral("Ziynet");
    coin.karat_purity = QStringLiteral("22");
    testsupport::part<AppServices>(*win).ziynet_manager->add_item(coin);
    core::db::RepairRecord repair;
    repair.customer_full_name = QStringLiteral("Ayşe Demir");
    repair.product_description = QStringLiteral("Kolye zinciri");
    repair.receipt_date = QStringLiteral("01.05.2024");
    testsupport::part<AppServices>(*win).repair_manager->add_item(repair);
    core::db::DebtRecord debt;
    debt.record_type = QStringLiteral("Receivable");
    debt.person_full_name = QStringLiteral("Ayşe Demir");
    debt.debt_type = QStringLiteral("Cash");
    debt.transaction_date = QStringLiteral("01.05.2024");
    debt.description = QStringLiteral("Taksit");
    testsupport::part<AppServices>(*win).debt_manager->add_item(debt);
  }
  // Types the text and presses Enter.
  void search(const QString& text) {
    // setText replaces the earlier term, so a test can search repeatedly without clearing the
    // field.
    testsupport::part<ToolsWidgets>(*win).search_input->setText(text);
    QTest::keyClick(testsupport::part<ToolsWidgets>(*win).search_input, Qt::Key_Return);
  }
  utils::SearchResultsModel* model() const {
    return utils::search_results_model(testsupport::part<ToolsWidgets>(*win).search_results_table);
  }
  // "type text | name | details" of every row.
  QStringList rows() const {
    // The model hands out its rows in portions and rowCount() covers only those fetched. Without
    // this loop a long list would be compared by its first portion alone.
    utils::SearchResultsModel* m = model();
    while (m->canFetchMore({})) m->fetchMore({});
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
      out << m->index(r, 0).data().toString() + " | " + m->index(r, 1).data().toString() + " | " +
                 m->index(r, 2).data().toString();
    return out;
  }
  QStringList screens(const QStringList& rows) const {
    QStringList labels;
    for (const QString& row : rows)
      if (row.startsWith(QStringLiteral("Menü / Ekran | "))) labels << row.section(QStringLiteral(" | "), 1, 1);
    return labels;
  }
  // The index is valid for the table too, since rows() has fetched everything and starts at the
  // model's row 0. The label must match the whole name; the first match wins and -1 means there is
  // none.
  int row_named(const QString& label) const {
    const QStringList all = rows();
    for (int r = 0; r < all.size(); ++r)
      if (all[r].section(QStringLiteral(" | "), 1, 1) == label) return r;
    return -1;
  }
  // Record groups are named from the window's own language table, so the expectations follow its
  // texts.
  QString lang(const char* key) const { return testsupport::part<AppServices>(*win).lang[QString::fromLatin1(key)]; }
  testsupport::OwnedWindow win;
};

TEST_F(SearchPage, ScreensFoundByTheirNames) {
  open();
  struct Case {
    const char* text;
    QStringList screens;
  };
  // The order within each list is part of the expectation. A lone letter between blanks lists
  // nothing, although many labels hold an a. ISLEM finds nothing because ş and s stay different
  // letters, unlike the four forms of i.
  const Case cases[] = {
      {" a ", {}},
      {"ekran", {"Ürün Alış Ekranı", "Ürün Satış Ekranı", "Hurda Alış Ekranı", "Hurda Satış Ekranı"}},
      {"hesap", {"Hesaplar Arası Transfer", "Kart Hesapları", "Cari Hesaplar (Detaylı)", "Hesap Makinesi"}},
      // İ, I, ı and i are one letter to the search.
      {"İşlem", {"Vadeli İşlemler", "Döviz İşlemleri"}},
      {"işlem", {"Vadeli İşlemler", "Döviz İşlemleri"}},
      {"ISLEM", {}},
      {"STOK", {"Ürün Stok Durumu", "Hurda Stok Durumu"}},
  };
  for (const Case& c : cases) {
    search(QString::fromUtf8(c.text));
    const QStringList found = rows();
    EXPECT_EQ(screens(found), c.screens) << c.text;
    // Nothing was seeded, so the total must equal the number of screens; a row of another kind
    // would show up here.
    EXPECT_EQ(found.size(), c.screens.size()) << c.text;
    for (const QString& row : found) EXPECT_TRUE(row.endsWith(QStringLiteral(" | Sayfaya Git"))) << c.text;
  }
}

TEST_F(SearchPage, RecordsFoundInGroupOrderWithPhonesAndBarcodesAsStored) {
  open();
  seed();
  search(QStringLiteral("ayşe"));
  EXPECT_EQ(rows(), (QStringList{lang("person") + " | Ayşe Demir | Tel: 555 12 34",
                                 lang("repair_record") + " | Ayşe Demir | Ürün: Kolye zinciri",
                                 lang("debt_record") + " | Ayşe Demir | Açıklama: Taksit"}));
  // The same search again lists each row once.
  search(QStringLiteral("ayşe"));
  // Three and not six: the rows of the previous search are gone before the new ones are listed.
  EXPECT_EQ(rows().size(), 3);

  struct Case {
    const char* text;
    QStringList rows;
  };
  // Names are matched whatever their case, phones and barcodes as they are stored. So "12" hits
  // both 555 12 34 and AB12, while "ab" misses AB12, and "12 34" needs the blank the phone was
  // saved with.
  const Case cases[] = {
      {"12 34", {lang("person") + " | Ayşe Demir | Tel: 555 12 34"}},
      {"555", {lang("person") + " | Ayşe Demir | Tel: 555 12 34"}},
      {"12", {lang("person") + " | Ayşe Demir | Tel: 555 12 34", lang("product") + " | Burma Bilezik | Barkod: AB12"}},
      {"ab", {}},
      {"yüzük", {lang("product") + " | Eski Yüzük | Barkod: "}},
      {"ayhan", {lang("person") + " | Ayhan Kaya | Tel: "}},
      {"hurda", {lang("scrap_definition") + " | Kırık Hurda | Ayar: 14"}},
      {"çeyrek", {lang("ziynet_definition") + " | Çeyrek Altın | Ayar: 22"}},
  };
  for (const Case& c : cases) {
    search(QString::fromUtf8(c.text));
    QStringList found = rows();
    // "hurda" also finds screens such as Hurda Alış Ekranı; they are dropped so that only records
    // are compared.
    found.removeIf([](const QString& row) { return row.startsWith(QStringLiteral("Menü / Ekran | ")); });
    EXPECT_EQ(found, c.rows) << c.text;
  }
}

// The server narrows the read by a LIKE; letters its collation compares otherwise than the search's
// fold (a Kelvin sign, the dotted and dotless i's, a capital sharp s) must still be found.
TEST_F(SearchPage, LettersTheServerComparesOtherwiseAreFound) {
  open();
  // The last name holds both wildcards of LIKE, the percent sign and the underscore.
  const QStringList names{"\u212Aemal Usta", "İpek Kuyum", "STRAẞE Altın", "Işık Döviz", "100%_Saf"};
  for (const QString& name : names)
    testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = name});
  struct Case {
    const char* text;
    QStringList names;
  };
  // Taken as a pattern, "%_s" would also fit the name ending in Usta, which has an s after other
  // characters; only the name with the literal signs may come back. "altin" finds Altın through
  // the shared i, but "isik" fails on its s.
  const Case cases[] = {
      {"kemal", {"\u212Aemal Usta"}}, {"İPEK", {"İpek Kuyum"}}, {"ipek", {"İpek Kuyum"}},
      {"ıpek", {"İpek Kuyum"}},       {"straße", {"STRAẞE Altın"}}, {"işık", {"Işık Döviz"}},
      {"IŞIK", {"Işık Döviz"}},       {"ışık", {"Işık Döviz"}},     {"isik", {}},
      {"altin", {"STRAẞE Altın"}},
      {"%_s", {"100%_Saf"}},           {"0%", {"100%_Saf"}},
  };
  for (const Case& c : cases) {
    search(QString::fromUtf8(c.text));
    QStringList found;
    for (const QString& row : rows())
      if (row.startsWith(lang("person") + " | ")) found << row.section(QStringLiteral(" | "), 1, 1);
    EXPECT_EQ(found, c.names) << c.text;
  }
}

// A group lists its first hundred hits and says that more hold the term.
TEST_F(SearchPage, AGroupListsAHundredHitsAndSaysThereAreMore) {
  open();
  // Hits and misses alternate, so the first hundred persons hold only fifty Gökçe. A limit counted
  // over the persons read, not over the hits, would stop at half the expected list.
  for (int i = 0; i < 101; ++i) {
    testsupport::part<AppServices>(*win).person_manager->add_item(
        core::db::Person{.full_name = QStringLiteral("Gökçe %1").arg(i)});
    if (i < 100)
      testsupport::part<AppServices>(*win).person_manager->add_item(
          core::db::Person{.full_name = QStringLiteral("Kaya %1").arg(i)});
  }
  search(QStringLiteral("gök"));
  const QStringList found = rows();
  // One hundred hits and one closing row that carries the notice.
  ASSERT_EQ(found.size(), 101);
  EXPECT_EQ(found.last(), lang("person") + " | … | İlk 100 sonuç listelendi; aramayı daraltın.");
  EXPECT_EQ(found.filter(QStringLiteral("Gökçe")).size(), 100);
  // Number 100 was the last Gökçe added, the one hit beyond the limit. A narrower term reaches it,
  // matches from the middle of the word and brings no notice row.
  search(QStringLiteral("ökçe 100"));
  EXPECT_EQ(rows(), QStringList{lang("person") + " | Gökçe 100 | Tel: "});
}

TEST_F(SearchPage, ScreenButtonsShowTheirScreens) {
  open();
  testsupport::part<QMainWindow>(*win).show();
  struct Case {
    const char* label;
    const char* page;
  };
  // Both screens are pages inside the tools tab, so the button has to switch two levels: the main
  // tab and the page within it.
  for (const Case& c : {Case{"Raporlama", "report_tab"}, Case{"Hesap Makinesi", "calculator_tab"}}) {
    // Back to the first tab, or the second case would find the tools tab already current from the
    // case before.
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
    search(QString::fromUtf8(c.label));
    const int row = row_named(QString::fromUtf8(c.label));
    ASSERT_GE(row, 0) << c.label;
    searchtest::click_go(testsupport::part<ToolsWidgets>(*win).search_results_table, row);
    auto* tools = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(), tools) << c.label;
    EXPECT_EQ(tools->currentWidget()->objectName(), QString::fromLatin1(c.page)) << c.label;
  }
  // Settings and the dashboard are main tabs themselves, so one switch is enough.
  search(QStringLiteral("Ayarlar"));
  searchtest::click_go(testsupport::part<ToolsWidgets>(*win).search_results_table,
                       row_named(QStringLiteral("Ayarlar")));
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(),
            testsupport::part<SettingsWidgets>(*win).settings_category_widget.data());
  // The term is only part of the label, while row_named() needs the full one.
  search(QStringLiteral("Genel Durum"));
  searchtest::click_go(testsupport::part<ToolsWidgets>(*win).search_results_table,
                       row_named(QStringLiteral("Genel Durum / Özet")));
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(),
            testsupport::part<ShellWidgets>(*win).dashboard_tab_widget.data());
}

TEST_F(SearchPage, AScreenTheUserMayNotOpenIsListedButGoesNowhere) {
  // The user may search and use the calculator but has no right to the reports.
  open(employee_user(QStringLiteral("Can"), {QStringLiteral("perm_search"), QStringLiteral("perm_calculator")}));
  testsupport::part<QMainWindow>(*win).show();
  search(QStringLiteral("Raporlama"));
  ASSERT_EQ(screens(rows()), QStringList{QStringLiteral("Raporlama")});
  // The first column carries the row's target as a map under UserRole; -1 as its main index stands
  // for no tab to go to.
  EXPECT_EQ(model()->index(0, 0).data(Qt::UserRole).toMap().value("main_idx"), QVariant(-1));
  // Done before the tab indexes are noted, so that a tab change made here is not mistaken for an
  // effect of the click.
  searchtest::bring_to_front(testsupport::part<ToolsWidgets>(*win).search_results_table);
  auto* tools = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data());
  const int main_before = testsupport::part<ShellWidgets>(*win).tabs->currentIndex();
  const int sub_before = tools->currentIndex();
  searchtest::click_go(testsupport::part<ToolsWidgets>(*win).search_results_table, 0);
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), main_before);
  EXPECT_EQ(tools->currentIndex(), sub_before);
}

TEST_F(SearchPage, AFailingReadKeepsTheRowsFoundAndSaysSo) {
  open();
  seed();
  // Must exist before the search, since it records the message the failure brings up.
  ScriptedPrompts prompts;
  // With its table renamed, the read of the repairs fails. The name is put back right after the
  // search and before the first assertion, so that an ASSERT ending the test cannot leave the
  // table missing.
  db().execute_non_query(QStringLiteral("RENAME TABLE repair_records TO repair_records_away"));
  search(QStringLiteral("ayşe"));
  db().execute_non_query(QStringLiteral("RENAME TABLE repair_records_away TO repair_records"));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  // The user is told of the failure without the name of the table.
  EXPECT_FALSE(prompts.calls()[0].text.contains(QStringLiteral("repair_records")));
  // The person was read before the failure and stays. The debt of the same Ayşe Demir is absent,
  // so the groups after the failed one are not listed.
  EXPECT_EQ(rows(), QStringList{lang("person") + " | Ayşe Demir | Tel: 555 12 34"});
}

TEST_F(SearchPage, TabGoesFromTheTermToTheButtonToTheList) {
  open();
  // The chain is followed one step at a time, so a focus stop put between field, button and list
  // breaks the test.
  QWidget* button = testsupport::part<ToolsWidgets>(*win).search_input->nextInFocusChain();
  auto* search_btn = qobject_cast<QPushButton*>(button);
  ASSERT_NE(search_btn, nullptr);
  EXPECT_EQ(search_btn->text(), lang("search"));
  EXPECT_EQ(search_btn->nextInFocusChain(), testsupport::part<ToolsWidgets>(*win).search_results_table.data());
}

TEST_F(SearchPage, Screenshot) {
  open();
  seed();
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  search(QStringLiteral("ay"));
  searchtest::bring_to_front(testsupport::part<ToolsWidgets>(*win).search_results_table);
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("search-results.png"));
  // Two persons, the repair and the debt already make four rows, before any screen is counted.
  EXPECT_GT(rows().size(), 3);
}

}  // namespace
