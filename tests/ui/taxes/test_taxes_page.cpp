// The taxes page: the definitions table, adding, editing and deleting through the editor, the
// ledger of the latest applications, the boss view and the failures the page reports.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

#include "core/records/data_manager.h"
#include "support/window_parts.h"
#include "taxes_fixture.h"
#include "ui/context/app_services.h"
#include "ui/taxes/tax_definition_editor_dialog.h"
#include "ui/taxes/taxes_screen.h"

namespace {

using taxtest::TaxesPageTest;
using Editor = tax::TaxDefinitionEditorDialog;

// Acts on the editor the next modal is, and gives back its title once seen.
std::shared_ptr<QString> on_editor(std::function<void(Editor&)> act) {
  // Arms the callback before the page opens its dialog, because the page call that follows returns
  // only after the editor is closed. Call this first, then the page's add or edit method.
  return testsupport::on_next_modal([act](QWidget* modal) {
    auto* editor = dynamic_cast<Editor*>(modal);
    if (!editor) {
      ADD_FAILURE() << "the modal is no tax editor: " << modal->windowTitle().toStdString();
      // Closing a wrong modal lets the page call that opened it return, so the test fails with a
      // message instead of hanging.
      modal->close();
      return;
    }
    act(*editor);
  });
}

// Adds two helpers to the shared page fixture: one reads a definition back from the database, the
// other picks its row in the table. Checks can therefore compare what was written with what is
// shown.
class TaxesPage : public TaxesPageTest {
 protected:
  // Dereferences the fetched row without a check, so the id must belong to an existing row. Use
  // count() where the row may be gone.
  QVariantMap stored(const QString& id) {
    return *db().fetch_one("SELECT name, type, rate, country, active FROM taxes WHERE id = %s", {id});
  }
  // Edit and delete act on the table's selection, so this comes before them. A failed ASSERT here
  // leaves just this helper, and the test itself goes on.
  void select(const QString& name) {
    const int row = row_of(name);
    ASSERT_GE(row, 0) << name.toStdString();
    definitions->selectRow(row);
  }
};

// Covers the two display rules, type label and rate text, then follows the row with an unknown
// type through an edit that changes nothing by hand.
TEST_F(TaxesPage, DefinitionsTableShowsTypeAndShortestRate) {
  const auto kdv = add_tax("KDV", 18, "percent");
  add_tax("Damga", 0.5, "fixed");
  // The type is neither "percent" nor "fixed". The table labels it "Sabit" like a fixed one, while
  // the editor opens it on index 0, the percent choice.
  const auto odd = add_tax("Özel", 12.75, "kdv-like");
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  ASSERT_EQ(definitions->rowCount(), 3);
  // The rate keeps at least one decimal and drops further trailing zeros: 18 shows as "18.0", 0.5
  // as "0.5" and 12.75 as "12.75".
  EXPECT_EQ(row_texts(definitions, row_of("KDV")), (QStringList{"KDV", "Yüzde", "18.0"}));
  EXPECT_EQ(row_texts(definitions, row_of("Damga")), (QStringList{"Damga", "Sabit", "0.5"}));
  EXPECT_EQ(row_texts(definitions, row_of("Özel")), (QStringList{"Özel", "Sabit", "12.75"}));
  // The record id travels in the user role of the first column, which ties a table row to its
  // database row even if names repeat.
  EXPECT_EQ(definitions->item(row_of("KDV"), 0)->data(Qt::UserRole).toString(), kdv.id);

  // An unknown type opens with the percent choice, so an accepted edit stores "percent".
  select("Özel");
  int opened_index = -1;
  // Capturing locals by reference works because the callback runs inside the _edit_tax_definition
  // call below, while they are still alive.
  const auto title = on_editor([&](Editor& e) {
    opened_index = e.type_combo->currentIndex();
    e.accept();
  });
  testsupport::part<TaxesScreen>(*win)._edit_tax_definition();
  EXPECT_EQ(*title, "Edit Tax Definition");
  EXPECT_EQ(opened_index, 0);
  EXPECT_EQ(stored(odd.id).value("type").toString(), "percent");
  EXPECT_EQ(row_texts(definitions, row_of("Özel")), (QStringList{"Özel", "Yüzde", "12.75"}));
}

// Goes through the add path twice, first cancelled and then accepted, and checks the table of
// taxes and the sync queue after both.
TEST_F(TaxesPage, AddWritesOnlyWhenAccepted) {
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  // The starting values "?" and -1 differ from what a new editor shows, so the checks on them also
  // prove that the callback ran.
  QString opened_name = "?";
  int opened_index = -1;
  double opened_rate = -1;
  auto title = on_editor([&](Editor& e) {
    opened_name = e.name_edit->text();
    opened_index = e.type_combo->currentIndex();
    opened_rate = e.rate_spin->value();
    e.name_edit->setText("Vazgeçilen");
    // Rejecting after a name was typed shows that the text is dropped, not merely that an
    // untouched editor writes nothing.
    e.reject();
  });
  testsupport::part<TaxesScreen>(*win)._add_tax_definition();
  EXPECT_EQ(*title, "Tax Definition");
  EXPECT_EQ(opened_name, "");
  EXPECT_EQ(opened_index, 0);
  EXPECT_EQ(opened_rate, 0.0);
  EXPECT_EQ(count("taxes"), 0);
  // A cancelled add must leave the sync queue empty as well, or a change that did not happen would
  // be queued.
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'taxes'"), 0);

  title = on_editor([](Editor& e) {
    e.name_edit->setText("  Damga Vergisi ");
    e.type_combo->setCurrentIndex(1);
    // A fixed amount is not bound to 0..100 like a percentage might be: 150 has to pass through
    // the spin box and the database unchanged.
    e.rate_spin->setValue(150);
    e.accept();
  });
  testsupport::part<TaxesScreen>(*win)._add_tax_definition();
  EXPECT_EQ(*title, "Tax Definition");
  const auto rows = db().fetch_all("SELECT name, type, rate, country, active FROM taxes WHERE profile_id = %s", {profile_id});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("name").toString(), "Damga Vergisi");
  EXPECT_EQ(rows[0].value("type").toString(), "fixed");
  EXPECT_EQ(rows[0].value("rate").toDouble(), 150.0);
  // The callback sets just name, type and rate, so country "TR" and the active flag are filled in
  // on the way to the database.
  EXPECT_EQ(rows[0].value("country").toString(), "TR");
  EXPECT_EQ(rows[0].value("active").toInt(), 1);
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'taxes' AND action_type = 'ADD'"), 1);
  // Together with the count above this proves that the add queued one ADD and no second event of
  // another kind for the same table.
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'taxes'"), 1);
  ASSERT_EQ(definitions->rowCount(), 1);
  // No refresh is called after the add, so the new row shows that an accepted add reloads the
  // table itself.
  EXPECT_EQ(row_texts(definitions, 0), (QStringList{"Damga Vergisi", "Sabit", "150.0"}));
  EXPECT_TRUE(prompts().calls().isEmpty());
}

// A blank name is accepted and stored as an empty string, without a prompt. An overlong one is
// shortened instead of being refused.
TEST_F(TaxesPage, NamesAreTrimmedAndCutToTheColumn) {
  struct Case {
    QString typed;
    QString stored;
  };
  // The text has 121 characters but 242 bytes. Expecting the first 120 characters, 240 bytes,
  // shows that the limit counts characters, and a cut by bytes would fail here.
  const QString long_name = QString(121, QChar(0x015F));  // ş, two bytes in UTF-8
  const Case cases[] = {{"   ", ""}, {"", ""}, {long_name, long_name.left(120)}};
  for (const Case& c : cases) {
    // Empties the table so that the single row read below belongs to the current case.
    db().execute_non_query("DELETE FROM taxes");
    on_editor([&c](Editor& e) {
      e.name_edit->setText(c.typed);
      e.accept();
    });
    testsupport::part<TaxesScreen>(*win)._add_tax_definition();
    const auto rows = db().fetch_all("SELECT name FROM taxes");
    // The typed length identifies the failing case in the output: 3, 0 or 121.
    ASSERT_EQ(rows.size(), 1) << c.typed.size();
    EXPECT_EQ(rows[0].value("name").toString(), c.stored) << c.typed.size();
  }
  EXPECT_TRUE(prompts().calls().isEmpty());
}

// Follows one definition through three calls: without a selection, with an accepted change, and
// with a cancelled one.
TEST_F(TaxesPage, EditRewritesTheDefinition) {
  const auto stamp = add_tax("Damga", 50, "fixed");
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  EXPECT_EQ(row_texts(definitions, 0), (QStringList{"Damga", "Sabit", "50.0"}));

  // Without a selection nothing opens.
  testsupport::part<TaxesScreen>(*win)._edit_tax_definition();
  // With no selection the edit call has to return at once. No callback is armed here, so an open
  // editor would have nobody to close it.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  select("Damga");
  QString opened_name;
  int opened_index = -1;
  double opened_rate = -1;
  // Reads the fields before changing them, which shows that the editor was filled from the
  // selected record: index 1 is the fixed type.
  const auto title = on_editor([&](Editor& e) {
    opened_name = e.name_edit->text();
    opened_index = e.type_combo->currentIndex();
    opened_rate = e.rate_spin->value();
    e.name_edit->setText("Damga Vergisi");
    e.rate_spin->setValue(75.25);
    e.accept();
  });
  testsupport::part<TaxesScreen>(*win)._edit_tax_definition();
  EXPECT_EQ(*title, "Edit Tax Definition");
  EXPECT_EQ(opened_name, "Damga");
  EXPECT_EQ(opened_index, 1);
  EXPECT_EQ(opened_rate, 50.0);
  const QVariantMap row = stored(stamp.id);
  EXPECT_EQ(row.value("name").toString(), "Damga Vergisi");
  // The type was not touched in the editor, so it must survive the edit while name and rate
  // change.
  EXPECT_EQ(row.value("type").toString(), "fixed");
  EXPECT_EQ(row.value("rate").toDouble(), 75.25);
  EXPECT_EQ(row_texts(definitions, 0), (QStringList{"Damga Vergisi", "Sabit", "75.25"}));

  // Cancel writes nothing.
  select("Damga Vergisi");
  on_editor([](Editor& e) {
    e.rate_spin->setValue(1);
    e.reject();
  });
  testsupport::part<TaxesScreen>(*win)._edit_tax_definition();
  // The cancelled editor held a rate of 1, so finding 75.25 shows that the stored value was left
  // alone.
  EXPECT_EQ(stored(stamp.id).value("rate").toDouble(), 75.25);
}

// Accepting the editor without touching a field still rewrites the record: active becomes 1,
// country becomes "TR" and the rate takes the editor's precision.
TEST_F(TaxesPage, EditReactivatesAndSetsTheCountry) {
  const auto old = add_tax("Eski", 12.3456, "percent", false, std::nullopt);
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  select("Eski");
  double opened_rate = -1;
  on_editor([&](Editor& e) {
    opened_rate = e.rate_spin->value();
    e.accept();
  });
  // Remembers the newest queue id before the edit, so the event that add_tax may have queued is
  // not counted. COALESCE gives 0 when the queue is empty.
  const qint64 last_event = db().fetch_one("SELECT COALESCE(MAX(id), 0) AS n FROM local_sync_queue")->value("n").toLongLong();
  testsupport::part<TaxesScreen>(*win)._edit_tax_definition();
  // The spin box rounds 12.3456 to 12.35 on opening, so a plain accept stores 12.35 and the
  // further decimals are lost.
  EXPECT_EQ(opened_rate, 12.35) << "two decimals in the editor";
  const QVariantMap row = stored(old.id);
  EXPECT_EQ(row.value("active").toInt(), 1);
  EXPECT_EQ(row.value("country").toString(), "TR");
  EXPECT_EQ(row.value("rate").toDouble(), 12.35);
  // Unquoting turns a JSON number and a JSON string into the same plain text, so the checks do not
  // depend on how the payload encodes the flag.
  const auto events = db().fetch_all(
      "SELECT action_type, JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.after.active')) AS active, "
      "JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.after.country')) AS country FROM local_sync_queue "
      "WHERE table_name = 'taxes' AND id > %s ORDER BY id",
      {last_event});
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].value("action_type").toString(), "UPDATE");
  EXPECT_EQ(events[0].value("active").toString(), "1");
  EXPECT_EQ(events[0].value("country").toString(), "TR");
}

// Runs delete in four situations: nothing selected, question declined, definition in use by a tax
// profile, and definition free to go. Prompt calls add up over the whole test.
TEST_F(TaxesPage, DeleteAsksAndKeepsADefinitionAProfileNames) {
  const auto kdv = add_tax("KDV", 20, "percent");
  const auto otv = add_tax("ÖTV", 10, "percent");
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();

  testsupport::part<TaxesScreen>(*win)._delete_tax_definition();
  EXPECT_TRUE(prompts().calls().isEmpty()) << "no selection, no question";

  select("KDV");
  // The answer has to be scripted before the call, since the question is asked and answered inside
  // it.
  prompts().answer(1);  // No
  testsupport::part<TaxesScreen>(*win)._delete_tax_definition();
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(prompts().calls()[0].icon, prompts::Icon::Question);
  EXPECT_EQ(prompts().calls()[0].title, "Sil");
  EXPECT_EQ(prompts().calls()[0].text, "Vergi tanımı silinsin mi?");
  EXPECT_EQ(count("taxes"), 2);
  EXPECT_EQ(count("local_sync_queue WHERE action_type = 'DELETE'"), 0);

  const QString tax_profile = core::db::new_record_id();
  db().execute_non_query("INSERT INTO tax_profiles (id, profile_id, name) VALUES (%s, %s, 'Perakende')",
                         {tax_profile, profile_id});
  // This item points at the KDV row, which is what makes the next delete fail although the
  // question is answered with yes.
  db().execute_non_query(
      "INSERT INTO tax_profile_items (id, profile_id, tax_profile_id, tax_id) VALUES (%s, %s, %s, %s)",
      {core::db::new_record_id(), profile_id, tax_profile, kdv.id});
  select("KDV");
  prompts().answer(0);  // Yes
  testsupport::part<TaxesScreen>(*win)._delete_tax_definition();
  // Two calls in total are the declined and the accepted question. A box for the refusal would
  // make it three.
  EXPECT_EQ(prompts().calls().size(), 2) << "the refusal shows no box";
  EXPECT_EQ(count("taxes"), 2);
  EXPECT_EQ(definitions->rowCount(), 2);
  EXPECT_GE(row_of("KDV"), 0);

  select("ÖTV");
  prompts().answer(0);
  testsupport::part<TaxesScreen>(*win)._delete_tax_definition();
  EXPECT_EQ(count("taxes"), 1);
  // A total of one DELETE event, after one refused and one completed delete, shows that the
  // refused one queued nothing.
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'taxes' AND action_type = 'DELETE'"), 1);
  EXPECT_EQ(definitions->rowCount(), 1);
  EXPECT_EQ(row_of("ÖTV"), -1);
  (void)otv;
}

// Fixture for the ledger half of the page. Rows go straight into tax_applications, so the tests
// choose time, snapshot and amount freely without making sales.
class TaxLedger : public TaxesPageTest {
 protected:
  // Subtotal and tax total are always 0, and an empty owner means the test's own profile. The
  // caller passes created_at because the ledger's order depends on it.
  void add_application(const QVariant& created_at, const QVariant& snapshot, const QVariant& grand_total = 0,
                       const QString& owner = QString()) {
    db().execute_non_query(
        "INSERT INTO tax_applications (id, source_table, source_id, profile_id, subtotal, tax_total, grand_total, "
        "currency, snapshot_json, created_at) VALUES (%s, 'sales', %s, %s, 0, 0, %s, 'TRY', %s, %s)",
        {core::db::new_record_id(), core::db::new_record_id(), owner.isEmpty() ? profile_id : owner, grand_total,
         snapshot, created_at});
  }
};

TEST_F(TaxLedger, ShowsTheFiftyNewestApplications) {
  const QDateTime first(QDate(2026, 1, 1), QTime(9, 0));
  // An hour between rows rules out ties, and the total equals the loop index, so the amount column
  // tells which application a row came from.
  for (int i = 0; i < 51; ++i) add_application(first.addSecs(i * 3600), QVariant(), i);
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  ASSERT_EQ(ledger->rowCount(), 50);
  // The newest row is index 50, fifty hours after 1 January 09:00, which shows as 03.01.2026
  // 11:00.
  EXPECT_EQ(ledger->item(0, 0)->text(), first.addSecs(50 * 3600).toString("dd.MM.yyyy HH:mm"));
  EXPECT_EQ(ledger->item(0, 6)->text(), "50");
  // Indexes 50 down to 1 fill the fifty rows, so the last row carries 1 and index 0 is dropped.
  EXPECT_EQ(ledger->item(49, 6)->text(), "1") << "the oldest is left out";
}

TEST_F(TaxLedger, RowTexts) {
  struct Case {
    QVariant snapshot;
    QVariant grand_total;
    QString customer;
    QString applied;
    QString amount;
  };
  // A missing snapshot, JSON that is not an object, broken JSON, empty strings and null all fall
  // back to "-". Amounts are grouped by thousands and show two decimals just when there is a
  // fraction.
  const Case cases[] = {
      {QVariant(), "1500.0000", "-", "-", "1,500"},
      {"[]", "1234.5000", "-", "-", "1,234.50"},
      {"{bad", 0, "-", "-", "0"},
      {R"({"customer_name": "", "applied_taxes_summary": ""})", 0, "-", "-", "0"},
      {R"({"customer_name": "Ayşe Yılmaz", "applied_taxes_summary": ""})", 0, "Ayşe Yılmaz", "-", "0"},
      {R"({"customer_name": null, "applied_taxes_summary": "KDV %20: 200.00"})", 0, "-", "KDV %20: 200.00", "0"},
  };
  // One second apart, newest first: the rows come back in the table's order reversed.
  const QDateTime base(QDate(2026, 3, 5), QTime(14, 7, 33));
  const int n = static_cast<int>(std::size(cases));
  // Case 0 gets base plus five seconds and the last case gets base itself, so newest-first order
  // puts case i in row i.
  for (int i = 0; i < n; ++i) add_application(base.addSecs(n - 1 - i), cases[i].snapshot, cases[i].grand_total);
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  ASSERT_EQ(ledger->rowCount(), n);
  for (int i = 0; i < n; ++i) {
    const QStringList texts = row_texts(ledger, i);
    EXPECT_EQ(texts.mid(1, 3), (QStringList{"sales", cases[i].customer, cases[i].applied})) << i;
    EXPECT_EQ(texts.at(6), cases[i].amount) << i;
    EXPECT_EQ(texts.at(4), "0") << i;
  }
  // The stored time is 14:07:33, so the display cuts the seconds off and does not round up to
  // 14:08.
  EXPECT_EQ(ledger->item(n - 1, 0)->text(), "05.03.2026 14:07");
  EXPECT_TRUE(prompts().calls().isEmpty());
}

// Renaming the table makes the ledger query fail while the definitions stay readable, which shows
// that the two halves load independently.
TEST_F(TaxLedger, AnUnreadableLedgerShowsEmptyWithoutABox) {
  add_tax("KDV", 20, "percent");
  add_application(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QVariant(), 10);
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  ASSERT_EQ(ledger->rowCount(), 1);
  db().execute_non_query("RENAME TABLE tax_applications TO tax_applications_away");
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  // The name is put back before the checks, so the table is in place again whatever they find.
  db().execute_non_query("RENAME TABLE tax_applications_away TO tax_applications");
  // The row shown earlier is cleared on a failed read. The definitions table behaves differently
  // and keeps its rows when its own read fails.
  EXPECT_EQ(ledger->rowCount(), 0);
  EXPECT_EQ(definitions->rowCount(), 1);
  EXPECT_TRUE(prompts().calls().isEmpty());
}

// Points the page at managers that span two profiles: definitions of both are listed, while the
// ledger stays with the profile named first.
TEST_F(TaxLedger, BossViewListsAllDefinitionsAndTheFirstProfilesLedger) {
  const QString branch_id = add_profile("Şube");
  add_tax("KDV", 20, "percent");
  db().execute_non_query("INSERT INTO taxes (id, profile_id, name, rate, type) VALUES (%s, %s, 'Şube Vergisi', 5, 'percent')",
                         {core::db::new_record_id(), branch_id});
  add_application(QDateTime(QDate(2026, 3, 5), QTime(10, 0)), QVariant(), 100);
  // The branch's application is the newer one, so it would head the ledger if both profiles were
  // read.
  add_application(QDateTime(QDate(2026, 3, 6), QTime(10, 0)), QVariant(), 200, branch_id);

  // The order of the ids matters here: profile_id comes first, and its single application of 100
  // is the one expected below.
  core::db::AggregateDataManager boss(db(), {profile_id, branch_id}, {{profile_id, "Merkez"}, {branch_id, "Şube"}});
  tax::TaxDefinitionManager boss_taxes(boss);
  auto* own_taxes = testsupport::part<AppServices>(*win).tax_definition_manager;
  auto* own_data = testsupport::part<AppServices>(*win).data_manager;
  // The page reaches its managers through AppServices, so swapping the pointers switches the view
  // without building a new window. The old ones are kept for the end of the test.
  testsupport::part<AppServices>(*win).tax_definition_manager = &boss_taxes;
  testsupport::part<AppServices>(*win).data_manager = &boss;
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  EXPECT_EQ(definitions->rowCount(), 2);
  EXPECT_GE(row_of("Şube Vergisi"), 0);
  ASSERT_EQ(ledger->rowCount(), 1);
  EXPECT_EQ(ledger->item(0, 6)->text(), "100");

  // The view refuses writes: the box tells so and the page stays as it was.
  on_editor([](Editor& e) {
    e.name_edit->setText("Yeni");
    e.accept();
  });
  testsupport::part<TaxesScreen>(*win)._add_tax_definition();
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(prompts().calls()[0].title, "Hata");
  EXPECT_EQ(prompts().calls()[0].text, QString::fromUtf8(core::db::ADD_REFUSAL));
  EXPECT_EQ(count("taxes"), 2);
  EXPECT_EQ(definitions->rowCount(), 2);

  // The boss managers are locals of this test, so the window must get its own pointers back before
  // they are destroyed.
  testsupport::part<AppServices>(*win).tax_definition_manager = own_taxes;
  testsupport::part<AppServices>(*win).data_manager = own_data;
}

// With the table renamed away, first the insert and then the read fails. Both errors must reach
// the user in the page's own words.
TEST_F(TaxesPage, FailedInsertAndReadShowTheErrorBoxAndLeaveThePage) {
  add_tax("KDV", 20, "percent");
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  db().execute_non_query("RENAME TABLE taxes TO taxes_away");
  on_editor([](Editor& e) {
    e.name_edit->setText("Yeni");
    e.accept();
  });
  testsupport::part<TaxesScreen>(*win)._add_tax_definition();
  // The explicit refresh has to run while the table is still away, as it produces the second of
  // the two boxes.
  testsupport::part<TaxesScreen>(*win)._refresh_taxes_ui();
  db().execute_non_query("RENAME TABLE taxes_away TO taxes");
  ASSERT_EQ(prompts().calls().size(), 2);
  for (const auto& call : prompts().calls()) {
    EXPECT_EQ(call.icon, prompts::Icon::Critical);
    EXPECT_EQ(call.title, "Hata");
    // A raw server error would name the missing table, so the absence of "taxes" shows that the
    // message was replaced.
    EXPECT_FALSE(call.text.contains("taxes")) << "no server text: " << call.text.toStdString();
  }
  EXPECT_EQ(prompts().calls()[0].text, "Kayıt yazılamadı.");
  EXPECT_EQ(prompts().calls()[1].text, "Kayıtlar okunamadı.");
  // A failed read leaves the rows loaded earlier in place instead of emptying the table.
  EXPECT_EQ(definitions->rowCount(), 1);
  EXPECT_EQ(row_texts(definitions, 0), (QStringList{"KDV", "Yüzde", "20.0"}));
  EXPECT_EQ(count("taxes"), 1);
}

}  // namespace
