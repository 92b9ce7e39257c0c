#pragma once

// A fresh database holding one shop profile, with that profile's data manager open.

#include "core/records/data_manager.h"
#include "support/test_database.h"
#include "tests/core/test_manager_helpers.h"

#include <QString>

#include <memory>
#include <utility>

namespace managertest {

// Subclasses build their managers after this SetUp and drop them before this TearDown.
class ProfileDb : public testsupport::DatabaseTest {
 protected:
  ProfileDb(QString profile_id, QString profile_name)
      : pid(std::move(profile_id)), profile_name_(std::move(profile_name)) {}

  void SetUp() override {
    DatabaseTest::SetUp();
    add_profile(db(), pid, profile_name_);
    dm = std::make_unique<core::db::DataManager>(db(), profile_name_);
  }
  void TearDown() override {
    dm.reset();
    DatabaseTest::TearDown();
  }

  const QString pid;
  std::unique_ptr<core::db::DataManager> dm;

 private:
  const QString profile_name_;
};

}  // namespace managertest
