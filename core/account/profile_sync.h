#pragma once

// The start-up profile bootstrap: with an account session the program brings its profile catalogue
// in line with the cloud's before the profile picker opens, and records per account scope that a
// bootstrap completed.

#include "core/account/profile_sync_service.h"

#include <memory>

namespace core {

class ProfileBootstrapService {
  // Declared first: `service` is built with it.
  std::unique_ptr<TenantManager> own_tenant_manager_;

 public:
  // `tenant_manager` is not owned; without one the service makes its own.
  explicit ProfileBootstrapService(BaseDBAdapter& db, TenantManager* tenant_manager = nullptr,
                                   double request_timeout_seconds = 20);
  ~ProfileBootstrapService();
  ProfileBootstrapService(const ProfileBootstrapService&) = delete;
  ProfileBootstrapService& operator=(const ProfileBootstrapService&) = delete;

  BaseDBAdapter& db;
  TenantManager* tenant_manager = nullptr;
  ProfileSyncService service;

  // Runs one full reconciliation (every call, whatever the record says) and, when it succeeded,
  // records completion for the current scope; a failure to record is only logged. The
  // reconciliation's result.
  bool run_if_needed();
};

}  // namespace core
