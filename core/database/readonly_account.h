#pragma once

// The database account the assistant's queries run under: SELECT on the views of
// readonly_account_views only (the bound profiles' rows, no secret), nothing on the program's own
// tables, no FILE or any other privilege. Its queries run one statement at a time in a READ ONLY
// transaction that is rolled back, under a statement time limit, and their rows are streamed so
// a huge result is never held whole.

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {

inline const QString kReadOnlyUser = QStringLiteral("ridoda_ai_reader");

// RIDODA_AI_DB_PASSWORD when set; otherwise a random password made once per process, set on the
// account by ensure_read_only_account and kept nowhere else. Never logged.
QString read_only_password();

// Creates the account when missing, gives it the current password, drops whatever it held and
// rebuilds the views it may read (rebuild_reader_views). Idempotent; runs as the adapter's own
// account. Raises DatabaseError.
void ensure_read_only_account(BaseDBAdapter& adapter);

// The adapter's server and its views database, signed in as the read-only account.
detail::ConnectOptions read_only_connect_options(const BaseDBAdapter& adapter);

struct ReadOnlyColumn {
  enum class Kind { Integer, Unsigned, Float, Text };
  QString name;
  Kind kind = Kind::Text;
};
// The server's text of each value (integers in decimal, BIT columns too); nullopt for NULL.
using ReadOnlyRow = QList<std::optional<QByteArray>>;
// Returns false to stop reading; the rest of the result is then abandoned on the server.
using ReadOnlyRowSink = std::function<bool(const QList<ReadOnlyColumn>&, const ReadOnlyRow&)>;

// Runs `sql` unchanged as the read-only account, its connection bound to `profile_ids` for the
// time of the query, and hands each row to `on_row`. Raises DatabaseError with the server's
// message when the statement (or the sign-in, or the binding) fails.
void run_read_only_query(const BaseDBAdapter& adapter, const QString& sql, const QStringList& profile_ids,
                         const ReadOnlyRowSink& on_row, int max_statement_seconds = 10);

}  // namespace core
