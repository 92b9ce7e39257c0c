#pragma once

// The counter benchmarks' shop: a window over a profile holding 100,000 Product pieces in its first
// depot, piece i with barcode "B<i>" stocked as product "Ürün <i % 200>", and the three pieces a
// cart takes.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"

#include <QStringList>

namespace benchshop {

inline const int kBarcodedPieces = bench_size(100000, 2000);
// One near the start, one in the middle, the last.
inline const QStringList kCartPieces = {QStringLiteral("B%1").arg(kBarcodedPieces / 100),
                                        QStringLiteral("B%1").arg(kBarcodedPieces / 2),
                                        QStringLiteral("B%1").arg(kBarcodedPieces - 1)};

struct BarcodedShop : WindowShop {
  using WindowShop::WindowShop;
  QString depot_name;

  // Opens the database and the window, then stocks the pieces in the depot the start-up made.
  void seed_pieces() {
    core::BaseDBAdapter& db = open_database();
    open_window();
    const core::Row depot = first_depot();
    depot_name = depot.value(QStringLiteral("name")).toString();
    const QString depot_id = depot.value(QStringLiteral("id")).toString();
    insert_rows(db,
                QStringLiteral("INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, "
                               "quantity_gr, purchase_price_base, depot_id, unique_barcode) VALUES "),
                QStringLiteral("(%s, %s, %s, 'Product', 1, %s, %s, %s, %s)"), kBarcodedPieces, [&](int i) {
                  return core::Params{core::new_uuid(), profile_id, QStringLiteral("Ürün %1").arg(i % 200),
                                      1 + (i % 5) * 0.5, 1000 + i % 700, depot_id, QStringLiteral("B%1").arg(i)};
                });
  }
};

}  // namespace benchshop
