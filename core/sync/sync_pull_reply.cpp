#include "core/sync/sync_pull_reply.h"

#include "core/bounded_json.h"
#include "core/bounded_json_builder.h"
#include "core/bounded_json_overflow.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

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
// holds a whole number; each within the cursor's range. nullopt for anything that cannot be
// ordered, `true` included.
std::optional<qint64> event_id(const Json& event) {
  const auto it = event.find("id");
  if (it == event.end() || is_blank(*it)) return 0;
  const Json& value = *it;
  // The library reads every whole number from 0 up as unsigned, and an unsigned value counts as an
  // integer too: read as a signed one, an id past the range would wrap below the cursor.
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    if (n > static_cast<unsigned long long>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(n);
  }
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    // 2^63 is a double exactly; every whole double below it and from -2^63 up is a qint64.
    constexpr double kBound = 9223372036854775808.0;
    const double n = std::trunc(value.get<double>());
    if (!(n >= -kBound && n < kBound)) return std::nullopt;
    return static_cast<qint64>(n);
  }
  if (value.is_string()) {
    // Every character a digit: the library's reading stops at a NUL and would take "2\0x" as 2.
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    bool ok = false;
    const qint64 n = QByteArray::fromStdString(text).toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

// A payload given as JSON text that holds a number no double holds: read as text it would give an
// empty payload, and the event would pass without its row.
bool payload_text_overflows(const Json& entry) {
  const auto raw = entry.find("payload_json");
  if (raw == entry.end() || !raw->is_string()) return false;
  const auto rewrite = bounded_json::rewrite_overflowing_numbers(raw->get_ref<const std::string&>());
  return rewrite && !rewrite->numbers.empty();
}

// An event's operation size: a JSON whole number from 1 up (a double only when it holds one
// exactly); nullopt for any other value given, 0 when none is.
std::optional<qint64> operation_size(const Json& entry) {
  const auto it = entry.find("operation_size");
  if (it == entry.end() || it->is_null()) return 0;
  const Json& value = *it;
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    if (n == 0) return std::nullopt;
    return static_cast<qint64>(std::min<unsigned long long>(n, std::numeric_limits<qint64>::max()));
  }
  if (value.is_number_integer()) {
    const qint64 n = value.get<qint64>();
    return n >= 1 ? std::optional<qint64>(n) : std::nullopt;
  }
  if (value.is_number_float()) {
    const double n = value.get<double>();
    if (!(n >= 1) || std::trunc(n) != n) return std::nullopt;
    return n >= 9223372036854775808.0 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(n);
  }
  return std::nullopt;
}

RemoteEvent remote_event(qint64 id, const Json& entry, std::vector<WrongKind>& wrong_kinds) {
  RemoteEvent event;
  event.id = id;
  if (!entry.is_object()) return event;
  if (const std::optional<qint64> size = operation_size(entry)) {
    event.operation_size = *size;
  } else {
    static const QString kMember = QStringLiteral("events[].operation_size");
    if (std::none_of(wrong_kinds.begin(), wrong_kinds.end(), [](const WrongKind& kind) { return kind.member == kMember; }))
      wrong_kinds.push_back({kMember, excerpt(QString::fromStdString(core::json::dumps_compact(entry.at("operation_size"))))});
  }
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

// Numbers past the double range that one entry of the events list held, each read as null.
struct UnreadableNumbers {
  std::optional<std::string> id;  // the text of the entry's id, when it is one
  bool elsewhere = false;
};

// The reply's events that a pass keeps: the `bound` lowest (id, place in reply) above the cursor.
class Selection {
 public:
  Selection(qint64 cursor, std::size_t bound) : cursor_(cursor), bound_(bound) {}

  void offer(Json&& entry, const UnreadableNumbers& unreadable = {}) {
    const std::size_t place = seen_++;
    if (unreadable.id) {
      set_aside(entry, UnorderedEntry::Kind::NoOrderableId, QString::fromStdString(*unreadable.id));
      return;
    }
    if (is_blank(entry)) return;  // an empty entry reads as id 0, never above a cursor
    const std::optional<qint64> id = entry.is_object() ? event_id(entry) : std::nullopt;
    if (!id) {
      set_aside(entry);
      return;
    }
    if (*id <= cursor_) return;
    if (unreadable.elsewhere || payload_text_overflows(entry)) {
      // Applied without that value, the row would differ from the sender's.
      set_aside(entry, UnorderedEntry::Kind::UnreadableNumber, QString::number(*id));
      return;
    }
    const Key key{*id, place};
    if (kept_.size() >= bound_) {
      ++held_back_;
      if (bound_ == 0 || !(key < kept_.top().key)) return;
      kept_.pop();
    }
    kept_.push(Kept{key, std::move(entry)});
  }

  // An entry that is a bare number no double holds, as written.
  void offer_unreadable_number(const std::string& text) {
    ++seen_;
    set_aside(Json(), UnorderedEntry::Kind::NotAnEvent, QString::fromStdString(text));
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
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
      reply.events.push_back(remote_event(it->key.id, it->entry, reply.wrong_kinds));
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
    const bool object = entry.is_object();
    set_aside(entry, object ? UnorderedEntry::Kind::NoOrderableId : UnorderedEntry::Kind::NotAnEvent,
              QString::fromStdString(core::json::dumps_compact(object ? entry.at("id") : entry)));
  }
  void set_aside(const Json& entry, UnorderedEntry::Kind kind, const QString& value) {
    if (unordered_.size() >= kUnorderedKept) {
      ++unordered_more_;
      return;
    }
    UnorderedEntry kept;
    kept.kind = kind;
    kept.value = excerpt(value);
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
    if (std::isfinite(v)) return entry_ ? entry_->number_float(v, text) : value(v);
    // A number no double holds costs its own entry only; elsewhere it is a number like any other.
    if (entry_) {
      if (depth_ == 3 && entry_key_ == "id") entry_unreadable_.id = text;
      else entry_unreadable_.elsewhere = true;
      return entry_->null();
    }
    if (in_events_list()) {
      selection_.offer_unreadable_number(text);
      return true;
    }
    return value(v);
  }
  bool string(std::string& v) { return entry_ ? entry_->string(v) : value(std::move(v)); }
  bool binary(Json::binary_t&) { return fail("binary value"); }

  bool start_object(std::size_t size) { return open(false) && (!entry_ || entry_->start_object(size)); }
  bool start_array(std::size_t size) { return open(true) && (!entry_ || entry_->start_array(size)); }
  bool end_object() { return (!entry_ || entry_->end_object()) && close(false); }
  bool end_array() { return (!entry_ || entry_->end_array()) && close(true); }

  bool key(std::string& name) {
    if (entry_) {
      if (depth_ == 3) {
        entry_key_ = name;
        // A repeated id replaces the earlier one.
        if (name == "id") entry_unreadable_.id.reset();
      }
      return entry_->key(name);
    }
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
    reply.more_events = more_events_;
    reply.wrong_kinds = wrong_kinds_;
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
  bool is_checked_member() const {
    return top_key_ == "status" || top_key_ == "profile_missing" || top_key_ == "more_events" || top_key_ == "events";
  }

  // A value outside any event entry.
  template <class V>
  bool value(V&& v) {
    if (depth_ == 0) return true;  // a scalar reply: not an object
    if (depth_ == 1) {
      top_member(Json(std::forward<V>(v)));
      return true;
    }
    if (in_events_list()) selection_.offer(Json(std::forward<V>(v)));
    return true;
  }

  // A member's value of the wrong kind counts as not given; null is a member not given at all.
  void top_member(const Json& v) {
    forget_wrong_kind();
    if (top_key_ == "status") {
      status_ok_ = v.is_string() && unicode_lower(QString::fromStdString(v.get<std::string>())) == QLatin1String("ok");
      if (!v.is_string()) wrong_kind(v);
    } else if (top_key_ == "profile_missing") {
      profile_missing_ = flag(v);
    } else if (top_key_ == "more_events") {
      more_events_ = flag(v);
    } else if (top_key_ == "events") {
      selection_.restart();
      events_list_ = false;
      wrong_kind(v);
    }
  }

  // Only a JSON true or false says yes or no: "", "false" or 0 read as true would upload a whole
  // profile or ask again for nothing.
  bool flag(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    wrong_kind(v);
    return false;
  }

  void wrong_kind(const Json& v) {
    if (!v.is_null()) wrong_kind(QString::fromStdString(core::json::dumps_compact(v)));
  }
  void wrong_kind(const QString& value) { wrong_kinds_.push_back({QString::fromStdString(top_key_), excerpt(value)}); }
  // A repeated member replaces the earlier one, its note included.
  void forget_wrong_kind() {
    const QString name = QString::fromStdString(top_key_);
    wrong_kinds_.erase(std::remove_if(wrong_kinds_.begin(), wrong_kinds_.end(),
                                      [&name](const WrongKind& kept) { return kept.member == name; }),
                       wrong_kinds_.end());
  }

  // A list or object begins; an entry of the events list starts a builder of its own.
  bool open(bool array) {
    if (++depth_ > max_depth_) return fail("iç içe geçme sınırı aşıldı");
    if (depth_ == 1) {
      top_is_object_ = !array;
    } else if (depth_ == 2) {
      if (top_key_ == "events") {
        selection_.restart();
        events_list_ = array;
      }
    } else {
      if (events_list_ && depth_ == 3) {
        entry_.emplace(max_depth_);
        entry_key_.clear();
        entry_unreadable_ = {};
      }
    }
    return true;
  }

  bool close(bool array) {
    if (entry_ && depth_ == 3) {
      selection_.offer(entry_->take(), entry_unreadable_);
      entry_.reset();
    } else if (depth_ == 2) {
      // A list or object as "status", "profile_missing" or "more_events" is not given.
      if (top_key_ == "status") status_ok_ = false;
      if (top_key_ == "profile_missing") profile_missing_ = false;
      if (top_key_ == "more_events") more_events_ = false;
      if (is_checked_member()) {
        forget_wrong_kind();
        if (top_key_ != "events" || !array) wrong_kind(array ? QStringLiteral("[…]") : QStringLiteral("{…}"));
      }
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
  bool more_events_ = false;
  bool events_list_ = false;
  std::vector<WrongKind> wrong_kinds_;
  std::string top_key_;
  std::optional<bounded_json::Builder> entry_;  // the events entry being read
  std::string entry_key_;                       // the member of that entry being read
  UnreadableNumbers entry_unreadable_;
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
    parsed = bounded_json::sax_parse_past_overflow(body, &reader);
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

QString wrong_kinds_line(const PullReply& reply) {
  if (reply.wrong_kinds.empty()) return QString();
  QStringList members;
  for (const WrongKind& kind : reply.wrong_kinds) members << kind.member + QStringLiteral(" = ") + kind.value;
  return QStringLiteral("Sync pull: reply members of the wrong kind read as not given: ") +
         members.join(QStringLiteral(", "));
}

Json stored_event(const RemoteEvent& event) {
  return Json{{"id", event.id},
              {"table_name", event.table.toStdString()},
              {"action_type", event.action.toStdString()},
              {"record_id", event.record_id.toStdString()},
              {"transaction_uuid", event.transaction_uuid.toStdString()},
              {"operation_size", event.operation_size > 0 ? Json(event.operation_size) : Json()},
              {"profile_id", event.profile.toStdString()},
              {"payload_json", event.payload}};
}

RemoteEvent read_stored_event(const Json& stored) {
  std::vector<WrongKind> ignored;
  return remote_event(stored.is_object() ? event_id(stored).value_or(0) : 0, stored, ignored);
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

QString record_kind(const QString& table) {
  static const QHash<QString, QString> kinds{
      {QStringLiteral("app_settings"), QStringLiteral("ayar")},
      {QStringLiteral("document_counters"), QStringLiteral("belge numarası")},
      {QStringLiteral("users"), QStringLiteral("kullanıcı")},
      {QStringLiteral("depots"), QStringLiteral("depo")},
      {QStringLiteral("categories"), QStringLiteral("kategori")},
      {QStringLiteral("persons"), QStringLiteral("kişi kaydı")},
      {QStringLiteral("product_definitions"), QStringLiteral("ürün tanımı")},
      {QStringLiteral("financial_accounts"), QStringLiteral("kasa/banka hesabı")},
      {QStringLiteral("taxes"), QStringLiteral("vergi")},
      {QStringLiteral("tax_profiles"), QStringLiteral("vergi grubu")},
      {QStringLiteral("tax_profile_items"), QStringLiteral("vergi grubu kalemi")},
      {QStringLiteral("tax_applications"), QStringLiteral("uygulanan vergi")},
      {QStringLiteral("stock_items"), QStringLiteral("stok kaydı")},
      {QStringLiteral("barcode_history"), QStringLiteral("barkod geçmişi")},
      {QStringLiteral("stock_movements"), QStringLiteral("stok hareketi")},
      {QStringLiteral("financial_transactions"), QStringLiteral("kasa/banka hareketi")},
      {QStringLiteral("sales"), QStringLiteral("satış")},
      {QStringLiteral("debt_records"), QStringLiteral("borç kaydı")},
      {QStringLiteral("customer_history_events"), QStringLiteral("cari hesap hareketi")},
      {QStringLiteral("repair_records"), QStringLiteral("tamir kaydı")},
      {QStringLiteral("scheduled_transactions"), QStringLiteral("planlı işlem")},
      {QStringLiteral("service_definitions"), QStringLiteral("hizmet tanımı")},
      {QStringLiteral("service_jobs"), QStringLiteral("hizmet işi")},
      {QStringLiteral("agenda_notes"), QStringLiteral("ajanda notu")},
      {QStringLiteral("audit_logs"), QStringLiteral("işlem günlüğü")},
      {QStringLiteral("profiles"), QStringLiteral("profil")}};
  if (table.isEmpty()) return QStringLiteral("türü belirtilmemiş kayıt");
  return kinds.value(table, QStringLiteral("bilinmeyen türde kayıt"));
}

QString line_name(const QString& table, const Json& row) {
  const auto moment = [](const QString& text) {
    QDateTime at = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
    if (at.isValid()) return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : text;
  };
  QStringList parts;
  if (table == QLatin1String("customer_history_events"))
    parts << sync_rows::member_text(row, "person_full_name") << sync_rows::member_text(row, "event_type")
          << moment(sync_rows::member_text(row, "event_date"));
  else
    parts << sync_rows::member_text(row, "customer_full_name") << moment(sync_rows::member_text(row, "sale_date"));
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

QString operation_line(const std::vector<NamedRow>& rows, const char* image) {
  for (const char* table : {"customer_history_events", "sales"})
    for (const NamedRow& named : rows) {
      if (named.table != QLatin1String(table) || !named.payload || !named.payload->is_object()) continue;
      const auto row = named.payload->find(image);
      if (row != named.payload->end() && row->is_object() && !row->empty()) return line_name(named.table, *row);
    }
  return QString();
}

QString notice_excerpt(const QString& text) {
  if (text.size() <= kExcerpt) return text;
  return text.left(kExcerpt) + QStringLiteral("… (toplam %1 karakter)").arg(text.size());
}

}  // namespace core::sync_pull
