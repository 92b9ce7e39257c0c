#pragma once

// Shared pieces of change capture and sync: the action names, the per-thread replay flag, the
// JSON encoding of change payloads, and the identifier checks for names put into SQL text.

#include "core/decimal.h"
#include "core/json_writer.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <string>

namespace core::db {

inline constexpr const char* SYNC_ACTION_ADD = "ADD";
inline constexpr const char* SYNC_ACTION_UPDATE = "UPDATE";
inline constexpr const char* SYNC_ACTION_DELETE = "DELETE";
inline constexpr const char* SYNC_ACTION_ROLLBACK = "ROLLBACK";

// The order in which this installation wrote a row, for rows of one stamp (a counter of the
// table), and the order of a barcoded piece's last sale (a number of the database's sequence):
// local to the installation, so never part of a row image it sends.
inline constexpr const char* ENTRY_ORDER_COLUMN = "entry_order";
inline constexpr const char* SELL_ORDER_COLUMN = "sell_order";
inline constexpr const char* SELL_ORDER_SEQUENCE = "sell_order_seq";

// Exactly the four actions; membership compares the text as it is.
const QSet<QString>& _SYNC_ACTIONS();

// The calling thread's replay flag (false in a thread that never set it).
struct SyncContext {
  bool replay_mode = false;
};
SyncContext& _SYNC_CONTEXT();

bool is_sync_replay_mode();

// Scope that sets the calling thread's replay flag and puts back the value it found, also when
// an exception leaves the scope. Scopes nest.
class sync_replay_mode {
 public:
  explicit sync_replay_mode(bool enabled = true);
  ~sync_replay_mode();
  sync_replay_mode(const sync_replay_mode&) = delete;
  sync_replay_mode& operator=(const sync_replay_mode&) = delete;

 private:
  bool previous_;
};

// The JSON encoding of change payloads and of documents built from rows. Maps, lists, texts,
// integers, doubles, booleans and null are written as JSON has them, at any depth; every other
// value goes through `default_` (the encoder's fallback), which gives:
//   QDate       "YYYY-MM-DD"
//   QDateTime   "YYYY-MM-DDTHH:MM:SS[.ffffff][+HH:MM]" (fraction only when non-zero, offset only
//               when the value carries a zone; local and database times carry none)
//   Decimal     its exact text with the scale kept, in to-scientific-string form ("12.5000")
//   QUuid       the 36-character lower-case text
// and raises core::json::EncodingError("Object of type X is not JSON serializable") for anything
// else (bytes, times of day, sets...), so nothing is written in part.
class SyncJSONEncoder {
 public:
  static QString default_(const QVariant& obj);
  // The JSON value of a whole document.
  static nlohmann::ordered_json encode(const QVariant& value);
  // Compact text: ", " and ": ", member order kept, non-ASCII written as itself.
  static std::string dumps(const QVariant& value);
  static QString dumps_q(const QVariant& value);
};

// Decimal text of the General Decimal Arithmetic to-scientific-string form.
QString decimal_to_scientific_string(const core::Decimal& value);

// A table or column name that may go into SQL between backticks: with every "_" removed, a
// non-empty run of Unicode letters and numeric characters. Null and empty give false.
bool _is_safe_identifier(const QString& name);

// `name` between backticks; the caller has checked it with `_is_safe_identifier`.
QString backquoted(const QString& name);

// The stricter form some writers ask for: a letter or "_" first, then letters, decimal digits or
// "_" (Unicode letters and digits count).
bool is_plain_identifier(const QString& name);

}  // namespace core::db
