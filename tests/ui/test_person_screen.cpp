// The person management page typed and clicked on the real server: saving with its checks and
// the rename carried into the ledgers in one transaction, deleting, and the list with its filter.

#include "tests/ui/person_screen_fixture.h"

#include "core/records/records_people.h"
#include "modules/crm/debt_manager.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"

#include <QComboBox>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextEdit>
#include <QUuid>

#include <map>

namespace {

using persontest::PersonScreenTest;
using testsupport::PromptCall;

// Works the person page through its fields and buttons and then compares three things: the prompts
// recorded by the fixture, the texts shown to the user and the rows in the database. People are
// written to the tables directly, so a refill has to follow before a row can be clicked, and
// answers to a prompt are set before the click that raises it. The rename tests extend the fixture
// with ledger rows for two profiles, so that one save can be followed through several tables and
// the sync queue.
QString new_id() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// One round of the saving test: the people stored beforehand, the row to select, the text to type,
// the button to press, and what must be seen afterwards.
struct SaveCase {
  const char* label;
  QString typed;
  QStringList existing;
  QString selected;  // the row clicked first; empty: none
  bool update;
  QString warning_title;  // language key or plain title of the expected box; empty: none
  // Order does not matter here, since the test sorts the list before comparing.
  QStringList names_after;
};

// Runs all cases in one window, so each round first removes what the one before left in the table,
// the list and the form.
TEST_F(PersonScreenTest, SavingChecksTheNameAndRefusesTakenOnes) {
  const QString long_name = QString(150, QLatin1Char('a'));
  // The match with a stored name goes by whole words and ignores case. With "Ali Veli" stored,
  // "Ali Veli Kaya" is refused because the stored name is its head, while "Ali Velioğlu" passes
  // because its second word merely begins the same way. Runs of blanks shrink to one, so "  Ayşe
  // Kaya " is saved as "Ayşe Kaya".
  const std::vector<SaveCase> cases = {
      {"empty", QString(), {}, {}, false, QStringLiteral("missing_info"), {}},
      {"separators only", QStringLiteral(" .-_ "), {}, {}, false, QStringLiteral("missing_info"), {}},
      {"150 characters", long_name, {}, {}, false, {}, {long_name}},
      {"blanks cleaned", QStringLiteral("  Ayşe   Kaya "), {}, {}, false, {}, {QStringLiteral("Ayşe Kaya")}},
      {"other case", QStringLiteral("ali veli"), {QStringLiteral("Ali Veli")}, {}, false, QStringLiteral("existing_item"),
       {QStringLiteral("Ali Veli")}},
      {"stored name at the head", QStringLiteral("Ali Veli Kaya"), {QStringLiteral("Ali Veli")}, {}, false,
       QStringLiteral("existing_item"), {QStringLiteral("Ali Veli")}},
      {"longer word", QStringLiteral("Ali Velioğlu"), {QStringLiteral("Ali Veli")}, {}, false, {},
       {QStringLiteral("Ali Veli"), QStringLiteral("Ali Velioğlu")}},
      {"add ignores the selection", QStringLiteral("Ali Veli"), {QStringLiteral("Ali Veli")}, QStringLiteral("Ali Veli"),
       false, QStringLiteral("existing_item"), {QStringLiteral("Ali Veli")}},
      {"update to another's name", QStringLiteral("Can Er"), {QStringLiteral("Ali Veli"), QStringLiteral("Can Er")},
       QStringLiteral("Ali Veli"), true, QStringLiteral("existing_item"), {QStringLiteral("Ali Veli"), QStringLiteral("Can Er")}},
      {"update without a selection", QStringLiteral("Can Er"), {QStringLiteral("Ali Veli")}, {}, true,
       QStringLiteral("warning"), {QStringLiteral("Ali Veli")}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.label);
    db().execute(QStringLiteral("DELETE FROM persons"));
    for (const QString& name : c.existing) add_person(name);
    refill();
    // Drops the text and the selection of the round before, so that a case without a selected row
    // really starts with none.
    crm->_clear_person_form();
    if (!c.selected.isEmpty()) click_cell(row_of(c.selected), 0);
    // Typed after the click, because selecting a row loads that person's name into the same field.
    type_into(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry, c.typed);
    // The list of prompts grows over all rounds; remembering its size lets mid() cut out those of
    // this round.
    const qsizetype calls_before = prompts.calls().size();
    // Only the update button needs a selection to be enabled; a case without one calls the handler.
    if (c.update && c.selected.isEmpty())
      crm->_add_update_person(true);
    else
      QTest::mouseClick(c.update ? testsupport::part<CustomersWidgets>(*win).update_person_btn.data() : add_button(),
                        Qt::LeftButton);
    const QList<PromptCall> shown = prompts.calls().mid(calls_before);
    if (c.warning_title.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty());
    } else {
      // An assertion that stops the test, since the next lines read element 0.
      ASSERT_EQ(shown.size(), 1);
      EXPECT_EQ(shown[0].icon, prompts::Icon::Warning);
      EXPECT_EQ(shown[0].title, testsupport::part<AppServices>(*win).lang[c.warning_title]);
    }
    QStringList expected = c.names_after;
    expected.sort();
    EXPECT_EQ(live_names(), expected);
  }
  // Seven cases raise a prompt. The third from the end is the fifth, "add ignores the selection";
  // after it come the update to another's name and the update without a selection.
  const PromptCall& existing = prompts.calls().at(prompts.calls().size() - 3);
  EXPECT_EQ(existing.text, QStringLiteral("person 'Ali Veli' existing_item."));
  // The first prompt belongs to the empty name.
  EXPECT_EQ(prompts.calls().first().text, QStringLiteral("first_name_last_name eksik bilgi."));
  EXPECT_EQ(prompts.calls().last().text, QStringLiteral("no_selection"));
}

// The limit of 150 is kept twice, by the field and by the save handler. The test goes past the
// first to reach the second.
TEST_F(PersonScreenTest, ANameOverTheLimitIsRefusedByTheHandlerToo) {
  type_into(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry, QString(151, QLatin1Char('b')));
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text().size(),
            150);  // the field stops at 150
  // Has to come before setText, which also cuts its text to the field's maximum length and would
  // leave 150 characters, a valid name.
  testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->setMaxLength(
      32767);  // as if the limit were lifted
  testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->setText(QString(151, QLatin1Char('b')));
  QTest::mouseClick(add_button(), Qt::LeftButton);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Uyarı"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Ad Soyad çok uzun. Maksimum 150 karakter olmalıdır."));
  EXPECT_TRUE(live_names().isEmpty());
}

// ---- the rename ----

const char* const kNameTables[][2] = {{"debt_records", "person_full_name"},
                                      {"sales", "customer_full_name"},
                                      {"repair_records", "customer_full_name"},
                                      {"customer_history_events", "person_full_name"},
                                      {"scheduled_transactions", "person_full_name"}};

// Prepares a person "Ali Veli" whose name is copied into five ledger tables, together with rows
// that a rename has to leave alone. It offers the rename itself and two ways to read back its
// effect.
class PersonRenameTest : public PersonScreenTest {
 protected:
  // The base setup runs first because the rows below need its database and profile_id. The refill
  // comes last, so the list shows both people when a test clicks a row.
  void SetUp() override {
    PersonScreenTest::SetUp();
    ali = add_person(QStringLiteral("Ali Veli"), QStringLiteral("0500"));
    // The same two words in reverse order: a rename that matched on parts of the name would catch
    // this person too.
    add_person(QStringLiteral("Veli Ali"));
    other_profile = new_id();
    db().execute(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'Şube')"), {other_profile});
    for (const auto& [table, column] : kNameTables) {
      // The history table gets its rows without an is_deleted value, so the column, its
      // placeholder and its value are left out together below.
      const bool soft = QString::fromLatin1(table) != QLatin1String("customer_history_events");
      // Four rows for each table: a live and a deleted one of Ali Veli, one of another person, and
      // one with the same name in another profile. The first two must follow the rename and the
      // last two must not.
      for (const auto& [profile, name, deleted] : {std::tuple{profile_id, QStringLiteral("Ali Veli"), 0},
                                                   std::tuple{profile_id, QStringLiteral("Ali Veli"), 1},
                                                   std::tuple{profile_id, QStringLiteral("Veli Ali"), 0},
                                                   std::tuple{other_profile, QStringLiteral("Ali Veli"), 0}}) {
        const QString id = new_id();
        // arg() fills %1 to %4 with the table, the column and the optional parts, while each %s is
        // left for the database call to bind. With is_deleted there are four %s and four values,
        // without it three of each.
        db().execute(QStringLiteral("INSERT INTO `%1` (id, profile_id, `%2`%3) VALUES (%s, %s, %s%4)")
                         .arg(QString::fromLatin1(table), QString::fromLatin1(column),
                              soft ? QStringLiteral(", is_deleted") : QString(), soft ? QStringLiteral(", %s") : QString()),
                     soft ? QVariantList{id, profile, name, deleted} : QVariantList{id, profile, name});
        // Deleted rows are collected as well, so each table has two ids that the rename is
        // expected to reach.
        if (profile == profile_id && name == QLatin1String("Ali Veli")) ali_rows[table] << id;
      }
    }
    // These rows point to the person by id and hold no name, so a rename has nothing to change in
    // them.
    for (const QString& profile : {profile_id, other_profile})
      db().execute(QStringLiteral("INSERT INTO financial_transactions (id, profile_id, related_person_id, amount) "
                                  "VALUES (%s, %s, %s, 10)"),
                   {new_id(), profile, ali});
    refill();
  }

  // Selecting the row comes first: it loads the form and enables the update button. The person has
  // to be listed as "Ali Veli" at that moment.
  void rename_ali(const QString& new_name) {
    click_cell(row_of(QStringLiteral("Ali Veli")), 1);
    type_into(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry, new_name);
    QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).update_person_btn, Qt::LeftButton);
  }

  // Returns the ids in one profile whose name column holds the given name, deleted rows included.
  // They are sorted so that they can be compared with a sorted list of expected ids.
  QStringList ids_named(const char* table, const char* column, const QString& name, const QString& profile) {
    QStringList ids = column_values(QStringLiteral("SELECT id FROM `%1` WHERE `%2` = %s AND profile_id = %s")
                                        .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                                    {name, profile});
    ids.sort();
    return ids;
  }

  // Everything the rename may touch, as text.
  QStringList snapshot() {
    // Turns each cell into one "table.column=value" line, with the rows ordered by id, so two
    // snapshots are equal when no row was added, removed or changed. The sync queue is included,
    // which means a leftover event shows up too.
    QStringList rows;
    for (const char* table : {"persons", "debt_records", "sales", "repair_records", "customer_history_events",
                              "scheduled_transactions", "financial_transactions", "local_sync_queue"})
      for (const auto& row : db().fetch_all(QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(QString::fromLatin1(table))))
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
          rows << QString::fromLatin1(table) + QLatin1Char('.') + it.key() + QLatin1Char('=') + it.value().toString();
    return rows;
  }

  // The id of "Ali Veli" in persons; it stays the same through a rename.
  QString ali;
  QString other_profile;
  // For each ledger table, the ids of Ali's rows in the fixture's own profile, in the order of
  // insertion.
  std::map<QString, QStringList> ali_rows;
};

// Follows one rename through the five ledger tables and then through the queue, where each changed
// row must have left its own event.
TEST_F(PersonRenameTest, ANewNameReachesEveryLedgerRowOfTheProfileWithOneEventEach) {
  // Empties the recorded texts so that last() below can come just from the rename.
  testsupport::shown_texts(*win).clear();
  rename_ali(QStringLiteral("Ayşe Kaya"));
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(live_names(), (QStringList{QStringLiteral("Ayşe Kaya"), QStringLiteral("Veli Ali")}));
  EXPECT_EQ(testsupport::shown_texts(*win).last(), QStringLiteral("Person 'Ayşe Kaya' updated."))
      << testsupport::shown_texts(*win).listed();

  for (const auto& [table, column] : kNameTables) {
    SCOPED_TRACE(table);
    // Two ids, the live row and the deleted one.
    QStringList expected = ali_rows[table];
    expected.sort();
    EXPECT_EQ(ids_named(table, column, QStringLiteral("Ayşe Kaya"), profile_id), expected);
    // The other person's row and the same name in the other profile each remain as the one row
    // they were.
    EXPECT_EQ(ids_named(table, column, QStringLiteral("Veli Ali"), profile_id).size(), 1);
    EXPECT_EQ(ids_named(table, column, QStringLiteral("Ali Veli"), other_profile).size(), 1);
    EXPECT_TRUE(ids_named(table, column, QStringLiteral("Ali Veli"), profile_id).isEmpty());

    // %1 becomes the name column inside the JSON path, for example $.after.customer_full_name for
    // sales, and %s binds the table name.
    const auto events = db().fetch_all(
        QStringLiteral("SELECT record_id, transaction_uuid, action_type, "
                       "JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.meta.source')) AS source, "
                       "JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.after.%1')) AS after_name "
                       "FROM local_sync_queue WHERE table_name = %s ORDER BY id")
            .arg(QString::fromLatin1(column)),
        {QString::fromLatin1(table)});
    QStringList event_ids;
    QSet<QString> uuids;
    for (const auto& event : events) {
      event_ids << event.value("record_id").toString();
      uuids << event.value("transaction_uuid").toString();
      EXPECT_EQ(event.value("action_type").toString(), QStringLiteral("UPDATE"));
      EXPECT_EQ(event.value("source").toString(), QStringLiteral("CRMManager._add_update_person"));
      EXPECT_EQ(event.value("after_name").toString(), QStringLiteral("Ayşe Kaya"));
    }
    event_ids.sort();
    // Equal sorted lists mean one event for each changed row: a missing event would shorten the
    // list and a repeated one would lengthen it.
    EXPECT_EQ(event_ids, expected);
    // The set drops repeats, so equal sizes mean that no two events of this table share a
    // transaction id.
    EXPECT_EQ(uuids.size(), events.size());
  }
  EXPECT_EQ(column_values(QStringLiteral("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = 'financial_transactions'")),
            QStringList{QStringLiteral("0")});
  // Both rows, one in each profile, still point to the same person id.
  EXPECT_EQ(column_values(QStringLiteral("SELECT COUNT(*) FROM financial_transactions WHERE related_person_id = %s"), {ali}),
            QStringList{QStringLiteral("2")});
}

// Stored as "Ali Veli" and typed as "ALI VELI", the name counts as unchanged. The stored spelling
// stays, the ledgers are left alone, and the other fields are still saved.
TEST_F(PersonRenameTest, ACaseOnlyChangeKeepsTheStoredNameAndSavesTheRest) {
  rename_ali(QStringLiteral("ALI VELI"));
  // The form was cleared after the save; the phone typed now goes with the next save.
  click_cell(row_of(QStringLiteral("Ali Veli")), 0);
  // The click loaded the stored spelling again, so the capitals have to be typed a second time for
  // this save to be another change of case.
  type_into(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry, QStringLiteral("ALI VELI"));
  type_into(testsupport::part<CustomersWidgets>(*win).contact_phone_entry, QStringLiteral("0555 111 22 33"));
  testsupport::shown_texts(*win).clear();
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).update_person_btn, Qt::LeftButton);
  EXPECT_TRUE(prompts.calls().isEmpty());
  // Name and phone are read as one text, so a single comparison shows the old spelling next to the
  // new phone number.
  EXPECT_EQ(column_values(QStringLiteral("SELECT CONCAT(full_name, '|', phone_number) FROM persons WHERE id = %s"), {ali}),
            QStringList{QStringLiteral("Ali Veli|0555 111 22 33")});
  EXPECT_EQ(testsupport::shown_texts(*win).last(),
            QStringLiteral("Person 'Ali Veli' updated."));
  // Checked after both saves: neither of them queued an event for a ledger table.
  for (const auto& [table, column] : kNameTables)
    EXPECT_EQ(column_values(QStringLiteral("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = %s"),
                            {QString::fromLatin1(table)}),
              QStringList{QStringLiteral("0")})
        << table;
}

TEST_F(PersonRenameTest, AFailureInsideTheRenameLeavesEverythingAsBefore) {
  // Makes the server reject any update of scheduled_transactions, while the other tables stay
  // writable. SQLSTATE 45000 is the general state for an error raised by SQL code, and its message
  // text is looked for in the prompt below.
  db().execute(QStringLiteral("CREATE TRIGGER refuse_schedule BEFORE UPDATE ON scheduled_transactions FOR EACH ROW "
                              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vade kilitli'"));
  // Taken once the trigger exists and just before the rename, so a difference can come from the
  // rename alone.
  const QStringList before = snapshot();
  rename_ali(QStringLiteral("Ayşe Kaya"));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  EXPECT_TRUE(prompts.calls()[0].text.startsWith(QStringLiteral("Kişi güncellenemedi: "))) << prompts.calls()[0].text.toStdString();
  EXPECT_TRUE(prompts.calls()[0].text.contains(QStringLiteral("vade kilitli")));
  // The person, the ledgers and the queue are as they were, so whatever was written ahead of the
  // refused update has been rolled back with it.
  EXPECT_EQ(snapshot(), before);
  // The form keeps what was typed, for another try.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text(), QStringLiteral("Ayşe Kaya"));
}

// ---- delete ----

TEST_F(PersonScreenTest, AnUnpaidDebtBlocksDeletingUntilItIsItselfDeleted) {
  // One person goes through three attempts to delete: blocked by a debt, declined at the question,
  // and confirmed.
  const QString ali = add_person(QStringLiteral("Ali Veli"));
  core::db::DebtRecord debt;
  debt.record_type = QStringLiteral("Receivable");
  // The debt is tied to the person by the full name, so it has to match the stored name exactly.
  debt.person_full_name = QStringLiteral("Ali Veli");
  debt.original_amount = 100;
  testsupport::part<AppServices>(*win).debt_manager->add_item(debt);
  // Stands in for the accounts picker and shows the person, so the test can see whether a deletion
  // also clears the name there.
  auto* accounts_picker = new QComboBox(&testsupport::part<QMainWindow>(*win));
  accounts_picker->setEditable(true);
  accounts_picker->addItems({QString(), QStringLiteral("Ali Veli")});
  accounts_picker->setCurrentIndex(1);
  testsupport::part<CustomersWidgets>(*win).acc_search_combo = accounts_picker;
  refill();

  click_cell(row_of(QStringLiteral("Ali Veli")), 0);
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).delete_person_btn, Qt::LeftButton);
  ASSERT_EQ(prompts.calls().size(), 1);  // no confirmation asked
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Cannot delete person with active debt/credit records."));

  // Marks the debt deleted without touching its amount, so it is the deletion that lifts the block
  // and not a payment.
  db().execute(QStringLiteral("UPDATE debt_records SET is_deleted = 1"));
  // Set before the click, since the question is asked and answered while the click is being
  // handled.
  prompts.answer(1);  // "Hayır"
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).delete_person_btn, Qt::LeftButton);
  ASSERT_EQ(prompts.calls().size(), 2);
  EXPECT_EQ(prompts.calls()[1].icon, prompts::Icon::Question);
  EXPECT_EQ(prompts.calls()[1].text, QStringLiteral("'Ali Veli' - confirm_delete_prompt"));
  // Declining leaves the person in place, and the picker still shows the name.
  EXPECT_EQ(live_names(), QStringList{QStringLiteral("Ali Veli")});
  EXPECT_EQ(accounts_picker->currentText(), QStringLiteral("Ali Veli"));

  prompts.answer(0);  // "Evet"
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).delete_person_btn, Qt::LeftButton);
  // Three in all: the refusal and two questions. A successful deletion is reported through the
  // shown texts and opens no further box.
  EXPECT_EQ(prompts.calls().size(), 3);
  EXPECT_TRUE(live_names().isEmpty());
  // The row itself stays in the table and is just marked as deleted.
  EXPECT_EQ(column_values(QStringLiteral("SELECT is_deleted FROM persons WHERE id = %s"), {ali}), QStringList{QStringLiteral("1")});
  EXPECT_LE(accounts_picker->currentIndex(), 0);  // nothing, or the refill's empty first entry
  EXPECT_FALSE(accounts_picker->findText(QStringLiteral("Ali Veli")) >= 0);
  EXPECT_TRUE(accounts_picker->currentText().isEmpty());
  EXPECT_EQ(testsupport::shown_texts(*win).last(),
            QStringLiteral("Person 'Ali Veli' deleted."));
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text().isEmpty());
}

// Sets up a deletion that passes its checks and its question but changes no row, which has to be
// told apart from a success.
TEST_F(PersonScreenTest, ADeleteThatWritesNothingIsReportedAsFailed) {
  const QString ali = add_person(QStringLiteral("Ali Veli"));
  const QString other_profile = new_id();
  db().execute(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'Şube')"), {other_profile});
  refill();
  click_cell(row_of(QStringLiteral("Ali Veli")), 0);
  // While the confirmation is up, the row leaves the profile: the soft delete matches nothing.
  prompts.on_call = [&](const PromptCall& call) {
    // The callback runs for the failure box too; the test on the icon limits the move to the
    // question.
    if (call.icon == prompts::Icon::Question)
      db().execute(QStringLiteral("UPDATE persons SET profile_id = %s WHERE id = %s"), {other_profile, ali});
  };
  prompts.answer(0);
  QTest::mouseClick(testsupport::part<CustomersWidgets>(*win).delete_person_btn, Qt::LeftButton);
  // First the question, then the failure, so the box to look at is element 1.
  ASSERT_EQ(prompts.calls().size(), 2);
  EXPECT_EQ(prompts.calls()[1].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[1].title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts.calls()[1].text, QStringLiteral("Kişi silinemedi."));
  EXPECT_FALSE(testsupport::shown_texts(*win).has(QStringLiteral("Person 'Ali Veli' deleted.")));
}

// ---- list ----

TEST_F(PersonScreenTest, TheListSortsByLowerCasedCodePointsAndFiltersOnNames) {
  // Beyond U+FFFF too: a letter outside the basic plane comes after U+FB00 by code point.
  for (const char* name : {"Zeynep", "\U0001D49Cli", "ahmet", "Çağla", "\uFB00ru", "İsmail", "ılgaz"})
    add_person(QString::fromUtf8(name));
  refill();
  // Lower-cased, the first letters run a, i, z (U+007A), ç (U+00E7), ı (U+0131), U+FB00 and
  // U+1D49C. In UTF-16 the last one begins with the unit D835, which is below FB00, so comparing
  // unit by unit would swap the last two.
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("ahmet"), QStringLiteral("İsmail"), QStringLiteral("Zeynep"),
                                  QStringLiteral("Çağla"), QStringLiteral("ılgaz"), QString::fromUtf8("\uFB00ru"),
                                  QString::fromUtf8("\U0001D49Cli")}));

  db().execute(QStringLiteral("DELETE FROM persons"));
  add_person(QStringLiteral("Mahmut"), QStringLiteral("0532 111"));
  add_person(QStringLiteral("Ahmet Mahir"), QString(), QStringLiteral("\nİkinci satır"));
  add_person(QStringLiteral("Zeynep"), QStringLiteral("0533"), QStringLiteral("Çarşı 5\nKat 2"));
  refill();
  // The list shows just the first line of an address. In the order Ahmet Mahir, Mahmut, Zeynep
  // that gives an empty line, no address, and "Çarşı 5" without "Kat 2".
  EXPECT_EQ(shown(2), (QStringList{QString(), QString(), QStringLiteral("Çarşı 5")}));
  EXPECT_EQ(shown(1), (QStringList{QString(), QStringLiteral("0532 111"), QStringLiteral("0533")}));
  // "mah" stands at the start of "Mahmut" and in the middle of "Ahmet Mahir", and both are found
  // in either case.
  for (const QString& typed : {QStringLiteral("mah"), QStringLiteral("MAH")}) {
    type_into(testsupport::part<CustomersWidgets>(*win).contact_search_entry, typed);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ahmet Mahir"), QStringLiteral("Mahmut")}));
  }
  // This is how Mahmut's phone number begins, and it finds nobody because the filter looks at
  // names.
  type_into(testsupport::part<CustomersWidgets>(*win).contact_search_entry, QStringLiteral("0532"));
  EXPECT_TRUE(shown().isEmpty());
  testsupport::part<CustomersWidgets>(*win).contact_search_entry->clear();
  EXPECT_EQ(shown().size(), 3);
}

// The update and delete buttons follow the selection: disabled at first, enabled by a click on a
// row, and disabled again once the form is cleared.
TEST_F(PersonScreenTest, SelectingLoadsTheFormAndClearingEmptiesIt) {
  add_person(QStringLiteral("Zeynep"), QStringLiteral("0533"), QStringLiteral("Çarşı 5\nKat 2"));
  refill();
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).update_person_btn->isEnabled());
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).delete_person_btn->isEnabled());
  // Clicks the phone column; a click on a cell other than the name also picks the person.
  click_cell(0, 1);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text(), QStringLiteral("Zeynep"));
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_phone_entry->text(), QStringLiteral("0533"));
  // The form gets the whole address with its line break, unlike the list with its first line.
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_address_text_edit->toPlainText(),
            QStringLiteral("Çarşı 5\nKat 2"));
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).update_person_btn->isEnabled());
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).delete_person_btn->isEnabled());

  QTest::mouseClick(clear_button(), Qt::LeftButton);
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text().isEmpty());
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).contact_address_text_edit->toPlainText().isEmpty());
  EXPECT_FALSE(table()->selectionModel()->hasSelection());
  EXPECT_FALSE(testsupport::part<CustomersWidgets>(*win).update_person_btn->isEnabled());
  // The focus returns to the name field, ready for the next person to be typed.
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->hasFocus());

  click_cell(0, 0);
  refill();  // a refill keeps the person picked and the form
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_full_name_entry->text(), QStringLiteral("Zeynep"));
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).delete_person_btn->isEnabled());
}

// Checks two steps of the tab order, from the phone to the address and from the clear button on to
// the search field. Each starts by setting the focus itself, so the second does not depend on the
// first.
TEST_F(PersonScreenTest, TabWalksTheFormInOrder) {
  testsupport::part<CustomersWidgets>(*win).contact_phone_entry->setFocus();
  QTest::keyClick(testsupport::part<CustomersWidgets>(*win).contact_phone_entry, Qt::Key_Tab);
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).contact_address_text_edit->hasFocus());
  clear_button()->setFocus();
  QTest::keyClick(clear_button(), Qt::Key_Tab);
  EXPECT_TRUE(testsupport::part<CustomersWidgets>(*win).contact_search_entry->hasFocus());
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_phone_entry->maxLength(), 50);
}

}  // namespace
