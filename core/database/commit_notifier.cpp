#include "core/database/commit_notifier.h"

#include <mutex>
#include <unordered_map>

namespace core {

namespace {

std::mutex& open_scopes_mutex() {
  static std::mutex mutex;
  return mutex;
}

// What an open transaction scope's change events named so far.
struct OpenScope {
  QStringList tables;
  QString transaction_uuid;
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

QStringList ChangedTables::tables() const {
  const std::lock_guard lock(open_scopes_mutex());
  return open_scopes().at(cursor_).tables;
}

void ChangedTables::note(const Cursor& cursor, const QString& table) {
  const std::lock_guard lock(open_scopes_mutex());
  const auto found = open_scopes().find(&cursor);
  if (found != open_scopes().end() && !found->second.tables.contains(table)) found->second.tables.append(table);
}

QString ChangedTables::transaction_uuid(const Cursor& cursor, const QString& proposed) {
  const std::lock_guard lock(open_scopes_mutex());
  const auto found = open_scopes().find(&cursor);
  if (found == open_scopes().end()) return proposed;
  if (found->second.transaction_uuid.isEmpty()) found->second.transaction_uuid = proposed;
  return found->second.transaction_uuid;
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
