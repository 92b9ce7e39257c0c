/*
 * Builds a second database whose views show the reader a chosen set of tables, with secret columns
 * blanked and rows narrowed by a rule for each table. rebuild_reader_views creates the views and
 * grants the accounts access; it has to run before a ReaderBinding is made. The binding writes
 * rows into a scope table that tie one connection id to its profiles. The filtered views compare
 * that table with CONNECTION_ID(), so one view yields different rows on different connections.
 */
#include "core/database/readonly_account_views.h"

#include "core/errors.h"
#include "core/records/sync_support.h"
#include "core/text_case.h"

#include <QCryptographicHash>
#include <QMap>

#include <memory>

namespace core {
namespace {

// Each row pairs a connection id with one profile it may see; the row filters read it and
// ReaderBinding fills it.
const QString kScopeTable = QStringLiteral("reader_scope");
// Holds the fingerprint of the statements the present views were built from.
const QString kPlanTable = QStringLiteral("reader_plan");
constexpr qsizetype kMaxDatabaseName = 64;

// Identifiers cannot be passed as %s values, so they are checked and then wrapped in backquotes.
// An unsafe name throws before it gets into a statement.
QString quoted(const QString& name) {
  if (!db::_is_safe_identifier(name)) throw DatabaseError(QStringLiteral("Gecersiz tablo veya sutun adi: ") + name);
  return u'`' + name + u'`';
}

// Relies on the view giving its source table the alias t. A connection without scope rows matches
// nothing, and a NULL profile_id does not match either, because NULL IN (...) is not true.
QString bound_profiles(const QString& views) {
  return QStringLiteral("`t`.`profile_id` IN (SELECT `s`.`profile_id` FROM ") + views + u'.' + quoted(kScopeTable) +
         QStringLiteral(" AS `s` WHERE `s`.`connection_id` = CONNECTION_ID())");
}

// The text is appended straight after the FROM clause, hence the leading blank; Every yields an
// empty string and so no filter.
QString row_rule(ReaderRows rows, const QString& views) {
  switch (rows) {
    case ReaderRows::BoundProfiles:
      return QStringLiteral(" WHERE ") + bound_profiles(views);
    case ReaderRows::BoundProfilesOrShared:
      // NULL needs its own test, as the IN filter alone would drop the shared rows.
      return QStringLiteral(" WHERE (`t`.`profile_id` IS NULL OR ") + bound_profiles(views) + u')';
    case ReaderRows::BoundSettings: {
      QStringList keys;
      for (const QString& key : reader_setting_keys()) keys << u'\'' + key + u'\'';
      return QStringLiteral(" WHERE ") + bound_profiles(views) + QStringLiteral(" AND `t`.`setting_key` IN (") +
             keys.join(QStringLiteral(", ")) + u')';
    }
    case ReaderRows::Every:
      break;
  }
  return {};
}

// Column names of each listed table the database has, in table order.
QMap<QString, QStringList> listed_columns(Cursor& cursor, const QString& database) {
  QStringList names;
  for (const ReaderTable& table : reader_tables()) names << u'\'' + table.name + u'\'';
  // Ordering by ORDINAL_POSITION keeps the columns in the same order on each run; the view text,
  // and with it the fingerprint, depends on that.
  cursor.execute(QStringLiteral("SELECT TABLE_NAME AS t, COLUMN_NAME AS c FROM information_schema.COLUMNS "
                                "WHERE TABLE_SCHEMA = %s AND TABLE_NAME IN (") +
                     names.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY TABLE_NAME, ORDINAL_POSITION"),
                 {database});
  QMap<QString, QStringList> columns;
  for (const Row& row : cursor.fetchall())
    columns[row.value(QStringLiteral("t")).toString()] << row.value(QStringLiteral("c")).toString();
  return columns;
}

}  // namespace

// A table added here gets its view at the next rebuild if the database has it, because the changed
// statements change the fingerprint. Apart from Every, each rule needs a profile_id column in the
// table, and BoundSettings also needs setting_key; without them creating the view fails.
const QList<ReaderTable>& reader_tables() {
  // Business tables only. Left out on purpose: user permissions and access scopes, audit logs,
  // the change-event queue and every other sync bookkeeping table.
  static const QList<ReaderTable> tables{
      {QStringLiteral("profiles"), ReaderRows::Every},
      {QStringLiteral("app_settings"), ReaderRows::BoundSettings},
      {QStringLiteral("users"), ReaderRows::BoundProfilesOrShared},
      {QStringLiteral("agenda_notes"), ReaderRows::BoundProfiles},
      {QStringLiteral("barcode_history"), ReaderRows::BoundProfiles},
      {QStringLiteral("categories"), ReaderRows::BoundProfiles},
      {QStringLiteral("customer_history_events"), ReaderRows::BoundProfiles},
      {QStringLiteral("debt_records"), ReaderRows::BoundProfiles},
      {QStringLiteral("depots"), ReaderRows::BoundProfiles},
      {QStringLiteral("document_counters"), ReaderRows::BoundProfiles},
      {QStringLiteral("financial_accounts"), ReaderRows::BoundProfiles},
      {QStringLiteral("financial_transactions"), ReaderRows::BoundProfiles},
      {QStringLiteral("persons"), ReaderRows::BoundProfiles},
      {QStringLiteral("product_definitions"), ReaderRows::BoundProfiles},
      {QStringLiteral("repair_records"), ReaderRows::BoundProfiles},
      {QStringLiteral("sales"), ReaderRows::BoundProfiles},
      {QStringLiteral("scheduled_transactions"), ReaderRows::BoundProfiles},
      {QStringLiteral("service_definitions"), ReaderRows::BoundProfiles},
      {QStringLiteral("service_jobs"), ReaderRows::BoundProfiles},
      {QStringLiteral("stock_items"), ReaderRows::BoundProfiles},
      {QStringLiteral("stock_movements"), ReaderRows::BoundProfiles},
      {QStringLiteral("tax_applications"), ReaderRows::BoundProfiles},
      {QStringLiteral("tax_profile_items"), ReaderRows::BoundProfiles},
      {QStringLiteral("tax_profiles"), ReaderRows::BoundProfiles},
      {QStringLiteral("taxes"), ReaderRows::BoundProfiles},
  };
  return tables;
}

// Settings outside this list stay hidden even for a bound profile. The keys go into the view text
// between apostrophes, so they must not contain one.
const QStringList& reader_setting_keys() {
  static const QStringList keys{
      QStringLiteral("affect_cash_in_accounts"), QStringLiteral("company_address"),
      QStringLiteral("company_email"),           QStringLiteral("company_name"),
      QStringLiteral("company_phone"),           QStringLiteral("customer_account_view"),
      QStringLiteral("display_currency"),        QStringLiteral("document_prefix"),
      QStringLiteral("language"),                QStringLiteral("shop_name"),
      QStringLiteral("shop_phone"),              QStringLiteral("tax_number"),
      QStringLiteral("tax_office"),              QStringLiteral("use_barcode_system"),
      QStringLiteral("use_has_calculation"),     QStringLiteral("zakat_nisap_date"),
  };
  return keys;
}

// Looks for these parts anywhere in the lowered name, so password_hash is secret and so is
// session_count. The test would rather hide a column too many than show one too many.
bool is_secret_column(const QString& name) {
  const QString lower = unicode_lower(name);
  for (const char* part : {"password", "passwd", "hash", "salt", "token", "secret", "session", "api_key"})
    if (lower.contains(QLatin1String(part))) return true;
  return false;
}

QString reader_views_database(const QString& database) {
  const QString name = database + QStringLiteral("_ai");
  // The suffix takes 3 of the 64 characters: a name of 61 gives 64 and passes, one of 62 gives 65
  // and throws.
  if (name.size() > kMaxDatabaseName)
    throw DatabaseError(QStringLiteral("Veritabanı adı salt okunur görünümler için fazla uzun: ") + database);
  return name;
}

void rebuild_reader_views(Cursor& cursor, const QString& database, const QString& accounts) {
  const QString source = quoted(database);
  const QString views = quoted(reader_views_database(database));
  // Order matters: the database comes first, and the scope table has to exist before the views
  // that read it. Nothing runs yet; the texts are gathered so that they can be hashed and
  // compared.
  QStringList statements{
      QStringLiteral("CREATE DATABASE ") + views + QStringLiteral(" CHARACTER SET utf8mb4"),
      // Bindings live only as long as the server: a restart leaves no connection they could fit.
      QStringLiteral("CREATE TABLE ") + views + u'.' + quoted(kScopeTable) +
          QStringLiteral(" (connection_id BIGINT UNSIGNED NOT NULL, profile_id CHAR(36) NOT NULL, "
                         "PRIMARY KEY (connection_id, profile_id)) ENGINE=MEMORY"),
      QStringLiteral("CREATE TABLE ") + views + u'.' + quoted(kPlanTable) + QStringLiteral(" (fingerprint CHAR(64) NOT NULL)"),
  };
  QStringList grants;
  const QMap<QString, QStringList> columns = listed_columns(cursor, database);
  for (const ReaderTable& table : reader_tables()) {
    const QStringList names = columns.value(table.name);
    // A listed table that the database lacks gets no view and no grant.
    if (names.isEmpty()) continue;
    QStringList selected;
    QStringList granted;
    for (const QString& name : names) {
      // A secret column keeps its name and place in the view but yields NULL, and it is left out
      // of the grant. Columns id, profile_id and password_hash select `t`.`id`, `t`.`profile_id`,
      // NULL AS `password_hash` and grant SELECT (`id`, `profile_id`).
      if (is_secret_column(name)) {
        selected << QStringLiteral("NULL AS ") + quoted(name);
      } else {
        selected << QStringLiteral("`t`.") + quoted(name);
        granted << quoted(name);
      }
    }
    const QString view = views + u'.' + quoted(table.name);
    // SQL SECURITY DEFINER reads the source table with the rights of the account that made the
    // view, so the reader needs no grant on that table.
    statements << QStringLiteral("CREATE ALGORITHM = MERGE SQL SECURITY DEFINER VIEW ") + view +
                      QStringLiteral(" AS SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                      source + u'.' + quoted(table.name) + QStringLiteral(" AS `t`") + row_rule(table.rows, views);
    const QString what = granted.size() == names.size()
                             ? QStringLiteral("SELECT")
                             : QStringLiteral("SELECT (") + granted.join(QStringLiteral(", ")) + u')';
    grants << QStringLiteral("GRANT ") + what + QStringLiteral(" ON ") + view + QStringLiteral(" TO ") + accounts;
  }

  // Writing views is slow (a file each), so an unchanged set built by the same account is kept;
  // the fingerprint is written last, so a set left half built is never taken for current.
  cursor.execute(QStringLiteral("SELECT CURRENT_USER() AS u"));
  // The views run with this account's rights, so its name is hashed too: the same statements run
  // by another account count as a change.
  const QString definer = cursor.fetchall().value(0).value(QStringLiteral("u")).toString();
  const QString fingerprint = QString::fromLatin1(
      QCryptographicHash::hash((definer + u'\n' + statements.join(u'\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
  const QString plan = views + u'.' + quoted(kPlanTable);
  // Stays empty if the plan table is missing or has no row. An empty text never equals a hash of
  // 64 hex digits, so a rebuild follows.
  QString stored;
  try {
    cursor.execute(QStringLiteral("SELECT fingerprint AS f FROM ") + plan);
    stored = cursor.fetchall().value(0).value(QStringLiteral("f")).toString();
  } catch (const DatabaseError&) {
    // No views database yet, or not one of ours: built below.
  }
  if (stored == fingerprint) {
    // Leaves the scope table empty, as a rebuild would. This also removes the bindings of readers
    // still connected, whose next statements then match no bound profile.
    cursor.execute(QStringLiteral("DELETE FROM ") + views + u'.' + quoted(kScopeTable));
  } else {
    cursor.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + views);
    for (const QString& statement : statements) cursor.execute(statement);
    cursor.execute(QStringLiteral("INSERT INTO ") + plan + QStringLiteral(" (fingerprint) VALUES (%s)"), {fingerprint});
    // Creating tables and views commits by itself, but the inserted row needs this when autocommit
    // is off.
    cursor.execute(QStringLiteral("COMMIT"));
  }
  // Runs whether or not the views were rebuilt: grants are not part of the fingerprint, and
  // ensure_read_only_account has just revoked what the accounts held.
  for (const QString& grant : grants) cursor.execute(grant);
}

// Writes through a connection of its own with the adapter's settings, since the reader is granted
// nothing on the scope table. If bind throws here, the destructor does not run.
ReaderBinding::ReaderBinding(const BaseDBAdapter& adapter, unsigned long reader_id, const QStringList& profile_ids)
    : owner_(detail::ConnectOptions::from_map(adapter.db_config())),
      scope_(quoted(reader_views_database(adapter.db_config().value(QStringLiteral("database")).toString())) + u'.' +
             quoted(kScopeTable)),
      reader_id_(reader_id) {
  bind(profile_ids);
}

ReaderBinding::~ReaderBinding() {
  try {
    // An empty list just deletes the rows of this connection id.
    bind({});
  } catch (...) {
    // A binding left behind fits no connection but a later reader with the same id, which binds
    // its own profiles first; the next start drops it with the views database.
  }
}

// The binding table takes each statement at once. A failure part way leaves rows that only a
// later reader with the same id could meet, and that one binds its own profiles first.
void ReaderBinding::bind(const QStringList& profile_ids) {
  const std::unique_ptr<Cursor> cursor = owner_.cursor();
  // Old rows go first, so the connection ends up with the given profiles and not with a mix that
  // includes those of an earlier one with the same id.
  cursor->execute(QStringLiteral("DELETE FROM ") + scope_ + QStringLiteral(" WHERE connection_id = %s"), {reader_id_});
  // INSERT IGNORE skips a profile listed twice, which would otherwise break the primary key, and
  // empty ids are left out. With no ids the reader sees no profile-bound rows.
  for (const QString& profile_id : profile_ids)
    if (!profile_id.isEmpty())
      cursor->execute(
          QStringLiteral("INSERT IGNORE INTO ") + scope_ + QStringLiteral(" (connection_id, profile_id) VALUES (%s, %s)"),
          {reader_id_, profile_id});
  owner_.commit();
}

}  // namespace core
