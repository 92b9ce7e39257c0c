#pragma once

// The one adapter of the process, created on first request for the running platform.

#include "core/database/db_adapters.h"
#include "core/database/homebrew_mysql.h"

#include <functional>
#include <memory>

namespace core {

// get_database_adapter() is declared in core/database/db_adapters.h.
std::shared_ptr<BaseDBAdapter> get_database_adapter_shared();

// Installs `adapter` as the process-wide one (nullptr: none, so the next request builds a new
// one). Neither closes the adapter it replaces nor stops a server: its holder does that.
void reset_database_adapter(std::shared_ptr<BaseDBAdapter> adapter = nullptr);
void _reset_database_adapter_for_tests();

// What the factory builds for a platform ("windows", "linux", "macos"), with the Homebrew
// detection and the machine name injectable.
struct AdapterFactoryInputs {
  QString platform;
  QString machine_name;
  std::function<HomebrewMySQLInfo()> detect_homebrew;
};
std::shared_ptr<BaseDBAdapter> _create_database_adapter(const AdapterFactoryInputs& inputs);

}  // namespace core
