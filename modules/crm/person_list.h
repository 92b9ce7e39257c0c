#pragma once

// The person list of the customer management screen as it is shown: every live person the
// person manager lists, ordered by lower-cased name, with the lowered names the search compares.

#include "modules/crm/person_manager.h"

#include <QString>

#include <vector>

namespace crm {

struct PersonList {
  std::vector<PersonListRow> rows;
  // Each row's name lower-cased, in row order.
  std::vector<QString> lowered_names;
};

// The lower-casing of the list's order and search: the Unicode default full mapping, independent
// of locale (I -> i, İ -> i + U+0307, ı stays ı).
QString person_list_key(const QString& text);

// Read and ordered by the code points of the lowered names; persons of equal keys keep the order
// they were read in. Any thread.
PersonList read_person_list(PersonManager& persons);

}  // namespace crm
