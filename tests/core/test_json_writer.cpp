/*
 * Pins the exact text the JSON writers produce and the values that parsing and the QVariant
 * conversions give back. Input is an ordered_json built in place, a Qt value sent through
 * from_variant, or raw text sent through parse; the result is then compared with a literal, or an
 * EncodingError is expected. The layouts differ on purpose: compact keeps key order and puts a
 * space after separators, indented uses four spaces per level, and canonical sorts keys and drops
 * the spaces.
 */
#include "core/decimal.h"
#include "core/json_writer.h"

#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace json = core::json;
using json::ordered_json;

namespace {

TEST(JsonWriterTest, CompactKeepsOrderAndWritesNonAsciiRaw) {
  ordered_json v = ordered_json::object();
  v["b"] = 1;
  v["a"] = "Satış";
  // 1 and 2.0 side by side show that a double keeps its fraction, so integers and doubles stay
  // distinct in the text.
  v["list"] = ordered_json::array({1, 2.0, nullptr, true});
  v["empty_obj"] = ordered_json::object();
  v["empty_list"] = ordered_json::array();
  EXPECT_EQ(json::dumps_compact(v),
            "{\"b\": 1, \"a\": \"Satış\", \"list\": [1, 2.0, null, true], \"empty_obj\": {}, \"empty_list\": []}");
}

struct FloatCase {
  double value;
  const char* text;
};

// The rows fix where exponent form starts: 0.0001 and 1e15 are still plain, 1e-05 and 1e16 are
// not. Whole values get ".0", negative zero keeps its sign, and 0.1 + 0.2 needs all 17 digits to
// read back as the same double.
TEST(JsonWriterTest, FloatsInShortestForm) {
  const std::vector<FloatCase> cases = {
      {1.0, "1.0"},           {0.1, "0.1"},
      {1e-05, "1e-05"},       {0.0001, "0.0001"},
      {1e16, "1e+16"},        {1e15, "1000000000000000.0"},
      {-0.0, "-0.0"},         {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},     {0.1 + 0.2, "0.30000000000000004"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {1.2345e-7, "1.2345e-07"}, {-2.5, "-2.5"},
      {1234.5, "1234.5"},     {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::format_double(c.value), c.text) << c.text;
}

TEST(JsonWriterTest, StringEscapes) {
  EXPECT_EQ(json::quote("a\"b\\c\n\r\t\b\f"), "\"a\\\"b\\\\c\\n\\r\\t\\b\\f\"");
  EXPECT_EQ(json::quote(std::string("\x01\x1f", 2)), "\"\\u0001\\u001f\"");
  EXPECT_EQ(json::quote("/\x7f"), "\"/\x7f\"");       // slash and DEL unescaped
  EXPECT_EQ(json::quote("ğİ"), "\"ğİ\"");
  // The second argument asks for pure ASCII output; without it the same letters stay raw.
  EXPECT_EQ(json::quote("ğİ", true), "\"\\u011f\\u0130\"");
  // 0x1F600 - 0x10000 = 0xF600; its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give
  // de00.
  EXPECT_EQ(json::quote("\xF0\x9F\x98\x80", true), "\"\\ud83d\\ude00\"");  // U+1F600 as a pair
}

TEST(JsonWriterTest, IndentedLayout) {
  ordered_json v = ordered_json::object();
  // A braced list of pairs that start with a string is built as an object, so the middle item is
  // {"x": []}. Empty containers stay on one line at any depth shown here.
  v["a"] = ordered_json::array({1, ordered_json{{"x", ordered_json::array()}}, ordered_json::object()});
  v["b"] = ordered_json::object();
  v["ç"] = "ü";
  EXPECT_EQ(json::dumps_indented(v),
            "{\n"
            "    \"a\": [\n"
            "        1,\n"
            "        {\n"
            "            \"x\": []\n"
            "        },\n"
            "        {}\n"
            "    ],\n"
            "    \"b\": {},\n"
            "    \"ç\": \"ü\"\n"
            "}");
  EXPECT_EQ(json::dumps_indented(ordered_json::array()), "[]");
  EXPECT_EQ(json::dumps_indented(ordered_json{{"language", "EN"}}), "{\n    \"language\": \"EN\"\n}");
}

// By code point the order is 1 (0x31), Z (0x5A), _ (0x5F), a (0x61), b, then ı. The object inside
// the array is sorted too, so c comes before d.
TEST(JsonWriterTest, CanonicalSortsByCodePointAtEveryLevel) {
  ordered_json inner = ordered_json::object();
  inner["d"] = 1;
  inner["c"] = 2;
  ordered_json v = ordered_json::object();
  v["b"] = "İ";
  v["a"] = ordered_json::array({inner});
  v["_x"] = true;
  v["Z"] = nullptr;
  v["1"] = 0.5;
  v["ı"] = 1;  // U+0131 sorts after every ASCII key
  EXPECT_EQ(json::dumps_canonical(v),
            "{\"1\":0.5,\"Z\":null,\"_x\":true,\"a\":[{\"c\":2,\"d\":1}],\"b\":\"İ\",\"ı\":1}");
}

TEST(JsonWriterTest, VariantToJson) {
  QVariantMap row;
  // A Decimal is written as a string, which keeps the trailing zero of 12.50.
  row[QStringLiteral("amount")] = QVariant::fromValue(core::Decimal::from_string(QStringLiteral("12.50")));
  row[QStringLiteral("count")] = qint64(3);
  row[QStringLiteral("rate")] = 1.0;
  row[QStringLiteral("name")] = QStringLiteral("Çeyrek");
  row[QStringLiteral("none")] = QVariant();
  row[QStringLiteral("ok")] = true;
  row[QStringLiteral("day")] = QDate(2024, 3, 5);
  // The 250 milliseconds come out as six digits of microseconds, .250000.
  row[QStringLiteral("at")] = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0, 250));
  row[QStringLiteral("tags")] = QVariantList{1, QStringLiteral("x")};
  EXPECT_EQ(json::dumps_canonical(json::from_variant(row)),
            "{\"amount\":\"12.50\",\"at\":\"2024-03-05T14:30:00.250000\",\"count\":3,\"day\":\"2024-03-05\","
            "\"name\":\"Çeyrek\",\"none\":null,\"ok\":true,\"rate\":1.0,\"tags\":[1,\"x\"]}");
  // A type with no JSON form throws instead of turning into null or an empty text.
  EXPECT_THROW(json::from_variant(QVariant::fromValue(QSize(1, 2))), json::EncodingError);
  EXPECT_EQ(json::dumps_compact(json::from_variant(QVariant(QString()))), "\"\"");  // a null text is still text
  // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer, so it has to stay unsigned
  // all the way to the text.
  EXPECT_EQ(json::dumps_compact(json::from_variant(QVariantList{-5, quint64(18446744073709551615ULL), 2.5f})),
            "[-5, 18446744073709551615, 2.5]");
}

TEST(JsonWriterTest, JsonToVariantAndParse) {
  const auto v = json::parse(std::string(R"({"b": [1, 2.5, "ş"], "a": null, "big": 18446744073709551615})"));
  const QVariant q = json::to_variant(v);
  const QVariantMap m = q.toMap();
  EXPECT_TRUE(m.value(QStringLiteral("a")).isNull());
  const QVariantList list = m.value(QStringLiteral("b")).toList();
  // Fatal on a wrong size, because the lines below index the list.
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].metaType().id(), QMetaType::LongLong);
  EXPECT_EQ(list[1].toDouble(), 2.5);
  EXPECT_EQ(list[2].toString(), QStringLiteral("ş"));
  EXPECT_EQ(m.value(QStringLiteral("big")).toULongLong(), 18446744073709551615ULL);
  // Parsing keeps member order.
  EXPECT_EQ(json::dumps_compact(v), R"({"b": [1, 2.5, "ş"], "a": null, "big": 18446744073709551615})");
  // A byte order mark before the value is refused, not skipped.
  EXPECT_THROW(json::parse(std::string("\xEF\xBB\xBF{}")), json::EncodingError);
  EXPECT_THROW(json::parse(std::string("{nope")), json::EncodingError);
}

// The library stops at a NUL as at the end of the text; nothing after the value is let pass.
TEST(JsonWriterTest, ParseRefusesAnythingAfterTheValue) {
  // The explicit lengths carry the NUL into the string. Without them the text would end at the NUL
  // and leave a complete, valid value.
  for (const std::string& text : {std::string("{\"a\":1}\0{\"b\":", 13), std::string("[] \0", 4),
                                  std::string("{} x"), std::string("1 2")})
    EXPECT_THROW(json::parse(text), json::EncodingError) << text;
  try {
    // EXPECT_THROW cannot look at the message, hence the try block. {"a":1} fills offsets 0 to 6,
    // so the extra data starts at char 7 counted from zero, which is column 8 counted from one.
    json::parse(QByteArray("{\"a\":1}\0{\"b\":", 13));
    ADD_FAILURE() << "read";
  } catch (const json::EncodingError& error) {
    EXPECT_STREQ(error.what(), "Extra data: line 1 column 8 (char 7)");
  }
  // Whitespace on either side of the value is not extra data.
  EXPECT_EQ(json::dumps_compact(json::parse(std::string(" {\"a\": 1}\t\r\n "))), R"({"a": 1})");
}

// A string is returned without quotes and untrimmed, null gives an empty text, and other values
// give their JSON text, with containers in the compact layout.
TEST(JsonWriterTest, ValueText) {
  EXPECT_EQ(json::value_text(ordered_json("Çeyrek ")), QStringLiteral("Çeyrek "));
  EXPECT_TRUE(json::value_text(ordered_json()).isEmpty());
  EXPECT_EQ(json::value_text(ordered_json(1.0)), QStringLiteral("1.0"));
  EXPECT_EQ(json::value_text(ordered_json(false)), QStringLiteral("false"));
  EXPECT_EQ(json::value_text(ordered_json::parse(R"({"a": [1, "ş"]})")), QStringLiteral(R"({"a": [1, "ş"]})"));
}

}  // namespace
