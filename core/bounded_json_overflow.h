#pragma once

// The library stops reading a whole text at a number past the double range (1e400, an integer of
// 310 digits). A reader of outside text that can set one value aside reads on with
// sax_parse_past_overflow: such a number reaches its event handler as number_float(±infinity, the
// number's text), and every other event is the library's own, a number's text as the input has it
// (number_text).

#include "core/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::bounded_json {

struct OverflowingNumber {
  std::size_t ordinal = 0;  // its place among the text's values (keys are not counted)
  std::string text;
};

struct OverflowRewrite {
  std::string text;  // the input with each such number written as 0
  std::vector<OverflowingNumber> numbers;
};

// nullopt when the text holds no such number, or is no JSON the scan can follow (the library then
// refuses it as it stands).
std::optional<OverflowRewrite> rewrite_overflowing_numbers(std::string_view utf8);

// Hands `inner` the library's events of the rewritten text, with each rewritten number given back.
template <class Sax>
class OverflowRestorer {
 public:
  using Json = nlohmann::ordered_json;

  OverflowRestorer(Sax& inner, const std::vector<OverflowingNumber>& numbers) : inner_(inner), numbers_(numbers) {}

  bool null() { return restored() ? give_back() : inner_.null(); }
  bool boolean(bool v) { return restored() ? give_back() : inner_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return restored() ? give_back() : inner_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return restored() ? give_back() : inner_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const std::string& text) {
    return restored() ? give_back() : inner_.number_float(v, number_text(text));
  }
  bool string(std::string& v) { return restored() ? give_back() : inner_.string(v); }
  bool binary(Json::binary_t& v) { return restored() ? give_back() : inner_.binary(v); }

  bool start_object(std::size_t size) { return inner_.start_object(size); }
  bool end_object() { return inner_.end_object(); }
  bool start_array(std::size_t size) { return inner_.start_array(size); }
  bool end_array() { return inner_.end_array(); }
  bool key(std::string& name) { return inner_.key(name); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return inner_.parse_error(position, token, error);
  }

 private:
  // Whether this value is one that was rewritten; counts it either way.
  bool restored() {
    const std::size_t at = seen_++;
    return next_ < numbers_.size() && numbers_[next_].ordinal == at;
  }
  bool give_back() {
    const OverflowingNumber& number = numbers_[next_++];
    const double infinity = std::numeric_limits<double>::infinity();
    return inner_.number_float(number.text.front() == '-' ? -infinity : infinity, number.text);
  }

  Sax& inner_;
  const std::vector<OverflowingNumber>& numbers_;
  std::size_t seen_ = 0;
  std::size_t next_ = 0;
};

// The library's strict event parse of `utf8`, reading on past numbers no double holds.
template <class Sax>
bool sax_parse_past_overflow(std::string_view utf8, Sax* sax) {
  using Json = nlohmann::ordered_json;
  const std::optional<OverflowRewrite> rewrite = rewrite_overflowing_numbers(utf8);
  if (!rewrite) {
    // Nothing to give back; the restorer still hands on each number's own text.
    const std::vector<OverflowingNumber> none;
    OverflowRestorer<Sax> restorer(*sax, none);
    return Json::sax_parse(utf8.data(), utf8.data() + utf8.size(), &restorer, Json::input_format_t::json, true);
  }
  OverflowRestorer<Sax> restorer(*sax, rewrite->numbers);
  const char* begin = rewrite->text.data();
  return Json::sax_parse(begin, begin + rewrite->text.size(), &restorer, Json::input_format_t::json, true);
}

}  // namespace core::bounded_json
