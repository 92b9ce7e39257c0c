/*
 * Builds on the sale-posting fixture and drives post_quick_entry against its database. SetUp adds
 * the person, debt and tax managers to those of the base and seeds one product of each kind.
 * services() then gathers raw pointers to them into the struct that an entry is posted with. A
 * test takes its input from the static builders or cash_entry, hands it to post(), and checks the
 * outcome through the returned error text, the table counts or the customer's ledger lines.
 */
#pragma once

// A shop with every manager a customer quick entry reaches, the services map over them, and
// readers of what an entry wrote.

#include "core/config.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/tax/tax_engine.h"
#include "test_sale_posting_fixture.h"
#include "support/quick_entry_data.h"

#include <QVariantList>
#include <QVariantMap>

namespace quickentry {

// The list is built on the first call and shared by reference afterwards. all_counts() walks it,
// so a table added here is counted in every comparison made with that method.
inline const QStringList& entry_tables() {
  static const QStringList tables{
      QStringLiteral("customer_history_events"), QStringLiteral("debt_records"),
      QStringLiteral("financial_transactions"),  QStringLiteral("stock_items"),
      QStringLiteral("barcode_history"),         QStringLiteral("stock_movements"),
      QStringLiteral("product_definitions"),     QStringLiteral("tax_applications"),
      QStringLiteral("local_sync_queue")};
  return tables;
}

class QuickEntryDb : public saletest::PosDb {
 protected:
  void SetUp() override {
    // The base goes first: dm, products, ziynets and scraps are used right below and are not
    // created here.
    PosDb::SetUp();
    persons = std::make_unique<crm::PersonManager>(*dm);
    debts = std::make_unique<crm::DebtManager>(*dm);
    engine = std::make_unique<tax::TaxEngine>(*dm);
    products->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Bilezik")});
    ziynets->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Çeyrek"), .stock_type = QStringLiteral("Ziynet")});
    scraps->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("22 Ayar Hurda"),
                                                 .stock_type = QStringLiteral("Scrap")});
  }
  void TearDown() override {
    // These three were built on *dm, so they are released, last created first, before the base
    // tears down.
    engine.reset();
    debts.reset();
    persons.reset();
    PosDb::TearDown();
  }

  // The struct borrows: its pointers come from the fixture's own smart pointers and from lang, so
  // it must not be used after TearDown. Each call fills a new struct, so a test can change one
  // member and give the result to post() as `with`.
  crm::QuickEntryServices services() {
    crm::QuickEntryServices s;
    s.data_manager = dm.get();
    s.person_manager = persons.get();
    s.debt_manager = debts.get();
    s.customer_history_manager = history.get();
    s.stock_manager = stock_mgr.get();
    s.ziynet_stock_manager = ziynet_stock.get();
    s.scrap_stock_manager = scrap_stock.get();
    s.product_manager = products.get();
    s.ziynet_manager = ziynets.get();
    s.scrap_manager = scraps.get();
    s.barcode_history_manager = barcodes.get();
    s.stock_movement_manager = movements.get();
    // One account of each sort, keyed by its id; cash_entry() names the same cash_id.
    s.cash_managers = crm::TransactionManagers{{cash_id, cash_tx.get()}};
    s.card_managers = crm::TransactionManagers{{card_id, card_tx.get()}};
    s.tax_engine = engine.get();
    s.tax_application_manager = tax_apps.get();
    s.lang = &lang;
    s.user_name = QStringLiteral("Kasiyer Ali");
    s.display_currency = QStringLiteral("TRY");
    return s;
  }

  // Posts for the customer; the error text, or empty when it was stored.
  QString post(const QString& mode, QVariantMap& data, const crm::QuickEntryServices* with = nullptr) {
    try {
      crm::post_quick_entry(with ? *with : services(), mode, QStringLiteral("Ayşe Yılmaz"), data);
      return {};
    } catch (const std::exception& e) {
      // An exception with an empty text would read as a stored entry, and one not derived from
      // std::exception leaves post() altogether.
      return QString::fromUtf8(e.what());
    }
  }

  // Taken before and after a post, two of these maps show by plain comparison whether a refused
  // entry left rows behind.
  QMap<QString, qint64> all_counts() {
    QMap<QString, qint64> out;
    for (const QString& t : entry_tables()) out.insert(t, managertest::count(db(), t));
    return out;
  }

  // The customer's ledger lines as "type|debt|credit|currency|amount", oldest first.
  QStringList ledger(const QString& person = QStringLiteral("Ayşe Yılmaz")) {
    // Lines written at the same created_at are put in order by event_type, so the expected list
    // does not depend on how the server returns ties.
    return lines(QStringLiteral("SELECT * FROM customer_history_events WHERE person_full_name = %s ORDER BY "
                                "created_at, event_type"),
                 {QStringLiteral("event_type"), QStringLiteral("debt_original"), QStringLiteral("credit_original"),
                  QStringLiteral("currency"), QStringLiteral("transaction_amount")},
                 {person});
  }

  QString last_description(const QString& person = QStringLiteral("Ayşe Yılmaz")) {
    const auto row = db().fetch_one(
        QStringLiteral("SELECT description FROM customer_history_events WHERE person_full_name = %s "
                       "ORDER BY created_at DESC, id DESC LIMIT 1"),
        {person});
    // No line at all and a line with a NULL description both come back as an empty string.
    return row ? row->value(QStringLiteral("description")).toString() : QString();
  }

  // has_gram is taken as given and not worked out from gram and the fixed milyem: for 10 g a
  // caller passes 9.16 (10 x 0.916) if the piece is to be consistent.
  static QVariantMap piece(const char* barcode, double gram, double has_gram, const char* karat,
                           double line_price = 0.0, const char* line_currency = "TRY") {
    return QVariantMap{{QStringLiteral("barcode"), QString::fromUtf8(barcode)},
                       {QStringLiteral("gram"), gram},
                       {QStringLiteral("milyem"), 0.916},
                       {QStringLiteral("has_gram"), has_gram},
                       {QStringLiteral("karat"), QString::fromUtf8(karat)},
                       {QStringLiteral("line_price"), line_price},
                       {QStringLiteral("line_currency"), QString::fromUtf8(line_currency)}};
  }

  // A stock entry as the quick window hands it over.
  static QVariantMap stock_entry(const char* product, double quantity, double price, const QVariantList& pieces = {},
                                 const char* depot = "Merkez") {
    // Inserting "mode" replaces whatever value the helper may have set under that key with an
    // empty one.
    QVariantMap data = testsupport::quick_stock_entry(product, quantity, price, pieces, depot, "save");
    data.insert(QStringLiteral("mode"), QString());
    return data;
  }

  // Without an account the id is passed as an empty string.
  QVariantMap cash_entry(const char* mode, double amount, bool with_account = true) const {
    return testsupport::quick_cash_entry(QStringLiteral("05.03.2024"), QString::fromUtf8(mode), amount,
                                         with_account ? cash_id : QString());
  }

  core::SafeLangDict lang;
  std::unique_ptr<crm::PersonManager> persons;
  std::unique_ptr<crm::DebtManager> debts;
  std::unique_ptr<tax::TaxEngine> engine;
};

}  // namespace quickentry
