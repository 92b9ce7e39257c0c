#pragma once

// What the assistant's database account may read. Beside the program's database stands a views
// database with one view per listed table, named as the table. A view holds only the rows of the
// profiles bound to the reading connection (by its server connection id, which the account
// cannot change) and never a secret column. A table that is not listed has no view and stays
// unreadable.

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// How a view picks its rows.
enum class ReaderRows {
  BoundProfiles,          // profile_id is one of the bound profiles
  BoundProfilesOrShared,  // the same, and rows of no profile (staff of every branch)
  BoundSettings,          // bound profiles' settings, only the keys of reader_setting_keys()
  Every,                  // the branch list itself: names, no books
};

struct ReaderTable {
  QString name;
  ReaderRows rows;
};

const QList<ReaderTable>& reader_tables();
const QStringList& reader_setting_keys();

// Password hashes, salts, tokens, secrets and sessions, by column name. Such a column stays in its
// view as NULL without a grant, so a SELECT * that would name it is refused.
bool is_secret_column(const QString& name);

// The views database of `database`; raises DatabaseError for a name that cannot carry one.
QString reader_views_database(const QString& database);

// Builds the views database of `database` from the list and the tables' columns as they are: the
// binding table and one view per listed table the database has, each granted to `accounts`
// (secret columns left out). An unchanged set is kept, its bindings emptied; a changed one is
// dropped and built again. Runs on the program's own account, after the account's grants were
// revoked.
void rebuild_reader_views(Cursor& cursor, const QString& database, const QString& accounts);

// Binds the reader connection `reader_id` to `profile_ids` (none: no profile's rows) for as long
// as it lives, over a connection of the program's own account; outside the adapter's pool, so a
// busy pool never refuses a question.
class ReaderBinding {
 public:
  ReaderBinding(const BaseDBAdapter& adapter, unsigned long reader_id, const QStringList& profile_ids);
  ~ReaderBinding();
  ReaderBinding(const ReaderBinding&) = delete;
  ReaderBinding& operator=(const ReaderBinding&) = delete;

 private:
  void bind(const QStringList& profile_ids);

  detail::DirectConnection owner_;
  QString scope_;
  qulonglong reader_id_;
};

}  // namespace core
