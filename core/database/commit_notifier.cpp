/*
 * Keeps, for each open transaction scope, the tables and UUIDs its change events named, and
 * announces the tables after the commit. Constructing a ChangedTables registers the cursor's
 * address in a process-wide map and destroying it removes the entry; the static methods look the
 * cursor up there under one mutex, and a cursor without an entry changes nothing.
 */
#include "core/database/commit_notifier.h"

#include <mutex>
#include <unordered_map>

namespace core {

namespace {

// A function-local static is built on first use, and its initialisation is thread-safe.
std::mutex& open_scopes_mutex() {
  static std::mutex mutex;
  return mutex;
}

// What an open transaction scope's change events named so far.
struct OpenScope {
  QStringList tables;
  // The scope's first UUID, the others given so far, and whether a stock change made it one.
  QString transaction_uuid;
  QStringList other_uuids;
  bool one_operation = false;
};

// The cursors of the open transaction scopes.
std::unordered_map<const Cursor*, OpenScope>& open_scopes() {
  static std::unordered_map<const Cursor*, OpenScope> scopes;
  return scopes;
}

}  // namespace

ChangedTables::ChangedTables(const Cursor& cursor) : cursor_(&cursor) {
  const std::lock_guard lock(open_scopes_mutex());
  open_scopes()[cursor_];
}

ChangedTables::~ChangedTables() {
  const std::lock_guard lock(open_scopes_mutex());
  open_scopes().erase(cursor_);
}

// Must be read while this object lives: its destructor erases the entry, and at() throws for a
// missing one.
QStringList ChangedTables::tables() const {
  const std::lock_guard lock(open_scopes_mutex());
  return open_scopes().at(cursor_).tables;
}

void ChangedTables::note(const Cursor& cursor, const QString& table) {
  const std::lock_guard lock(open_scopes_mutex());
  const auto found = open_scopes().find(&cursor);
  if (found != open_scopes().end() && !found->second.tables.contains(table)) found->second.tables.append(table);
}

// Events proposing A, then B, then C on stock_items get A, B and A, with regrouped set to B; a
// later D gets A as well. Without a stock event, each keeps its proposed UUID.
QString ChangedTables::transaction_uuid(const Cursor& cursor, const QString& proposed, const QString& table,
                                       QStringList& regrouped) {
  const std::lock_guard lock(open_scopes_mutex());
  const auto found = open_scopes().find(&cursor);
  if (found == open_scopes().end()) return proposed;
  OpenScope& scope = found->second;
  if (scope.transaction_uuid.isEmpty()) scope.transaction_uuid = proposed;
  if (scope.one_operation) return scope.transaction_uuid;
  if (table == QLatin1String("stock_items")) {
    scope.one_operation = true;
    regrouped = std::move(scope.other_uuids);
    scope.other_uuids.clear();
    return scope.transaction_uuid;
  }
  if (proposed != scope.transaction_uuid && !scope.other_uuids.contains(proposed)) scope.other_uuids << proposed;
  return proposed;
}

// After events under A and B, naming the scope U returns B and A; naming it A returns only B, as
// A's events already carry the right UUID.
QStringList ChangedTables::name_operation(const Cursor& cursor, const QString& uuid) {
  const std::lock_guard lock(open_scopes_mutex());
  const auto found = open_scopes().find(&cursor);
  if (found == open_scopes().end()) return {};
  OpenScope& scope = found->second;
  QStringList earlier = std::move(scope.other_uuids);
  scope.other_uuids.clear();
  if (!scope.transaction_uuid.isEmpty() && scope.transaction_uuid != uuid) earlier << scope.transaction_uuid;
  scope.transaction_uuid = uuid;
  scope.one_operation = true;
  return earlier;
}

CommitNotifier& CommitNotifier::instance() {
  static CommitNotifier notifier;
  return notifier;
}

// An empty list returns before the increment, so it uses up no sequence number.
void CommitNotifier::publish(const QStringList& tables) {
  if (tables.isEmpty()) return;
  emit committed(++sequence_, tables);
}

}  // namespace core
