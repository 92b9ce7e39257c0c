/*
 * Holds the table definitions as SQL text and hands them out through two accessors; nothing here
 * touches a connection. One accessor gives an ordered list of name and statement pairs, the other
 * a single statement that stands apart from that list. The order of the list is part of its
 * meaning, since a table named in a foreign key has to exist before the table that refers to it.
 * Both texts are built on the first call and then shared by reference, so callers read the same
 * objects and must not expect to change them. Start-up code runs the statements first and the
 * column and index migrations afterwards.
 */
#include "core/database/db_mysql.h"

// The CREATE statements of the 33 tables. Text kept as the schema document gives it; no COLLATE
// clause, so each table takes the server's default collation for utf8mb4.

namespace core {

// Run the pairs front to back: profiles comes first because most later tables refer to it, users
// precedes user_permissions, financial_accounts precedes financial_transactions, taxes and
// tax_profiles precede tax_profile_items, and service_definitions precedes service_jobs. A new
// table goes after everything its foreign keys name, or its CREATE fails on an empty database. IF
// NOT EXISTS makes a second run harmless, but also means an edit here never reaches a table that
// already exists; such a change needs a migration too. For example, stock_movements.source starts
// at VARCHAR(100) here and the start-up width step brings it to at least 150.
const std::vector<std::pair<QString, QString>>& schema_table_statements() {
  // Filled once, on the first call, and C++ makes that thread-safe. Foreign keys decide what
  // deleting a profiles row does: RESTRICT tables such as sales or persons block it while they
  // hold rows, CASCADE tables such as app_settings lose theirs with it, and deleted_profiles has
  // no key, so its row can outlive the profile. entry_order needs its own KEY because MySQL
  // accepts an AUTO_INCREMENT column only when it is indexed; inserts leave it out to get the next
  // number. MySQL treats NULLs as distinct in idx_unique_stock, so two otherwise equal rows with a
  // NULL unique_barcode are both accepted.
  static const std::vector<std::pair<QString, QString>> statements = {
      {"profiles", R"(CREATE TABLE IF NOT EXISTS profiles (
    id CHAR(36) PRIMARY KEY,
    name VARCHAR(100) NOT NULL UNIQUE,
    is_active TINYINT(1) DEFAULT 1,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"app_settings", R"(CREATE TABLE IF NOT EXISTS app_settings (
    profile_id CHAR(36),
    setting_key VARCHAR(100),
    setting_value LONGTEXT,
    setting_type VARCHAR(20),
    PRIMARY KEY (profile_id, setting_key),
    CONSTRAINT fk_settings_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"document_counters", R"(CREATE TABLE IF NOT EXISTS document_counters (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36) NOT NULL,
    doc_type VARCHAR(20) NOT NULL,
    last_no INT NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    UNIQUE KEY uniq_doc_counter (profile_id, doc_type),
    CONSTRAINT fk_doc_counter_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"users", R"(CREATE TABLE IF NOT EXISTS users (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    username VARCHAR(50) NOT NULL,
    full_name VARCHAR(100),
    password_hash VARCHAR(255),
    role VARCHAR(20) DEFAULT 'employee',
    is_active TINYINT(1) DEFAULT 1,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_users_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"user_permissions", R"(CREATE TABLE IF NOT EXISTS user_permissions (
    user_id CHAR(36),
    permission_code VARCHAR(50),
    PRIMARY KEY (user_id, permission_code),
    CONSTRAINT fk_perm_users FOREIGN KEY (user_id) REFERENCES users(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"user_access_scopes", R"(CREATE TABLE IF NOT EXISTS user_access_scopes (
    user_id CHAR(36),
    scope_type VARCHAR(50),
    target_id VARCHAR(100),
    CONSTRAINT fk_scope_users FOREIGN KEY (user_id) REFERENCES users(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"depots", R"(CREATE TABLE IF NOT EXISTS depots (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    name VARCHAR(100),
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_depots_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"categories", R"(CREATE TABLE IF NOT EXISTS categories (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    name VARCHAR(100),
    CONSTRAINT fk_cats_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"persons", R"(CREATE TABLE IF NOT EXISTS persons (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    full_name VARCHAR(150),
    phone_number VARCHAR(50),
    address TEXT,
    notes TEXT,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_persons_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"product_definitions", R"(CREATE TABLE IF NOT EXISTS product_definitions (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    stock_type VARCHAR(20),
    name VARCHAR(150),
    category_id CHAR(36),
    barcode_header VARCHAR(50),
    karat_purity VARCHAR(50),
    workmanship_fee DECIMAL(19, 4) DEFAULT 0,
    workmanship_currency VARCHAR(10) DEFAULT 'TRY',
    default_purchase_price DECIMAL(19, 4) DEFAULT 0,
    default_sale_price DECIMAL(19, 4) DEFAULT 0,
    purchase_currency VARCHAR(10) DEFAULT 'TRY',
    sale_currency VARCHAR(10) DEFAULT 'TRY',
    purchase_milyem DECIMAL(7, 4) DEFAULT 1.0,
    sale_milyem DECIMAL(7, 4) DEFAULT 1.0,
    default_weight_gr DECIMAL(19, 4) DEFAULT 0,
    is_active TINYINT(1) DEFAULT 1,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_products_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"stock_items", R"(CREATE TABLE IF NOT EXISTS stock_items (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    depot_id CHAR(36),
    stock_type VARCHAR(20) DEFAULT 'Product',
    item_type_name VARCHAR(150),
    quantity DECIMAL(19, 4) DEFAULT 0,
    quantity_gr DECIMAL(19, 4) DEFAULT 0,
    purchase_price_base DECIMAL(19, 4) DEFAULT 0,
    unique_barcode VARCHAR(100),
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_stock_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT,
    UNIQUE KEY idx_unique_stock (profile_id, depot_id, stock_type, item_type_name, purchase_price_base, unique_barcode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"barcode_history", R"(CREATE TABLE IF NOT EXISTS barcode_history (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    barcode VARCHAR(100),
    product_type VARCHAR(100),
    gram DECIMAL(19, 4) DEFAULT 0,
    karat VARCHAR(50),
    buy_date DATETIME,
    buy_from VARCHAR(150),
    buy_price DECIMAL(19, 4) DEFAULT 0,
    buy_method VARCHAR(50),
    is_sold TINYINT(1) DEFAULT 0,
    sell_date DATETIME,
    sell_to VARCHAR(150),
    sell_price DECIMAL(19, 4) DEFAULT 0,
    sell_method VARCHAR(50),
    movements_json LONGTEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_barcode_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"stock_movements", R"(CREATE TABLE IF NOT EXISTS stock_movements (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    date DATETIME,
    item_type VARCHAR(50),
    product_name VARCHAR(150),
    operation_type VARCHAR(50),
    quantity DECIMAL(19, 4),
    source VARCHAR(100),
    destination VARCHAR(100),
    description TEXT,
    user VARCHAR(100),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    entry_order BIGINT NOT NULL AUTO_INCREMENT,
    KEY idx_entry_order (entry_order),
    CONSTRAINT fk_moves_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"financial_accounts", R"(CREATE TABLE IF NOT EXISTS financial_accounts (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    name VARCHAR(100),
    type VARCHAR(20),
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_accounts_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"financial_transactions", R"(CREATE TABLE IF NOT EXISTS financial_transactions (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    account_id CHAR(36),
    transaction_date DATE,
    transaction_type VARCHAR(20),
    amount DECIMAL(19, 4) DEFAULT 0,
    currency VARCHAR(10),
    base_amount DECIMAL(19, 4) DEFAULT 0,
    description TEXT,
    related_person_id CHAR(36),
    related_record_id CHAR(36),
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    entry_order BIGINT NOT NULL AUTO_INCREMENT,
    KEY idx_entry_order (entry_order),
    CONSTRAINT fk_trans_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT,
    CONSTRAINT fk_trans_accounts FOREIGN KEY (account_id) REFERENCES financial_accounts(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"sales", R"(CREATE TABLE IF NOT EXISTS sales (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    sale_date DATE,
    customer_full_name VARCHAR(150),
    total_amount DECIMAL(19, 4) DEFAULT 0,
    currency VARCHAR(10),
    payment_method_summary TEXT,
    products_json LONGTEXT,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    entry_order BIGINT NOT NULL AUTO_INCREMENT,
    KEY idx_entry_order (entry_order),
    CONSTRAINT fk_sales_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"taxes", R"(CREATE TABLE IF NOT EXISTS taxes (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36) NOT NULL,
    name VARCHAR(120) NOT NULL,
    rate DECIMAL(19, 4) NOT NULL DEFAULT 0,
    type VARCHAR(10) NOT NULL,
    country VARCHAR(2) DEFAULT NULL,
    active TINYINT(1) DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    INDEX idx_taxes_profile (profile_id),
    CONSTRAINT fk_taxes_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"tax_profiles", R"(CREATE TABLE IF NOT EXISTS tax_profiles (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36) NOT NULL,
    name VARCHAR(120) NOT NULL,
    description TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    INDEX idx_tax_profiles_profile (profile_id),
    CONSTRAINT fk_tax_profiles_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"tax_profile_items", R"(CREATE TABLE IF NOT EXISTS tax_profile_items (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36) NOT NULL,
    tax_profile_id CHAR(36) NOT NULL,
    tax_id CHAR(36) NOT NULL,
    priority INT NOT NULL DEFAULT 0,
    enabled_by_default TINYINT(1) DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    UNIQUE KEY uniq_profile_tax (tax_profile_id, tax_id),
    INDEX idx_tax_profile_items_profile (profile_id),
    CONSTRAINT fk_tax_profile_items_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE,
    CONSTRAINT fk_tax_profile_items_profile FOREIGN KEY (tax_profile_id) REFERENCES tax_profiles(id) ON DELETE CASCADE,
    CONSTRAINT fk_tax_profile_items_tax FOREIGN KEY (tax_id) REFERENCES taxes(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"tax_applications", R"(CREATE TABLE IF NOT EXISTS tax_applications (
    id CHAR(36) PRIMARY KEY,
    source_table VARCHAR(60) NOT NULL,
    source_id CHAR(36) NOT NULL,
    profile_id CHAR(36) NOT NULL,
    subtotal DECIMAL(19, 4) NOT NULL DEFAULT 0,
    tax_total DECIMAL(19, 4) NOT NULL DEFAULT 0,
    grand_total DECIMAL(19, 4) NOT NULL DEFAULT 0,
    currency VARCHAR(10) NOT NULL,
    snapshot_json LONGTEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    INDEX idx_tax_app_source (source_table, source_id),
    INDEX idx_tax_app_profile (profile_id),
    CONSTRAINT fk_tax_app_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"debt_records", R"(CREATE TABLE IF NOT EXISTS debt_records (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    person_id CHAR(36),
    person_full_name VARCHAR(150),
    record_type VARCHAR(20),
    transaction_date DATE,
    debt_category VARCHAR(20),
    original_amount DECIMAL(19, 4) DEFAULT 0,
    currency VARCHAR(10),
    total_amount_base DECIMAL(19, 4) DEFAULT 0,
    product_name VARCHAR(150),
    product_quantity DECIMAL(19, 4) DEFAULT 0,
    description TEXT,
    status VARCHAR(20) DEFAULT 'Active',
    due_date DATE,
    is_paid TINYINT(1) DEFAULT 0,
    paid_amount_base DECIMAL(19, 4) DEFAULT 0,
    paid_quantity DECIMAL(19, 4) DEFAULT 0,
    payment_date DATE,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_debt_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"customer_history_events", R"(CREATE TABLE IF NOT EXISTS customer_history_events (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    person_id CHAR(36),
    person_full_name VARCHAR(150),
    event_date DATETIME,
    event_type VARCHAR(100),
    description TEXT,
    debt_original DECIMAL(19, 4) DEFAULT 0,
    credit_original DECIMAL(19, 4) DEFAULT 0,
    currency VARCHAR(20),
    transaction_amount DECIMAL(19, 4) DEFAULT 0,
    related_id CHAR(36),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    entry_order BIGINT NOT NULL AUTO_INCREMENT,
    KEY idx_entry_order (entry_order),
    CONSTRAINT fk_hist_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"repair_records", R"(CREATE TABLE IF NOT EXISTS repair_records (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    customer_full_name VARCHAR(150),
    product_description TEXT,
    complaint_request TEXT,
    receipt_date DATE,
    estimated_fee DECIMAL(19, 4) DEFAULT 0,
    fee_currency VARCHAR(10),
    status VARCHAR(50),
    delivery_date DATE,
    notes TEXT,
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_repair_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"scheduled_transactions", R"(CREATE TABLE IF NOT EXISTS scheduled_transactions (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    due_date DATE,
    transaction_type VARCHAR(20),
    amount DECIMAL(19, 4) DEFAULT 0,
    currency VARCHAR(10),
    description TEXT,
    target VARCHAR(100),
    person_full_name VARCHAR(150),
    status VARCHAR(20) DEFAULT 'Pending',
    is_deleted TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_st_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"service_definitions", R"(CREATE TABLE IF NOT EXISTS service_definitions (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    name VARCHAR(100),
    custom_columns_json LONGTEXT,
    CONSTRAINT fk_servdef_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"audit_logs", R"(CREATE TABLE IF NOT EXISTS audit_logs (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    user_name VARCHAR(100),
    action VARCHAR(50),
    target_table VARCHAR(50),
    target_id VARCHAR(100),
    details TEXT,
    ip_address VARCHAR(50),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_audit_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"service_jobs", R"(CREATE TABLE IF NOT EXISTS service_jobs (
    id CHAR(36) PRIMARY KEY,
    profile_id CHAR(36),
    service_def_id CHAR(36),
    customer_name VARCHAR(150),
    description TEXT,
    status VARCHAR(50),
    fee DECIMAL(19, 4) DEFAULT 0,
    currency VARCHAR(10),
    start_date DATE,
    delivery_date DATE,
    dynamic_data_json LONGTEXT,
    CONSTRAINT fk_servjob_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE RESTRICT,
    CONSTRAINT fk_servjob_def FOREIGN KEY (service_def_id) REFERENCES service_definitions(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"local_sync_queue", R"(CREATE TABLE IF NOT EXISTS local_sync_queue (
    id BIGINT AUTO_INCREMENT PRIMARY KEY,
    transaction_uuid CHAR(36),
    table_name VARCHAR(50),
    action_type VARCHAR(20),
    record_id CHAR(36),
    payload_json JSON,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    INDEX idx_local_sync_queue_tx_uuid (transaction_uuid),
    INDEX idx_local_sync_queue_created_at (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"deleted_profiles", R"(CREATE TABLE IF NOT EXISTS deleted_profiles (
    profile_id CHAR(36) PRIMARY KEY,
    profile_name VARCHAR(100) NULL,
    transaction_uuid CHAR(36) NULL,
    device_id VARCHAR(50) NULL,
    deleted_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    INDEX idx_deleted_profiles_deleted_at (deleted_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"sync_state", R"(CREATE TABLE IF NOT EXISTS sync_state (
    last_pulled_event_id BIGINT DEFAULT 0,
    device_id VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"sync_profile_state", R"(CREATE TABLE IF NOT EXISTS sync_profile_state (
    profile_id CHAR(36) PRIMARY KEY,
    last_pulled_event_id BIGINT NOT NULL DEFAULT 0,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    CONSTRAINT fk_sync_profile_state_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"sync_pulled_operations", R"(CREATE TABLE IF NOT EXISTS sync_pulled_operations (
    profile_id CHAR(36) NOT NULL,
    transaction_uuid VARCHAR(100) NOT NULL,
    state VARCHAR(20) NOT NULL,
    operation_size BIGINT NOT NULL DEFAULT 0,
    last_event_id BIGINT NOT NULL DEFAULT 0,
    record_json LONGTEXT,
    PRIMARY KEY (profile_id, transaction_uuid),
    INDEX idx_sync_pulled_operations_state (profile_id, state, last_event_id),
    CONSTRAINT fk_sync_pulled_operations_profiles FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
      {"conflict_logs", R"(CREATE TABLE IF NOT EXISTS conflict_logs (
    id INT AUTO_INCREMENT PRIMARY KEY,
    message TEXT,
    is_read TINYINT(1) DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)"},
  };
  // The reference stays valid until the program ends, so a caller can loop over the list or keep
  // pointers into it without copying the text. In each pair the first string is the bare table
  // name and must equal the name inside its CREATE statement, since code that reports or checks a
  // table by that name has no other link to the SQL. Amounts here are mostly DECIMAL(19, 4), which
  // leaves 15 digits before the point and 4 after it: 12.34567 is stored as 12.3457, so finer
  // fractions are rounded on insert.
  return statements;
}

// The primary key (profile_id, note_key) allows one value per key within a profile: writing
// note_key 'a' twice for the same profile is a duplicate key error unless the writer updates or
// replaces, while another profile can use 'a' freely. Both columns become NOT NULL by being in the
// primary key, although the text does not say so. There is no foreign key to profiles, so this
// statement does not depend on the list having run, and deleting a profiles row neither fails
// because of notes nor removes them; whoever deletes a profile has to delete its notes explicitly.
const QString& agenda_notes_statement() {
  // QStringLiteral lays the text out at compile time, so the first call does no conversion, unlike
  // the list above, whose narrow literals are turned into QString when it is filled. The raw
  // string ends at the first closing parenthesis directly followed by a double quote, so SQL added
  // here may hold parentheses, line breaks and single quotes without escaping, but not that pair
  // of characters. IF NOT EXISTS has the same effect as in the list: an existing agenda_notes
  // table is left exactly as it is, whatever columns this text names.
  static const QString statement = QStringLiteral(R"(CREATE TABLE IF NOT EXISTS agenda_notes (
    profile_id CHAR(36),
    note_key VARCHAR(100),
    note_value LONGTEXT,
    PRIMARY KEY (profile_id, note_key),
    INDEX idx_profile (profile_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;)");
  // Returns the shared static and not a temporary, so the reference outlives the call and repeated
  // calls give the same object. A caller that wants to run the whole schema has to ask for this
  // statement as well as the list, because agenda_notes does not appear among the pairs.
  return statement;
}

}  // namespace core
