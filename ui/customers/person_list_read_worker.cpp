/*
 * Fills its public list through a manager held by reference, which must therefore outlive the
 * worker.
 */
#include "ui/customers/person_list_read_worker.h"

#include "modules/crm/person_manager.h"

namespace crm {

PersonListReadWorker::PersonListReadWorker(PersonManager& persons) : DatabaseReadThread(persons.db), manager_(persons) {}

void PersonListReadWorker::read() { persons = read_person_list(manager_); }

}  // namespace crm
