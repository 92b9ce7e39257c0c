/*
 * Sets up the reader account and runs queries under it. ensure_read_only_account works through the
 * adapter's own account; with a generated password it has to run first in the same process,
 * because the query side signs in with the same read_only_password. run_read_only_query then opens
 * a new connection, binds it to the given profiles and passes the rows to the sink one at a time.
 */
#include "core/database/readonly_account.h"

#include "core/database/readonly_account_views.h"
#include "core/database/server_files.h"
#include "core/errors.h"

#include <QStringList>

#include <memory>

namespace core {
namespace {

// The server treats each user and host pair as an account of its own, so both have to be created,
// altered and granted alike.
const QStringList kHosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};

QString account(const QString& host) { return u'\'' + kReadOnlyUser + QStringLiteral("'@'") + host + u'\''; }

QString all_accounts() {
  QStringList names;
  for (const QString& host : kHosts) names << account(host);
  return names.join(QStringLiteral(", "));
}

void run(MYSQL* mysql, const QByteArray& statement) {
  if (mysql_real_query(mysql, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
    throw detail::error_from(mysql);
}

// BIT values arrive as raw bytes, highest first: bytes 1 and 2 give 1 * 256 + 2 = 258. A BIT
// column has at most 64 bits, which fits the result.
QByteArray bits_as_decimal(const char* data, unsigned long length) {
  quint64 value = 0;
  for (unsigned long i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(data[i]);
  return QByteArray::number(value);
}

// BIT is named on its own because IS_NUM does not cover it, whereas IS_NUM does accept the decimal
// types and NULL, which are therefore excluded.
ReadOnlyColumn::Kind kind_of(const MYSQL_FIELD& field) {
  const enum_field_types type = field.type;
  if (type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_DOUBLE) return ReadOnlyColumn::Kind::Float;
  // DECIMAL stays text so that every stored digit reaches the service.
  const bool whole = type == MYSQL_TYPE_BIT || (IS_NUM(type) && type != MYSQL_TYPE_DECIMAL &&
                                                type != MYSQL_TYPE_NEWDECIMAL && type != MYSQL_TYPE_NULL);
  if (!whole) return ReadOnlyColumn::Kind::Text;
  return (field.flags & UNSIGNED_FLAG) ? ReadOnlyColumn::Kind::Unsigned : ReadOnlyColumn::Kind::Integer;
}

struct ResultDeleter {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

// Runs `sql` on the signed-in reader and hands each row to `on_row`.
void stream_rows(detail::DirectConnection& connection, const QString& sql, const ReadOnlyRowSink& on_row,
                 int max_statement_seconds) {
  MYSQL* mysql = connection.native().handle();
  // This MariaDB variable counts seconds and applies to the statements that follow, so it is set
  // before the query.
  run(mysql, "SET SESSION max_statement_time = " + QByteArray::number(max_statement_seconds));
  run(mysql, QByteArrayLiteral("START TRANSACTION READ ONLY"));
  // Sent as one statement: the connection does not accept several at once.
  run(mysql, sql.toUtf8());
  // Rows are fetched from the server as they are needed, so the connection takes no other command
  // until the result is read to its end or freed.
  std::unique_ptr<MYSQL_RES, ResultDeleter> result(mysql_use_result(mysql));
  if (!result) {
    // Having no result is normal for a statement that returns no columns; a non-zero column count
    // means that getting the result failed.
    if (mysql_field_count(mysql) != 0) throw detail::error_from(mysql);
    connection.rollback();
    return;
  }
  const unsigned int count = mysql_num_fields(result.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
  QList<ReadOnlyColumn> columns;
  for (unsigned int i = 0; i < count; ++i)
    columns.append({QString::fromUtf8(fields[i].name, static_cast<qsizetype>(fields[i].name_length)), kind_of(fields[i])});
  while (MYSQL_ROW raw = mysql_fetch_row(result.get())) {
    // Values may contain zero bytes, so their sizes come from here and not from a terminator. The
    // lengths belong to the current row.
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    ReadOnlyRow row;
    row.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
      if (raw[i] == nullptr)
        row.append(std::nullopt);
      else if (fields[i].type == MYSQL_TYPE_BIT)
        row.append(bits_as_decimal(raw[i], lengths[i]));
      else
        row.append(QByteArray(raw[i], static_cast<qsizetype>(lengths[i])));
    }
    if (!on_row(columns, row)) {
      // Abandons the rest at once: freeing the result would otherwise read it all first.
      mariadb_cancel(mysql);
      // No rollback here: the cancelled connection takes no more commands, and the server ends the
      // transaction when the connection goes.
      return;
    }
  }
  // A null row means either the end or an error in mid-stream, such as the time limit; the error
  // number tells them apart.
  if (mysql_errno(mysql) != 0) throw detail::error_from(mysql);
  result.reset();
  connection.rollback();
}

}  // namespace

QString read_only_password() {
  const QByteArray from_environment = qgetenv("RIDODA_AI_DB_PASSWORD");
  if (!from_environment.isEmpty()) return QString::fromUtf8(from_environment);
  // Initialised once, so the account setup and later sign-ins see the same value.
  static const QString generated = generate_server_password();
  return generated;
}

void ensure_read_only_account(BaseDBAdapter& adapter) {
  const QString database = adapter.db_config().value(QStringLiteral("database")).toString();
  const QString password = read_only_password();
  adapter.with_cursor([&](Cursor& cursor) {
    for (const QString& host : kHosts) {
      cursor.execute(QStringLiteral("CREATE USER IF NOT EXISTS ") + account(host) + QStringLiteral(" IDENTIFIED BY %s"),
                     {password});
      // CREATE USER IF NOT EXISTS leaves the password of an existing account as it was, so it is
      // set again here.
      cursor.execute(QStringLiteral("ALTER USER ") + account(host) + QStringLiteral(" IDENTIFIED BY %s"), {password});
    }
    // Comes before the views are rebuilt, since that step grants the current rights; the other
    // order would remove them.
    cursor.execute(QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM ") + all_accounts());
    rebuild_reader_views(cursor, database, all_accounts());
  });
}

detail::ConnectOptions read_only_connect_options(const BaseDBAdapter& adapter) {
  detail::ConnectOptions options = detail::ConnectOptions::from_map(adapter.db_config());
  options.user = kReadOnlyUser;
  options.password = read_only_password();
  options.local_infile = false;
  options.auth_plugin.clear();
  // Unqualified table names in a query therefore resolve to the views.
  options.database = reader_views_database(options.database);
  return options;
}

void run_read_only_query(const BaseDBAdapter& adapter, const QString& sql, const QStringList& profile_ids,
                         const ReadOnlyRowSink& on_row, int max_statement_seconds) {
  // Sign-in comes first because the binding needs the connection's id. Locals are destroyed in
  // reverse order, so the binding is removed before this connection object is.
  detail::DirectConnection connection(read_only_connect_options(adapter));
  // The server's id of this connection, fixed at sign-in: the connection never reconnects.
  const ReaderBinding binding(adapter, mysql_thread_id(connection.native().handle()), profile_ids);
  stream_rows(connection, sql, on_row, max_statement_seconds);
}

}  // namespace core
