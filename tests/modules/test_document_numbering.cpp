#include "core/errors.h"
#include "modules/documents/document_numbering.h"
#include "support/fixed_clock.h"
#include "tests/modules/test_profile_db.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using documents::get_next_document_no;

using testsupport::FixedClock;

class DocumentNumbering : public managertest::ProfileDb {
 protected:
  DocumentNumbering() : ProfileDb(QStringLiteral("11111111-1111-1111-1111-111111111111"), QStringLiteral("Merkez")) {}

  QString next(const QString& type = QStringLiteral("invoice"), const std::optional<QString>& prefix = QStringLiteral("DOC")) {
    return get_next_document_no(db(), pid, type, prefix);
  }
  core::Rows counter_events() {
    return db().fetch_all(QStringLiteral(
        "SELECT action_type, record_id, payload_json FROM local_sync_queue WHERE table_name='document_counters' ORDER BY id"));
  }
  static QJsonObject payload(const core::Row& event) {
    return QJsonDocument::fromJson(event.value(QStringLiteral("payload_json")).toString().toUtf8()).object();
  }

  FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
};

TEST_F(DocumentNumbering, FirstNumberInsertsTheCounterWithAnAddEvent) {
  EXPECT_EQ(next(), QStringLiteral("DOC-2026-1"));
  const core::Rows rows = db().fetch_all(QStringLiteral("SELECT id, doc_type, last_no FROM document_counters WHERE profile_id=%s"), {pid});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value(QStringLiteral("last_no")).toInt(), 1);
  const core::Rows events = counter_events();
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].value(QStringLiteral("action_type")).toString(), QStringLiteral("ADD"));
  EXPECT_EQ(events[0].value(QStringLiteral("record_id")).toString(), rows[0].value(QStringLiteral("id")).toString());
  const QJsonObject body = payload(events[0]);
  EXPECT_TRUE(body.value(QStringLiteral("before")).isNull());
  EXPECT_EQ(body.value(QStringLiteral("after")).toObject().value(QStringLiteral("last_no")).toInt(), 1);
}

TEST_F(DocumentNumbering, FollowingNumbersUpdateWithRowsBeforeAndAfter) {
  next();
  EXPECT_EQ(next(), QStringLiteral("DOC-2026-2"));
  const core::Rows events = counter_events();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[1].value(QStringLiteral("action_type")).toString(), QStringLiteral("UPDATE"));
  const QJsonObject body = payload(events[1]);
  EXPECT_EQ(body.value(QStringLiteral("before")).toObject().value(QStringLiteral("last_no")).toInt(), 1);
  EXPECT_EQ(body.value(QStringLiteral("after")).toObject().value(QStringLiteral("last_no")).toInt(), 2);
  EXPECT_EQ(body.value(QStringLiteral("profile_id")).toString(), pid);
}

TEST_F(DocumentNumbering, TypesAndProfilesCountApartWithoutPadding) {
  for (int i = 0; i < 9; ++i) next();
  EXPECT_EQ(next(), QStringLiteral("DOC-2026-10"));
  EXPECT_EQ(next(QStringLiteral("receipt")), QStringLiteral("DOC-2026-1"));
  const QString other = QStringLiteral("22222222-2222-2222-2222-222222222222");
  managertest::add_profile(db(), other, QStringLiteral("Şube"));
  EXPECT_EQ(get_next_document_no(db(), other, QStringLiteral("invoice"), QStringLiteral("DOC")), QStringLiteral("DOC-2026-1"));
  EXPECT_EQ(next(), QStringLiteral("DOC-2026-11"));
}

TEST_F(DocumentNumbering, PrefixIsTrimmedAndDefaults) {
  EXPECT_EQ(next(QStringLiteral("invoice"), QStringLiteral("  FTR ")), QStringLiteral("FTR-2026-1"));
  EXPECT_EQ(next(QStringLiteral("invoice"), std::nullopt), QStringLiteral("DOC-2026-2"));
  EXPECT_EQ(next(QStringLiteral("invoice"), QStringLiteral("   ")), QStringLiteral("DOC-2026-3"));
  EXPECT_EQ(next(QStringLiteral("invoice"), QStringLiteral("MY SHOP")), QStringLiteral("MY SHOP-2026-4"));
}

TEST_F(DocumentNumbering, YearComesFromTheClockAndTheCounterRunsOn) {
  clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
  EXPECT_EQ(next(), QStringLiteral("DOC-2026-1"));
  clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
  EXPECT_EQ(next(), QStringLiteral("DOC-2027-2"));
}

TEST_F(DocumentNumbering, ACounterAtZeroGivesOne) {
  db().execute_non_query(QStringLiteral("INSERT INTO document_counters (id, profile_id, doc_type, last_no) VALUES (%s, %s, 'receipt', 0)"),
                         {QStringLiteral("33333333-3333-3333-3333-333333333333"), pid});
  EXPECT_EQ(next(QStringLiteral("receipt")), QStringLiteral("DOC-2026-1"));
}

TEST_F(DocumentNumbering, BadArgumentsFailBeforeTouchingAnyRow) {
  struct Case {
    QString profile;
    QString type;
    QString message;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("invoice"), QStringLiteral("profile_id is required")},
      {pid, QStringLiteral("offer"), QStringLiteral("Unsupported doc_type: offer")},
  };
  for (const Case& c : cases) {
    try {
      get_next_document_no(db(), c.profile, c.type, QStringLiteral("DOC"));
      ADD_FAILURE() << c.type.toStdString();
    } catch (const core::ValidationError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
    }
  }
  EXPECT_EQ(managertest::count(db(), QStringLiteral("document_counters")), 0);
  EXPECT_TRUE(counter_events().isEmpty());
}

TEST_F(DocumentNumbering, TwoThreadsGetDistinctConsecutiveNumbers) {
  next();
  constexpr int kPerThread = 15;
  QStringList first, second;
  const auto run = [this](QStringList& out) {
    for (int i = 0; i < kPerThread; ++i) out.append(next());
  };
  std::thread a(run, std::ref(first));
  std::thread b(run, std::ref(second));
  a.join();
  b.join();
  QList<int> numbers;
  for (const QString& number : first + second) numbers.append(number.section(QLatin1Char('-'), 2).toInt());
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers.size(), 2 * kPerThread);
  for (int i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 2);
}

}  // namespace
