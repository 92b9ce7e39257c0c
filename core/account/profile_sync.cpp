/*
 * Joins a tenant manager to the sync service, runs a reconciliation on request and records its
 * success through that same manager.
 */
#include "core/account/profile_sync.h"

#include "core/account/tenant_manager.h"
#include "core/logging.h"

namespace core {
namespace {

// Fills `own` only when no manager was given; a given one stays with the caller and must outlive
// the service.
TenantManager* own_if_missing(TenantManager* given, std::unique_ptr<TenantManager>& own) {
  if (given) return given;
  own = std::make_unique<TenantManager>();
  return own.get();
}

}  // namespace

ProfileBootstrapService::ProfileBootstrapService(BaseDBAdapter& db_, TenantManager* tenant_manager_,
                                                 double request_timeout_seconds)
    : db(db_),
      tenant_manager(own_if_missing(tenant_manager_, own_tenant_manager_)),
      service(db_, tenant_manager, request_timeout_seconds) {}

ProfileBootstrapService::~ProfileBootstrapService() = default;

bool ProfileBootstrapService::run_if_needed() {
  // An exception from the reconciliation itself passes to the caller; the catch below covers only
  // the recording step.
  const bool result = service.run_profile_reconciliation();
  if (result) {
    try {
      tenant_manager->mark_profile_sync_bootstrap_completed(true);
    } catch (const std::exception& error) {
      qCWarning(lc_config).noquote() << QStringLiteral("Profile bootstrap completion state could not be recorded: %1")
                                            .arg(QString::fromUtf8(error.what()));
    }
  }
  return result;
}

}  // namespace core
