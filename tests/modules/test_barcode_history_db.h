/*
 * Test fixture that opens a BarcodeHistoryManager over the profile's database for each test; its
 * helpers read the tables by direct SQL, so checks on stored data do not go through the manager.
 */
#pragma once

// A shop profile with its barcode history store open, and the stored rows and change events.

#include "modules/stock/barcode_history_manager.h"
#include "test_profile_db.h"

#include <memory>
#include <string>

namespace barcodetest {

class BarcodeHistoryDb : public managertest::ProfileDb {
 protected:
  BarcodeHistoryDb() : ProfileDb(QStringLiteral("11111111-1111-4111-8111-111111111111"), QStringLiteral("Dükkan")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    history = std::make_unique<stock::BarcodeHistoryManager>(*dm);
  }
  void TearDown() override {
    // Dropped before the base tear-down, since the manager was built on *dm.
    history.reset();
    ProfileDb::TearDown();
  }

  core::Row stored(const QString& barcode) {
    // An unknown barcode gives an empty row, not a failure.
    return db().fetch_one(QStringLiteral("SELECT * FROM barcode_history WHERE barcode = %s"), {barcode}).value_or(core::Row());
  }
  std::string movements_text(const QString& barcode) {
    return stored(barcode).value(QStringLiteral("movements_json")).toString().toStdString();
  }
  core::Rows events() {
    // Ordered by id so tests can compare events by position.
    return db().fetch_all(QStringLiteral(
        "SELECT action_type, payload_json FROM local_sync_queue WHERE table_name = 'barcode_history' ORDER BY id"));
  }

  std::unique_ptr<stock::BarcodeHistoryManager> history;
};

}  // namespace barcodetest
