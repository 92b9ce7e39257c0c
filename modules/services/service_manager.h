#pragma once

// The store behind the services screens: one manager of service types and one of their jobs.
// It keeps no records; every read asks the database, so several instances see the same rows.

#include "core/records/base_manager.h"
#include "core/records/records_people.h"
#include "modules/services/service_definition_manager.h"
#include "modules/services/service_job_manager.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace services {

class ServiceManager {
 public:
  explicit ServiceManager(core::db::DataManager& data_manager);
  ~ServiceManager();
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;

  core::db::DataManager& data_manager;
  std::unique_ptr<ServiceDefinitionManager> def_manager;
  std::unique_ptr<ServiceJobManager> job_manager;

  // Every definition / job of the open profile (of all profiles in the boss view), read afresh.
  std::vector<core::db::ServiceDefinition> definitions();
  std::vector<core::db::ServiceJob> jobs();

  void add_definition(const core::db::ServiceDefinition& definition);
  // Deletes the type's jobs, each with its own change event, and then the type, in one
  // transaction: either all of them go or nothing does. Raises on a database error; false when
  // the type was not found.
  bool delete_definition(const QString& def_id);
  void add_job(const core::db::ServiceJob& job);
  // The record manager's answers: false when nothing was written.
  bool update_job(const QString& job_id, const core::db::ColumnMap& new_data);
  bool delete_job(const QString& job_id);
  // Every write is stored when it returns; kept for callers that save explicitly.
  void save_definitions() {}
  void save_jobs() {}

  std::vector<core::db::ServiceJob> get_jobs_by_def_id(const QString& def_id);
  // The job with that id in the scope of `jobs`, or none.
  std::optional<core::db::ServiceJob> find_job(const QString& job_id);
};

}  // namespace services
