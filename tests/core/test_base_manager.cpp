/*
 * Checks how a record becomes a table row and back, and what each write leaves in the tables, the
 * event queue and the log. The first half runs on an adapter that is never connected, so mapping,
 * date handling and read-only refusals are tested without a server. The second half uses a test
 * database with two profiles, where small managers derived from BaseManager rename columns or
 * simulate a failed column lookup. There a write goes through the manager to the row and to an
 * event with before and after images, and the tests read both back with plain SQL. Writes given a
 * cursor share the caller's transaction, while writes without one stand alone.
 */
#include "core/records/base_manager.h"
#include "core/records/records.h"
#include "core/decimal.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "test_manager_helpers.h"
#include "support/test_database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace core::db;
using core::Decimal;

namespace {

using managertest::LogCapture;

// A record of every field kind the mapping converts, with one required field.
struct Sample {
  QString name;
  double amount = 0.0;
  int priority = 0;
  bool is_paid = false;
  // Starts as an empty array, not as null, so a record that never set it is written as the text
  // "[]".
  nlohmann::ordered_json movements = nlohmann::ordered_json::array();
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  QStringList stages = QStringList();
  QString sale_date = QString();
  QString event_date = QString();
  QString updated_at = QString();
  // Holds no value by default, which reaches the row as a null and not as an empty text.
  std::optional<QString> note = std::nullopt;
  // The initialiser runs for each new record, so two samples made without an id get their own ones
  // and the id can be read before the record is added.
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name;

  static constexpr const char* type_name = "Sample";
  static constexpr const char* table = "samples";
  // The order of the entries is the order of the columns in a mapped row, and RecordToRow compares
  // against it. Each entry gives two names, the kind that picks the conversion, whether the field
  // is required and the member it fills. Only name is required, so a row without it gives no
  // record.
  static const FieldTable<Sample>& fields() {
    using R = Sample;
    static const FieldTable<R> table{
        {"name", "name", FieldKind::Text, true, MemberPtr<R>(&R::name)},
        {"amount", "amount", FieldKind::Real, false, MemberPtr<R>(&R::amount)},
        {"priority", "priority", FieldKind::Integer, false, MemberPtr<R>(&R::priority)},
        {"is_paid", "is_paid", FieldKind::Boolean, false, MemberPtr<R>(&R::is_paid)},
        {"movements", "movements", FieldKind::Json, false, MemberPtr<R>(&R::movements)},
        {"extra", "extra", FieldKind::Json, false, MemberPtr<R>(&R::extra)},
        {"stages", "stages", FieldKind::TextList, false, MemberPtr<R>(&R::stages)},
        {"sale_date", "sale_date", FieldKind::Text, false, MemberPtr<R>(&R::sale_date)},
        {"event_date", "event_date", FieldKind::Text, false, MemberPtr<R>(&R::event_date)},
        {"updated_at", "updated_at", FieldKind::Text, false, MemberPtr<R>(&R::updated_at)},
        {"note", "note", FieldKind::OptionalText, false, MemberPtr<R>(&R::note)},
        {"id", "id", FieldKind::Text, false, MemberPtr<R>(&R::id)},
        {"created_at", "created_at", FieldKind::Text, false, MemberPtr<R>(&R::created_at)},
        {"profile_id", "profile_id", FieldKind::Text, false, MemberPtr<R>(&R::profile_id)},
    };
    // The table is built once, on the first call, and callers get a reference that stays valid for
    // the whole run.
    return table;
  }
};

// Lets a test choose what the mapping hook answers, so the ways the base mapping treats that
// answer can be compared on one record.
class SampleManager : public BaseManager<Sample> {
 public:
  using BaseManager<Sample>::BaseManager;
  // Keep leaves the mapping alone, ReturnEmpty edits the map in place but returns an empty one,
  // and MoveList returns a full replacement.
  enum class Hook { Keep, ReturnEmpty, MoveList } hook = Hook::Keep;

  // Having no value and having an empty map are different return values, yet with both the map
  // passed in stays in force. Only a filled map takes its place, which is why MoveList starts from
  // a copy of current and not from an empty map.
  std::optional<ColumnMap> _custom_map_to_sql(const Sample& item, ColumnMap& current) override {
    (void)item;
    if (hook == Hook::ReturnEmpty) {
      // Written into the caller's map, not into the returned one, so finding "touched" in the
      // result proves that edits by reference are kept.
      current.insert(QStringLiteral("touched"), true);
      return ColumnMap();
    }
    if (hook == Hook::MoveList) {
      ColumnMap moved = current;
      // The list changes its column name inside the hook. The test then expects JSON text under
      // the new name, so encoding must not depend on the field's own name.
      moved.insert(QStringLiteral("movements_json"), current.value(QStringLiteral("movements")));
      moved.remove(QStringLiteral("movements"));
      // Planted so that the test can see it vanish: the time stamps have to be dropped after the
      // hook has run, or this "x" would be sent to the server.
      moved.insert(QStringLiteral("created_at"), QStringLiteral("x"));
      return moved;
    }
    return std::nullopt;
  }
};

// A manager that needs no server: mapping and pure helpers only.
class BaseManagerMapping : public ::testing::Test {
 protected:
  // The three members are initialised in this order and each takes the one before it by reference,
  // so they must not be rearranged. The adapter has empty settings and is not connected.
  core::BaseDBAdapter adapter{QVariantMap(), QStringLiteral("unused")};
  DataManager dm{adapter, std::nullopt};
  SampleManager manager{dm, QStringLiteral("samples")};
};

// Shortens the many calls below. The field name matters as much as the value, since it decides
// between a plain date and a date with a time.
QVariant parse_field(const char* field, const QVariant& v) { return BaseManagerBase::parse_date_value(QString::fromLatin1(field), v); }

}  // namespace

// A manager is opened by a data key, which may be an alias of a table and may carry an account id.
// For "card_transactions_abc" the table is financial_transactions and the filter is "abc", while
// plain "cash_transactions" gives the same table with no filter. An unknown key is taken as the
// table name itself.
TEST(BaseManagerKeys, DataKeyToTableAndAccountFilter) {
  core::BaseDBAdapter adapter(QVariantMap(), QStringLiteral("unused"));
  DataManager dm(adapter, std::nullopt);
  struct Case {
    const char* key;
    const char* table;
    // No value means no account filter at all, which differs from a filter on an empty id.
    std::optional<QString> filter;
  } cases[] = {
      {"cash_transactions_1f0c7e52-0000-4000-8000-000000000001", "financial_transactions",
       QStringLiteral("1f0c7e52-0000-4000-8000-000000000001")},
      {"card_transactions_abc", "financial_transactions", QStringLiteral("abc")},
      {"cash_transactions", "financial_transactions", std::nullopt},
      {"cash_accounts", "financial_accounts", std::nullopt},
      {"card_accounts", "financial_accounts", std::nullopt},
      {"repairs", "repair_records", std::nullopt},
      {"ziynet_stock", "stock_items", std::nullopt},
      {"scrap_products", "product_definitions", std::nullopt},
      {"customer_history", "customer_history_events", std::nullopt},
      {"whatever_table", "whatever_table", std::nullopt},
  };
  for (const auto& c : cases) {
    // The record type plays no part here, so Depot serves for every key, even those of other
    // tables.
    BaseManager<Depot> m(dm, QString::fromLatin1(c.key));
    EXPECT_EQ(m.table_name, QString::fromLatin1(c.table)) << c.key;
    EXPECT_EQ(m.filter_account_id, c.filter) << c.key;
    // The data manager was made without a profile name, so there is no profile to take over.
    EXPECT_TRUE(m.profile_id.isEmpty());
  }
}

// Two fields stand for the two behaviours: sale_date becomes a QDate and loses the time,
// event_date becomes a QDateTime.
TEST(BaseManagerDates, ParseDateValueToRow) {
  const QDate d(2024, 3, 5);
  // Day first or ISO, with blanks around, without leading zeros or with a time: all five spellings
  // must give 5 March 2024.
  for (const char* text : {"05.03.2024", "  5.3.2024  ", "05.03.2024 14:30", "2024-03-05T14:30:00Z", "2024-03-05"}) {
    EXPECT_EQ(parse_field("sale_date", QString::fromLatin1(text)), QVariant(d)) << text;
  }
  // A date without a time becomes midnight for a field that keeps the time, so the column gets a
  // full date and time.
  EXPECT_EQ(parse_field("event_date", QStringLiteral("05.03.2024")), QVariant(QDateTime(d, QTime(0, 0))));
  EXPECT_EQ(parse_field("event_date", QStringLiteral("05.03.2024 14:30")), QVariant(QDateTime(d, QTime(14, 30))));
  EXPECT_EQ(parse_field("event_date", QStringLiteral("5.3.2024 9:05:07")), QVariant(QDateTime(d, QTime(9, 5, 7))));
  // Values that are already dates are converted too: a QDate gains midnight here, and on the next
  // line a QDateTime loses its 08:00.
  EXPECT_EQ(parse_field("event_date", QVariant(d)), QVariant(QDateTime(d, QTime(0, 0))));
  EXPECT_EQ(parse_field("sale_date", QVariant(QDateTime(d, QTime(8, 0)))), QVariant(d));
  EXPECT_EQ(parse_field("event_date", QStringLiteral("2024-03-05")), QVariant(QDateTime(d, QTime(0, 0))));
  // Empty text, blanks alone and a null variant all become null, so an unset date is stored as
  // NULL and not as an invalid text.
  EXPECT_TRUE(parse_field("sale_date", QStringLiteral("")).isNull());
  EXPECT_TRUE(parse_field("sale_date", QStringLiteral("   ")).isNull());
  EXPECT_TRUE(parse_field("sale_date", QVariant()).isNull());
  // No format matches: the untrimmed text goes on unchanged.
  EXPECT_EQ(parse_field("sale_date", QStringLiteral("31.02.2024")), QVariant(QStringLiteral("31.02.2024")));
  // Blanks are stripped only for the attempt to parse. When that fails the value comes back with
  // its blanks, so nothing typed by the user is altered.
  EXPECT_EQ(parse_field("sale_date", QStringLiteral(" yarın ")), QVariant(QStringLiteral(" yarın ")));
  // A value that is neither text nor a date passes through with its type intact.
  EXPECT_EQ(parse_field("sale_date", QVariant(qint64(7))), QVariant(qint64(7)));
}

// The opposite direction, from a column value to the text a record holds. The time is shown for
// event_date but not for updated_at, even when both get the same QDateTime.
TEST(BaseManagerDates, FormatDateForRecord) {
  const QDate d(2024, 3, 5);
  auto fmt = [](const char* f, const QVariant& v) { return BaseManagerBase::format_date(QString::fromLatin1(f), v); };
  EXPECT_EQ(fmt("event_date", QDateTime(d, QTime(14, 30))), QStringLiteral("05.03.2024 14:30"));
  // A QDate has no time to show, so no 00:00 is invented for it.
  EXPECT_EQ(fmt("event_date", d), QStringLiteral("05.03.2024"));
  EXPECT_EQ(fmt("updated_at", QDateTime(d, QTime(14, 30))), QStringLiteral("05.03.2024"));
  EXPECT_EQ(fmt("sale_date", QVariant()), QString());
  // Zero counts as no date, the same as null, and gives an empty text.
  EXPECT_EQ(fmt("sale_date", QVariant(qint64(0))), QString());
  // Text already in display form is trimmed and keeps its time. ISO text is turned round first,
  // and its time is dropped for sale_date in the next check.
  EXPECT_EQ(fmt("event_date", QStringLiteral(" 05.03.2024 14:30 ")), QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(fmt("sale_date", QStringLiteral("2024-03-05 14:30:00")), QStringLiteral("05.03.2024"));
  EXPECT_EQ(fmt("event_date", QStringLiteral("2024-03-05T14:30:00Z")), QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(fmt("sale_date", QStringLiteral("2024-03-05")), QStringLiteral("05.03.2024"));
  // Text that is no date is shown as it stands, so the user still sees what the column holds.
  EXPECT_EQ(fmt("sale_date", QStringLiteral("soon")), QStringLiteral("soon"));
}

TEST_F(BaseManagerMapping, RecordToRow) {
  Sample s;
  s.name = QStringLiteral("Bilezik");
  // A foreign profile on the record must not reach the row: the manager's own profile replaces it,
  // as checked below.
  s.profile_id = QStringLiteral("someone-else");
  s.is_paid = true;
  s.extra = nlohmann::ordered_json{{"not", "ş ü"}};
  s.sale_date = QStringLiteral("05.03.2024");
  s.event_date = QStringLiteral("05.03.2024 14:30");
  const ColumnMap row = manager._map_dataclass_to_sql_fields(s);

  // The keys follow the field table, with updated_at and created_at left out because the stamps
  // are not written from the record.
  EXPECT_EQ(row.keys(), (QStringList{"name", "amount", "priority", "is_paid", "movements", "extra", "stages",
                                     "sale_date", "event_date", "note", "id", "profile_id"}));
  EXPECT_EQ(row.value("profile_id"), QVariant(manager.profile_id));
  // Compared as a number, since the column takes 1 or 0 for a boolean.
  EXPECT_EQ(row.value("is_paid").toInt(), 1);
  EXPECT_EQ(row.value("movements"), QVariant(QStringLiteral("[]")));
  EXPECT_EQ(row.value("stages"), QVariant(QStringLiteral("[]")));
  // The JSON text has a blank after each colon and keeps letters such as ş unescaped. The event
  // payloads compared later byte for byte follow the same style.
  EXPECT_EQ(row.value("extra"), QVariant(QStringLiteral("{\"not\": \"ş ü\"}")));
  EXPECT_EQ(row.value("sale_date"), QVariant(QDate(2024, 3, 5)));
  EXPECT_EQ(row.value("event_date"), QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30))));
  EXPECT_TRUE(row.value("note").isNull());
}

TEST_F(BaseManagerMapping, HookResults) {
  Sample s;
  s.name = QStringLiteral("x");
  // The outermost braces are the argument list of array(), the next ones hold a single element,
  // and the pair inside makes that element an object. The result is one entry, {"a": 1}, and not a
  // nested array.
  s.movements = nlohmann::ordered_json::array({{{"a", 1}}});

  manager.hook = SampleManager::Hook::ReturnEmpty;  // in-place change survives, map stays in force
  ColumnMap kept = manager._map_dataclass_to_sql_fields(s);
  EXPECT_EQ(kept.value("touched").toInt(), 1);
  // The empty map that was returned must not wipe the row, so the ordinary columns have to be
  // there still.
  EXPECT_TRUE(kept.contains("name"));

  manager.hook = SampleManager::Hook::MoveList;  // a moved list is still encoded; stamps never pass
  ColumnMap moved = manager._map_dataclass_to_sql_fields(s);
  EXPECT_FALSE(moved.contains("movements"));
  EXPECT_EQ(moved.value("movements_json"), QVariant(QStringLiteral("[{\"a\": 1}]")));
  EXPECT_FALSE(moved.contains("created_at"));
}

TEST_F(BaseManagerMapping, RowToRecordConversions) {
  // Holds the required name, so that each case below can fail only because of the column it adds.
  core::Row base{{"name", QStringLiteral("n")}, {"id", QStringLiteral("i1")}, {"profile_id", QStringLiteral("p")}};

  // Text counts as true only in listed spellings, after trimming. "true", "True", "yes" and "YES"
  // pass, but "TRUE" and "Yes" do not, so the comparison is no general one without case.
  struct BoolCase {
    QVariant in;
    bool out;
  } bools[] = {{QStringLiteral(" 1 "), true}, {QStringLiteral("true"), true}, {QStringLiteral("True"), true},
               {QStringLiteral("yes"), true}, {QStringLiteral("YES"), true},  {QStringLiteral("TRUE"), false},
               {QStringLiteral("Yes"), false}, {QStringLiteral("no"), false}, {QVariant(qint64(0)), false},
               {QVariant(qint64(1)), true},    {QVariant(), false}};
  for (const auto& c : bools) {
    // Each case starts from a fresh copy, so no value is carried over from the case before.
    core::Row row = base;
    row.insert("is_paid", c.in);
    auto r = manager._map_sql_to_dataclass(row);
    ASSERT_TRUE(r) << c.in.toString().toStdString();
    EXPECT_EQ(r->is_paid, c.out) << c.in.toString().toStdString();
  }

  core::Row row = base;
  // Integers are cut, not rounded: "7.9" gives 7, and the Decimal 3.99 further down gives 3.
  row.insert("priority", QStringLiteral("7.9"));
  // DECIMAL columns arrive as Decimal, and a real field has to accept them as well as plain
  // numbers and text.
  row.insert("amount", QVariant::fromValue(Decimal::from_string(QStringLiteral("12.50"))));
  row.insert("movements", QStringLiteral("[{\"kind\": \"in\", \"gram\": 2.5}]"));
  row.insert("stages", QStringLiteral("[\"A\", \"B\"]"));
  row.insert("event_date", QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  row.insert("sale_date", QStringLiteral("2024-03-05 14:30:00"));
  // The same instant as event_date above, yet the record shows the day alone, because the field
  // name decides the format.
  row.insert("updated_at", QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  row.insert("note", QVariant());
  row.insert("is_deleted", qint64(0));  // no field: ignored
  auto r = manager._map_sql_to_dataclass(row);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->priority, 7);
  EXPECT_DOUBLE_EQ(r->amount, 12.5);
  EXPECT_EQ(r->movements.size(), 1u);
  EXPECT_EQ(r->movements[0]["kind"], "in");
  EXPECT_EQ(r->stages, (QStringList{"A", "B"}));
  EXPECT_EQ(r->event_date, QStringLiteral("05.03.2024 14:30"));
  EXPECT_EQ(r->sale_date, QStringLiteral("05.03.2024"));
  EXPECT_EQ(r->updated_at, QStringLiteral("05.03.2024"));
  EXPECT_FALSE(r->note.has_value());
  EXPECT_EQ(r->id, QStringLiteral("i1"));

  row = base;
  row.insert("priority", QVariant::fromValue(Decimal::from_string(QStringLiteral("3.99"))));
  // An event_date that arrives as a bare date is shown without a time, unlike the QDateTime given
  // earlier in this test.
  row.insert("event_date", QDate(2024, 3, 5));
  r = manager._map_sql_to_dataclass(row);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->priority, 3);
  EXPECT_EQ(r->event_date, QStringLiteral("05.03.2024"));
}

TEST_F(BaseManagerMapping, RowThatCannotBeARecordIsLoggedAndSkipped) {
  LogCapture log;
  // An empty row means that nothing was found. It gives no record but is no error, so the log
  // stays untouched.
  EXPECT_FALSE(manager._map_sql_to_dataclass(core::Row()));
  EXPECT_EQ(log.count_containing("Generic Mapping error for"), 0);

  // The required name has no column.
  EXPECT_FALSE(manager._map_sql_to_dataclass(core::Row{{"id", QStringLiteral("i")}}));
  // A real field whose text is no number cannot be held by a typed record.
  EXPECT_FALSE(manager._map_sql_to_dataclass(
      core::Row{{"name", QStringLiteral("n")}, {"amount", QStringLiteral("1,5")}}));
  // Two, one for the missing name and one for "1,5": a decimal comma is not read as 1.5. The row
  // is printed with the message, so the faulty data can be found from the log.
  EXPECT_EQ(log.count_containing("Generic Mapping error for samples: "), 2);
  EXPECT_EQ(log.count_containing(" | Row: {"), 2);
}

// The refusal must come before the server is reached. The adapter is not connected, so a write
// that got as far as a query would fail with something other than ReadOnlyError.
TEST_F(BaseManagerMapping, BossViewRefusesWritesWithItsText) {
  AggregateDataManager boss(adapter, {QStringLiteral("p1"), QStringLiteral("p2")},
                            {{QStringLiteral("p1"), QStringLiteral("Merkez")}});
  BaseManager<Depot> depots(boss, QStringLiteral("depots"));
  // A view over several profiles takes the first of them as its own profile_id.
  EXPECT_EQ(depots.profile_id, QStringLiteral("p1"));
  LogCapture log;
  // Returns the text of the refusal. If nothing is thrown it returns a marker, so that the
  // comparison fails with a readable value. Any other exception type passes through and fails the
  // test.
  auto message = [](const std::function<void()>& f) -> QString {
    try {
      f();
    } catch (const core::ReadOnlyError& e) {
      return e.qmessage();
    }
    return QStringLiteral("<no error>");
  };
  EXPECT_EQ(message([&] { depots.add_item(Depot{.name = QStringLiteral("D")}); }),
            QStringLiteral("👑 Patron Modunda (Read-Only) veri eklenemez/değiştirilemez!"));
  EXPECT_EQ(message([&] { depots.update_item(QStringLiteral("x"), ColumnMap{{"name", QStringLiteral("y")}}); }),
            QStringLiteral("👑 Patron Modunda (Read-Only) veri güncellenemez!"));
  EXPECT_EQ(message([&] { depots.delete_item(QStringLiteral("x")); }),
            QStringLiteral("👑 Patron Modunda (Read-Only) veri silinemez!"));
  // A refused write is an expected answer and not a failure, so no error line is written.
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(BaseManagerMapping, BossViewWithoutProfilesReadsNothing) {
  // With no profiles there is nothing to limit a query to. The manager must answer with an empty
  // page and a total of 0 itself, and not send a query without a profile filter.
  AggregateDataManager boss(adapter, {}, {});
  BaseManager<StockItem> stock(boss, QStringLiteral("stock"));
  EXPECT_TRUE(stock.profile_id.isEmpty());
  // The adapter is not connected: any query would throw.
  auto [items, total] = stock.get_page();
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(total, 0);
  EXPECT_TRUE(stock.get_all().empty());
}

// ---- against the server ----

namespace {

using managertest::add_profile;
using managertest::events;
using managertest::iso;

// The stock table names two columns otherwise than the record and keeps the depot by id.
class StockManager : public BaseManager<StockItem> {
 public:
  explicit StockManager(DataManager& dm) : BaseManager<StockItem>(dm, QStringLiteral("stock")) {}

  // Edits the map in place and returns no value, which keeps the edited map in force. Each new key
  // is inserted before the old one is removed, so the row carries the table's names only.
  std::optional<ColumnMap> _custom_map_to_sql(const StockItem& item, ColumnMap& sql) override {
    sql.insert(QStringLiteral("item_type_name"), item.item_type);
    sql.remove(QStringLiteral("item_type"));
    sql.insert(QStringLiteral("depot_id"), item.depot_name);
    sql.remove(QStringLiteral("depot_name"));
    return std::nullopt;
  }
  // The call to _map_sql_to_dataclass below comes back into this hook. inner_ makes that second
  // call return no value, which lets the ordinary mapping run on the renamed row. Without the flag
  // the two methods would call each other without end.
  std::optional<StockItem> _custom_map_from_sql(const core::Row& row) override {
    if (inner_) return std::nullopt;
    // The incoming row is const, so the names the record expects are added to a copy.
    core::Row renamed = row;
    renamed.insert(QStringLiteral("item_type"), row.value(QStringLiteral("item_type_name")));
    renamed.insert(QStringLiteral("depot_name"), row.value(QStringLiteral("depot_id")));
    inner_ = true;
    std::optional<StockItem> record = _map_sql_to_dataclass(renamed);
    // Cleared again at once, or the next row would skip the renaming and come out without its item
    // type and depot.
    inner_ = false;
    return record;
  }

  // Seam: the column list as the adapter would give it after a failed lookup.
  bool fail_column_lookup = false;
  // Cursor handed to the lookup of the last update.
  core::Cursor* lookup_cursor = reinterpret_cast<core::Cursor*>(1);

  // Notes which cursor the lookup ran on and then does the normal lookup. A null cursor would mean
  // that it was made outside the write's transaction.
  std::optional<StockItem> find_by_id(const QString& item_id, core::Cursor* cursor = nullptr) override {
    lookup_cursor = cursor;
    return BaseManager<StockItem>::find_by_id(item_id, cursor);
  }

 protected:
  // An empty set stands for a lookup that failed. With it delete_item cannot know whether the
  // table has an is_deleted column, which is the state SoftDeleteNeverFallsBackToRealDelete needs.
  std::set<QString> _read_table_columns() override {
    if (fail_column_lookup) return {};
    return BaseManager<StockItem>::_read_table_columns();
  }

 private:
  bool inner_ = false;
};

class DepotManager : public BaseManager<Depot> {
 public:
  explicit DepotManager(DataManager& dm) : BaseManager<Depot>(dm, QStringLiteral("depots")) {}
  bool fail_column_lookup = false;

 protected:
  std::set<QString> _read_table_columns() override {
    if (fail_column_lookup) return {};
    return BaseManager<Depot>::_read_table_columns();
  }
};

class BaseManagerDb : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    // The base set-up must come first, since db() is used right after it. The profiles have to
    // exist before the data manager is opened by the name of one.
    DatabaseTest::SetUp();
    add_profile(db(), p1, QStringLiteral("Merkez"));
    add_profile(db(), p2, QStringLiteral("Şube 2"));
    dm = std::make_unique<DataManager>(db(), QStringLiteral("Merkez"));
  }
  // depot_name is filled with an id here, because StockManager writes that field to depot_id.
  StockItem stock(const QString& name, double quantity) {
    return StockItem{.item_type = name, .quantity = quantity, .depot_name = QStringLiteral("depot-1")};
  }
  // Events are counted from 0 in the order they were queued, so index 0 is the first write of the
  // test.
  QString event_payload(int index) { return events(db()).at(index).value(QStringLiteral("payload_json")).toString(); }
  // A "Yüzük" and a "Kolye" kept, then a second "Yüzük" (barcode X) added and deleted.
  std::vector<StockItem> add_stock_one_deleted(StockManager& manager) {
    // Each item gets its id when it is built, so the returned copies have the ids of the stored
    // rows and tests can ask for any of them, the deleted one included.
    std::vector<StockItem> items{stock(QStringLiteral("Yüzük"), 1), stock(QStringLiteral("Kolye"), 2),
                                 stock(QStringLiteral("Yüzük"), 3)};
    items[2].unique_barcode = QStringLiteral("X");
    for (const auto& item : items) manager.add_item(item);
    // The third item goes, which leaves one live "Yüzük". A query by that name therefore finds one
    // row when deleted rows are left out and two when they are not.
    manager.delete_item(items[2].id);
    return items;
  }

  // Fixed ids, so that raw inserts and expected payload texts can name the profile.
  const QString p1 = QStringLiteral("11111111-1111-4111-8111-111111111111");
  const QString p2 = QStringLiteral("22222222-2222-4222-8222-222222222222");
  std::unique_ptr<DataManager> dm;
};

}  // namespace

TEST_F(BaseManagerDb, PageTotalIsCountedAgainOnlyAfterAWrite) {
  DepotManager depots(*dm);
  for (const char* name : {"Vitrin", "Kasa", "Depo"}) depots.add_item(Depot{.name = QString::fromUtf8(name)});
  // Com_select is the server's own count of SELECT statements over all connections, so it doesn't
  // matter which connection fetched the page. SHOW STATUS isn't counted as a SELECT, so reading
  // the counter doesn't change it.
  const auto selects = [&] {
    return db().fetch_one(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Com_select'"))->value(QStringLiteral("Value")).toLongLong();
  };
  // The first page counts the rows and leaves the total to be reused by the second.
  EXPECT_EQ(depots.get_page(1, 2).second, 3);
  qint64 before = selects();
  EXPECT_EQ(depots.get_page(2, 2).second, 3);
  EXPECT_EQ(selects() - before, 1) << "the page alone when nothing was written";

  // Each road a row can take into or out of the table moves the total: a manager write, a plain
  // statement, a transaction on another thread; a rolled-back write does not.
  depots.add_item(Depot{.name = QStringLiteral("Atölye")});
  EXPECT_EQ(depots.get_page(1, 2).second, 4);
  db().execute(QStringLiteral("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Arka')"), {core::new_uuid(), p1});
  EXPECT_EQ(depots.get_page(1, 2).second, 5);
  // Run on another thread to prove that the remembered total is not bound to the thread that
  // wrote.
  std::thread([&] {
    db().transaction_scope([&](core::Cursor& cursor) {
      cursor.execute(QStringLiteral("DELETE FROM depots WHERE name = 'Arka'"));
    });
  }).join();
  EXPECT_EQ(depots.get_page(1, 2).second, 4);
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cursor) {
    cursor.execute(QStringLiteral("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Geçici')"), {core::new_uuid(), p1});
    throw std::runtime_error("vazgeçildi");
  }),
               std::runtime_error);
  // The total goes 3, 4, 5, 4 and stays at 4: the row inserted before the throw was rolled back
  // and must not show up in the count.
  EXPECT_EQ(depots.get_page(1, 2).second, 4);
  // Another filter is its own count.
  EXPECT_EQ(depots.get_page(1, 2, ColumnMap{{"name", QStringLiteral("Kasa")}}).second, 1);
}

TEST_F(BaseManagerDb, AddListPageFindUpdateAndSoftDelete) {
  DepotManager depots(*dm);
  QStringList ids;
  for (const char* name : {"Vitrin", "Kasa", "Depo", "Atölye", "Arka"}) {
    Depot d{.name = QString::fromUtf8(name)};
    // The id is made with the record, so it is known before add_item is called.
    ids << d.id;
    depots.add_item(d);
  }
  EXPECT_EQ(events(db()).size(), 5);
  EXPECT_EQ(depots.get_all().size(), 5u);

  // Pages follow id order and neither overlap nor skip.
  QStringList paged;
  // Page numbers may come as numbers or as text. Five rows in pages of two give 2, 2 and 1.
  for (const QVariant& page : {QVariant(1), QVariant(QStringLiteral("2")), QVariant(3)}) {
    auto [items, total] = depots.get_page(page, 2);
    EXPECT_EQ(total, 5);
    for (const Depot& d : items) paged << d.id;
  }
  QStringList sorted = ids;
  sorted.sort();
  EXPECT_EQ(paged, sorted);
  // Zero, negative numbers, text that is no number and null all fall back to page one, recognised
  // by the smallest id coming first.
  for (const QVariant& bad : {QVariant(0), QVariant(-3), QVariant(QStringLiteral("x")), QVariant()}) {
    EXPECT_EQ(depots.get_page(bad, 2).first.front().id, sorted.first());
  }
  // A page size that can't be read falls back to a default, which is large enough to hold all five
  // rows.
  EXPECT_EQ(depots.get_page(1, QStringLiteral("abc")).first.size(), 5u);
  // A page past the end is empty, but still reports the full total, so a caller can find its way
  // back.
  auto [past_end, total] = depots.get_page(9, 2);
  EXPECT_TRUE(past_end.empty());
  EXPECT_EQ(total, 5);

  auto found = depots.find_by_attribute(QStringLiteral("name"), QStringLiteral("Kasa"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, ids[1]);

  // The change succeeds for name alone. The id and profile_id are ignored, so an update can
  // neither rename a row's key nor move it to another profile, and an unknown field is skipped
  // without failing the rest.
  EXPECT_TRUE(depots.update_item(ids[1], ColumnMap{{"name", QStringLiteral("Ana Kasa")},
                                                   {"id", QStringLiteral("moved")},
                                                   {"profile_id", p2},
                                                   {"no_such_field", 1}}));
  auto updated = depots.find_by_id(ids[1]);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->name, QStringLiteral("Ana Kasa"));
  EXPECT_EQ(updated->profile_id, p1);

  EXPECT_TRUE(depots.delete_item(ids[1]));
  // Read with plain SQL, since the manager's lists would hide the row and could not show that it
  // is still there.
  auto row = db().fetch_one(QStringLiteral("SELECT is_deleted FROM depots WHERE id = %s"), {ids[1]});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value(QStringLiteral("is_deleted")).toInt(), 1);
  EXPECT_EQ(depots.get_all().size(), 4u);
  EXPECT_TRUE(depots.find_by_id(ids[1]));  // still found by its id
  EXPECT_FALSE(depots.find_by_attribute(QStringLiteral("name"), QStringLiteral("Ana Kasa")));

  const core::Rows ev = events(db());
  // Five adds, one update and one delete make seven, so the update is at index 5 and the delete at
  // index 6. Reads queue nothing.
  ASSERT_EQ(ev.size(), 7);
  EXPECT_EQ(ev[5].value("action_type"), QStringLiteral("UPDATE"));
  EXPECT_EQ(ev[6].value("action_type"), QStringLiteral("DELETE"));
  EXPECT_EQ(ev[6].value("record_id"), ids[1]);
  const auto payload = core::json::parse(ev[6].value("payload_json").toString().toStdString());
  EXPECT_EQ(payload["before"]["is_deleted"], 0);
  EXPECT_EQ(payload["after"]["is_deleted"], 1);
  EXPECT_EQ(payload["meta"]["source"], "BaseManager.delete_item");
}

TEST_F(BaseManagerDb, PayloadBytesOfEachWrite) {
  DepotManager depots(*dm);
  Depot d{.name = QStringLiteral("Şube Deposu")};
  depots.add_item(d);
  // The server sets the two stamps, so they are read back to build the expected text.
  auto row = db().fetch_one(QStringLiteral("SELECT created_at, updated_at FROM depots WHERE id = %s"), {d.id});
  ASSERT_TRUE(row);
  const QString c = iso(row->value("created_at"));
  const QString u = iso(row->value("updated_at"));
  // The image follows the columns of the table, stamps and is_deleted included, and not the
  // shorter list that the record writes.
  const QString after = QStringLiteral("{\"id\": \"") + d.id + "\", \"profile_id\": \"" + p1 +
                        "\", \"name\": \"Şube Deposu\", \"is_deleted\": 0, \"created_at\": \"" + c +
                        "\", \"updated_at\": \"" + u + "\"}";
  EXPECT_EQ(event_payload(0), QStringLiteral("{\"profile_id\": \"") + p1 + "\", \"before\": null, \"after\": " +
                                  after + ", \"meta\": {\"source\": \"BaseManager.add_item\"}}");

  // DECIMAL columns travel as text with their scale.
  StockManager stock_manager(*dm);
  // Set to 12.5 and 1234.5, these must appear as "12.5000" and "1234.5000". As quoted text the
  // scale survives, where a JSON number would lose the trailing zeros.
  StockItem item = stock(QStringLiteral("22 Ayar Bilezik"), 12.5);
  item.purchase_price_base = 1234.5;
  stock_manager.add_item(item);
  row = db().fetch_one(QStringLiteral("SELECT created_at, updated_at FROM stock_items WHERE id = %s"), {item.id});
  ASSERT_TRUE(row);
  EXPECT_EQ(event_payload(1),
            QStringLiteral("{\"profile_id\": \"") + p1 + "\", \"before\": null, \"after\": {\"id\": \"" + item.id +
                "\", \"profile_id\": \"" + p1 +
                "\", \"depot_id\": \"depot-1\", \"stock_type\": \"Product\", \"item_type_name\": \"22 Ayar Bilezik\", "
                "\"quantity\": \"12.5000\", \"quantity_gr\": \"0.0000\", \"purchase_price_base\": \"1234.5000\", "
                "\"unique_barcode\": \"\", \"is_deleted\": 0, \"created_at\": \"" +
                iso(row->value("created_at")) + "\", \"updated_at\": \"" + iso(row->value("updated_at")) +
                "\"}, \"meta\": {\"source\": \"BaseManager.add_item\"}}");

  ASSERT_TRUE(depots.update_item(d.id, ColumnMap{{"name", QStringLiteral("Yeni")}}));
  const auto ev = events(db());
  ASSERT_EQ(ev.size(), 3);
  const auto payload = core::json::parse(ev[2].value("payload_json").toString().toStdString());
  EXPECT_EQ(payload["before"]["name"], "Şube Deposu");
  EXPECT_EQ(payload["after"]["name"], "Yeni");
  // Compares the whole object, so any extra key under meta would fail here as well.
  EXPECT_EQ(payload["meta"].dump(), R"({"source":"BaseManager.update_item"})");
  EXPECT_EQ(ev[2].value("record_id"), d.id);
  EXPECT_EQ(ev[2].value("table_name"), QStringLiteral("depots"));
}

TEST_F(BaseManagerDb, ReplayModeWritesWithoutEvents) {
  DepotManager depots(*dm);
  Depot d{.name = QStringLiteral("Gelen")};
  {
    // The mode lasts as long as this object lives, which is why the writes stand in a block of
    // their own.
    sync_replay_mode replay;
    depots.add_item(d);
    EXPECT_TRUE(depots.update_item(d.id, ColumnMap{{"name", QStringLiteral("Gelen 2")}}));
    EXPECT_TRUE(depots.delete_item(d.id));
  }
  // The row is there, although deleted softly, so the empty event list means that events were held
  // back and not that the writes were skipped.
  EXPECT_TRUE(depots.find_by_id(d.id));
  EXPECT_TRUE(events(db()).isEmpty());
}

TEST_F(BaseManagerDb, WritesOnOneCursorCommitOrRollBackTogether) {
  DepotManager depots(*dm);
  StockManager stock_manager(*dm);
  Depot kept{.name = QStringLiteral("A")};
  StockItem kept_item = stock(QStringLiteral("Yüzük"), 1);
  // Passing the cursor puts all three writes into this one transaction. The update already finds
  // the depot added two lines earlier, though nothing has been committed yet.
  db().transaction_scope([&](core::Cursor& cur) {
    depots.add_item(kept, &cur);
    stock_manager.add_item(kept_item, &cur);
    EXPECT_TRUE(depots.update_item(kept.id, ColumnMap{{"name", QStringLiteral("B")}}, &cur));
  });
  core::Rows ev = events(db());
  ASSERT_EQ(ev.size(), 3);
  QSet<QString> txs;
  for (const auto& e : ev) txs.insert(e.value("transaction_uuid").toString());
  EXPECT_EQ(txs.size(), 1);  // it changed a stock row: one operation

  // An injected failure after some writes leaves neither rows nor events.
  Depot lost{.name = QStringLiteral("C")};
  StockItem lost_item = stock(QStringLiteral("Kolye"), 2);
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    depots.add_item(lost, &cur);
    stock_manager.add_item(lost_item, &cur);
    // Deletes a row that was committed earlier, so the rollback has to bring back an old row as
    // well as drop new ones.
    EXPECT_TRUE(depots.delete_item(kept.id, &cur));
    throw std::runtime_error("injected");
  }),
               std::runtime_error);
  // A failing statement does the same: the duplicate id raises out of add_item.
  managertest::LogCapture log;
  // The first add is valid and the second repeats the id of kept. The error must leave add_item,
  // because swallowing it would let the transaction commit with "D" alone.
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    depots.add_item(Depot{.name = QStringLiteral("D")}, &cur);
    depots.add_item(kept, &cur);
  }),
               core::DatabaseError);
  EXPECT_EQ(log.count_containing(QStringLiteral("Add Item Error in depots: ")), 1);

  // Still the three events of the committed block: events share the fate of the rows they
  // describe.
  EXPECT_EQ(events(db()).size(), 3);
  EXPECT_EQ(managertest::count(db(), "depots"), 1);
  EXPECT_EQ(managertest::count(db(), "stock_items"), 1);
  EXPECT_FALSE(depots.find_by_id(lost.id));
  EXPECT_EQ(depots.find_by_id(kept.id)->name, QStringLiteral("B"));
}

TEST_F(BaseManagerDb, AddWithoutCursorThatFailsLeavesNothing) {
  DepotManager depots(*dm);
  Depot d{.name = QStringLiteral("A")};
  depots.add_item(d);
  managertest::LogCapture log;
  // Without a cursor add_item undoes its own work. It logs the error and still throws, unlike
  // update_item and delete_item, which return false.
  EXPECT_THROW(depots.add_item(d), core::DatabaseError);
  EXPECT_EQ(log.count_containing(QStringLiteral("Add Item Error in depots: ")), 1);
  EXPECT_EQ(events(db()).size(), 1);
}

TEST_F(BaseManagerDb, SoftDeleteNeverFallsBackToRealDelete) {
  StockManager stock_manager(*dm);
  StockItem item = stock(QStringLiteral("Künye"), 1);
  stock_manager.add_item(item);
  stock_manager.fail_column_lookup = true;
  managertest::LogCapture log;

  // When the columns are unknown the deletion is refused. A plain DELETE would destroy a row that
  // is meant to be marked only.
  EXPECT_FALSE(stock_manager.delete_item(item.id));
  EXPECT_EQ(log.count_containing(QStringLiteral("Delete Item Error in stock_items: ")), 1);

  // On a caller's cursor it raises, so the caller's transaction rolls back its earlier writes.
  DepotManager depots(*dm);
  Depot d{.name = QStringLiteral("X")};
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    depots.add_item(d, &cur);
    stock_manager.delete_item(item.id, &cur);
  }),
               core::DatabaseError);

  EXPECT_EQ(managertest::count(db(), "stock_items"), 1);
  auto row = db().fetch_one(QStringLiteral("SELECT is_deleted FROM stock_items WHERE id = %s"), {item.id});
  EXPECT_EQ(row->value("is_deleted").toInt(), 0);
  EXPECT_FALSE(depots.find_by_id(d.id));
  EXPECT_EQ(events(db()).size(), 1);  // the ADD of the item only

  // With the lookup working again the same call succeeds, and the count stays at 1 because the row
  // is just marked.
  stock_manager.fail_column_lookup = false;
  EXPECT_TRUE(stock_manager.delete_item(item.id));
  EXPECT_EQ(managertest::count(db(), "stock_items"), 1);
}

TEST_F(BaseManagerDb, OtherTablesDeleteOutright) {
  BaseManager<Category> categories(*dm, QStringLiteral("categories"));
  Category c{.name = QStringLiteral("Altın")};
  categories.add_item(c);
  EXPECT_TRUE(categories.delete_item(c.id));
  EXPECT_EQ(managertest::count(db(), "categories"), 0);
  EXPECT_FALSE(categories.delete_item(c.id));  // nothing matched: false, no event
  const auto ev = events(db());
  ASSERT_EQ(ev.size(), 2);
  const auto payload = core::json::parse(ev[1].value("payload_json").toString().toStdString());
  EXPECT_EQ(payload["before"]["name"], "Altın");
  // The row is gone, so there is no image after the deletion. A soft delete has one, with
  // is_deleted set to 1.
  EXPECT_TRUE(payload["after"].is_null());
}

TEST_F(BaseManagerDb, UpdateOfMissingRowOrOtherProfileIsRefused) {
  DepotManager depots(*dm);
  // A second data manager on the same database but another profile, so the row exists and only the
  // profile keeps it out of reach.
  DataManager other(db(), QStringLiteral("Şube 2"));
  DepotManager foreign(other);
  Depot theirs{.name = QStringLiteral("Onların")};
  foreign.add_item(theirs);

  managertest::LogCapture log;
  EXPECT_FALSE(depots.update_item(theirs.id, ColumnMap{{"name", QStringLiteral("Bizim")}}));
  EXPECT_FALSE(depots.delete_item(theirs.id));
  EXPECT_FALSE(depots.find_by_id(theirs.id));
  // One line, from the update. The refused delete gives false without adding this message.
  EXPECT_EQ(log.count_containing(QStringLiteral("Update failed: Item ") + theirs.id +
                                 QStringLiteral(" not found in memory (depots).")),
            1);
  EXPECT_EQ(foreign.find_by_id(theirs.id)->name, QStringLiteral("Onların"));
  // The one event belongs to the add made in the other profile, so refused writes queue nothing.
  EXPECT_EQ(events(db()).size(), 1);
}

TEST_F(BaseManagerDb, UpdateReadsTheRowLockedInsideItsTransaction) {
  StockManager stock_manager(*dm);
  StockItem item = stock(QStringLiteral("Bilezik"), 1);
  stock_manager.add_item(item);

  ASSERT_TRUE(stock_manager.update_item(item.id, ColumnMap{{"quantity_gr", 5.0}}));
  EXPECT_NE(stock_manager.lookup_cursor, nullptr);  // looked up on the write's own cursor

  // A concurrent writer holds the row; the update waits and builds on its committed change
  // instead of writing back the quantity it would have read before.
  std::thread writer_done;
  db().transaction_scope([&](core::Cursor& cur) {
    // This uncommitted change holds the row lock until the scope ends.
    cur.execute(QStringLiteral("UPDATE stock_items SET quantity = 7 WHERE id = %s"), {item.id});
    // Started while the lock is held, so its update has to wait. Had it read the row without
    // locking, it would have seen quantity 1 and could write that back over the 7.
    writer_done = std::thread([&] {
      EXPECT_TRUE(stock_manager.update_item(item.id, ColumnMap{{"unique_barcode", QStringLiteral("SYS-1")}}));
    });
    // Gives the thread time to reach the locked row before the commit. With no pause it might
    // start after the commit, and the test would pass without any waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  });
  // Joined after the scope has ended. Inside it, the join would wait for a thread that is itself
  // waiting for this transaction's lock.
  writer_done.join();
  auto row = db().fetch_one(QStringLiteral("SELECT quantity, unique_barcode FROM stock_items WHERE id = %s"),
                            {item.id});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value("quantity").value<Decimal>(), Decimal(7));
  EXPECT_EQ(row->value("unique_barcode"), QStringLiteral("SYS-1"));
}

TEST_F(BaseManagerDb, QueriesHonourFiltersAndSoftDeleteLists) {
  StockManager stock_manager(*dm);
  const std::vector<StockItem> added = add_stock_one_deleted(stock_manager);
  const StockItem& a = added[0];
  const StockItem& b = added[1];

  // A null filter value is skipped. Taken literally it would match nothing here, since each row
  // has the depot "depot-1". The filter keys are names of columns, while find_by_attribute below
  // is given the record's field name.
  auto [items, total] = stock_manager.get_page(1, 50, ColumnMap{{"depot_id", QVariant()}, {"item_type_name", QStringLiteral("Yüzük")}});
  EXPECT_EQ(total, 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, a.id);
  EXPECT_EQ(stock_manager.find_by_attribute(QStringLiteral("item_type"), QStringLiteral("Kolye"))->id, b.id);
  // Column names become part of the SQL text and can't be passed as parameters, so a name with a
  // backtick in it is rejected before any query.
  EXPECT_THROW(stock_manager.get_page(1, 50, ColumnMap{{"item_type_name`; --", 1}}), core::ValidationError);

  // persons: paging keeps deleted rows, the full list does not.
  BaseManager<Person> persons(*dm, QStringLiteral("persons"));
  Person p{.full_name = QStringLiteral("Ayşe")};
  Person q{.full_name = QStringLiteral("Fatma")};
  persons.add_item(p);
  persons.add_item(q);
  persons.delete_item(q.id);
  EXPECT_EQ(persons.get_page().second, 2);
  EXPECT_EQ(persons.get_all().size(), 1u);
  // categories are never filtered
  BaseManager<Category> categories(*dm, QStringLiteral("categories"));
  categories.add_item(Category{.name = QStringLiteral("Hurda")});
  EXPECT_TRUE(categories.find_by_attribute(QStringLiteral("name"), QStringLiteral("Hurda")));
}

// A block of ids read in one statement: the derived mapping applies, deleted rows and other
// profiles' rows stay out, ids match as the server compares them, and no ids read nothing.
TEST_F(BaseManagerDb, RecordsByIdsKeepTheScopeOfTheFullList) {
  StockManager stock_manager(*dm);
  const std::vector<StockItem> added = add_stock_one_deleted(stock_manager);
  const StockItem& a = added[0];
  const StockItem& b = added[1];
  const StockItem& gone = added[2];
  DataManager other(db(), QStringLiteral("Şube 2"));
  StockManager elsewhere(other);
  StockItem theirs = stock(QStringLiteral("Küpe"), 4);
  elsewhere.add_item(theirs);

  // The five ids cover one case each: other letter case, a plain match, a deleted row, a row of
  // another profile and an id that does not exist. Only the first two may return.
  const auto found = stock_manager.get_by_ids({a.id.toUpper(), b.id, gone.id, theirs.id, QStringLiteral("yok")});
  QStringList names;
  // Joins two fields that are filled by the renaming hook, so a block read that bypassed the hook
  // would show up as missing text.
  for (const StockItem& item : found) names << item.item_type + QLatin1Char('@') + item.depot_name;
  // Sorted so that the check doesn't depend on the order in which the server returns the block.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Kolye@depot-1"), QStringLiteral("Yüzük@depot-1")}));
  EXPECT_TRUE(stock_manager.get_by_ids({}).empty());
}

namespace {
// Reads category names as numbers, so a name that is no number cannot become a record.
struct NumberedCategory {
  // A real field over a text column: "14" converts and "Altın" cannot, which gives an
  // unconvertible row without damaging the table.
  double name = 0.0;
  QString profile_id = QString();
  QString id = new_record_id();
  std::optional<QString> _branch_name;
  static constexpr const char* type_name = "NumberedCategory";
  static constexpr const char* table = "categories";
  static const FieldTable<NumberedCategory>& fields() {
    using R = NumberedCategory;
    static const FieldTable<R> table{
        {"name", "name", FieldKind::Real, false, MemberPtr<R>(&R::name)},
        {"profile_id", "profile_id", FieldKind::Text, false, MemberPtr<R>(&R::profile_id)},
        {"id", "id", FieldKind::Text, false, MemberPtr<R>(&R::id)},
    };
    return table;
  }
};
}  // namespace

TEST_F(BaseManagerDb, UnconvertibleRowIsLeftOutOfLists) {
  BaseManager<Category> categories(*dm, QStringLiteral("categories"));
  Category bad{.name = QStringLiteral("Altın")};
  categories.add_item(Category{.name = QStringLiteral("14")});
  categories.add_item(bad);
  // The blanks around the number are accepted, so this row is among the two that convert.
  categories.add_item(Category{.name = QStringLiteral(" 22.5 ")});

  BaseManager<NumberedCategory> numbered(*dm, QStringLiteral("categories"));
  managertest::LogCapture log;
  const auto list = numbered.get_all();
  ASSERT_EQ(list.size(), 2u);
  // One message for the one bad row. The list goes on with the others instead of failing as a
  // whole.
  EXPECT_EQ(log.count_containing(QStringLiteral("Generic Mapping error for categories: ")), 1);
  auto [page, total] = numbered.get_page();
  EXPECT_EQ(page.size(), 2u);
  EXPECT_EQ(total, 3);  // the count includes the row that did not convert
  EXPECT_FALSE(numbered.find_by_id(bad.id));
}

TEST_F(BaseManagerDb, BossViewReadsEveryListedProfile) {
  DataManager second(db(), QStringLiteral("Şube 2"));
  DepotManager(*dm).add_item(Depot{.name = QStringLiteral("Merkez Depo")});
  DepotManager(second).add_item(Depot{.name = QStringLiteral("Şube Depo")});
  const QString p3 = add_profile(db(), QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Üç"));
  DataManager third(db(), QStringLiteral("Üç"));
  DepotManager(third).add_item(Depot{.name = QStringLiteral("Görünmez")});

  // The branch names cover p1 only, so the row of p2 must get the fallback text. The third profile
  // is not listed, and its depot must not appear.
  AggregateDataManager boss(db(), {p1, p2}, {{p1, QStringLiteral("Merkez")}});
  DepotManager all(boss);
  auto list = all.get_all();
  ASSERT_EQ(list.size(), 2u);
  QMap<QString, QString> branch;
  for (const Depot& d : list) branch[d.name] = d._branch_name.value_or(QStringLiteral("<none>"));
  EXPECT_EQ(branch.value(QStringLiteral("Merkez Depo")), QStringLiteral("Merkez"));
  EXPECT_EQ(branch.value(QStringLiteral("Şube Depo")), QStringLiteral("Bilinmeyen Şube"));
  EXPECT_EQ(all.get_page().second, 2);
  // An ordinary manager leaves the branch empty, so the name marks rows read through a view of
  // several profiles.
  EXPECT_FALSE(DepotManager(*dm).get_all().front()._branch_name.has_value());

  EXPECT_THROW(all.add_item(Depot{.name = QStringLiteral("Yasak")}), core::ReadOnlyError);
  EXPECT_THROW(all.delete_item(list.front().id), core::ReadOnlyError);
  EXPECT_EQ(managertest::count(db(), "depots"), 3);
  // One event for each of the three adds, none for the two refused writes.
  EXPECT_EQ(events(db()).size(), 3);
}

TEST_F(BaseManagerDb, AccountManagerSeesOnlyItsAccount) {
  for (const char* acc : {"acc-1", "acc-2"}) {
    db().execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, 'cash')"),
                           {QString::fromLatin1(acc), p1, QString::fromLatin1(acc)});
  }
  int n = 0;
  // Two transactions for acc-1 and one for acc-2, so a missing filter would give three rows
  // instead of two.
  for (const char* acc : {"acc-1", "acc-1", "acc-2"}) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount) VALUES (%s, %s, %s, '2024-03-05', "
                       "'Income', 10, 'TRY', 10)"),
        {QStringLiteral("t%1").arg(++n), p1, QString::fromLatin1(acc)});
  }
  class TxManager : public BaseManager<FinancialTransaction> {
   public:
    using BaseManager<FinancialTransaction>::BaseManager;
    // Copies the amount column to the name the record uses. The flag stops the nested mapping call
    // from entering the hook again, as in StockManager.
    std::optional<FinancialTransaction> _custom_map_from_sql(const core::Row& row) override {
      if (inner_) return std::nullopt;
      core::Row renamed = row;
      renamed.insert(QStringLiteral("original_amount"), row.value(QStringLiteral("amount")));
      inner_ = true;
      auto r = _map_sql_to_dataclass(renamed);
      inner_ = false;
      return r;
    }
    bool inner_ = false;
  };
  // The part after "cash_transactions_" is the account id, so this manager is bound to acc-1 by
  // its key alone.
  TxManager one(*dm, QStringLiteral("cash_transactions_acc-1"));
  TxManager every(*dm, QStringLiteral("cash_accounts_all"));
  const auto list = one.get_all();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].account_id, QStringLiteral("acc-1"));
  EXPECT_EQ(list[0].transaction_date, QStringLiteral("05.03.2024"));
  EXPECT_DOUBLE_EQ(list[0].original_amount, 10.0);
  BaseManager<FinancialTransaction> plain(*dm, QStringLiteral("cash_transactions"));
  EXPECT_FALSE(plain.filter_account_id.has_value());
}

TEST_F(BaseManagerDb, FailingUpdateOrDeleteGivesFalseOrRaisesOnTheCallersCursor) {
  DepotManager depots(*dm);
  Depot d{.name = QStringLiteral("A")};
  depots.add_item(d);
  // 300 letters for a column of 100, so the server itself rejects the statement after the row has
  // been found.
  const ColumnMap too_long{{"name", QString(300, QLatin1Char('x'))}};  // VARCHAR(100)

  managertest::LogCapture log;
  // In its own transaction the failure ends as false and one log line. With the caller's cursor,
  // below, it must be thrown, or the caller would commit the depot added before it.
  EXPECT_FALSE(depots.update_item(d.id, too_long));
  EXPECT_EQ(log.count_containing(QStringLiteral("Update Item Error in depots: ")), 1);

  Depot other{.name = QStringLiteral("B")};
  EXPECT_THROW(db().transaction_scope([&](core::Cursor& cur) {
    depots.add_item(other, &cur);
    depots.update_item(d.id, too_long, &cur);
  }),
               core::DatabaseError);
  EXPECT_EQ(log.count_containing(QStringLiteral("Update Item Error in depots: ")), 2);
  EXPECT_FALSE(depots.find_by_id(other.id));
  EXPECT_EQ(depots.find_by_id(d.id)->name, QStringLiteral("A"));
  EXPECT_EQ(events(db()).size(), 1);
}

TEST_F(BaseManagerDb, RecordWithEmptyIdIsQueuedWithItsMappedColumns) {
  BaseManager<Category> categories(*dm, QStringLiteral("categories"));
  // The empty text replaces the id that would have been made by default.
  Category c{.name = QStringLiteral("Boş"), .id = QString()};
  categories.add_item(c);
  const auto ev = events(db());
  ASSERT_EQ(ev.size(), 1);
  EXPECT_EQ(ev[0].value("record_id"), QStringLiteral(""));
  // With no id the stored row can't be read back for the payload, so the image holds the mapped
  // columns in the record's order: no stamps, and the id last.
  EXPECT_EQ(ev[0].value("payload_json").toString(),
            QStringLiteral("{\"profile_id\": \"") + p1 + "\", \"before\": null, \"after\": {\"name\": \"Boş\", " +
                "\"profile_id\": \"" + p1 + "\", \"id\": \"\"}, \"meta\": {\"source\": \"BaseManager.add_item\"}}");
  EXPECT_EQ(managertest::count(db(), "categories"), 1);
}
