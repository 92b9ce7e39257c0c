/*
 * Checks the record structs of core::db without a database: the defaults they take when built,
 * their stamp and date texts, the reading of named cells from rows, and the conversion between
 * records and name-to-value maps. A table of cases builds one record per type, flattens it with
 * to_pairs and compares the pairs by name and type, while the later tests call from_map,
 * find_field and RowColumns directly. The patterns and comparison helpers at the top are shared,
 * since ids and stamps differ on every run and can be checked by form only.
 */
#include "core/records/records.h"
#include "core/records/row_columns.h"
#include "core/decimal.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <functional>

using namespace core::db;

namespace {

// Checks a record type's defaults by name: every field named here must read as given after a
// build with only the required fields; ids and stamps are checked by form.
struct DefaultsCase {
  // Used only in the trace, so that a failing field names its record type; nothing is looked up by
  // it.
  const char* type;
  // A function rather than a finished value, so the record, with its id and stamps, is made at the
  // moment its case is checked.
  std::function<OrderedValues()> build;
  // Compared by type as well as by value: 0.0 for a fee and 0 for a priority are not
  // interchangeable. A field that is not listed here goes unchecked, apart from the id and the
  // stamps.
  std::vector<std::pair<QString, QVariant>> expected;
  // Holds the names of the stamp fields the record must have, created_at before updated_at. Which
  // form the stamps take is decided by person_stamp.
  QStringList stamp_fields;  // "iso", "person" or none
  // True selects the form with a blank between date and time, false the one with a T. Of the cases
  // below only Person sets it.
  bool person_stamp = false;
};

// Version 4 only: the third group starts with 4 and the fourth with 8, 9, a or b. Upper-case
// digits or surrounding braces do not match.
const QRegularExpression kUuid(QStringLiteral(
    "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
// The fraction is either absent or exactly six digits long: 14:07:09 and 14:07:09.000007 match,
// 14:07:09.12 does not.
const QRegularExpression kIso(
    QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{6})?$"));
const QRegularExpression kPersonStamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));

// An invalid QVariant, which same() keeps apart from an empty text.
QVariant null() { return QVariant(); }
QVariant text(const char* s) { return QVariant(QString::fromUtf8(s)); }
// Keeps the document under its own metatype instead of turning it into text, because same()
// chooses the JSON comparison by that metatype.
QVariant json_cell(const nlohmann::ordered_json& j) { return QVariant::fromValue(j); }

template <class R>
OrderedValues pairs_of(const R& r) {
  return to_pairs(r);
}

// Equality that is strict about type. QVariant's own comparison converts between numbers, so an
// int 0 would equal a double 0.0; comparing the metatypes as well rules that out. JSON cells are
// compared as documents, and a null cell equals only another null cell, not an empty text.
bool same(const QVariant& a, const QVariant& b) {
  if (a.metaType() == QMetaType::fromType<nlohmann::ordered_json>() ||
      b.metaType() == QMetaType::fromType<nlohmann::ordered_json>()) {
    return variant_to_json(a) == variant_to_json(b) && a.metaType() == b.metaType();
  }
  if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
  return a.metaType() == b.metaType() && a == b;
}

// Each lambda sets only the fields it has to, so whatever else turns up in the pairs came from the
// struct itself. Designated initializers have to follow the order in which the members are
// declared, which also fixes the order of the names written here.
std::vector<DefaultsCase> default_cases() {
  using J = nlohmann::ordered_json;
  return {
      {"Category", [] { return pairs_of(Category{.name = "Bilezik"}); },
       {{"name", text("Bilezik")}, {"profile_id", text("")}}, {}},
      {"ProductDefinition", [] { return pairs_of(ProductDefinition{.product_name = "Yüzük"}); },
       {{"product_name", text("Yüzük")}, {"category", text("Altın")}, {"barcode", text("")},
        {"karat_purity", text("")}, {"workmanship_fee", 0.0}, {"workmanship_currency", text("TRY")},
        {"default_purchase_price", 0.0}, {"default_sale_price", 0.0},
        {"purchase_currency", text("TRY")}, {"sale_currency", text("TRY")},
        {"purchase_milyem", 1.0}, {"sale_milyem", 1.0}, {"is_active", true},
        {"default_weight_gr", 0.0}, {"stock_type", text("Product")}, {"profile_id", text("")},
        {"category_id", null()}},
       {"created_at", "updated_at"}},
      {"Depot", [] { return pairs_of(Depot{.name = "Merkez"}); },
       {{"name", text("Merkez")}, {"profile_id", text("")}}, {"created_at", "updated_at"}},
      {"StockItem",
       [] { return pairs_of(StockItem{.item_type = "Künye", .quantity = 2, .depot_name = "Merkez"}); },
       {{"item_type", text("Künye")}, {"quantity", 2.0}, {"depot_name", text("Merkez")},
        {"stock_type", text("Product")}, {"purchase_price_base", 0.0}, {"unique_barcode", text("")},
        {"quantity_gr", 0.0}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"StockMovement",
       [] {
         return pairs_of(StockMovement{.date = "05.03.2024 14:30", .item_type = "Product",
                                       .product_name = "Künye", .operation_type = "Giriş",
                                       .quantity = 1, .source = "A", .destination = "B",
                                       .description = "d"});
       },
       {{"user", text("Admin")}, {"profile_id", text("")}}, {"created_at"}},
      {"BarcodeHistory",
       [] { return pairs_of(BarcodeHistory{.barcode = "SYS-1", .product_type = "Künye", .gram = 2.5, .karat = "22"}); },
       {{"buy_date", text("")}, {"buy_from", text("")}, {"buy_price", 0.0}, {"buy_method", text("")},
        {"is_sold", false}, {"sell_date", text("")}, {"sell_to", text("")}, {"sell_price", 0.0},
        {"sell_method", text("")}, {"movements", json_cell(J::array())}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"CashAccount", [] { return pairs_of(CashAccount{.name = "Kasa"}); },
       {{"name", text("Kasa")}, {"type", text("cash")}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"CardAccount", [] { return pairs_of(CardAccount{.name = "Kasa"}); },
       {{"name", text("Kasa")}, {"type", text("card")}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"FinancialTransaction",
       [] {
         // Of the fields left unset, person_full_name and related_id come out as null, while
         // description and account_id come out as empty text. Code reading the pairs has to tell
         // the two apart.
         return pairs_of(FinancialTransaction{.transaction_date = "05.03.2024", .transaction_type = "Income",
                                              .original_amount = 10, .currency = "TRY", .base_amount = 1});
       },
       {{"description", text("")}, {"person_full_name", null()}, {"related_id", null()},
        {"account_id", text("")}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"ScheduledTransaction",
       [] {
         return pairs_of(ScheduledTransaction{.due_date = "05.03.2024", .transaction_type = "Expense",
                                              .amount = 5, .currency = "EUR", .description = "kira",
                                              .target = "Kasa"});
       },
       {{"person_full_name", null()}, {"status", text("Pending")}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"Sale",
       [] {
         return pairs_of(Sale{.sale_date = "05.03.2024", .customer_full_name = "Ali",
                              .products_sold = J::array(), .total_amount = 3, .currency = "TRY",
                              .payment_method = "Nakit"});
       },
       {{"profile_id", text("")}, {"person_id", text("")}}, {"created_at", "updated_at"}},
      {"TaxDefinition", [] { return pairs_of(TaxDefinition{.name = "KDV", .rate = 20, .type = "percent"}); },
       {{"country", null()}, {"active", true}, {"profile_id", text("")}}, {"created_at", "updated_at"}},
      {"TaxProfile", [] { return pairs_of(TaxProfile{.name = "Standart"}); },
       {{"description", text("")}, {"profile_id", text("")}}, {"created_at", "updated_at"}},
      {"TaxProfileItem", [] { return pairs_of(TaxProfileItem{.tax_profile_id = "p", .tax_id = "t"}); },
       {{"priority", 0}, {"enabled_by_default", true}, {"profile_id", text("")}},
       {"created_at", "updated_at"}},
      {"TaxApplication",
       [] {
         return pairs_of(TaxApplication{.source_table = "sales", .source_id = "s", .subtotal = 1,
                                        .tax_total = 0.2, .grand_total = 1.2, .currency = "TRY"});
       },
       {{"snapshot_json", json_cell(J::object())}, {"profile_id", text("")}}, {"created_at"}},
      {"Person", [] { return pairs_of(Person{.full_name = "Ayşe"}); },
       {{"phone_number", text("")}, {"address", text("")}, {"notes", text("")}, {"profile_id", text("")}},
       {"created_at", "updated_at"}, true},
      {"DebtRecord",
       [] {
         // The currency defaults to EUR here, unlike the three currencies of ProductDefinition,
         // which default to TRY. Unset dates are null, where RepairRecord and BarcodeHistory use
         // an empty text.
         return pairs_of(DebtRecord{.record_type = "Receivable", .person_full_name = "Ali",
                                    .transaction_date = "05.03.2024", .debt_type = "Cash"});
       },
       {{"original_amount", 0.0}, {"currency", text("EUR")}, {"total_amount_base", 0.0},
        {"product_type", null()}, {"product_quantity", 0.0}, {"description", text("")},
        {"status", text("Active")}, {"paid_amount_base", 0.0}, {"paid_quantity", 0.0},
        {"due_date", null()}, {"is_paid", false}, {"payment_date", null()}, {"profile_id", text("")},
        {"person_id", text("")}},
       {"created_at", "updated_at"}},
      {"CustomerHistoryEvent",
       [] {
         return pairs_of(CustomerHistoryEvent{.person_full_name = "Ali", .event_date = "05.03.2024 10:00",
                                              .event_type = "Satış", .description = "x"});
       },
       {{"debt_original", 0.0}, {"credit_original", 0.0}, {"currency", null()}, {"related_id", null()},
        {"transaction_amount", 0.0}, {"profile_id", text("")}, {"person_id", text("")}},
       {"created_at"}},
      {"RepairRecord",
       [] {
         return pairs_of(RepairRecord{.customer_full_name = "Ali", .product_description = "Kolye",
                                      .complaint_request = "Kilit", .receipt_date = "05.03.2024"});
       },
       {{"estimated_fee", 0.0}, {"fee_currency", text("EUR")}, {"status", text("Received")},
        {"delivery_date", text("")}, {"notes", text("")}, {"profile_id", text("")}, {"person_id", text("")}},
       {"created_at", "updated_at"}},
      {"ServiceDefinition", [] { return pairs_of(ServiceDefinition{.name = "Kaplama"}); },
       {{"custom_columns", QStringList()},
        {"stages", QStringList{"Alindi", "Islemde", "Hazir", "Teslim Edildi"}},
        {"profile_id", text("")}},
       {}},
      {"ServiceJob",
       [] {
         // This type has no created_at or updated_at, so its list of stamps is empty. Its
         // start_date defaults to the current day written as dd.MM.yyyy.
         return pairs_of(ServiceJob{.service_def_id = "d", .customer_name = "Ali", .description = "x",
                                    .status = "Alindi", .fee = 1, .currency = "TRY"});
       },
       {{"dynamic_data", json_cell(J::object())},
        {"start_date", QVariant(QDate::currentDate().toString("dd.MM.yyyy"))},
        {"delivery_date", text("")}, {"profile_id", text("")}},
       {}},
  };
}

}  // namespace

TEST(RecordDefaults, EveryTypeBuiltWithRequiredFieldsOnly) {
  const auto cases = default_cases();
  // The number and the table change together: a case added or dropped above needs a new count
  // here.
  ASSERT_EQ(cases.size(), 21u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const OrderedValues got = c.build();
    // An empty optional means that the record has no such field. A field that exists but is null
    // gives an optional holding an invalid QVariant, so has_value() tests presence and not
    // content.
    auto lookup = [&](const QString& name) -> std::optional<QVariant> {
      for (const auto& [k, v] : got) if (k == name) return v;
      return std::nullopt;
    };
    for (const auto& [name, want] : c.expected) {
      SCOPED_TRACE(name.toStdString());
      auto have = lookup(name);
      // Ends the test instead of going on, because the next line dereferences the optional.
      ASSERT_TRUE(have.has_value());
      EXPECT_TRUE(same(*have, want)) << have->toString().toStdString() << " vs " << want.toString().toStdString();
    }
    auto id = lookup("id");
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(kUuid.match(id->toString()).hasMatch()) << id->toString().toStdString();
    QStringList stamps;
    // Gathers the stamps in a fixed order, so the comparison also catches one that should not be
    // there: for ServiceDefinition the list has to stay empty.
    for (const char* s : {"created_at", "updated_at"}) if (lookup(s)) stamps << s;
    EXPECT_EQ(stamps, c.stamp_fields);
    for (const QString& s : stamps) {
      const auto& re = c.person_stamp ? kPersonStamp : kIso;
      EXPECT_TRUE(re.match(lookup(s)->toString()).hasMatch()) << lookup(s)->toString().toStdString();
    }
  }
}

TEST(RecordDefaults, FreshIdsAndIndependentContainers) {
  // Equal in everything given, so only an id drawn anew for each instance can tell the two apart.
  const Category a{.name = "x"};
  const Category b{.name = "x"};
  EXPECT_NE(a.id, b.id);
  // 32 hexadecimal digits and 4 hyphens, with no braces around them.
  EXPECT_EQ(a.id.size(), 36);

  BarcodeHistory h1{.barcode = "1", .product_type = "p", .gram = 1, .karat = "22"};
  // The first record is changed before the second is built. A default kept in storage common to
  // both would bring this entry into h2.
  h1.movements.push_back({{"type", "IN"}});
  BarcodeHistory h2{.barcode = "2", .product_type = "p", .gram = 1, .karat = "22"};
  EXPECT_TRUE(h2.movements.empty());
  EXPECT_TRUE(BarcodeHistory{}.movements.empty());

  ServiceDefinition s1{.name = "a"};
  // Changes a text and the length, leaving s1 with three stages that begin with Yeni. The next
  // definition must still get all four defaults.
  s1.stages[0] = "Yeni";
  s1.stages.removeLast();
  ServiceDefinition s2{.name = "b"};
  EXPECT_EQ(s2.stages, default_service_stages());
  EXPECT_EQ(s2.stages.size(), 4);

  TaxApplication t1{.source_table = "s", .source_id = "1", .subtotal = 0, .tax_total = 0,
                    .grand_total = 0, .currency = "TRY"};
  // Indexing an object by an unknown key adds the key, so t1 now holds one entry while t2 must
  // start empty.
  t1.snapshot_json["k"] = 1;
  TaxApplication t2 = TaxApplication{};
  EXPECT_TRUE(t2.snapshot_json.empty());
}

// The microseconds are a separate argument because QTime resolves only milliseconds. They are
// padded to six digits, so 7 becomes .000007 and 120000 becomes .120000, while 0 drops the point
// as well.
TEST(RecordStamps, FractionOnlyWhenMicrosecondsNonZero) {
  const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
  EXPECT_EQ(iso_stamp(t, 0), "2024-03-05T14:07:09");
  EXPECT_EQ(iso_stamp(t, 120000), "2024-03-05T14:07:09.120000");
  EXPECT_EQ(iso_stamp(t, 7), "2024-03-05T14:07:09.000007");
}

// The hand-written stamp and display date give Qt's own texts for those formats, at the edges of
// the four-digit years too; no value stays empty and text stays as it is.
TEST(RecordStamps, StampAndDisplayDateMatchQtFormats) {
  // A leap day, a time with 999 milliseconds that must be cut and not rounded up, years with fewer
  // than four digits, a year before the common era, a five-digit year and an invalid moment.
  const std::vector<QDateTime> moments = {
      QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)),    QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
      QDateTime(QDate(1, 1, 1), QTime(1, 2, 3)),        QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0)),
      QDateTime(QDate(999, 7, 4), QTime(9, 5, 7)),      QDateTime(QDate(-44, 3, 15), QTime(10, 0, 0)),
      QDateTime(QDate(10000, 1, 1), QTime(0, 0, 0)),    QDateTime(),
  };
  for (const QDateTime& moment : moments) {
    SCOPED_TRACE(moment.toString(Qt::ISODate).toStdString());
    // The expected text is computed by Qt on the spot, so the odd years need no literals. For the
    // invalid moment Qt gives an empty text, and so must both functions.
    EXPECT_EQ(stamp_text(QVariant(moment)), moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(display_date_text(moment.date()), moment.date().toString(QStringLiteral("dd.MM.yyyy")));
  }
  EXPECT_EQ(stamp_text(QVariant()), QString());
  EXPECT_EQ(stamp_text(QVariant(QStringLiteral("2024-01-02T03:04:05"))), QStringLiteral("2024-01-02T03:04:05"));
}

// Named cells of rows of one shape, of rows built apart with equal key texts, of rows missing a
// column or holding more: each as a lookup by name would find it.
TEST(RowColumnsTest, CellsAsLookupsByNameFindThem) {
  // Copies of this row share its keys and differ only under b, which becomes 20, 21 and 22.
  const core::Row prototype{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}};
  std::vector<core::Row> rows;
  for (int i = 0; i < 3; ++i) {
    core::Row row = prototype;
    row[QStringLiteral("b")] = 20 + i;
    rows.push_back(row);
  }
  rows.push_back(core::Row{{QString::fromLatin1("a"), 7}, {QString::fromLatin1("b"), 8}, {QString::fromLatin1("c"), 9}});
  rows.push_back(core::Row{{QStringLiteral("a"), 4}, {QStringLiteral("c"), 6}});
  // Holds three cells like the prototype, but c is gone and bb has come in, so the number of cells
  // alone does not tell the shape of a row.
  rows.push_back(core::Row{{QStringLiteral("a"), 5}, {QStringLiteral("b"), 50}, {QStringLiteral("bb"), 0}});
  // The first shape returns after the odd ones, and an empty row follows: nothing learned from one
  // row may be carried wrongly to the next.
  rows.push_back(rows.front());
  rows.push_back(core::Row());
  // One reader serves all the rows. It asks in an order other than that of the keys, and z occurs
  // in none of the rows.
  core::db::RowColumns columns({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("z")});
  for (const core::Row& row : rows) {
    const std::vector<const QVariant*>& cells = columns.read(row);
    ASSERT_EQ(cells.size(), 3U);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const QString name = QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("z")}.at(static_cast<qsizetype>(i));
      SCOPED_TRACE(name.toStdString());
      EXPECT_EQ(cells[i] != nullptr, row.contains(name));
      // For an absent column the pointer is null, and cell_value has to turn that into the same
      // invalid QVariant that a lookup by name gives.
      EXPECT_EQ(core::db::cell_value(cells[i]), row.value(name));
    }
  }
}

// Each case holds a metatype id, whether it counts as an integer and whether it counts as a
// character. The three 8-bit char types are characters and not integers; bool, double, QString and
// Char16 are neither.
TEST(RecordValueKinds, IntegerAndCharTypesAreApart) {
  const std::vector<std::tuple<int, bool, bool>> cases{
      {QMetaType::Int, true, false},       {QMetaType::UInt, true, false},
      {QMetaType::LongLong, true, false},  {QMetaType::ULongLong, true, false},
      {QMetaType::Long, true, false},      {QMetaType::ULong, true, false},
      {QMetaType::Short, true, false},     {QMetaType::UShort, true, false},
      {QMetaType::Char, false, true},      {QMetaType::SChar, false, true},
      {QMetaType::UChar, false, true},     {QMetaType::Bool, false, false},
      {QMetaType::Double, false, false},   {QMetaType::QString, false, false},
      {QMetaType::Char16, false, false},
  };
  for (const auto& [id, integer, character] : cases) {
    SCOPED_TRACE(QMetaType(id).name());
    EXPECT_EQ(is_integer_type(id), integer);
    EXPECT_EQ(is_char_type(id), character);
  }
}

// Position counts as well as name, as the read of d[1] shows: a type's own fields come first, then
// the id, the profile and the stamps.
TEST(RecordFields, PersonToDictOrder) {
  const Person p{.full_name = "Ayşe"};
  const OrderedValues d = p.to_dict();
  QStringList names;
  for (const auto& [k, v] : d) names << k;
  EXPECT_EQ(names, (QStringList{"full_name", "phone_number", "address", "notes", "id", "profile_id",
                                "created_at", "updated_at"}));
  EXPECT_EQ(d[1].second.toString(), "");
}

TEST(RecordFields, FromMapRefusesUnknownAndMissingNames) {
  EXPECT_THROW(from_map<Category>({{"name", "a"}, {"colour", "red"}}), core::ValidationError);
  // Refused because depot_name is left out and has no default to fall back on.
  EXPECT_THROW(from_map<StockItem>({{"item_type", "a"}, {"quantity", 1}}), core::ValidationError);
  const Category c = from_map<Category>({{"name", "a"}, {"_branch_name", "Şube 1"}});
  EXPECT_EQ(c.name, "a");
  EXPECT_EQ(c._branch_name, std::optional<QString>("Şube 1"));
  // The branch name is accepted on the way in, but to_map leaves it out even when it is set.
  EXPECT_FALSE(to_map(c).contains("_branch_name"));
  EXPECT_FALSE(Category{.name = "x"}._branch_name.has_value());
}

TEST(RecordFields, FromMapConvertsRowValues) {
  const auto item = from_map<TaxProfileItem>({{"tax_profile_id", "p"},
                                              {"tax_id", "t"},
                                              {"priority", "7.9"},
                                              {"enabled_by_default", " 1 "}});
  // The text 7.9 is cut to 7, not rounded to 8.
  EXPECT_EQ(item.priority, 7);
  EXPECT_TRUE(item.enabled_by_default);
  const auto def = from_map<TaxDefinition>({{"name", "KDV"},
                                            {"rate", QVariant::fromValue(core::Decimal::from_string("12.50"))},
                                            {"type", "percent"},
                                            {"active", "TRUE"},
                                            {"country", QVariant()}});
  EXPECT_DOUBLE_EQ(def.rate, 12.5);
  // Upper-case TRUE does not switch the flag on, although a 1 with blanks around it did above.
  EXPECT_FALSE(def.active);
  EXPECT_FALSE(def.country.has_value());
  // A decimal comma is an error here; it is not read as 1 or replaced by a default.
  EXPECT_THROW(from_map<TaxDefinition>({{"name", "KDV"}, {"rate", "1,5"}, {"type", "x"}}),
               core::ValidationError);

  const auto depot = from_map<Depot>({{"name", "Merkez"},
                                      {"created_at", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120))},
                                      {"updated_at", QDate(2024, 3, 6)}});
  // A date and time from a row is written with a blank and loses its 120 milliseconds, whereas a
  // fresh stamp has a T. A plain date gets no time added.
  EXPECT_EQ(depot.created_at, "2024-03-05 14:07:09");
  EXPECT_EQ(depot.updated_at, "2024-03-06");

  const auto hist = from_map<BarcodeHistory>({{"barcode", "1"}, {"product_type", "p"}, {"gram", 1},
                                              {"karat", "22"},
                                              {"movements", R"([{"type": "IN", "qty": 1}])"}});
  ASSERT_TRUE(hist.movements.is_array());
  EXPECT_EQ(hist.movements[0]["type"], "IN");
  const auto def2 = from_map<ServiceDefinition>({{"name", "x"}, {"stages", R"(["A", "B"])"}});
  EXPECT_EQ(def2.stages, (QStringList{"A", "B"}));
  // A text that is no JSON is kept as it came.
  const auto job = from_map<ServiceJob>({{"service_def_id", "d"}, {"customer_name", "c"}, {"description", "x"},
                                         {"status", "s"}, {"fee", 1}, {"currency", "TRY"},
                                         {"dynamic_data", "not json"}});
  // The result is a JSON string and not an object, so code that reads dynamic_data by key has to
  // check its kind first.
  EXPECT_EQ(job.dynamic_data, nlohmann::ordered_json("not json"));
}

TEST(RecordFields, FromMapMakesAFreshIdAndStampOnlyForWhatTheValuesLeaveOut) {
  // The lists follow the order of the fields, which is why start_date stands before id for
  // ServiceJob.
  EXPECT_EQ(detail::fresh_default_fields<CustomerHistoryEvent>(), (std::vector<QString>{"id", "created_at"}));
  EXPECT_EQ(detail::fresh_default_fields<Person>(), (std::vector<QString>{"id", "created_at", "updated_at"}));
  EXPECT_EQ(detail::fresh_default_fields<ServiceJob>(), (std::vector<QString>{"start_date", "id"}));

  const QVariantMap stored{{"person_full_name", "Ayşe"}, {"event_date", "05.03.2024 10:15"}, {"event_type", "Nakit"},
                           {"description", ""}, {"id", "e-1"}, {"created_at", "2024-03-05T10:15:00"}};
  // The map gives both the id and the stamp, so both must come through unchanged, the T included.
  const auto event = from_map<CustomerHistoryEvent>(stored);
  EXPECT_EQ(event.id, "e-1");
  EXPECT_EQ(event.created_at, "2024-03-05T10:15:00");

  // A value left out still gets its fresh default, and records built afterwards do as well.
  QVariantMap without_stamp = stored;
  without_stamp.remove("created_at");
  const auto stamped = from_map<CustomerHistoryEvent>(without_stamp);
  EXPECT_EQ(stamped.id, "e-1");
  EXPECT_TRUE(kIso.match(stamped.created_at).hasMatch()) << stamped.created_at.toStdString();
  QVariantMap without_id = stored;
  without_id.remove("id");
  const auto fresh = from_map<CustomerHistoryEvent>(without_id);
  EXPECT_TRUE(kUuid.match(fresh.id).hasMatch()) << fresh.id.toStdString();
  EXPECT_EQ(fresh.created_at, "2024-03-05T10:15:00");
  // Built directly after several from_map calls: whatever those do to avoid making unneeded ids
  // and stamps must not last beyond the call.
  const CustomerHistoryEvent made{.person_full_name = "Ayşe", .event_date = "", .event_type = "", .description = ""};
  EXPECT_TRUE(kUuid.match(made.id).hasMatch());
  EXPECT_TRUE(kIso.match(made.created_at).hasMatch());

  const auto job = from_map<ServiceJob>({{"service_def_id", "s"}, {"customer_name", "Ali"}, {"description", ""},
                                         {"status", "Yeni"}, {"fee", 0}, {"currency", "TRY"}, {"id", "j-1"}});
  EXPECT_EQ(job.id, "j-1");
  // Only the form is checked, so the test does not depend on the day it runs.
  EXPECT_TRUE(QRegularExpression("^\\d{2}\\.\\d{2}\\.\\d{4}$").match(job.start_date).hasMatch())
      << job.start_date.toStdString();
}

TEST(RecordFields, ColumnsDifferingFromNames) {
  // A dash means that the field has no column name of its own, and also that no field was found;
  // the last check therefore looks at the pointer itself. A dash does not promise a column named
  // like the field: the sales table in the schema tests has no person_id.
  auto column = [](const auto* f) { return f && f->column ? QString::fromLatin1(f->column) : QString("-"); };
  EXPECT_EQ(column(find_field<ProductDefinition>("product_name")), "name");
  EXPECT_EQ(column(find_field<ProductDefinition>("barcode")), "barcode_header");
  EXPECT_EQ(column(find_field<ProductDefinition>("category")), "-");
  EXPECT_EQ(column(find_field<StockItem>("item_type")), "item_type_name");
  EXPECT_EQ(column(find_field<StockItem>("depot_name")), "-");
  EXPECT_EQ(column(find_field<FinancialTransaction>("original_amount")), "amount");
  EXPECT_EQ(column(find_field<FinancialTransaction>("related_id")), "related_record_id");
  EXPECT_EQ(column(find_field<Sale>("products_sold")), "products_json");
  EXPECT_EQ(column(find_field<Sale>("person_id")), "-");
  EXPECT_EQ(column(find_field<DebtRecord>("debt_type")), "debt_category");
  EXPECT_EQ(column(find_field<DebtRecord>("product_type")), "product_name");
  EXPECT_EQ(column(find_field<RepairRecord>("person_id")), "-");
  EXPECT_EQ(column(find_field<ServiceDefinition>("stages")), "stages_json");
  EXPECT_EQ(column(find_field<ServiceJob>("dynamic_data")), "dynamic_data_json");
  EXPECT_EQ(find_field<Category>("nope"), nullptr);
}
