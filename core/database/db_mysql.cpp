/*
 * Brings a database up to the schema the program expects and runs a pooled repository on top of
 * it. The schema part is a template over the database class, so adapters and the repository share
 * one sequence: create tables, migrate columns, indexes and widths, backfill data, then check that
 * the tables exist. Migrations look at the current state or tolerate an error, because the
 * sequence runs again at later starts. The repository creates its database and pool first and then
 * runs that sequence through itself. Its writes go through a transaction that publishes the
 * changed tables after the commit, while its reads borrow a pooled connection without committing.
 */
#include "core/database/db_mysql.h"

#include "config/database.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/database/commit_notifier.h"
#include "core/database/db_connector.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lc_db_mysql, "core.db_mysql")

namespace core {

// The list _verify_tables() insists on. agenda_notes is added by hand because its statement is
// kept apart from schema_table_statements(). The names must be lower case, since the check
// lower-cases only what the server reports.
const QStringList& schema_table_names() {
  static const QStringList names = [] {
    QStringList out;
    for (const auto& [table, statement] : schema_table_statements()) out << table;
    out << QStringLiteral("agenda_notes");
    return out;
  }();
  return names;
}

// Each row becomes an ADD COLUMN attempt at every start. Where the column already exists the
// attempt fails and is ignored, so editing a definition here changes nothing on a database that
// has the column; that takes a MODIFY step like the width migrations below.
const std::vector<ColumnMigration>& schema_column_migrations() {
  static const std::vector<ColumnMigration> rows = {
      {"profiles", "updated_at", "DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP"},
      {"product_definitions", "workmanship_fee", "DECIMAL(19, 4) DEFAULT 0"},
      {"product_definitions", "workmanship_currency", "VARCHAR(10) DEFAULT 'TRY'"},
      {"product_definitions", "purchase_currency", "VARCHAR(10) DEFAULT 'TRY'"},
      {"product_definitions", "sale_currency", "VARCHAR(10) DEFAULT 'TRY'"},
      {"product_definitions", "purchase_milyem", "DECIMAL(7, 4) DEFAULT 1.0"},
      {"product_definitions", "sale_milyem", "DECIMAL(7, 4) DEFAULT 1.0"},
      {"stock_items", "stock_type", "VARCHAR(20) DEFAULT 'Product'"},
      {"barcode_history", "sell_order", "BIGINT NULL"},
  };
  return rows;
}

// Compared as an ordered list with the index found in the database, so the order counts as much as
// the names. The ALTER in _ensure_stock_items_unique_index() spells the same columns out again:
// change both together, or the comparison never matches and the index is rebuilt at every start.
const QStringList& stock_unique_index_columns() {
  static const QStringList columns{"profile_id",     "depot_id",           "stock_type",
                                   "item_type_name", "purchase_price_base", "unique_barcode"};
  return columns;
}

// IF NOT EXISTS goes by the index name alone. New columns under an old name therefore never reach
// a database that already has that index; give the changed index a new name and list the old one
// in schema_superseded_indexes().
const std::vector<IndexMigration>& schema_lookup_indexes() {
  static const std::vector<IndexMigration> rows = {
      {"persons", "idx_persons_profile_name", "profile_id, full_name"},
      {"customer_history_events", "idx_history_profile_person_date", "profile_id, person_full_name, event_date"},
      {"financial_transactions", "idx_transactions_profile_account_date", "profile_id, account_id, transaction_date"},
      {"financial_transactions", "idx_transactions_profile_created", "profile_id, is_deleted, created_at"},
      {"financial_transactions", "idx_transactions_balance",
       "profile_id, account_id, is_deleted, currency, transaction_type, amount"},
      {"barcode_history", "idx_barcode_history_barcode", "barcode, profile_id"},
      {"stock_items", "idx_stock_items_fifo", "profile_id, depot_id, stock_type, item_type_name, is_deleted, quantity"},
      {"stock_items", "idx_stock_items_barcode", "profile_id, unique_barcode"},
      {"product_definitions", "idx_product_definitions_profile_name", "profile_id, name"},
      {"debt_records", "idx_debt_records_profile_person", "profile_id, person_full_name"},
      {"sales", "idx_sales_profile_customer", "profile_id, customer_full_name"},
      {"repair_records", "idx_repair_records_profile_customer", "profile_id, customer_full_name"},
      {"scheduled_transactions", "idx_scheduled_profile_person", "profile_id, person_full_name"},
      {"financial_transactions", "idx_transactions_profile_person", "profile_id, related_person_id"},
      {"persons", "idx_persons_profile_live_name", "profile_id, is_deleted, full_name"},
      {"customer_history_events", "idx_history_profile_date_order", "profile_id, event_date, entry_order"},
      {"stock_movements", "idx_stock_movements_profile_date", "profile_id, date"},
      {"sales", "idx_sales_profile_date_order", "profile_id, sale_date, entry_order"},
      {"stock_items", "idx_stock_items_profile_type_name", "profile_id, stock_type, item_type_name"},
      {"financial_transactions", "idx_transactions_account_created", "profile_id, account_id, is_deleted, created_at"},
      {"financial_transactions", "idx_transactions_account_listing",
       "profile_id, account_id, is_deleted, transaction_date, created_at, id"},
      {"persons", "idx_persons_name_lookup", "full_name, profile_id, is_deleted"},
      {"stock_movements", "idx_stock_movements_log", "profile_id, item_type, date, id"},
      {"stock_items", "idx_stock_items_depot_products",
       "profile_id, stock_type, depot_id, is_deleted, id, item_type_name, quantity"},
      // Date first: a read of a profile's whole table keeps its plan and its id order, while the
      // reports of a short period range over the date.
      {"tax_applications", "idx_tax_app_created", "created_at, profile_id"},
      {"service_jobs", "idx_service_jobs_start", "start_date, profile_id"},
      // A pulled change looks up what is still queued on its record, by table or by ids alone; a
      // week's backlog would otherwise be read whole for every one.
      {"local_sync_queue", "idx_local_sync_queue_record", "record_id, table_name"},
      // The window asks for unread notices every few seconds, and each pull for the notices that
      // wait on the other till's version; the table keeps every notice ever written.
      {"conflict_logs", "idx_conflict_logs_state", "is_read, created_at, id"},
  };
  return rows;
}

const QStringList& schema_entry_order_tables() {
  static const QStringList tables{"customer_history_events", "financial_transactions", "sales", "stock_movements"};
  return tables;
}

// Only the table and the name reach the DROP statement; the columns record what the index covered.
// For example (profile_id, sale_date) is the start of idx_sales_profile_date_order on (profile_id,
// sale_date, entry_order).
const std::vector<IndexMigration>& schema_superseded_indexes() {
  // Each a prefix of its table's date and entry order index, which serves every read it served.
  static const std::vector<IndexMigration> rows = {
      {"customer_history_events", "idx_history_profile_date", "profile_id, event_date"},
      {"sales", "idx_sales_profile_date", "profile_id, sale_date"},
  };
  return rows;
}

namespace {

QString error_text(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

// Safe to repeat, and it must run in this order. Single migration steps swallow or log their
// errors so that one refused statement does not block the start; what does get out is a failure of
// the first transaction scope or of _verify_tables() at the end.
template <class Db>
void SchemaManager<Db>::init_schema() {
  qCInfo(lc_db_mysql).noquote() << "Veritabanı şeması kontrol ediliyor...";

  // Only this scope's own failure (no connection, failed commit) fails the start-up.
  db.transaction_scope([&](Cursor& cursor) {
    // With the checks off, a table may be created before one its foreign keys name, so the
    // statement list needs no dependency order. This is a session setting that a rollback does not
    // undo, which is why it is switched on again on the same cursor before the connection is
    // released.
    try {
      cursor.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    } catch (const std::exception&) {
    }
    // Each statement has its own try, so one failure does not keep the later tables from being
    // created. CREATE TABLE commits implicitly, so tables made before a failure stay; one that is
    // still absent at the end is reported by _verify_tables().
    for (const auto& [table, statement] : schema_table_statements()) {
      try {
        cursor.execute(statement);
      } catch (const std::exception& error) {
        qCWarning(lc_db_mysql).noquote() << "Tablo oluşturma uyarısı: " + error_text(error);
      }
    }
    try {
      cursor.execute(agenda_notes_statement());
    } catch (const std::exception&) {
    }
    try {
      // Sequences are a MariaDB feature. A server that refuses the statement costs a warning here,
      // not the start.
      cursor.execute(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS `%1`").arg(QString::fromLatin1(db::SELL_ORDER_SEQUENCE)));
    } catch (const std::exception& error) {
      qCWarning(lc_db_mysql).noquote() << "Satış sırası dizisi oluşturma uyarısı: " + error_text(error);
    }
    try {
      cursor.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
    } catch (const std::exception&) {
    }
  });
  qCInfo(lc_db_mysql).noquote() << "Şema yapılandırması tamamlandı.";

  try {
    db.with_connection([](Connection& connection) {
      auto cursor = connection.cursor();
      cursor->execute(QStringLiteral("ALTER TABLE product_definitions DROP COLUMN vat_rate"));
      connection.commit();
    });
  } catch (const std::exception&) {
    // Already gone on every current database.
  }
  try {
    // A column set cached before the drop would still name vat_rate.
    db.invalidate_table_columns_cache(QStringLiteral("product_definitions"));
  } catch (const std::exception&) {
  }
  try {
    db.execute_non_query(QStringLiteral(
        "DELETE FROM app_settings WHERE setting_key IN ('default_vat_rate', 'vat_mode')"));
  } catch (const std::exception&) {
  }

  // Columns come before the indexes that use them: the unique index needs stock_type, and two of
  // the lookup indexes need the entry_order column added by _ensure_entry_order(). Superseded
  // indexes go last, after the creation of their replacements has been tried.
  for (const auto& m : schema_column_migrations()) {
    _ensure_column_exists(QString::fromLatin1(m.table), QString::fromLatin1(m.column),
                          QString::fromLatin1(m.definition));
  }
  _ensure_stock_items_unique_index();
  _ensure_history_currency_width();
  _ensure_stock_movement_name_width();
  _ensure_entry_order();
  _ensure_listing_indexes();
  _ensure_lookup_indexes();
  _drop_superseded_indexes();

  // Column sets read before the migrations may lack the new columns, so they are dropped and read
  // again on the next request.
  for (const char* table : {"product_definitions", "stock_items", "customer_history_events", "financial_transactions",
                            "sales", "stock_movements"}) {
    try {
      db.invalidate_table_columns_cache(QString::fromLatin1(table));
    } catch (const std::exception&) {
    }
  }

  // Stock rows whose type disagrees with their definition's. The UPDATE locks every row it reads,
  // so a plain read settles first whether any row still needs it.
  const QString stock_type_join = QStringLiteral(
      "stock_items si\n"
      "JOIN product_definitions pd\n"
      "ON pd.profile_id = si.profile_id\n"
      "AND pd.name = si.item_type_name\n"
      "AND pd.is_deleted = 0\n");
  // NULL <> 'x' is NULL in SQL, not true, so a missing stock_type needs its own IS NULL test or
  // those rows would never be repaired.
  const QString stock_type_mismatch = QStringLiteral(
      "WHERE si.profile_id IS NOT NULL\n"
      "AND (si.stock_type IS NULL OR si.stock_type = '' OR si.stock_type <> pd.stock_type)");
  // Starts as true so that a failed look leads to the UPDATE rather than to skipping the repair.
  bool stock_types_stale = true;
  try {
    stock_types_stale =
        db.fetch_one(QStringLiteral("SELECT 1 AS hit FROM ") + stock_type_join + stock_type_mismatch + QStringLiteral(" LIMIT 1"))
            .has_value();
  } catch (const std::exception&) {
    // Unknown: the UPDATE below decides.
  }
  try {
    db.transaction_scope([&](Cursor& cursor) {
      // Takes the first value that is not NULL: a profile with only created_at gets that time, one
      // with neither gets the current time. Since the column is assigned explicitly, its ON UPDATE
      // CURRENT_TIMESTAMP does not override the value.
      cursor.execute(QStringLiteral("UPDATE profiles\n"
                                    "SET updated_at = COALESCE(updated_at, created_at, NOW())\n"
                                    "WHERE updated_at IS NULL"));
      if (stock_types_stale)
        cursor.execute(QStringLiteral("UPDATE ") + stock_type_join + QStringLiteral("SET si.stock_type = pd.stock_type\n") +
                       stock_type_mismatch);
    });
  } catch (const std::exception&) {
    // Both backfills rolled back; they are tried again at the next connect.
  }

  try {
    // Seeds the table only while it is empty. The generated device_id then stays the same over
    // later starts, and last_pulled_event_id is not set back to 0.
    if (!db.fetch_one(QStringLiteral("SELECT device_id FROM sync_state LIMIT 1"))) {
      db.execute_non_query(
          QStringLiteral("INSERT INTO sync_state (last_pulled_event_id, device_id) VALUES (%s, %s)"),
          {0, db::new_record_id()});
    }
  } catch (const std::exception&) {
  }

  // Outside any try on purpose of the check: a missing table has to reach the caller as an
  // exception.
  _verify_tables();
}

// All three parts are joined into the SQL text unescaped, because identifiers and column
// definitions cannot be bound as parameters. Pass only constants such as the rows of
// schema_column_migrations().
template <class Db>
void SchemaManager<Db>::_ensure_column_exists(const QString& table_name, const QString& column_name,
                                              const QString& definition) {
  // No look first: on a current database the duplicate-column error is the expected outcome.
  try {
    db.with_connection([&](Connection& connection) {
      auto cursor = connection.cursor();
      cursor->execute(QStringLiteral("ALTER TABLE ") + table_name + QStringLiteral(" ADD COLUMN ") +
                      column_name + u' ' + definition);
      connection.commit();
    });
  } catch (const std::exception&) {
  }
}

// Reads the columns of idx_unique_stock in index order and leaves when they equal the wanted list.
// No rows means no such index, so it is only added; any other list, such as one without
// stock_type, is replaced.
template <class Db>
void SchemaManager<Db>::_ensure_stock_items_unique_index() {
  try {
    const Rows rows = db.fetch_all(QStringLiteral("SELECT COLUMN_NAME\n"
                                                  "FROM INFORMATION_SCHEMA.STATISTICS\n"
                                                  "WHERE TABLE_SCHEMA = DATABASE()\n"
                                                  "AND TABLE_NAME = 'stock_items'\n"
                                                  "AND INDEX_NAME = 'idx_unique_stock'\n"
                                                  "ORDER BY SEQ_IN_INDEX"));
    QStringList present;
    for (const Row& row : rows) {
      if (row.isEmpty()) continue;
      const QVariant value = row.value(QStringLiteral("COLUMN_NAME"));
      present << (value.isNull() ? QString() : value.toString());
    }
    if (present == stock_unique_index_columns()) return;
    QString statement = QStringLiteral("ALTER TABLE stock_items\n");
    // Drop and add share one ALTER. If existing rows break the new key, the whole statement fails
    // and the old index remains, where two statements would leave the table with none.
    if (!present.isEmpty()) statement += QStringLiteral("DROP INDEX idx_unique_stock, \n");
    statement += QStringLiteral("ADD UNIQUE KEY idx_unique_stock\n") +
                 QStringLiteral("(profile_id, depot_id, stock_type, item_type_name, purchase_price_base, "
                                "unique_barcode)");
    db.execute_non_query(statement);
  } catch (const std::exception& error) {
    qCWarning(lc_db_mysql).noquote() << "stock_items unique index migration skipped: " + error_text(error);
  }
}

template <class Db>
void SchemaManager<Db>::_ensure_listing_indexes() {
  try {
    db.execute_non_query(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_stock_items_listing ON stock_items (profile_id, stock_type, is_deleted)"));
  } catch (const std::exception& error) {
    qCWarning(lc_db_mysql).noquote() << "stock_items listing index migration skipped: " + error_text(error);
  }
}

// One try per index, so an index that cannot be built is logged and the rest are still attempted.
template <class Db>
void SchemaManager<Db>::_ensure_lookup_indexes() {
  for (const IndexMigration& index : schema_lookup_indexes()) {
    try {
      db.execute_non_query(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(QString::fromLatin1(index.name), QString::fromLatin1(index.table),
                                    QString::fromLatin1(index.columns)));
    } catch (const std::exception& error) {
      qCWarning(lc_db_mysql).noquote() << QStringLiteral("%1 index migration skipped: ")
                                                  .arg(QString::fromLatin1(index.name)) +
                                              error_text(error);
    }
  }
}

// Widens only, and only when needed: a reported length of 50 leads to the MODIFY, while 150 or 255
// returns at once, so a wider column is never cut down and the table is not altered at every
// start. A missing column gives no row and is left alone.
template <class Db>
void SchemaManager<Db>::_ensure_history_currency_width() {
  try {
    const auto row = db.fetch_one(QStringLiteral(
        "SELECT CHARACTER_MAXIMUM_LENGTH AS len FROM INFORMATION_SCHEMA.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'customer_history_events' "
        "AND COLUMN_NAME = 'currency'"));
    if (!row || row->value(QStringLiteral("len")).toLongLong() >= 150) return;
    db.execute_non_query(
        QStringLiteral("ALTER TABLE customer_history_events MODIFY COLUMN currency VARCHAR(150)"));
  } catch (const std::exception& error) {
    qCWarning(lc_db_mysql).noquote() << "customer_history_events.currency migration skipped: " +
                                            error_text(error);
  }
}

template <class Db>
void SchemaManager<Db>::_ensure_stock_movement_name_width() {
  // Each column is examined and altered by itself; a failure on source still leaves destination
  // its turn. The name can be bound in the catalog query, where it is a value, but has to be
  // written into the ALTER, where it is an identifier.
  for (const char* column : {"source", "destination"}) {
    try {
      const auto row = db.fetch_one(
          QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH AS len FROM INFORMATION_SCHEMA.COLUMNS "
                         "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock_movements' "
                         "AND COLUMN_NAME = %s"),
          {QString::fromLatin1(column)});
      if (!row || row->value(QStringLiteral("len")).toLongLong() >= 150) continue;
      db.execute_non_query(QStringLiteral("ALTER TABLE stock_movements MODIFY COLUMN `%1` VARCHAR(150)")
                               .arg(QString::fromLatin1(column)));
    } catch (const std::exception& error) {
      qCWarning(lc_db_mysql).noquote() << QStringLiteral("stock_movements.%1 migration skipped: ")
                                                  .arg(QString::fromLatin1(column)) +
                                              error_text(error);
    }
  }
}

// Gives each listed table a numbered entry order in three steps: add the column as nullable,
// number the rows without a value, then make it NOT NULL AUTO_INCREMENT. Because the last step
// marks completion, a start that stopped in between is resumed: the column is found without the
// counter, and only rows still NULL are numbered.
template <class Db>
void SchemaManager<Db>::_ensure_entry_order() {
  const QString column = QString::fromLatin1(db::ENTRY_ORDER_COLUMN);
  for (const QString& table : schema_entry_order_tables()) {
    try {
      const auto row = db.fetch_one(QStringLiteral("SELECT EXTRA AS extra FROM INFORMATION_SCHEMA.COLUMNS "
                                                   "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s "
                                                   "AND COLUMN_NAME = %s"),
                                    {table, column});
      // The counter is the last step: a column without it may hold rows a stopped start left unnumbered.
      if (row && row->value(QStringLiteral("extra")).toString().contains(QLatin1String("auto_increment"))) continue;
      // All steps need the same connection, since @entry_order is a session variable and would be
      // unset on another one.
      db.with_connection([&](Connection& connection) {
        auto cursor = connection.cursor();
        if (!row) cursor->execute(QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` BIGINT NULL").arg(table, column));
        // Rows from before the key take the order their creation stamps give; a tie keeps the id order.
        cursor->execute(QStringLiteral("SELECT @entry_order := COALESCE(MAX(`%2`), 0) AS n FROM `%1`").arg(table, column));
        // The SELECT is run for its assignment only, but its result must be read off before the
        // connection can take the next statement.
        cursor->fetchall();
        // Counting goes on from the highest number in use. With no numbers yet, rows created at
        // 09:00 and 09:05 get 1 and 2; if a stopped start had reached 40, the next unnumbered row
        // gets 41.
        cursor->execute(QStringLiteral("UPDATE `%1` SET `%2` = (@entry_order := @entry_order + 1) WHERE `%2` IS NULL "
                                       "ORDER BY created_at, id")
                            .arg(table, column));
        // The numbers are kept even if the ALTER below fails; the next start then finds nothing to
        // number and only repeats the ALTER.
        connection.commit();
        // An AUTO_INCREMENT column must be the first column of some key, so the key is added in
        // the same statement. NOT NULL is possible only now that no row is left without a number.
        cursor->execute(QStringLiteral("ALTER TABLE `%1` MODIFY COLUMN `%2` BIGINT NOT NULL AUTO_INCREMENT, "
                                       "ADD KEY idx_entry_order (`%2`)")
                            .arg(table, column));
      });
    } catch (const std::exception& error) {
      qCWarning(lc_db_mysql).noquote() << QStringLiteral("%1.%2 migration skipped: ").arg(table, column) +
                                              error_text(error);
    }
  }
}

template <class Db>
void SchemaManager<Db>::_drop_superseded_indexes() {
  for (const IndexMigration& index : schema_superseded_indexes()) {
    try {
      db.execute_non_query(QStringLiteral("DROP INDEX IF EXISTS %1 ON %2")
                               .arg(QString::fromLatin1(index.name), QString::fromLatin1(index.table)));
    } catch (const std::exception& error) {
      qCWarning(lc_db_mysql).noquote() << QStringLiteral("%1 index removal skipped: ")
                                                  .arg(QString::fromLatin1(index.name)) +
                                              error_text(error);
    }
  }
}

// Checks the presence of tables, not their columns or indexes. Views are filtered out, so a view
// bearing an expected name counts as missing. The names not found are collected first, and one
// exception reports them together.
template <class Db>
void SchemaManager<Db>::_verify_tables() {
  const Rows rows = db.fetch_all(QStringLiteral(
      "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
      "AND TABLE_TYPE = 'BASE TABLE'"));
  std::set<QString> present;
  for (const Row& row : rows) present.insert(row.value(QStringLiteral("TABLE_NAME")).toString().toLower());
  QStringList missing;
  for (const QString& table : schema_table_names()) {
    if (!present.count(table)) missing << table;
  }
  if (!missing.isEmpty()) {
    throw DatabaseError(QStringLiteral("Veritabani semasi eksik, su tablolar olusturulamadi: ") +
                        missing.join(QStringLiteral(", ")));
  }
}

// The member bodies live in this .cpp, so the two database classes are instantiated here. Using
// SchemaManager with another class needs its own line, or the program will not link.
template class SchemaManager<BaseDBAdapter>;
template class SchemaManager<DatabaseRepository>;

void init_schema(BaseDBAdapter& adapter) { SchemaManager<BaseDBAdapter>(adapter).init_schema(); }

// ---------------------------------------------------------------------------------------------
// DatabaseRepository

namespace {

// Qt's critical level is written as ERROR; CRITICAL lines go through the writer directly.
void log_critical(const QString& message) { write_log("core.db_mysql", LogLevel::Critical, message); }

const char* kNoPool = "Veritabanı bağlantı havuzu yok (başlatma başarısız oldu).";

}  // namespace

// Overrides replace defaults key by key: passing only port 3310 changes the port and keeps the
// other settings. The constructor either finishes with a pool and a checked schema or throws
// DatabaseError, so no half-ready repository can be used.
DatabaseRepository::DatabaseRepository(QString db_name, QVariantMap overrides) {
  db_config_ = {
      {"host", QStringLiteral("127.0.0.1")},
      {"user", config::get_unified_db_config().value(QStringLiteral("user"))},
      {"password", config::database_password()},
      {"database", db_name},
      {"port", 3308},
      {"autocommit", false},
      {"charset", QStringLiteral("utf8mb4")},
      {"pool_name", QStringLiteral("ridoda_pool")},
      {"pool_size", 10},
      {"pool_reset_session", true},
      {"auth_plugin", QStringLiteral("mysql_native_password")},
      {"allow_local_infile", true},
  };
  for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) db_config_.insert(it.key(), it.value());

  try {
    // The pool comes first because the schema sequence runs through this object's own methods,
    // which need it.
    _initialize_pool();
    SchemaManager<DatabaseRepository>(*this).init_schema();
  } catch (const std::exception& error) {
    qCWarning(lc_db_mysql).noquote()
        << "DB Repository init uyarısı (Normal olabilir, server henüz başlamamış olabilir): " +
               error_text(error);
    // A repository without its pool or schema is of no use to anyone; say so to the caller.
    throw DatabaseError(QStringLiteral("DB Repository baslatilamadi: ") + error_text(error));
  }
}

DatabaseRepository::~DatabaseRepository() = default;

// Works in two stages, since a connection that names a missing database is refused: a direct
// connection without a database creates it, then the pool is opened on it. A bad name is rejected
// before anything connects.
void DatabaseRepository::_initialize_pool() {
  const QString database = db_config_.value(QStringLiteral("database")).toString();
  // The name goes into SQL text: only a plain name may pass.
  if (!db::_is_safe_identifier(database)) {
    throw ValidationError(QStringLiteral("Gecersiz veritabani adi: ") + database);
  }
  try {
    QVariantMap direct = db_config_;
    // The database may not exist yet, and the pool settings mean nothing to a single connection.
    for (const char* key : {"database", "pool_name", "pool_size", "pool_reset_session"}) {
      direct.remove(QString::fromLatin1(key));
    }
    {
      detail::DirectConnection connection(detail::ConnectOptions::from_map(direct));
      auto cursor = connection.cursor();
      cursor->execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `") + database +
                      QStringLiteral("` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
    }
    pool_ = detail::Pool::create(detail::ConnectOptions::from_map(db_config_),
                                 db_config_.value(QStringLiteral("pool_size")).toInt());
  } catch (const DatabaseError& error) {
    log_critical(QStringLiteral("DB Start Error: ") + error.qmessage());
    throw;
  }
  qCInfo(lc_db_mysql).noquote() << "Veritabanı bağlantı havuzu oluşturuldu.";
}

// Runs the block between START TRANSACTION and COMMIT on one pooled connection. An exception from
// the block or from the commit rolls back, is logged and is thrown on to the caller, and then
// nothing is published. The block must not commit by itself, nor keep the cursor after it returns.
void DatabaseRepository::run_transaction(const std::function<void(Cursor&)>& block) {
  std::unique_ptr<detail::PooledConnection> connection;
  QStringList committed_tables;
  try {
    if (!pool_) throw DatabaseError(QString::fromUtf8(kNoPool));
    connection = pool_->take();
    detail::NativeConnection& native = connection->native();
    // A pooled connection may have been dropped while idle. Reconnecting is harmless only here,
    // before the transaction begins; later it would silently lose the statements already run.
    if (!connection->is_connected()) {
      qCWarning(lc_db_mysql).noquote() << "Transaction öncesi bağlantı kopuk, yeniden bağlanılıyor...";
      const std::optional<DatabaseError> last = native.reconnect_with_retries();
      if (last) {
        log_critical(QStringLiteral("Yeniden bağlanma başarısız: ") + last->qmessage());
        throw ConnectionLostError(QStringLiteral("Veritabanı bağlantısı koptu ve yeniden sağlanamadı."));
      }
    }
    native.query(QByteArrayLiteral("START TRANSACTION"));
    auto cursor = connection->cursor(true);
    // Attached to the cursor before the block runs, so that the block's statements can be taken
    // into account.
    const ChangedTables changed(*cursor);
    try {
      block(*cursor);
      native.commit();
      // Read only after the commit has succeeded, so listeners are never told of tables whose
      // changes were rolled back.
      committed_tables = changed.tables();
    } catch (const std::exception& error) {
      // An error from the rollback, likely on a broken connection, is dropped so that the caller
      // gets the original reason.
      try {
        native.rollback();
      } catch (...) {
      }
      qCCritical(lc_db_mysql).noquote() << "Transaction Rollback (Reason: " + error_text(error) + u')';
      cursor->close();
      throw;
    }
    cursor->close();
  } catch (const std::exception& error) {
    log_critical(QStringLiteral("Kritik Veritabanı Hatası: ") + error_text(error));
    throw;
  }
  // The connection goes back before the listeners are told, so one that queries at once does not
  // find it still taken. Publishing also stands outside the try: the data is already committed,
  // and a listener's error must not be logged as a failed transaction.
  connection.reset();
  CommitNotifier::instance().publish(committed_tables);
}

// Lends a connection for the length of the block and releases it even when the block throws. It
// neither commits nor rolls back; with autocommit off by default, a block that writes has to
// commit itself.
void DatabaseRepository::get_connection(const std::function<void(Connection&)>& block) {
  if (!pool_) throw DatabaseError(QString::fromUtf8(kNoPool));
  auto connection = pool_->take();
  block(*connection);
}

// For reads: like get_connection(), it commits nothing. The cursor is closed on both paths before
// the connection is released.
void DatabaseRepository::get_cursor(const std::function<void(Cursor&)>& block, bool dictionary) {
  get_connection([&](Connection& connection) {
    auto cursor = connection.cursor(dictionary);
    try {
      block(*cursor);
    } catch (...) {
      cursor->close();
      throw;
    }
    cursor->close();
  });
}

// Runs one statement as its own transaction and returns its row count, which is taken inside the
// block because the cursor is closed afterwards. Several statements that belong together need a
// shared transaction_scope() instead.
qint64 DatabaseRepository::execute_non_query(const QString& query, const Params& params) {
  qint64 count = 0;
  transaction_scope([&](Cursor& cursor) {
    cursor.execute(query, params);
    count = cursor.rowcount();
  });
  return count;
}

Rows DatabaseRepository::fetch_all(const QString& query, const Params& params) {
  Rows rows;
  get_cursor([&](Cursor& cursor) {
    cursor.execute(query, params);
    rows = cursor.fetchall();
  });
  return rows;
}

std::optional<Row> DatabaseRepository::fetch_one(const QString& query, const Params& params) {
  std::optional<Row> row;
  get_cursor([&](Cursor& cursor) {
    cursor.execute(query, params);
    row = cursor.fetchone();
  });
  return row;
}

void DatabaseRepository::invalidate_table_columns_cache(const QString& table_name) {
  table_columns_.invalidate(table_name);
}

std::set<QString> DatabaseRepository::get_table_columns(const QString& table_name) {
  // The cache is given fetch_all() as its way to query and a handler that turns a failed lookup
  // into a warning.
  return table_columns_.get(
      table_name, [this](const QString& query, const Params& params) { return fetch_all(query, params); },
      [](const QString& table, const std::exception& error) {
        qCWarning(lc_db_mysql).noquote() << "Kolon listesi alınamadı (" + table + "): " + error_text(error);
      });
}

// The lookup is case-sensitive: the name must be spelled as it is in the column set.
bool DatabaseRepository::has_column(const QString& table_name, const QString& column_name) {
  return get_table_columns(table_name).count(column_name) > 0;
}

// Deletes the profile's rows table by table and the profile itself last, in one transaction, so a
// failure at any table undoes the earlier deletes. The result counts only the profiles row: 1 when
// it was removed, 0 when no profile had that id, whatever was deleted from the other tables.
qint64 DatabaseRepository::delete_profile(const QString& profile_id) {
  if (profile_id.isEmpty()) throw ValidationError(QStringLiteral("profile_id gerekli"));
  return transaction_scope([&](Cursor& cursor) -> qint64 {
    for (const QString& table : profile_tables_in_delete_order(cursor)) {
      // Table names cannot be bound as parameters and go into the SQL text, so an unexpected one
      // stops the whole deletion.
      if (!db::_is_safe_identifier(table)) {
        throw ValidationError(QStringLiteral("Beklenmeyen tablo adı: ") + table);
      }
      cursor.execute(QStringLiteral("DELETE FROM `") + table + QStringLiteral("` WHERE profile_id = %s"),
                     {profile_id});
    }
    cursor.execute(QStringLiteral("DELETE FROM `profiles` WHERE id = %s"), {profile_id});
    return cursor.rowcount();
  });
}

}  // namespace core
