#pragma once

// Reads the customer management screen's person list off the window's thread.

#include "modules/crm/person_list.h"
#include "ui/context/database_read_thread.h"

namespace crm {

class PersonManager;

class PersonListReadWorker : public DatabaseReadThread {
  Q_OBJECT

 public:
  explicit PersonListReadWorker(PersonManager& persons);

  PersonList persons;

 protected:
  void read() override;

 private:
  PersonManager& manager_;
};

}  // namespace crm
