#include "core/database/commit_notifier.h"

#include <mutex>
#include <unordered_map>

namespace core {

namespace {

std::mutex& open_scopes_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The cursors of the open transaction scopes, with the tables named on each so far.
std::unordered_map<const Cursor*, QStringList>& open_scopes() {
  static std::unordered_map<const Cursor*, QStringList> scopes;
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

QStringList ChangedTables::tables() const {
  const std::lock_guard lock(open_scopes_mutex());
  return open_scopes().at(cursor_);
}

void ChangedTables::note(const Cursor& cursor, const QString& table) {
  const std::lock_guard lock(open_scopes_mutex());
  const auto found = open_scopes().find(&cursor);
  if (found != open_scopes().end() && !found->second.contains(table)) found->second.append(table);
}

CommitNotifier& CommitNotifier::instance() {
  static CommitNotifier notifier;
  return notifier;
}

void CommitNotifier::publish(const QStringList& tables) {
  if (tables.isEmpty()) return;
  emit committed(++sequence_, tables);
}

}  // namespace core
