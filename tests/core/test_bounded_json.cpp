/*
 * Checks how the bounded JSON reader and writer treat byte caps, nesting depth, malformed text,
 * stray NULs, integers past 64 bits, repeated keys and unusual files. Small builders make texts of
 * a chosen depth or width, which go to the parser, and the outcome is judged as a value, as
 * RefusedInput for input beyond a limit, or as InvalidInput for bad JSON. The text tests share no
 * state, so their order does not matter. The file tests work in a temporary directory that their
 * fixture creates anew for each test.
 */
#include "core/bounded_json.h"

#include "core/json_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace bj = core::bounded_json;

// nested(2) gives [[0]]: the scalar inside is not a level, so the argument is exactly the array
// depth.
std::string nested(std::size_t levels, const std::string& inner = "0") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

// A rates-like reply with `count` members in a known order.
std::string wide_object(std::size_t count) {
  // Key numbers fall while values rise: a count of 3 gives {"k3":0,"k2":1,"k1":2}. A reader that
  // sorted its keys would move k1 to the front, so the tests can tell kept order from sorted
  // order.
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ",";
    text += "\"k" + std::to_string(count - i) + "\":" + std::to_string(i);
  }
  return text + "}";
}

// Objects nested through their member values; 65 levels take 65*5 + 1 + 65 = 391 bytes, so under a
// cap of 1000 only the depth can cause a refusal.
std::string deep_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
  return text + "1" + std::string(levels, '}');
}

// Invalid and Refused are kept apart because the parser reports them with different exceptions,
// and the tests fail if one arrives in place of the other.
enum class Outcome { Read, Invalid, Refused };

TEST(BoundedJson, ReadsRefusesOrRejectsEachText) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t limit;
    Outcome outcome;
  };
  // Texts holding a NUL are built with an explicit length, since std::string made from a bare
  // literal would stop at the first NUL and lose the part under test. The two cap cases count the
  // quotes: eight digits make 10 bytes against 9, seven make exactly 9.
  const Case cases[] = {
      {"object", R"({"b": [1, 2.5, "ş"], "a": null})", 100, Outcome::Read},
      {"scalar", "12", 100, Outcome::Read},
      {"sixty-four levels", nested(64), 1000, Outcome::Read},
      {"sixty-five levels", nested(65), 1000, Outcome::Refused},
      {"sixty-five objects", deep_objects(65), 1000, Outcome::Refused},
      {"one byte over the cap", std::string(R"("12345678")"), 9, Outcome::Refused},
      {"exactly the cap", std::string(R"("1234567")"), 9, Outcome::Read},
      {"invalid", "{nope", 100, Outcome::Invalid},
      {"trailing text", "{} x", 100, Outcome::Invalid},
      {"byte-order mark", "\xEF\xBB\xBF{}", 100, Outcome::Invalid},
      {"number past double", "[1e999]", 100, Outcome::Invalid},
      {"empty", "", 100, Outcome::Invalid},
      {"white space after the value", "{} \t\r\n ", 100, Outcome::Read},
      {"NUL after the value", std::string("{\"a\":1}\0{\"b\":", 13), 100, Outcome::Invalid},
      {"NUL after white space", std::string("[1] \n\0", 6), 100, Outcome::Invalid},
      {"NUL alone after the value", std::string("12\0", 3), 100, Outcome::Invalid},
      {"NUL inside a text", std::string("[\"a\0b\"]", 7), 100, Outcome::Invalid},
      {"NUL before the value", std::string("\0{}", 3), 100, Outcome::Invalid},
      {"form feed after the value", "{}\f", 100, Outcome::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.outcome) {
      case Outcome::Read:
        EXPECT_NO_THROW(bj::parse(c.text, c.limit));
        break;
      case Outcome::Invalid:
        // Handlers are tried in order, so RefusedInput is caught first; were it a kind of
        // InvalidInput, the reverse order would let a refusal pass as invalid. EXPECT_THROW alone
        // could not tell the two apart in that case.
        try {
          bj::parse(c.text, c.limit);
          ADD_FAILURE() << "read";
        } catch (const bj::RefusedInput&) {
          ADD_FAILURE() << "refused instead of invalid";
        } catch (const bj::InvalidInput&) {
        }
        break;
      case Outcome::Refused:
        EXPECT_THROW(bj::parse(c.text, c.limit), bj::RefusedInput);
        break;
    }
  }
}

// The library ends the text at a NUL; what follows it is refused with the place of the NUL, in
// characters, as a reader of the decoded text names it.
TEST(BoundedJson, TextAfterANulIsRefusedWhereItStands) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {std::string("{\"a\":1}\0{\"b\":", 13), "Extra data: line 1 column 8 (char 7)"},
      {std::string("[\"ş\"]\n\0", 8), "Extra data: line 2 column 1 (char 6)"},
      {std::string("1\r\n \0x", 7), "Extra data: line 2 column 2 (char 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      bj::parse(c.text, 100);
      ADD_FAILURE() << "read";
    } catch (const bj::RefusedInput&) {
      ADD_FAILURE() << "refused instead of invalid";
    } catch (const bj::InvalidInput& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // The same text through the two calls that do not throw: parse_reply gives a discarded value,
    // text_after_nul the very message that parse raises.
    EXPECT_TRUE(bj::parse_reply(QByteArray::fromStdString(c.text)).is_discarded());
    EXPECT_EQ(bj::text_after_nul(c.text), std::optional<std::string>(c.message));
  }
  // White space after the value without a NUL yields no message.
  EXPECT_FALSE(bj::text_after_nul("{\"a\": 1} ").has_value());
}

// Integers past 64 bits keep their digits when asked, in every written form; the default reader
// still gives the nearest double, and numbers written with a point or an exponent stay doubles.
TEST(BoundedJson, BigIntegersKeepTheirDigitsWhenAsked) {
  // The values sit on the borders: u is 2^64 - 1 and t is -2^63, the last that fit 64 bits, while
  // z is 2^64, one too far. v has the digits of z but ends in .0, so it must stay a double.
  const std::string text =
      R"({"z": 18446744073709551616, "a": {"y": -99999999999999999999, "x": 1.0, "w": 1e20,)"
      R"( "v": 18446744073709551616.0, "u": 18446744073709551615, "t": -9223372036854775808,)"
      R"( "s": [123456789012345678901234567890123456789012345678901234567890]}})";
  const auto exact = bj::parse(text, 1000, bj::kMaxNesting, bj::BigIntegers::AsDigits);
  EXPECT_EQ(core::json::dumps_canonical(exact),
            R"({"a":{"s":[123456789012345678901234567890123456789012345678901234567890],"t":-9223372036854775808,)"
            R"("u":18446744073709551615,"v":1.8446744073709552e+19,"w":1e+20,"x":1.0,"y":-99999999999999999999},)"
            R"("z":18446744073709551616})");
  EXPECT_EQ(core::json::dumps_compact(exact["a"]["s"]),
            "[123456789012345678901234567890123456789012345678901234567890]");
  // A braced list holding one pair that starts with a string becomes an object, here {"z": ...}.
  EXPECT_EQ(core::json::dumps_indented(nlohmann::ordered_json{{"z", exact["z"]}}),
            "{\n    \"z\": 18446744073709551616\n}");
  EXPECT_TRUE(bj::is_big_integer(exact["z"]));
  EXPECT_EQ(bj::big_integer_digits(exact["a"]["y"]), "-99999999999999999999");
  EXPECT_TRUE(exact["a"]["u"].is_number_unsigned());
  EXPECT_TRUE(exact["a"]["t"].is_number_integer());
  EXPECT_TRUE(exact["a"]["v"].is_number_float());
  // A column takes the exact number.
  EXPECT_EQ(core::json::to_variant(exact["z"]), QVariant(QStringLiteral("18446744073709551616")));
  // What is written reads back the same.
  const std::string canonical = core::json::dumps_canonical(exact);
  EXPECT_EQ(core::json::dumps_canonical(bj::parse(canonical, 1000, bj::kMaxNesting, bj::BigIntegers::AsDigits)),
            canonical);

  const auto nearest = bj::parse(text, 1000);
  EXPECT_TRUE(nearest["z"].is_number_float());
  // 2^64 is a power of two and so exact as a double, which makes plain equality sound here.
  EXPECT_EQ(nearest["z"].get<double>(), 18446744073709551616.0);
  // Up to the double range; the library refuses an integer past it before any reader sees it.
  const std::string long_integer = "[-1" + std::string(300, '0') + "]";
  EXPECT_EQ(core::json::dumps_compact(bj::parse(long_integer, 1000, bj::kMaxNesting, bj::BigIntegers::AsDigits)),
            long_integer);
  EXPECT_EQ(bj::parse(long_integer, 1000)[0].get<double>(), -1e300);
  // 401 digits lie past the double range, about 1.8e308, so both modes must fail, whereas the 301
  // digits above stay within it.
  for (const auto big_integers : {bj::BigIntegers::AsDouble, bj::BigIntegers::AsDigits})
    EXPECT_THROW(bj::parse("[1" + std::string(400, '0') + "]", 1000, bj::kMaxNesting, big_integers), bj::InvalidInput);
  // Only the digits' own kind of byte string is written.
  EXPECT_THROW(core::json::dumps_compact(nlohmann::ordered_json::binary({1, 2})), core::json::EncodingError);
}

TEST(BoundedJson, KeepsMemberOrderAndTheLibrarysRuleForRepeatedKeys) {
  const auto doc = bj::parse(std::string(R"({"z": 1, "a": {"y": [true], "x": "ş"}, "z": 3, "m": null})"), 1000);
  // A repeated key keeps its first place and takes its last value: z stays in front but holds 3.
  EXPECT_EQ(doc.dump(), R"({"z":3,"a":{"y":[true],"x":"ş"},"m":null})");
  EXPECT_EQ(doc, nlohmann::ordered_json::parse(R"({"z": 1, "a": {"y": [true], "x": "ş"}, "z": 3, "m": null})"));
  // A large object keeps the same rule through its index.
  std::string text = wide_object(100);
  // Inserted just before the closing brace, so the repeats come after all 100 members. The size
  // must stay 100, with k100 still first and k1 still last.
  text.insert(text.size() - 1, R"(,"k100":"last","k1":"again")");
  const auto wide = bj::parse(text, 10000);
  EXPECT_EQ(wide.size(), 100u);
  EXPECT_EQ(wide.begin().key(), "k100");
  EXPECT_EQ(wide["k100"], "last");
  EXPECT_EQ(wide["k1"], "again");
  EXPECT_EQ(wide.back(), "again");
}

TEST(BoundedJson, HostileRepliesAreRefusedOrReadInOnePass) {
  // 100,000 levels in 200 KB: refused at level 65, never built.
  EXPECT_THROW(bj::parse(nested(100000), bj::kReplyLimit), bj::RefusedInput);
  // 100,000 members in about 1 MB: read, in order.
  const std::string wide = wide_object(100000);
  // Guards the premise of the test: were the text over the cap, the parse below would be refused
  // for its size.
  ASSERT_LT(wide.size(), bj::kReplyLimit);
  const auto doc = bj::parse(wide, bj::kReplyLimit);
  EXPECT_EQ(doc.size(), 100000u);
  EXPECT_EQ(doc.begin().key(), "k100000");
  EXPECT_EQ(doc.back(), 99999);
  // Beyond the reply cap: refused before reading a byte of it.
  EXPECT_THROW(bj::parse(std::string(bj::kReplyLimit + 1, ' '), bj::kReplyLimit), bj::RefusedInput);
  // What a failed parse gives a reader that cannot raise.
  EXPECT_TRUE(bj::parse_reply(QByteArray::fromStdString(nested(100))).is_discarded());
  EXPECT_EQ(bj::parse_reply(QByteArray(R"({"a": 1})")), nlohmann::ordered_json::parse(R"({"a": 1})"));
}

TEST(BoundedJson, WritesOnlyWhatItWouldReadBack) {
  EXPECT_EQ(bj::dumps_indented(bj::parse(std::string(R"({"a": [1]})"), 100), 100), "{\n    \"a\": [\n        1\n    ]\n}");
  // 64 levels read back; a 65th would not, so it is not written either.
  nlohmann::ordered_json deep = 0;
  // array() is spelled out because a braced list with a single element may be taken as a copy of
  // that element, which would add no level.
  for (int i = 0; i < 64; ++i) deep = nlohmann::ordered_json::array({deep});
  // The indentation brings 64 levels to under 20 KB, far below the 1 MiB cap, so the refusal of
  // the 65th comes from depth alone.
  EXPECT_NO_THROW(bj::dumps_indented(deep, 1 << 20));
  deep = nlohmann::ordered_json::array({deep});
  EXPECT_THROW(bj::dumps_indented(deep, 1 << 20), bj::RefusedInput);
  // The indented form outgrows the cap: stopped, not built whole.
  const auto wide = bj::parse(wide_object(1000), 1 << 20);
  EXPECT_THROW(bj::dumps_indented(wide, 5000), bj::RefusedInput);
  // List, map and inner list make three levels; the empty list counts as one, and the limit itself
  // is still allowed.
  EXPECT_TRUE(bj::nesting_within(QVariant(QVariantList{QVariantMap{{"a", QVariantList{}}}}), 3));
  EXPECT_FALSE(bj::nesting_within(QVariant(QVariantList{QVariantMap{{"a", QVariantList{}}}}), 2));
}

// GoogleTest builds a new fixture for each test, and QTemporaryDir deletes its directory with the
// fixture, so files and links do not carry over.
class BoundedFileTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  void write(const char* name, const QByteArray& bytes) const {
    QFile f(path(name));
    // A failed ASSERT leaves only this helper, not the test that called it. The file is flushed
    // and closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
};

TEST_F(BoundedFileTest, ReadsRegularFilesAndSymlinksToThem) {
  write("a.json", R"({"language": "EN"})");
  // The encoded names are temporaries that live until the end of the full expression, so their
  // constData() pointers hold for the call.
  ASSERT_EQ(::symlink(QFile::encodeName(path("a.json")).constData(), QFile::encodeName(path("link.json")).constData()), 0);
  EXPECT_EQ(bj::read_file(path("a.json"), 100), QByteArray(R"({"language": "EN"})"));
  EXPECT_EQ(bj::load_file(path("link.json"), 100)->at("language"), "EN");
  EXPECT_FALSE(bj::read_file(path("missing.json"), 100).has_value());
  // A link whose target does not exist must read like a missing file: no value and no exception.
  ASSERT_EQ(::symlink("/nonexistent/x.json", QFile::encodeName(path("dangling.json")).constData()), 0);
  EXPECT_FALSE(bj::read_file(path("dangling.json"), 100).has_value());
}

TEST_F(BoundedFileTest, SpecialAndOversizedFilesAreRefusedWithoutBlocking) {
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a reader that
  // opened it plainly would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.json")).constData(), 0600), 0);
  // /dev/zero never reaches an end and reports no useful size, so a check of the size alone would
  // not stop it.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path("zero.json")).constData()), 0);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.json")));
  // Sparse: the size alone refuses it, nothing is read.
  ASSERT_TRUE(QFile(path("big.json")).open(QIODevice::WriteOnly));
  // The line above leaves an empty file behind, which is then stretched to 1 GiB without writing
  // data.
  ASSERT_TRUE(QFile(path("big.json")).resize(1LL << 30));
  for (const char* name : {"fifo.json", "zero.json", "folder.json", "big.json"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(bj::read_file(path(name), bj::kSettingsLimit), bj::RefusedInput);
    EXPECT_THROW(bj::load_file(path(name), bj::kSettingsLimit), bj::RefusedInput);
  }
}

}  // namespace
