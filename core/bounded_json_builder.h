#pragma once

#include "core/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core::bounded_json {

// Builds a document from the library's event stream. The library's own builder looks every key
// up in the ordered map, which costs the square of the member count; here a member is appended and
// only a large object keeps a hash index for its repeated keys. A reader that walks a document
// itself hands the builder the events of the parts it keeps.
class Builder {
 public:
  using ordered_json = nlohmann::ordered_json;

  explicit Builder(std::size_t max_depth, BigIntegers big_integers = BigIntegers::AsDouble)
      : max_depth_(max_depth), big_integers_(big_integers) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(ordered_json::number_integer_t value) { return place(value); }
  bool number_unsigned(ordered_json::number_unsigned_t value) { return place(value); }
  // The library reads an integer past 64 bits as a double; `text` still holds its digits.
  // "1e999" reads as infinity, which no JSON writer can give back.
  bool number_float(ordered_json::number_float_t value, const std::string& text) {
    if (big_integers_ == BigIntegers::AsDigits) {
      const std::string digits = number_text(text);
      if (digits.find_first_of(".eE") == std::string::npos) return place(big_integer(digits));
    }
    return std::isfinite(value) ? place(value) : fail("sayı aralık dışında");
  }
  bool string(std::string& value) { return place(std::move(value)); }
  bool binary(ordered_json::binary_t&) { return fail("binary value"); }

  bool start_object(std::size_t) { return open(ordered_json::object()); }
  bool start_array(std::size_t) { return open(ordered_json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    Frame& frame = frames_.back();
    // The map's own vector: appending there skips the map's linear look-up of every new key.
    Members& members = frame.node->get_ref<ordered_json::object_t&>();
    if (const auto at = find_member(frame, members, name)) {
      // A repeated key keeps its first place and takes the later value, as the library does.
      pending_ = &members[*at].second;
      return true;
    }
    if (frame.index) frame.index->emplace(name, members.size());
    members.emplace_back(std::move(name), nullptr);
    pending_ = &members.back().second;
    if (!frame.index && members.size() >= kIndexFrom) {
      frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < members.size(); ++i) frame.index->emplace(members[i].first, i);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    message_ = error.what();
    return false;
  }

  ordered_json take() { return std::move(root_); }
  bool refused() const { return refused_; }
  const std::string& message() const { return message_; }

 private:
  using Members = ordered_json::object_t::Container;
  static constexpr std::size_t kIndexFrom = 16;

  struct Frame {
    ordered_json* node;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  static std::optional<std::size_t> find_member(const Frame& frame, const Members& members,
                                                const std::string& name) {
    if (frame.index) {
      const auto it = frame.index->find(name);
      if (it == frame.index->end()) return std::nullopt;
      return it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == name) return i;
    return std::nullopt;
  }

  template <class V>
  ordered_json* insert(V&& value) {
    if (frames_.empty()) {
      root_ = ordered_json(std::forward<V>(value));
      return &root_;
    }
    ordered_json& parent = *frames_.back().node;
    if (parent.is_array()) {
      auto& items = parent.get_ref<ordered_json::array_t&>();
      items.emplace_back(std::forward<V>(value));
      return &items.back();
    }
    *pending_ = ordered_json(std::forward<V>(value));
    return pending_;
  }

  template <class V>
  bool place(V&& value) {
    insert(std::forward<V>(value));
    return true;
  }

  // Refuses a container past the nesting cap (bounded_json.cpp).
  bool open(ordered_json empty);

  bool close() {
    frames_.pop_back();
    return true;
  }

  bool fail(const char* what) {
    message_ = what;
    return false;
  }

  std::size_t max_depth_;
  BigIntegers big_integers_;
  ordered_json root_;
  std::vector<Frame> frames_;
  ordered_json* pending_ = nullptr;
  bool refused_ = false;
  std::string message_;
};

}  // namespace core::bounded_json
