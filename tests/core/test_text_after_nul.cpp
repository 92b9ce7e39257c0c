// JSON text ends at its value: readers that meet a NUL after it (where the library would stop
// reading) refuse the text, or keep it as text where a text is a value of its own.
#include "core/records/record.h"
#include "core/sync/sync_pull_reply.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <string>

namespace {

using Json = nlohmann::ordered_json;

TEST(TextAfterNul, RecordJsonFieldTakesOnlyWholeJsonText) {
  struct Case {
    std::string text;
    Json expected;
  };
  const Case cases[] = {
      {R"({"a": 1})", Json{{"a", 1}}},
      {" [1, \"ş\"] \n", Json::array({1, "ş"})},
      {"not json", Json("not json")},
      {std::string("{\"a\":1}\0{\"b\":", 13), Json(std::string("{\"a\":1}\0{\"b\":", 13))},
      {std::string("[] \0", 4), Json(std::string("[] \0", 4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Json out;
    core::db::variant_to_value(QVariant(QString::fromStdString(c.text)), out, "field");
    EXPECT_EQ(out, c.expected);
  }
}

TEST(TextAfterNul, PullReplyIsUnreadable) {
  const std::string reply = R"({"status": "ok", "events": [{"id": 5, "table_name": "persons"}]})";
  const auto whole = core::sync_pull::read_pull_reply(reply + " \n", 0, 10);
  EXPECT_TRUE(whole.readable);
  EXPECT_EQ(whole.events.size(), 1u);
  const auto cut = core::sync_pull::read_pull_reply(reply + std::string("\0{\"events\": [", 14), 0, 10);
  EXPECT_FALSE(cut.readable);
  EXPECT_TRUE(cut.events.empty());
  EXPECT_EQ(cut.problem, QStringLiteral("Extra data: line 1 column 65 (char 64)"));
}

}  // namespace
