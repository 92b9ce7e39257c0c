#pragma once

// The record packages one profile hands to another: customers, product definitions of one stock
// type, and service types with their jobs. Each package reads the target's names once, before it
// writes, and compares them after the full Unicode default lower-casing (not the Turkish one), so
// a name it writes in the same run never blocks a second source record of that name. Every write
// goes through the ordinary record managers, each committing on its own with its change event
// under the profile of the manager that writes it; a failure raises and leaves what was written.

#include "core/records/records_people.h"
#include "core/records/records_stock.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace core::db {
class DataManager;
}
namespace crm {
class PersonManager;
}
namespace stock {
class ProductDefinitionManager;
}

namespace transfer {

// The names lower-cased as the packages compare them.
QSet<QString> lowered_names(const QStringList& names);

// Adds to the target every source person whose name the target lacks; when `move`, soft-deletes
// each copied person at the source right after its copy. The number copied.
int transfer_customers(crm::PersonManager& source, core::db::DataManager& target, bool move);

struct DefinitionCopy {
  int copied = 0;
  int skipped = 0;
};

// Adds `definitions` to `target` under new ids, skipping the names the target already had. The
// source's category id is never carried: it names a category of the source profile, so each
// copy is tied to the target's category of the same name, created there when missing. With
// `delete_from`, each copied definition is then soft-deleted there.
DefinitionCopy copy_product_definitions(const std::vector<core::db::ProductDefinition>& definitions,
                                        stock::ProductDefinitionManager& target,
                                        stock::ProductDefinitionManager* delete_from = nullptr);

struct ServiceCopy {
  int definitions = 0;
  int jobs = 0;
};

// Service types by name (columns carried, stages the defaults), then the jobs not copied before.
// A copied job's id is `copied_job_id` of the target and the source job, so a second run finds
// it; it points at the copied type, or at the target's type of the same name when that one was
// skipped. When `move`, the copied jobs and then the copied types are deleted at the source, each
// with its own change event; skipped types stay.
ServiceCopy transfer_services(core::db::DataManager& source, core::db::DataManager& target, bool move);

// The name-based (version 5, SHA-1) UUID of `source_job_id` in the namespace of the target
// profile's id, lower-case text.
QString copied_job_id(const QString& target_profile_id, const QString& source_job_id);

}  // namespace transfer
