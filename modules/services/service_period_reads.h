#pragma once

// The service jobs a period's report shows, read for that period only, through the jobs manager's
// own row mapping.

#include "modules/services/service_job_manager.h"

#include <QDate>

namespace services {

class ServiceJobPeriodReader : public ServiceJobManager {
 public:
  using ServiceJobManager::ServiceJobManager;

  // The jobs of the manager's scope (every profile in the boss view) started from `first_day` to
  // `last_day`, both included, in id order, the order of a read of the whole scope. The type's
  // column values are left empty: the report does not show them.
  RecordList started_between(const QDate& first_day, const QDate& last_day);
};

}  // namespace services
