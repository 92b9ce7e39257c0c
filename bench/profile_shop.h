#pragma once

// A shop with one profile of 100,000 stock rows, seeded raw through Connector/C, and its snapshot:
// shared by the snapshot and transfer benchmarks.

#include "bench_size.h"
#include "core/account/profile_sync_service.h"
#include "core/database/db_mysql.h"
#include "raw_session.h"
#include "support/test_database.h"

#include <algorithm>
#include <memory>

namespace benchshop {

using Json = core::SnapshotJson;

inline const QString kProfile = QStringLiteral("77777777-7777-4777-8777-777777777777");
inline const int kStockRows = bench_size(100000, 2000);

inline QByteArray quoted(const QString& text) { return '\'' + text.toUtf8() + '\''; }
inline QString stock_id(int i) { return QStringLiteral("a0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

// A database of its own, dropped with the object; `seeded`: with the profile and its stock rows.
struct Shop {
  QString name = testsupport::unique_database_name();
  std::shared_ptr<core::BaseDBAdapter> adapter;
  explicit Shop(bool seeded) {
    adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    if (!seeded) return;
    RawSession raw(testsupport::test_server(), name);
    raw.run("INSERT INTO profiles (id, name) VALUES (" + quoted(kProfile) + ", 'Merkez')");
    for (int start = 0; start < kStockRows; start += 1000) {
      QByteArray sql = "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode) VALUES ";
      for (int i = start; i < std::min(kStockRows, start + 1000); ++i)
        sql += QByteArray(i == start ? "" : ", ") + "(" + quoted(stock_id(i)) + ", " + quoted(kProfile) + ", 'D" +
               QByteArray::number(i % 4) + "', 'Product', 'Ürün " + QByteArray::number(i) + "', 1.5, 2.25, 1250.5, " +
               (i % 3 ? QByteArray("NULL") : "'SYS-" + QByteArray::number(i) + "'") + ")";
      raw.run(sql);
    }
    raw.run("COMMIT");
  }
  ~Shop() {
    adapter->close();
    testsupport::drop_database(name);
  }
};

}  // namespace benchshop
