#pragma once

// Reading a pull reply as it streams past: the reply is checked whole, but of its events only the
// ones a pass will apply are kept (the lowest ids above the cursor, up to a bound), each read into
// the fields the pass works with. Nothing here touches the database, so hostile replies can be
// tried on it alone.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace core::sync_pull {

using Json = nlohmann::ordered_json;

// One remote change event as the pass applies it; missing, null, false or empty fields read as
// empty text.
struct RemoteEvent {
  qint64 id = 0;
  QString table;
  QString action;  // upper-cased, then trimmed
  QString record_id;
  QString transaction_uuid;
  // The event's profile: the payload's, else the event's, else (for `profiles`) the record id;
  // empty when none of them names one.
  QString profile;
  Json payload = Json::object();  // always an object
  // How many events the cloud holds of the event's operation for this installation: a whole JSON
  // number from 1 up; 0 when not given (an older cloud), or given as anything else.
  qint64 operation_size = 0;
};

// An entry of the events list the pass sets aside: one that no place in the order can be given
// (an object whose id is no whole number in the cursor's range, or an entry that is neither an
// object nor empty), or an event above the cursor that holds a number no double holds.
struct UnorderedEntry {
  enum class Kind {
    NotAnEvent,        // no object
    NoOrderableId,     // an object whose id cannot be ordered
    UnreadableNumber,  // an event with an orderable id and a number past the double range
  };
  Kind kind = Kind::NotAnEvent;
  QString value;  // the object's id, or the whole entry, as compact JSON or as written (an excerpt)
  QString table;  // the object's table_name and record_id as read; empty otherwise
  QString record_id;
};

// Unorderable entries described at most per reply; the rest are only counted.
inline constexpr std::size_t kUnorderedKept = 100;

// A member of the reply whose value is not of the JSON kind it needs (text for `status`, a list for
// `events`, true or false for `profile_missing` and `more_events`, a whole number from 1 up for an
// event's `operation_size`): it counts as not given. Events' members are told once a reply, by the
// first of them ("events[].operation_size").
struct WrongKind {
  QString member;
  QString value;  // as compact JSON (an excerpt); "[…]" or "{…}" for a list or an object
};

struct PullReply {
  // A JSON object within the caps; when false, `problem` says why and nothing else is set.
  bool readable = false;
  bool ok = false;  // `status` is "ok" in any letter case
  bool profile_missing = false;
  // The cloud holds more events above the reply's last one: the pull is whole only without them.
  bool more_events = false;
  // Ascending id, equal ids in reply order; only ids above the cursor, at most the bound.
  std::vector<RemoteEvent> events;
  // Events above the cursor that did not fit under the bound: they come again next pass.
  std::size_t held_back = 0;
  // Entries set aside, in reply order, at most kUnorderedKept; none of them is among `events`, and
  // `unordered_more` counts those past the bound.
  std::vector<UnorderedEntry> unordered;
  std::size_t unordered_more = 0;
  std::vector<WrongKind> wrong_kinds;  // in reply order, one per member
  QString problem;
};

// The log line of a reply's members of the wrong kind; empty when there are none.
QString wrong_kinds_line(const PullReply& reply);

// `body` must already be within the pull reply's size cap; nesting is capped as for every outside
// document. Never raises for anything in `body`.
PullReply read_pull_reply(std::string_view body, qint64 cursor, std::size_t max_events);

// An event as this installation keeps it aside (a pulled operation's record), and read back.
Json stored_event(const RemoteEvent& event);
RemoteEvent read_stored_event(const Json& stored);

// A payload as an event carries it: an object, or JSON text of one; anything else gives {}.
Json payload_object(const Json& raw);

// A `profiles` event other than a rollback: handled on its own, outside the pass's batches.
bool is_profile_event(const RemoteEvent& event);

// At most 300 characters of outside text for a log line, with the whole size when cut.
QString excerpt(const QString& text);
QString excerpt(const QByteArray& bytes);

// What a notice to the user calls a synced table's rows ("stok kaydı"); a name that is no synced
// table (outside text) is told as unknown, never shown.
QString record_kind(const QString& table);
// A change's table and its payload, for naming what an operation wrote.
struct NamedRow {
  QString table;
  const Json* payload = nullptr;
};
// A line as a notice names it: "Ayşe Kaya, SATIŞ, 30.12.2026 14:05" for a ledger line, the
// customer and day for a sale.
QString line_name(const QString& table, const Json& row);
// The line an operation's changes hold in their `image` rows ("before" or "after"): its first
// ledger line, else its sale; empty when it has neither.
QString operation_line(const std::vector<NamedRow>& rows, const char* image);
// An excerpt of outside text for a notice to the user.
QString notice_excerpt(const QString& text);

}  // namespace core::sync_pull
