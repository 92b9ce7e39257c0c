// A ledger line written on a Turkish desktop (tr_TR.UTF-8: a decimal comma in the C library)
// reaches the cloud and a second installation with every number of its description record as
// the writer wrote it.

#include "sync_pull_fixture.h"

#include "core/json_writer.h"
#include "core/records/data_manager.h"
#include "core/stored_json.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/history_description.h"
#include "support/scoped_desktop_locale.h"

#include <string>

namespace {

using synctest::json;

const std::string kPush = "/api/sync/push/index.php";

class SyncShopLocale : public synctest::SyncPullTest {
 protected:
  QString stored(core::BaseDBAdapter& db, const QString& id) {
    const auto row = db.fetch_one(
        QStringLiteral("SELECT CONCAT(description, '|', debt_original, '|', transaction_amount) FROM "
                       "customer_history_events WHERE id = %s"),
        {id});
    return row ? row->first().toString() : QStringLiteral("<none>");
  }
};

}  // namespace

TEST_F(SyncShopLocale, ADescriptionRecordGoesThroughPushAndPullUnchanged) {
  // Installation B holds the profile, and both have sent and taken what its making queued.
  a().push_profile_to_vps(json{{"id", pa.toStdString()}});
  b().pull_profile_to_local(pa);
  worker->push_to_vps();
  std::unique_ptr<core::SyncWorker> worker_b = make_worker(db_b(), pa);
  worker_b->pull_from_vps();
  // Counted after the setup pushes, so the check for one more request below sees the ledger line's
  // push alone.
  const std::size_t pushed_before = standin.received(kPush).size();

  // Held until the test ends, so writing the line, pushing it and the second installation's pull
  // all run under the decimal comma.
  const testsupport::ScopedDesktopLocale shop(testsupport::kShopLocale);
  ASSERT_TRUE(shop.taken()) << testsupport::kShopLocale << " is not generated on this machine (scripts/setup makes it)";
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can hold; read as a
  // double it would lose its digits as written.
  const std::optional<core::SnapshotJson> record = core::stored_json::read(
      QStringLiteral(R"({"main_desc": "Şık Bilezik", "main_qty": 1.5, "big": 18446744073709551616})"));
  ASSERT_TRUE(record);
  nlohmann::ordered_json object = *record;
  // In doubles 0.1 + 0.2 is not 0.3: the shortest text that reads back to the same value is
  // 0.30000000000000004, so a writer that rounds or uses the locale's comma fails the comparison
  // below.
  object["sum"] = 0.1 + 0.2;
  const QString description = crm::write_history_description(object);
  const std::string expected =
      R"({"main_desc": "Şık Bilezik", "main_qty": 1.5, "big": 18446744073709551616, "sum": 0.30000000000000004})";
  ASSERT_EQ(description.toStdString(), expected);

  core::db::DataManager data(db_a(), QStringLiteral("Merkez"));
  crm::CustomerHistoryManager ledger(data);
  core::db::CustomerHistoryEvent line{.person_full_name = QStringLiteral("Ayşe Işıl"),
                                      .event_date = QStringLiteral("01.03.2025 10:00"),
                                      .event_type = QStringLiteral("Elden"),
                                      .description = description,
                                      .debt_original = 1.5,
                                      .credit_original = 0.0,
                                      .currency = QStringLiteral("TRY"),
                                      .related_id = std::nullopt,
                                      .transaction_amount = 0.1 + 0.2};
  ledger.add_item(line);
  const QString written = stored(db_a(), line.id);
  // The same sum appears twice: the description keeps all its digits as text, while the amount
  // column returns it with four decimals, 0.3000.
  ASSERT_EQ(written.toStdString(), expected + "|1.5000|0.3000");
  worker->push_to_vps();

  // The request carries the description's own bytes as a JSON text, and the cloud keeps them.
  const std::vector<cloud_standin::ReceivedRequest> pushed = standin.received(kPush);
  // Must stop the test on a mismatch, since back() below is taken to be the ledger line's request.
  ASSERT_EQ(pushed.size(), pushed_before + 1);
  const std::string& body = pushed.back().body;
  // Quoting escapes the record's inner quotes, so this matches only a description sent as a
  // string, not as a nested object.
  for (const std::string& part : {"\"description\": " + core::json::quote(expected), std::string(R"("debt_original": "1.5000")"),
                                  std::string(R"("transaction_amount": "0.3000")")})
    EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
  const json held = standin.sync_events().back();
  EXPECT_EQ(held.at("table_name"), "customer_history_events");
  EXPECT_EQ(held.at("payload_json").at("after").at("description").get<std::string>(), expected);

  worker_b->pull_from_vps();
  EXPECT_EQ(stored(db_b(), line.id), written);
}
