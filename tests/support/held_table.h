#pragma once

// Another session holds a table until it is let go (or, should the thread under test itself wait
// on it, until a deadline, so the fault shows as a long wait instead of a hang).

#include "core/database/db_adapters.h"

#include <QString>

#include <chrono>
#include <future>
#include <thread>

namespace testsupport {

class HeldTable {
 public:
  HeldTable(core::BaseDBAdapter& db, const QString& table) {
    holder_ = std::thread([this, &db, table, released = release_.get_future()] {
      db.transaction_scope([&](core::Cursor& cursor) {
        cursor.execute(QStringLiteral("LOCK TABLES ") + table + QStringLiteral(" WRITE"));
        locked_.set_value();
        released.wait_for(std::chrono::seconds(30));
        cursor.execute(QStringLiteral("UNLOCK TABLES"));
      });
    });
    locked_.get_future().wait();
  }
  ~HeldTable() {
    let_go();
    holder_.join();
  }
  HeldTable(const HeldTable&) = delete;
  HeldTable& operator=(const HeldTable&) = delete;

  void let_go() {
    if (!let_go_) release_.set_value();
    let_go_ = true;
  }

 private:
  std::promise<void> locked_;
  std::promise<void> release_;
  bool let_go_ = false;
  std::thread holder_;
};

}  // namespace testsupport
