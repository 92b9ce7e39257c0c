#include "core/bounded_json_overflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace bj = core::bounded_json;
using Json = nlohmann::ordered_json;

// Every event of a parse as one line.
class Recorder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return add("null"); }
  bool boolean(bool v) override { return add(v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override { return add("int " + std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override { return add("uint " + std::to_string(v)); }
  bool number_float(number_float_t v, const string_t& text) override {
    return add((std::isinf(v) ? (v > 0 ? "+inf " : "-inf ") : "float ") + text);
  }
  bool string(string_t& v) override { return add("str " + v); }
  bool binary(binary_t&) override { return add("binary"); }
  bool start_object(std::size_t) override { return add("{"); }
  bool key(string_t& v) override { return add("key " + v); }
  bool end_object() override { return add("}"); }
  bool start_array(std::size_t) override { return add("["); }
  bool end_array() override { return add("]"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    add("error");
    return false;
  }

  std::vector<std::string> events;

 private:
  bool add(std::string event) {
    events.push_back(std::move(event));
    return true;
  }
};

// Numbers past the double range reach the reader as infinities with their text, and the text
// reads on; numbers in strings and keys, numbers too close to zero (the library's 0) and every
// other value are the library's own. Text the scan cannot follow, or that is broken elsewhere, is
// refused as the library refuses it.
TEST(BoundedJsonOverflow, NumbersPastTheDoubleRangeReachTheReaderAndTheTextReadsOn) {
  const std::string long_integer = "1" + std::string(400, '0');
  const struct {
    std::string text;
    bool parsed;
    std::vector<std::string> events;
  } cases[] = {
      {R"({"a": 1e400, "b": [1, -1e999, "1e400", "x\"1e400"], "1e400" : 2.5, "c": 1e-400, "d": )" + long_integer +
           R"(, "e": -0.5e2})",
       true,
       {"{", "key a", "+inf 1e400", "key b", "[", "uint 1", "-inf -1e999", "str 1e400", "str x\"1e400", "]",
        "key 1e400", "float 2.5", "key c", "float 1e-400", "key d", "+inf " + long_integer, "key e", "float -0.5e2",
        "}"}},
      {"[1E+309,true,null,-7]", true, {"[", "+inf 1E+309", "true", "null", "int -7", "]"}},
      {"1e400", true, {"+inf 1e400"}},
      {R"([1, "a"])", true, {"[", "uint 1", "str a", "]"}},
      {"[1e400, }", false, {"[", "+inf 1e400", "error"}},
      {"[01e400]", false, {"[", "uint 0", "error"}},
      {"[1e400, /* no JSON */ 1]", false, {"[", "error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Recorder recorder;
    EXPECT_EQ(bj::sax_parse_past_overflow(c.text, &recorder), c.parsed);
    EXPECT_EQ(recorder.events, c.events);
  }
}

}  // namespace
