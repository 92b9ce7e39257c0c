/*
 * Gives the services screens one entry point to two record managers built on the same data
 * manager. Calls pass straight through to one of them, except deleting a type, which needs both
 * and runs them on a shared cursor so that the jobs and their type go together.
 */
#include "modules/services/service_manager.h"

namespace services {

using core::db::ServiceDefinition;
using core::db::ServiceJob;

ServiceManager::ServiceManager(core::db::DataManager& dm)
    : data_manager(dm),
      def_manager(std::make_unique<ServiceDefinitionManager>(dm)),
      job_manager(std::make_unique<ServiceJobManager>(dm)) {}

ServiceManager::~ServiceManager() = default;

std::vector<ServiceDefinition> ServiceManager::definitions() { return def_manager->get_all(); }

std::vector<ServiceJob> ServiceManager::jobs() { return job_manager->get_all(); }

void ServiceManager::add_definition(const ServiceDefinition& definition) { def_manager->add_item(definition); }

bool ServiceManager::delete_definition(const QString& def_id) {
  // Asked before the transaction opens, so a refused delete locks and removes nothing.
  def_manager->_ensure_write_allowed(QString::fromUtf8(core::db::DELETE_REFUSAL));
  // One transaction, so the foreign key's cascade never removes a job without its own event and a
  // failure part-way leaves every row in place.
  return data_manager.db.transaction_scope([&](core::Cursor& cursor) {
    // The ids are read in full and their rows locked before the first delete, so the loop works on
    // a fixed list.
    for (const QString& job_id : job_manager->_lock_job_ids_of_definition(def_id, cursor))
      job_manager->delete_item(job_id, &cursor);
    return def_manager->delete_item(def_id, &cursor);
  });
}

void ServiceManager::add_job(const ServiceJob& job) { job_manager->add_item(job); }

bool ServiceManager::update_job(const QString& job_id, const core::db::ColumnMap& new_data) {
  return job_manager->update_item(job_id, new_data);
}

bool ServiceManager::delete_job(const QString& job_id) { return job_manager->delete_item(job_id); }

std::vector<ServiceJob> ServiceManager::get_jobs_by_def_id(const QString& def_id) {
  return job_manager->get_by_def_id(def_id);
}

std::optional<ServiceJob> ServiceManager::find_job(const QString& job_id) { return job_manager->get_in_scope(job_id); }

}  // namespace services
