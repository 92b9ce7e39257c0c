// The person list of the management page on the real server: read off the window's thread, its
// search typed key by key, the selection through a search and a refill (the page's own, and one a
// pull from the other till brings), and the rows after the page's own adds, renames and deletes.

#include "tests/ui/person_screen_fixture.h"

#include "cloud_standin/standin_server.h"
#include "core/ids.h"
#include "core/sync/sync_worker.h"
#include "support/config_log.h"
#include "support/name_searches.h"
#include "support/window_cloud.h"
#include "support/window_parts.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/person_list_read_worker.h"
#include "ui/widgets/selection_buttons.h"
#include "ui/window/main_window.h"

#include <QItemSelectionModel>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using persontest::PersonScreenTest;

// Each test seeds persons in the database, reads them into the page with refill() or a step that
// starts a read, then compares the table, the selection and the form's buttons. The widgets are
// looked up on every call rather than held, so the helpers always go through the current window.
class PersonListTest : public PersonScreenTest {
 protected:
  QLineEdit* search() const { return testsupport::part<CustomersWidgets>(*win).contact_search_entry; }
  QLineEdit* name_entry() const { return testsupport::part<CustomersWidgets>(*win).contact_full_name_entry; }
  QPushButton* update_button() const { return testsupport::part<CustomersWidgets>(*win).update_person_btn; }
  QPushButton* delete_button() const { return testsupport::part<CustomersWidgets>(*win).delete_person_btn; }

  void type_key(QLineEdit* entry, const QString& key) {
    // The character travels as the event's text and the key code stays unknown, so letters without
    // a Qt key of their own, such as ı or ş, reach the line edit the same way as plain ones.
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, key, Qt::NoModifier);
  }

  // Taken from the selected row's key rather than from the form, because the form can go on
  // showing a person whose row is hidden. The tests count on an empty string when no row is
  // selected.
  QString selected_id() const { return ui_widgets::selected_row_key(table(), 0); }

  // The numbers the rows carry in the list's margin.
  QStringList row_numbers() const {
    QStringList numbers;
    for (int row = 0; row < table()->model()->rowCount(); ++row)
      numbers << table()->model()->headerData(row, Qt::Vertical).toString();
    return numbers;
  }

  // Until the read a step started (the page's own refresh after a save) has put its rows in.
  void wait_for_refill(const std::function<void()>& step) {
    // The spy has to exist before the step runs, or a refill finished inside the step would go
    // uncounted and the wait would run to its limit.
    QSignalSpy refilled(crm, &crm::CRMManager::person_list_refilled);
    step();
    // Both conditions are needed: the signal alone could belong to a read that a newer one has
    // already replaced, and an idle list alone would also be true before the step had started
    // anything. A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refilled.count() > 0 && !crm->person_list_read_pending(); }, 120000));
  }
};

// Types one key at a time so that narrowing and widening are each checked from the state the
// previous key left. The rows are compared right after the key with no wait, so the filtering has
// to be done within the key event.
TEST_F(PersonListTest, TheSearchTypedKeyByKeyNarrowsAndWidensTheRows) {
  for (const char* name : {"Mahmut", "Ahmet Mahir", "Zeynep Mahmutoğlu", "İpek Kaya", "Işık Er", "ılgaz"})
    add_person(QString::fromUtf8(name));
  refill();
  const QStringList all = shown();
  // Pins the order the later steps index into: İpek sits next to Işık, while the lower-case ılgaz
  // comes after Zeynep.
  ASSERT_EQ(all, (QStringList{QStringLiteral("Ahmet Mahir"), QStringLiteral("Işık Er"), QStringLiteral("İpek Kaya"),
                              QStringLiteral("Mahmut"), QStringLiteral("Zeynep Mahmutoğlu"), QStringLiteral("ılgaz")}));
  struct Step {
    QString key;  // empty: a backspace
    QStringList rows;
    // The margin keeps a row's number from the full list instead of renumbering what is left: with
    // "MAHm" typed, Mahmut and Zeynep Mahmutoğlu still carry 4 and 5.
    QStringList numbers;
  };
  // The steps build on each other, so their order matters. Seven letters spell "MAHmuto", which
  // only row 5 contains, x empties the list, and eight backspaces lead back to all six rows. At
  // the end ı is left in place, so the ş after it searches for "ış" and finds Işık Er alone.
  const std::vector<Step> steps = {
      {QStringLiteral("M"), {all[0], all[3], all[4]}, {"1", "4", "5"}},
      {QStringLiteral("A"), {all[0], all[3], all[4]}, {"1", "4", "5"}},
      {QStringLiteral("H"), {all[0], all[3], all[4]}, {"1", "4", "5"}},
      {QStringLiteral("m"), {all[3], all[4]}, {"4", "5"}},
      {QStringLiteral("u"), {all[3], all[4]}, {"4", "5"}},
      {QStringLiteral("t"), {all[3], all[4]}, {"4", "5"}},
      {QStringLiteral("o"), {all[4]}, {"5"}},
      {QStringLiteral("x"), {}, {}},
      {QString(), {all[4]}, {"5"}},
      {QString(), {all[3], all[4]}, {"4", "5"}},
      {QString(), {all[3], all[4]}, {"4", "5"}},
      {QString(), {all[3], all[4]}, {"4", "5"}},
      {QString(), {all[0], all[3], all[4]}, {"1", "4", "5"}},
      {QString(), {all[0], all[3], all[4]}, {"1", "4", "5"}},
      {QString(), {all[0], all[3], all[4]}, {"1", "4", "5"}},
      {QString(), all, {"1", "2", "3", "4", "5", "6"}},
      // İ, I, ı and i are one letter to the search.
      {QStringLiteral("İ"), {all[0], all[1], all[2], all[5]}, {"1", "2", "3", "6"}},
      {QString(), all, {"1", "2", "3", "4", "5", "6"}},
      {QStringLiteral("I"), {all[0], all[1], all[2], all[5]}, {"1", "2", "3", "6"}},
      {QString(), all, {"1", "2", "3", "4", "5", "6"}},
      {QStringLiteral("ı"), {all[0], all[1], all[2], all[5]}, {"1", "2", "3", "6"}},
      {QStringLiteral("ş"), {all[1]}, {"2"}},
  };
  search()->setFocus();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.key.isEmpty())
      QTest::keyClick(search(), Qt::Key_Backspace);
    else
      type_key(search(), step.key);
    // Set after the key so that a failure reports the search text the rows were compared for.
    SCOPED_TRACE(QStringLiteral("step %1, search \"%2\"").arg(i).arg(search()->text()).toStdString());
    EXPECT_EQ(shown(), step.rows);
    EXPECT_EQ(row_numbers(), step.numbers);
  }
}

// Runs the shared table of searches against the list, all on one filled list, so a case must not
// depend on what the one before it left in the search box.
TEST_F(PersonListTest, NamesAreFoundWhicheverIsTheyAreTypedWith) {
  for (const QString& name : testsupport::searched_names()) add_person(name);
  refill();
  for (const testsupport::NameSearch& c : testsupport::name_searches()) {
    type_into(search(), QString::fromUtf8(c.typed));
    EXPECT_EQ(shown(), c.found) << c.typed;
  }
}

// A person hidden by the search counts as not selected, with both buttons off, yet is remembered
// and selected again once the row returns, unless another row was picked meanwhile.
TEST_F(PersonListTest, ASelectionStaysThroughTheSearchAndComesBackWithItsRow) {
  const QString mahmut = add_person(QStringLiteral("Mahmut"), QStringLiteral("0532"));
  add_person(QStringLiteral("Ahmet Mahir"));
  add_person(QStringLiteral("Zeynep"));
  refill();
  click_cell(row_of(QStringLiteral("Mahmut")), 1);
  ASSERT_EQ(name_entry()->text(), QStringLiteral("Mahmut"));
  // This unsaved text is the probe: if hiding the row or selecting it again reloaded the person
  // into the form, the name would fall back to "Mahmut" or go empty.
  name_entry()->setText(QStringLiteral("Mahmut Can"));  // typed into the form, not saved

  search()->setFocus();
  const auto expect = [&](const char* label, const QStringList& rows, bool selected) {
    SCOPED_TRACE(label);
    EXPECT_EQ(shown(), rows);
    EXPECT_EQ(selected_id(), selected ? mahmut : QString());
    EXPECT_EQ(update_button()->isEnabled(), selected);
    EXPECT_EQ(delete_button()->isEnabled(), selected);
    // The form keeps what was typed into it.
    EXPECT_EQ(name_entry()->text(), QStringLiteral("Mahmut Can"));
  };
  type_key(search(), QStringLiteral("m"));
  expect("m", {QStringLiteral("Ahmet Mahir"), QStringLiteral("Mahmut")}, true);
  type_key(search(), QStringLiteral("a"));
  type_key(search(), QStringLiteral("h"));
  type_key(search(), QStringLiteral("i"));
  // "mahi" is the first search that drops Mahmut, since "mah" fits both names.
  expect("mahi", {QStringLiteral("Ahmet Mahir")}, false);
  QTest::keyClick(search(), Qt::Key_Backspace);
  expect("mah", {QStringLiteral("Ahmet Mahir"), QStringLiteral("Mahmut")}, true);
  QTest::keyClick(search(), Qt::Key_Backspace);
  QTest::keyClick(search(), Qt::Key_Backspace);
  QTest::keyClick(search(), Qt::Key_Backspace);
  expect("empty", {QStringLiteral("Ahmet Mahir"), QStringLiteral("Mahmut"), QStringLiteral("Zeynep")}, true);

  // Hidden by the search, then another row picked: the hidden one does not come back.
  type_into(search(), QStringLiteral("zey"));
  click_cell(0, 0);
  EXPECT_EQ(name_entry()->text(), QStringLiteral("Zeynep"));
  search()->clear();
  // With nothing selected, value(0) yields a default index whose row is -1, so a lost selection
  // shows up as a wrong name and not as an out-of-range access.
  EXPECT_EQ(table()->model()->index(table()->selectionModel()->selectedIndexes().value(0).row(), 0).data().toString(),
            QStringLiteral("Zeynep"));
}

TEST_F(PersonListTest, ARefillKeepsTheRowsShownUntilItsReadIsInAndKeepsThePickedPerson) {
  const QString ali = add_person(QStringLiteral("Ali"), QStringLiteral("0532"));
  add_person(QStringLiteral("Veli"));
  refill();
  click_cell(0, 0);
  ASSERT_EQ(name_entry()->text(), QStringLiteral("Ali"));
  add_person(QStringLiteral("Can"));
  // Starts the read without waiting, so the checks below see the list between the request and its
  // result.
  crm->update_person_list_display();
  const auto expect_ali_picked = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(selected_id(), ali);
    EXPECT_EQ(name_entry()->text(), QStringLiteral("Ali"));
    EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_phone_entry->text(), QStringLiteral("0532"));
    EXPECT_TRUE(update_button()->isEnabled());
    EXPECT_TRUE(delete_button()->isEnabled());
  };
  // Nothing of the new read is in before the window's loop turns: it runs on its own thread.
  EXPECT_TRUE(crm->person_list_read_pending());
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ali"), QStringLiteral("Veli")}));
  expect_ali_picked("while the read runs");
  QSignalSpy refilled(crm, &crm::CRMManager::person_list_refilled);
  ASSERT_TRUE(QTest::qWaitFor([&] { return refilled.count() > 0; }, 120000));
  // The signal's first argument is the view that was refilled.
  EXPECT_EQ(refilled.first().first().value<QAbstractItemView*>(), table());
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ali"), QStringLiteral("Can"), QStringLiteral("Veli")}));
  expect_ali_picked("once the rows are in");
}

// A change of the other till, as a pull brings it.
nlohmann::ordered_json pulled_person(qint64 id, const char* action, const QString& person, const QString& profile,
                                     nlohmann::ordered_json row) {
  // The row comes in by value and callers name only the fields that change; the ids are filled in
  // here, so the row and record_id cannot disagree.
  row["id"] = person.toStdString();
  row["profile_id"] = profile.toStdString();
  return {{"id", id},
          {"table_name", "persons"},
          {"action_type", action},
          {"record_id", person.toStdString()},
          {"transaction_uuid", core::new_uuid().toStdString()},
          {"payload_json", {{"profile_id", profile.toStdString()}, {"before", nullptr}, {"after", row}}}};
}

// A cashier has a customer looked up and picked when the other till's change comes in: the list
// is read again with the search still applied, and the person stays picked while they are there.
TEST_F(PersonListTest, APullKeepsTheSearchAndThePickedPersonWhileTheyAreThere) {
  QHash<QString, QString> ids;
  // Numbers of equal length keep each search to one row: "Müşteri 123" is not the start of any
  // other name, as "Müşteri 1" would be of "Müşteri 10".
  for (int i = 100; i < 140; ++i) {
    const QString name = QStringLiteral("Müşteri %1").arg(i);
    ids.insert(name, add_person(name, QStringLiteral("0532 %1").arg(i)));
  }
  refill();
  core::SyncWorker worker(db(), profile_id, nullptr, 1, 8);
  // A direct connection runs the window's handler inside the worker's emit, on the thread that
  // emits, with no queued event in between.
  QObject::connect(&worker, &core::SyncWorker::events_applied, win.get(), &ZivazezEdovaRaz::_on_sync_events_applied,
                   Qt::DirectConnection);
  const QString added = core::new_uuid();
  struct Case {
    const char* what;
    QString searched;
    nlohmann::ordered_json change;
    bool still_picked;   // the row picked, "Güncelle" on
    QString form;        // the name the form shows
    bool back_unsearched;  // picked again once the search is cleared
  };
  // The cases run in order on one list and their changes add up. A rename out of the search only
  // hides the person, so the form keeps the old name and the row is selected again later; a
  // deletion also empties the form and leaves nothing to bring back.
  const Case cases[] = {
      {"a person added", QStringLiteral("Müşteri 123"),
       pulled_person(1, "ADD", added, profile_id, {{"full_name", "Yeni Müşteri"}, {"is_deleted", 0}}), true,
       QStringLiteral("Müşteri 123"), true},
      {"the picked person renamed out of the search", QStringLiteral("Müşteri 124"),
       pulled_person(2, "UPDATE", ids.value(QStringLiteral("Müşteri 124")), profile_id,
                     {{"full_name", "Ayşe Yılmaz"}}),
       false, QStringLiteral("Müşteri 124"), true},
      {"the picked person deleted", QStringLiteral("Müşteri 125"),
       pulled_person(3, "UPDATE", ids.value(QStringLiteral("Müşteri 125")), profile_id, {{"is_deleted", 1}}), false,
       QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    type_into(search(), c.searched);
    ASSERT_EQ(shown(), QStringList{c.searched});
    click_cell(0, 0);
    const QString picked = ids.value(c.searched);
    ASSERT_EQ(selected_id(), picked);
    ASSERT_EQ(name_entry()->text(), c.searched);
    ASSERT_TRUE(update_button()->isEnabled());

    const nlohmann::ordered_json reply{
        {"status", "ok"}, {"events", {c.change}}, {"profile_missing", false}, {"more_events", false}};
    testsupport::window_cloud().queue_reply(
        "/api/sync/pull/index.php",
        cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}}, reply.dump(), {}});
    // The test asks for no refill itself; the one awaited has to come from the handler of the
    // applied events.
    wait_for_refill([&] { worker.pull_from_vps(); });

    EXPECT_EQ(search()->text(), c.searched);
    EXPECT_EQ(shown(), c.still_picked ? QStringList{c.searched} : QStringList{});
    EXPECT_EQ(selected_id(), c.still_picked ? picked : QString());
    EXPECT_EQ(update_button()->isEnabled(), c.still_picked);
    EXPECT_EQ(delete_button()->isEnabled(), c.still_picked);
    EXPECT_EQ(name_entry()->text(), c.form);

    search()->clear();
    // Checked straight after clearing, so the selection must return with the filter change and not
    // with another read.
    EXPECT_EQ(selected_id(), c.back_unsearched ? picked : QString());
    EXPECT_EQ(update_button()->isEnabled(), c.back_unsearched);
  }
  // Every row came in with the pulls.
  search()->clear();
  const QStringList all = shown();
  // 40 persons, plus the one added, less the one deleted; the rename leaves the count alone.
  EXPECT_EQ(all.size(), 40);
  EXPECT_TRUE(all.contains(QStringLiteral("Yeni Müşteri")));
  EXPECT_TRUE(all.contains(QStringLiteral("Ayşe Yılmaz")));
  EXPECT_FALSE(all.contains(QStringLiteral("Müşteri 125")));
}

// The click lands after the read was requested, so the selection to restore is the one held when
// the new rows go in, not the one at the request, when nobody was picked.
TEST_F(PersonListTest, ARowPickedWhileTheReadRunsStaysPicked) {
  add_person(QStringLiteral("Ali"));
  const QString veli = add_person(QStringLiteral("Veli"), QStringLiteral("0533"));
  refill();
  crm->update_person_list_display();
  click_cell(row_of(QStringLiteral("Veli")), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !crm->person_list_read_pending(); }, 120000));
  EXPECT_EQ(selected_id(), veli);
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).contact_phone_entry->text(), QStringLiteral("0533"));
  EXPECT_TRUE(update_button()->isEnabled());
}

TEST_F(PersonListTest, ALaterRefillSupersedesAnEarlierOne) {
  add_person(QStringLiteral("Ali"));
  refill();
  QSignalSpy refilled(crm, &crm::CRMManager::person_list_refilled);
  crm->update_person_list_display();
  add_person(QStringLiteral("Veli"));
  crm->update_person_list_display();
  // Waits for the workers themselves to be gone, the superseded one included, so a late refill
  // from it would already be in the count below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return crm->findChildren<crm::PersonListReadWorker*>().isEmpty(); }, 120000));
  EXPECT_EQ(refilled.count(), 1);
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ali"), QStringLiteral("Veli")}));
}

TEST_F(PersonListTest, ABurstOfRefillsReadsOneAtATimeAndShowsTheLast) {
  // A stopped read holds its connection until the server has ended it; a read per refill of a
  // burst (a sync bringing persons in) would take the whole pool from everyone else.
  testsupport::ConfigLog log;
  // The highest number of reads seen running at once, sampled after every request.
  int most_running = 0;
  for (int i = 0; i < 120; ++i) {
    // Padding to three digits makes name order follow number order, from "Kişi 000" to "Kişi 119",
    // so the last row proves the last add was read.
    add_person(QStringLiteral("Kişi %1").arg(i, 3, 10, QLatin1Char('0')));
    crm->update_person_list_display();
    int running = 0;
    for (const crm::PersonListReadWorker* read : crm->findChildren<crm::PersonListReadWorker*>())
      running += read->isRunning() ? 1 : 0;
    most_running = std::max(most_running, running);
    // The loop turns only on even rounds, so some requests arrive back to back and others after
    // finished reads have been handled.
    if (i % 2 == 0) QCoreApplication::processEvents();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !crm->person_list_read_pending(); }, 120000));
  // Exactly one: two would mean overlapping reads, and zero that the sampling never caught a read
  // at work.
  EXPECT_EQ(most_running, 1);
  ASSERT_EQ(shown().size(), 120);
  EXPECT_EQ(shown().last(), QStringLiteral("Kişi 119"));
  for (const testsupport::ConfigLog::Line& line : log.lines())
    EXPECT_FALSE(line.message.startsWith(QStringLiteral("UI refresh call failed"))) << line.message.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return crm->findChildren<crm::PersonListReadWorker*>().isEmpty(); }, 120000));
}

// Moving the table away makes the read fail at the server. The old rows must not stay up as if
// current, and the next successful read has to fill the list again.
TEST_F(PersonListTest, AFailedReadEmptiesTheListAndIsLogged) {
  add_person(QStringLiteral("Ali"));
  refill();
  testsupport::ConfigLog log;
  db().execute(QStringLiteral("RENAME TABLE persons TO persons_away"));
  refill();
  // Put back before the checks, so the table is in place for the last refill whatever they find.
  db().execute(QStringLiteral("RENAME TABLE persons_away TO persons"));
  EXPECT_TRUE(shown().isEmpty());
  bool logged = false;
  for (const testsupport::ConfigLog::Line& line : log.lines())
    logged |= line.message.startsWith(QStringLiteral("UI refresh call failed (update_person_list_display): "));
  EXPECT_TRUE(logged);
  refill();
  EXPECT_EQ(shown(), QStringList{QStringLiteral("Ali")});
}

// Goes through the form and its buttons, each click waiting for the refill the page starts by
// itself.
TEST_F(PersonListTest, ThePagesOwnAddRenameAndDeleteShowInTheList) {
  add_person(QStringLiteral("Zeynep"), QStringLiteral("0533"), QStringLiteral("Çarşı 5\nKat 2"));
  refill();
  CustomersWidgets& w = testsupport::part<CustomersWidgets>(*win);

  type_into(w.contact_full_name_entry, QStringLiteral("Ayşe Kaya"));
  type_into(w.contact_phone_entry, QStringLiteral("0555"));
  w.contact_address_text_edit->setPlainText(QStringLiteral("Kapalıçarşı\nİç Bedesten"));
  wait_for_refill([&] { QTest::mouseClick(add_button(), Qt::LeftButton); });
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ayşe Kaya"), QStringLiteral("Zeynep")}));
  EXPECT_EQ(shown(1), (QStringList{QStringLiteral("0555"), QStringLiteral("0533")}));
  // The list shows only the first line of an address, in the same row order as the names.
  EXPECT_EQ(shown(2), (QStringList{QStringLiteral("Kapalıçarşı"), QStringLiteral("Çarşı 5")}));

  click_cell(row_of(QStringLiteral("Zeynep")), 2);
  // Only the name is typed; phone and address stay as the click loaded them, which is why "Çarşı
  // 5" is still there after the save. The new name also moves the row from second to first.
  type_into(w.contact_full_name_entry, QStringLiteral("Ahmet Yıldız"));
  wait_for_refill([&] { QTest::mouseClick(update_button(), Qt::LeftButton); });
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ahmet Yıldız"), QStringLiteral("Ayşe Kaya")}));
  EXPECT_EQ(shown(2), (QStringList{QStringLiteral("Çarşı 5"), QStringLiteral("Kapalıçarşı")}));
  EXPECT_FALSE(table()->selectionModel()->hasSelection());

  click_cell(row_of(QStringLiteral("Ayşe Kaya")), 0);
  // Queued ahead of the click, because the question is asked while the click is being handled.
  prompts.answer(0);  // "Evet"
  wait_for_refill([&] { QTest::mouseClick(delete_button(), Qt::LeftButton); });
  EXPECT_EQ(shown(), QStringList{QStringLiteral("Ahmet Yıldız")});
  EXPECT_EQ(shown(), live_names());
  EXPECT_FALSE(delete_button()->isEnabled());
}

}  // namespace
