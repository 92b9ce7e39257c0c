// The repair record store on the real database, and what the repair screen computes without
// widgets: status texts both ways, the list's filter and order.

#include "modules/services/repair_list.h"
#include "modules/services/repair_manager.h"

#include "test_profile_db.h"

#include <gtest/gtest.h>

namespace {

using core::db::RepairRecord;

// Puts a RepairManager over the profile database that ProfileDb provides. Tests write through the
// manager, then check both what it returns and, through row() and event_lines(), what it left in
// the tables.
class RepairStore : public managertest::ProfileDb {
 protected:
  RepairStore() : ProfileDb(QStringLiteral("55555555-5555-4555-8555-555555555555"), QStringLiteral("Atölye")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    // The manager is built from *dm, so the base set-up has to run first.
    repairs = std::make_unique<repair::RepairManager>(*dm);
  }
  void TearDown() override {
    // Reverse order of SetUp: the manager goes before the base takes down what it was built on.
    repairs.reset();
    ProfileDb::TearDown();
  }

  // Fee, currency, status and delivery date are left to the struct's defaults. The id is not set
  // here either, yet a new record already carries one, so tests can use r.id straight after
  // add_item.
  static RepairRecord record(const QString& customer = QStringLiteral("Ayşe Yılmaz")) {
    return RepairRecord{.customer_full_name = customer,
                        .product_description = QStringLiteral("Altın kolye"),
                        .complaint_request = QStringLiteral("Klipsi kırık"),
                        .receipt_date = QStringLiteral("05.03.2025")};
  }

  // "ACTION payload" of the events of repair_records, in queue order.
  QStringList event_lines() {
    QStringList out;
    // The queue can hold events of other tables, so the counts in the tests cover repair_records
    // alone.
    for (const core::Row& e : managertest::events(db()))
      if (e.value("table_name").toString() == "repair_records")
        out << e.value("action_type").toString() + QLatin1Char(' ') + e.value("payload_json").toString();
    return out;
  }

  // Reads the table directly, past the manager, so that raw column types and columns the record
  // does not expose, such as is_deleted, can be checked. Empty when no row has the id.
  std::optional<core::Row> row(const QString& id) {
    return db().fetch_one(QStringLiteral("SELECT * FROM repair_records WHERE id = %s"), {id});
  }

  std::unique_ptr<repair::RepairManager> repairs;
};

TEST_F(RepairStore, NewRecordTakesTheDefaultsAndDropsThePersonLink) {
  RepairRecord r = record();
  // Set on purpose: the value must reach neither the table, nor the record read back, nor the
  // event payload.
  r.person_id = QStringLiteral("bbbbbbbb-0000-4000-8000-0000000000b1");
  EXPECT_EQ(r.fee_currency, "EUR");
  EXPECT_EQ(r.status, "Received");
  repairs->add_item(r);

  const auto stored = row(r.id);
  ASSERT_TRUE(stored);
  // The row comes from SELECT *, so a missing entry means that there is no such column, not just a
  // null value.
  EXPECT_FALSE(stored->contains("person_id"));
  EXPECT_EQ(stored->value("profile_id").toString(), pid);
  EXPECT_EQ(stored->value("fee_currency").toString(), "EUR");
  EXPECT_EQ(stored->value("status").toString(), "Received");
  // The text is read day first: "05.03.2025" is 5 March, not 3 May.
  EXPECT_EQ(stored->value("receipt_date").toDate(), QDate(2025, 3, 5));
  // An unset delivery date is NULL in the table and turns into an empty text in the record read
  // back below.
  EXPECT_TRUE(stored->value("delivery_date").isNull());
  EXPECT_EQ(stored->value("estimated_fee").value<core::Decimal>().to_double(), 0.0);
  EXPECT_EQ(stored->value("is_deleted").toInt(), 0);
  EXPECT_FALSE(stored->value("created_at").isNull());

  const auto back = repairs->find_by_id(r.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->person_id, "");
  EXPECT_EQ(back->delivery_date, "");
  EXPECT_EQ(back->receipt_date, "05.03.2025");
  EXPECT_EQ(back->fee_currency, "EUR");
  EXPECT_EQ(back->customer_full_name, "Ayşe Yılmaz");
  EXPECT_EQ(back->complaint_request, "Klipsi kırık");

  const QStringList events = event_lines();
  // ASSERT, because first() below needs a list that is not empty.
  ASSERT_EQ(events.size(), 1);
  EXPECT_TRUE(events.first().startsWith("ADD ")) << events.first().toStdString();
  EXPECT_FALSE(events.first().contains("person_id"));
}

TEST_F(RepairStore, FeeAndDatesReadBackAsTheScreenShowsThem) {
  RepairRecord r = record();
  // 1250.5 has an exact binary form, so plain equality still holds after the trip through Decimal.
  r.estimated_fee = 1250.5;
  r.fee_currency = QStringLiteral("USD");
  repairs->add_item(r);
  ASSERT_TRUE(repairs->update_item(r.id, {{QStringLiteral("status"), QStringLiteral("Delivered")},
                                          {QStringLiteral("delivery_date"), QStringLiteral("07.03.2025")}}));
  const auto back = repairs->find_by_id(r.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->estimated_fee, 1250.5);
  EXPECT_EQ(back->status, "Delivered");
  EXPECT_EQ(back->delivery_date, "07.03.2025");
  EXPECT_EQ(row(r.id)->value("estimated_fee").value<core::Decimal>().to_double(), 1250.5);
}

TEST_F(RepairStore, SoftDeleteHidesFromTheListButNotFromTheIdLookup) {
  const RepairRecord kept = record(QStringLiteral("Ali Veli"));
  const RepairRecord gone = record();
  repairs->add_item(kept);
  repairs->add_item(gone);
  ASSERT_TRUE(repairs->delete_item(gone.id));

  // The row itself stays; deleting only marks it, which is why the id lookup below can still
  // return the customer.
  EXPECT_EQ(row(gone.id)->value("is_deleted").toInt(), 1);
  const auto listed = repairs->get_all();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().id, kept.id);
  const auto found = repairs->find_by_id(gone.id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->customer_full_name, "Ayşe Yılmaz");
  const QStringList events = event_lines();
  // Two ADD events and one DELETE: the soft delete is queued as a DELETE although the row remains.
  ASSERT_EQ(events.size(), 3);
  EXPECT_TRUE(events.last().startsWith("DELETE ")) << events.last().toStdString();
}

// ---- status texts ----

core::SafeLangDict language(std::initializer_list<std::pair<const char*, const char*>> texts) {
  // Entries go in one by one in the order of the list, which is what puts the competing keys of
  // the shadowed dictionary first.
  core::SafeLangDict lang;
  for (const auto& [key, text] : texts) lang.insert(QString::fromUtf8(key), QString::fromUtf8(text));
  return lang;
}

TEST(RepairStatus, BoxTextMapsBackToTheStatusValue) {
  const core::SafeLangDict turkish = language(
      {{"received", "Teslim Alındı"}, {"in_repair", "Tamirde"}, {"ready", "Hazır"}, {"delivered", "Teslim Edildi"}});
  // Another key carrying a status text comes earlier in the file than the status keys.
  const core::SafeLangDict shadowed =
      language({{"status_ready", "Hazır"}, {"done", "Teslim Edildi"}, {"ready", "Hazır"}, {"delivered", "Teslim Edildi"}});
  // With no texts at all the box shows the keys themselves, so "in_repair" has to map back as
  // well.
  const core::SafeLangDict none;
  struct Case {
    const core::SafeLangDict* lang;
    const char* box;
    const char* status;
  };
  // The last two texts match no key or translation. Underscores become spaces and each word is
  // title-cased: "waiting_for_PARTS" gives "Waiting For Parts", and the letter after the point in
  // "2.kez" is raised too.
  const Case cases[] = {
      {&turkish, "Teslim Alındı", "Received"}, {&turkish, "Tamirde", "In Repair"},
      {&turkish, "Hazır", "Ready"},            {&turkish, "Teslim Edildi", "Delivered"},
      {&none, "received", "Received"},         {&none, "in_repair", "In Repair"},
      {&none, "ready", "Ready"},               {&none, "delivered", "Delivered"},
      {&shadowed, "Hazır", "Ready"},           {&shadowed, "Teslim Edildi", "Delivered"},
      {&turkish, "bekliyor 2.kez", "Bekliyor 2.Kez"},
      {&turkish, "waiting_for_PARTS", "Waiting For Parts"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(repair::status_from_box_text(*c.lang, QString::fromUtf8(c.box)), QString::fromUtf8(c.status)) << c.box;
}

TEST(RepairStatus, DisplayTextIsTheKeysTextOrTheStatusItself) {
  const core::SafeLangDict lang = language({{"in_repair", "Tamirde"}, {"ready", "Hazır"}});
  EXPECT_EQ(repair::status_display_text(lang, "In Repair"), "Tamirde");
  EXPECT_EQ(repair::status_display_text(lang, "Ready"), "Hazır");
  // The dictionary has no "delivered" entry, so the status value is shown unchanged.
  EXPECT_EQ(repair::status_display_text(lang, "Delivered"), "Delivered");
  EXPECT_EQ(repair::status_key("In Repair"), "in_repair");
  // title_case keeps the underscore but starts a new word after it, as it does after a digit: "3a"
  // gives "3A". The other letters are lowered, and a dotless "ı" is raised to a plain "I".
  EXPECT_EQ(repair::title_case("çok_ıSLAK 3a"), "Çok_Islak 3A");
}

// ---- list ----

RepairRecord listed(const char* customer, const char* day, const char* created) {
  RepairRecord r{.customer_full_name = QString::fromUtf8(customer),
                 .product_description = QStringLiteral("Yüzük"),
                 .complaint_request = QString(),
                 .receipt_date = QString::fromUtf8(day)};
  r.created_at = QString::fromUtf8(created);
  return r;
}

// Flattens each record to "customer@day", so one list comparison checks both which rows are
// present and their order.
QStringList order(const std::vector<RepairRecord>& records) {
  QStringList out;
  for (const RepairRecord& r : records) out << r.customer_full_name + QLatin1Char('@') + r.receipt_date;
  return out;
}

// Unreadable days sort as the earliest day: last, and among themselves later-created first.
TEST(RepairList, NewestDayFirstLaterCreatedFirstUnreadableLast) {
  // C and D share 5 March, and D was created at 11:30 against 09:00, so D leads. "bozuk" and the
  // empty day cannot be read; E was created on the 10th and B on the 9th, so E comes before B.
  const std::vector<RepairRecord> records{
      listed("A", "01.03.2025", "2025-03-01 09:00:00"), listed("B", "bozuk", "2025-03-09 09:00:00"),
      listed("C", "05.03.2025", "2025-03-05 09:00:00"), listed("D", "05.03.2025", "2025-03-05 11:30:00"),
      listed("E", "", "2025-03-10 09:00:00")};
  // The filter equals the show-all text passed as the last argument, so no customer is left out.
  EXPECT_EQ(order(repair::repair_list_rows(records, "Tümünü Göster", "Tümünü Göster")),
            (QStringList{"D@05.03.2025", "C@05.03.2025", "A@01.03.2025", "E@", "B@bozuk"}));
}

TEST(RepairList, FilterKeepsExactlyTheNamedCustomer) {
  const std::vector<RepairRecord> records{listed("Ayşe Yılmaz", "01.03.2025", "1"),
                                          listed("ayşe yılmaz", "02.03.2025", "2"),
                                          listed("Ayşe Yılmaz ", "03.03.2025", "3"),
                                          listed("Ayşe Yılmaz", "04.03.2025", "4")};
  // Lower case and a trailing space both count as another customer, so records 2 and 3 drop out.
  // The remaining two still come newest day first.
  EXPECT_EQ(order(repair::repair_list_rows(records, "Ayşe Yılmaz", "Tümünü Göster")),
            (QStringList{"Ayşe Yılmaz@04.03.2025", "Ayşe Yılmaz@01.03.2025"}));
  EXPECT_TRUE(repair::repair_list_rows(records, "Ali", "Tümünü Göster").empty());
}

}  // namespace
