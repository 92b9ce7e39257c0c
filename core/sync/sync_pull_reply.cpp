#include "core/sync/sync_pull_reply.h"

#include "core/bounded_json.h"
#include "core/bounded_json_builder.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"
#include "core/text_case.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <queue>

namespace core::sync_pull {
namespace {

constexpr int kExcerpt = 300;

// Null, false, zero and empty text, lists or objects: what an event reads as "not given".
bool is_blank(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number_integer()) return value.get<long long>() == 0;
  if (value.is_number_unsigned()) return value.get<unsigned long long>() == 0;
  if (value.is_number_float()) return value.get<double>() == 0.0;
  if (value.is_string() || value.is_array() || value.is_object()) return value.empty();
  return true;
}

QString field_text(const Json& object, const char* key) {
  if (!object.is_object()) return QString();
  const auto it = object.find(key);
  if (it == object.end() || is_blank(*it)) return QString();
  return core::json::value_text(*it);
}

// The event's number: whole numbers as they are, other numbers cut toward zero, text only when it
// holds a whole number. nullopt for anything that cannot be ordered.
std::optional<qint64> event_id(const Json& event) {
  const auto it = event.find("id");
  if (it == event.end() || is_blank(*it)) return 0;
  const Json& value = *it;
  if (value.is_boolean()) return 1;
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    if (n > static_cast<unsigned long long>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(n);
  }
  if (value.is_number_float()) {
    const double n = std::trunc(value.get<double>());
    if (!std::isfinite(n) || std::fabs(n) > 9.0e18) return std::nullopt;
    return static_cast<qint64>(n);
  }
  if (value.is_string()) {
    bool ok = false;
    const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

RemoteEvent remote_event(qint64 id, const Json& entry) {
  RemoteEvent event;
  event.id = id;
  if (!entry.is_object()) return event;
  event.table = field_text(entry, "table_name");
  event.action = unicode_upper(field_text(entry, "action_type")).trimmed();
  event.record_id = field_text(entry, "record_id");
  event.transaction_uuid = field_text(entry, "transaction_uuid");
  const auto raw = entry.find("payload_json");
  if (raw != entry.end() && !is_blank(*raw)) event.payload = payload_object(*raw);
  event.profile = field_text(event.payload, "profile_id");
  if (event.profile.isEmpty()) event.profile = field_text(entry, "profile_id");
  if (event.profile.isEmpty() && event.table == QLatin1String("profiles")) event.profile = event.record_id;
  return event;
}

// The reply's events that a pass keeps: the `bound` lowest (id, place in reply) above the cursor.
class Selection {
 public:
  Selection(qint64 cursor, std::size_t bound) : cursor_(cursor), bound_(bound) {}

  void offer(Json&& entry) {
    const std::size_t place = seen_++;
    if (is_blank(entry)) return;  // an empty entry reads as id 0, never above a cursor
    const std::optional<qint64> id = entry.is_object() ? event_id(entry) : std::nullopt;
    if (!id) {
      set_aside(entry);
      return;
    }
    if (*id <= cursor_) return;
    const Key key{*id, place};
    if (kept_.size() >= bound_) {
      ++held_back_;
      if (bound_ == 0 || !(key < kept_.top().key)) return;
      kept_.pop();
    }
    kept_.push(Kept{key, std::move(entry)});
  }

  // A repeated "events" member replaces the earlier one, as for every other member.
  void restart() {
    kept_ = {};
    held_back_ = 0;
    unordered_.clear();
    unordered_more_ = 0;
  }

  void finish(PullReply& reply) {
    reply.held_back = held_back_;
    reply.unordered = std::move(unordered_);
    reply.unordered_more = unordered_more_;
    std::vector<Kept> kept;
    kept.reserve(kept_.size());
    while (!kept_.empty()) {
      kept.push_back(std::move(const_cast<Kept&>(kept_.top())));
      kept_.pop();
    }
    reply.events.reserve(kept.size());
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) reply.events.push_back(remote_event(it->key.id, it->entry));
  }

 private:
  struct Key {
    qint64 id;
    std::size_t place;
    bool operator<(const Key& other) const { return id != other.id ? id < other.id : place < other.place; }
  };
  struct Kept {
    Key key;
    Json entry;
    bool operator<(const Kept& other) const { return key < other.key; }
  };

  void set_aside(const Json& entry) {
    if (unordered_.size() >= kUnorderedKept) {
      ++unordered_more_;
      return;
    }
    UnorderedEntry kept;
    kept.is_object = entry.is_object();
    kept.value = excerpt(QString::fromStdString(core::json::dumps_compact(kept.is_object ? entry.at("id") : entry)));
    kept.table = field_text(entry, "table_name");
    kept.record_id = field_text(entry, "record_id");
    unordered_.push_back(std::move(kept));
  }

  qint64 cursor_;
  std::size_t bound_;
  std::size_t seen_ = 0;
  std::size_t held_back_ = 0;
  std::vector<UnorderedEntry> unordered_;
  std::size_t unordered_more_ = 0;
  std::priority_queue<Kept> kept_;  // the largest kept key on top
};

// The library's event stream of the whole reply. Members of the top object are read as they come;
// each entry of its "events" list is built on its own and handed to the selection, so the reply
// is never held as one document.
class ReplyReader {
 public:
  ReplyReader(Selection& selection, std::size_t max_depth) : selection_(selection), max_depth_(max_depth) {}

  bool null() { return entry_ ? entry_->null() : value(nullptr); }
  bool boolean(bool v) { return entry_ ? entry_->boolean(v) : value(v); }
  bool number_integer(Json::number_integer_t v) { return entry_ ? entry_->number_integer(v) : value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return entry_ ? entry_->number_unsigned(v) : value(v); }
  bool number_float(Json::number_float_t v, const std::string& text) {
    if (!std::isfinite(v)) return fail("sayı aralık dışında");
    return entry_ ? entry_->number_float(v, text) : value(v);
  }
  bool string(std::string& v) { return entry_ ? entry_->string(v) : value(std::move(v)); }
  bool binary(Json::binary_t&) { return fail("binary value"); }

  bool start_object(std::size_t size) { return open(false) && (!entry_ || entry_->start_object(size)); }
  bool start_array(std::size_t size) { return open(true) && (!entry_ || entry_->start_array(size)); }
  bool end_object() { return (!entry_ || entry_->end_object()) && close(); }
  bool end_array() { return (!entry_ || entry_->end_array()) && close(); }

  bool key(std::string& name) {
    if (entry_) return entry_->key(name);
    if (depth_ == 1) top_key_ = std::move(name);
    return true;  // other keys belong to members the reply does not use
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    if (problem_.empty()) problem_ = error.what();
    return false;
  }

  void read_into(PullReply& reply) const {
    reply.ok = status_ok_;
    reply.profile_missing = profile_missing_;
  }
  bool top_is_object() const { return top_is_object_; }
  const std::string& problem() const { return problem_; }

 private:
  bool fail(const std::string& why) {
    problem_ = why;
    return false;
  }

  // Where the event stream stands: depth 0 is outside the reply, 1 inside its top object, 2 in a
  // member's value, and so on.
  bool in_events_list() const { return events_list_ && depth_ == 2; }

  // A value outside any event entry.
  template <class V>
  bool value(V&& v) {
    if (depth_ == 0) return true;  // a scalar reply: not an object
    if (depth_ == 1) {
      top_member(Json(std::forward<V>(v)));
      return true;
    }
    if (in_events_list()) {
      selection_.offer(Json(std::forward<V>(v)));
      return true;
    }
    member_filled_ = true;
    return true;
  }

  void top_member(const Json& v) {
    if (top_key_ == "status") {
      status_ok_ = v.is_string() && unicode_lower(QString::fromStdString(v.get<std::string>())) == QLatin1String("ok");
    } else if (top_key_ == "profile_missing") {
      profile_missing_ = !is_blank(v);
    } else if (top_key_ == "events") {
      selection_.restart();
      events_list_ = false;
    }
  }

  // A list or object begins; an entry of the events list starts a builder of its own.
  bool open(bool array) {
    if (++depth_ > max_depth_) return fail("iç içe geçme sınırı aşıldı");
    if (depth_ == 1) {
      top_is_object_ = !array;
    } else if (depth_ == 2) {
      member_filled_ = false;
      if (top_key_ == "events") {
        selection_.restart();
        events_list_ = array;
      }
    } else {
      member_filled_ = true;
      if (events_list_ && depth_ == 3) entry_.emplace(max_depth_);
    }
    return true;
  }

  bool close() {
    if (entry_ && depth_ == 3) {
      selection_.offer(entry_->take());
      entry_.reset();
    } else if (depth_ == 2) {
      // A list or object as "status" is no "ok"; as "profile_missing" it counts when not empty.
      if (top_key_ == "status") status_ok_ = false;
      if (top_key_ == "profile_missing") profile_missing_ = member_filled_;
      events_list_ = false;
    }
    --depth_;
    return true;
  }

  Selection& selection_;
  std::size_t max_depth_;
  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  bool status_ok_ = false;
  bool profile_missing_ = false;
  bool events_list_ = false;
  bool member_filled_ = false;  // the open member's list or object holds anything
  std::string top_key_;
  std::optional<bounded_json::Builder> entry_;  // the events entry being read
  std::string problem_;
};

}  // namespace

PullReply read_pull_reply(std::string_view body, qint64 cursor, std::size_t max_events) {
  PullReply reply;
  if (body.size() > bounded_json::kPullReplyLimit) {
    reply.problem = QStringLiteral("reply over the size cap");
    return reply;
  }
  // The library would skip a byte-order mark; a reply that starts with one counts as broken.
  if (body.size() >= 3 && body.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    reply.problem = QStringLiteral("byte-order mark");
    return reply;
  }
  Selection selection(cursor, max_events);
  ReplyReader reader(selection, bounded_json::kMaxNesting);
  bool parsed = false;
  try {
    const char* begin = body.data();
    parsed = Json::sax_parse(begin, begin + body.size(), &reader, Json::input_format_t::json, true);
  } catch (const std::exception& error) {
    reply.problem = QString::fromUtf8(error.what());
    return reply;
  }
  if (!parsed) {
    reply.problem = reader.problem().empty() ? QStringLiteral("invalid JSON") : QString::fromStdString(reader.problem());
    return reply;
  }
  if (const auto extra = bounded_json::text_after_nul(body)) {
    reply.problem = QString::fromStdString(*extra);
    return reply;
  }
  if (!reader.top_is_object()) {
    reply.problem = QStringLiteral("not a JSON object");
    return reply;
  }
  reply.readable = true;
  reader.read_into(reply);
  selection.finish(reply);
  return reply;
}

Json payload_object(const Json& raw) {
  if (raw.is_object()) return raw;
  if (!raw.is_string()) return Json::object();
  try {
    Json parsed = bounded_json::parse(raw.get_ref<const std::string&>(), bounded_json::kReplyLimit);
    if (parsed.is_object()) return parsed;
  } catch (const std::exception&) {
  }
  return Json::object();
}

bool is_profile_event(const RemoteEvent& event) {
  return event.table == QLatin1String("profiles") && event.action != QLatin1String(db::SYNC_ACTION_ROLLBACK);
}

QString excerpt(const QString& text) {
  if (text.size() <= kExcerpt) return text;
  return text.left(kExcerpt) + QStringLiteral("… (%1 characters in all)").arg(text.size());
}

QString excerpt(const QByteArray& bytes) {
  if (bytes.size() <= kExcerpt) return QString::fromUtf8(bytes);
  return QString::fromUtf8(bytes.left(kExcerpt)) + QStringLiteral("… (%1 bytes in all)").arg(bytes.size());
}

}  // namespace core::sync_pull
