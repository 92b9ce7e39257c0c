#pragma once

// The tax applications a period's report shows, read for that period only and without the stored
// snapshots, through the applications manager's own row mapping.

#include "modules/tax/tax_managers.h"

#include <QDate>

namespace tax {

class TaxApplicationPeriodReader : public TaxApplicationManager {
 public:
  using TaxApplicationManager::TaxApplicationManager;

  // The applications of the manager's scope (every profile in the boss view) stored as created
  // from the day before `first_day` to the end of the day after `last_day`, in id order, the
  // order of a read of the whole scope. The day of margin on each side holds every application
  // whose local creation time falls in the period however its stored time is read; callers narrow
  // the rows to the period. The snapshot is left at its default.
  RecordList created_around(const QDate& first_day, const QDate& last_day);
};

}  // namespace tax
