// JSON held in stored texts: one whole value with at most JSON's own white space around it, or a
// plain text; integers past 64 bits read back as the number they were.

#include "core/stored_json.h"

#include "core/bounded_json.h"
#include "core/json_writer.h"
#include "core/records/record.h"
#include "support/stored_text_tails.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <string>

namespace {

using Json = nlohmann::ordered_json;

const std::string kRecord = R"({"main_desc": "2 Çeyrek", "main_qty": 2.0})";

using storedtails::Tail;

TEST(StoredJson, OnlyJsonsOwnWhiteSpaceMayFollowTheValue) {
  for (const Tail& tail : storedtails::foreign_tails()) {
    SCOPED_TRACE(tail.name);
    EXPECT_FALSE(core::stored_json::read(kRecord + tail.text));
    EXPECT_FALSE(core::stored_json::read(QString::fromStdString(kRecord + tail.text)));
  }
  const auto spaced = core::stored_json::read(" \t\r\n" + kRecord + " \t\r\n");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(core::json::dumps_compact(*spaced), kRecord);
}

TEST(StoredJson, PlainTexts) {
  const std::string plain[] = {"", "Nakit tahsilat", R"({"main_desc": "x")", "{not json}", "\xEF\xBB\xBF[1]",
                               std::string(65, '[') + std::string(65, ']')};
  for (const std::string& text : plain) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(core::stored_json::read(text));
  }
  const auto list = core::stored_json::read(std::string("[1, \"ş\", null]"));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, Json::array({1, "ş", nullptr}));
}

TEST(StoredJson, IntegersPastSixtyFourBitsKeepTheirDigits) {
  const std::string text =
      R"({"id": 123456789012345678901234567890, "neg": -98765432109876543210, "top": 18446744073709551615, )"
      R"("gram": 1.5})";
  const auto read = core::stored_json::read(text);
  ASSERT_TRUE(read);
  EXPECT_TRUE(core::bounded_json::is_big_integer((*read)["id"]));
  EXPECT_EQ(core::bounded_json::big_integer_digits((*read)["neg"]), "-98765432109876543210");
  EXPECT_EQ(core::json::dumps_compact(*read), text);

  // A record's JSON field written back holds the same digits.
  Json field;
  core::db::variant_to_value(QVariant(QString::fromStdString(text)), field, "field");
  EXPECT_EQ(core::json::dumps_compact(field), text);
  // And a field whose text carries a tail stays that text.
  core::db::variant_to_value(QVariant(QString::fromStdString(kRecord + "\f")), field, "field");
  EXPECT_EQ(field, Json(kRecord + "\f"));
}

}  // namespace
