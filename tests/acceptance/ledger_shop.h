#pragma once

// The shop the ledger run works on: every manager a posting path reaches, a model of what the
// postings should have left behind, the checks of the stored rows and of the program's balance
// reads against that model, and write failures injected through triggers.

#include <QStringList>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "modules/crm/debt_manager.h"
#include "modules/services/repair_manager.h"
#include "modules/services/service_manager.h"
#include "tests/modules/quick_entry_fixture.h"

namespace ledger {

using Json = nlohmann::ordered_json;

inline const QString kCentral = QStringLiteral("Merkez");
inline const QString kShowcase = QStringLiteral("Vitrin");
inline const QString kBracelet = QStringLiteral("Bilezik");
inline const QString kTradeBracelet = QStringLiteral("Takas Bilezik");
inline const QString kSilverRing = QStringLiteral("Gümüş Yüzük");  // no definition: counted, never barcoded
inline const QString kQuarter = QStringLiteral("Çeyrek");
inline const QString kScrap = QStringLiteral("22 Ayar Hurda");
inline const QString kServiceName = QStringLiteral("Saat Servisi");

struct Piece {
  QString product;
  QString depot;
  double grams = 0.0;
};

struct Amounts {
  double quantity = 0.0;
  double grams = 0.0;
};

// What every posting should have left: stock per (depot, stock type, product), the barcoded pieces,
// money per (account, currency) and each person's net per (person, currency).
struct Model {
  std::map<std::tuple<QString, QString, QString>, Amounts> stock;
  std::map<QString, Piece> pieces;
  std::map<std::pair<QString, QString>, double> money;
  std::map<std::pair<QString, QString>, double> ledger;

  void add_stock(const QString& depot, const QString& type, const QString& product, double quantity,
                 double grams = 0.0) {
    Amounts& a = stock[{depot, type, product}];
    a.quantity += quantity;
    a.grams += grams;
  }
  double held(const QString& depot, const QString& type, const QString& product) const {
    const auto it = stock.find({depot, type, product});
    return it == stock.end() ? 0.0 : it->second.quantity;
  }
  void add_piece(const QString& barcode, const QString& product, const QString& depot, double grams) {
    pieces[barcode] = Piece{product, depot, grams};
    add_stock(depot, QStringLiteral("Product"), product, 1.0, grams);
  }
  void remove_piece(const QString& barcode) {
    const Piece p = pieces.at(barcode);
    add_stock(p.depot, QStringLiteral("Product"), p.product, -1.0, -p.grams);
    pieces.erase(barcode);
  }
  void move_piece(const QString& barcode, const QString& target) {
    const Piece p = pieces.at(barcode);
    remove_piece(barcode);
    add_piece(barcode, p.product, target, p.grams);
  }
  // The pieces of `product` (any when empty) in `depot`, in barcode order.
  QStringList pieces_in(const QString& depot, const QString& product = QString()) const {
    QStringList out;
    for (const auto& [barcode, p] : pieces)
      if (p.depot == depot && (product.isEmpty() || p.product == product)) out << barcode;
    return out;
  }
};

// One write the operation is sure to make; `after_events` > 0 on local_sync_queue fails the write
// that would queue the operation's (after_events + 1)-th change event.
struct Fault {
  QString table;
  QString event;  // INSERT, UPDATE or DELETE
  int after_events = 0;
};

class Shop : public quickentry::QuickEntryDb {
 protected:
  void SetUp() override;
  void TearDown() override;

  crm::QuickEntryServices quick_services() { return services(); }

  // The violations of the invariants that are cheap to read (stock per depot and type, the
  // program's account balances and person balances against the model); `full` adds the raw sums
  // of every live transaction and ledger line, every piece row, the stock reads and the debts.
  QStringList check(bool full);

  // Every table of the database with its checksum.
  QMap<QString, QString> table_checksums();
  qint64 sync_events();
  void inject(const Fault& fault, qint64 events_before);
  void remove_fault();

  static double dec(const QVariant& v);

  const QStringList persons_list{QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Kuyumcu Mehmet"),
                                 QStringLiteral("Can Demir")};
  const QStringList depot_names{kCentral, kShowcase};
  Model model;
  std::unique_ptr<repair::RepairManager> repairs;
  std::unique_ptr<services::ServiceManager> service_store;
  std::vector<core::db::RepairRecord> open_repairs;
  std::vector<core::db::ServiceJob> open_jobs;
  const QString service_def_id = QStringLiteral("dddddddd-0000-4000-8000-0000000000d1");
  int next_code = 0;

  QString new_barcode() { return QStringLiteral("LB-%1").arg(++next_code, 5, 10, QLatin1Char('0')); }

 private:
  void seed();
  QStringList check_stock();
  QStringList check_accounts();
  QStringList check_persons();
  QStringList check_raw_sums();
  QStringList check_pieces();
  QStringList check_stock_reads();
};

}  // namespace ledger
