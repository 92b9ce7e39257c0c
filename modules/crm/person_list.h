#pragma once

// The person list of the customer management screen as it is shown: every live person the
// person manager lists, ordered by lower-cased name, with the folded names the search compares.

#include "modules/crm/person_manager.h"

#include <QString>

#include <vector>

namespace crm {

struct PersonList {
  std::vector<PersonListRow> rows;
  // Each row's name as a search folds it (core::name_search_key), in row order.
  std::vector<QString> search_keys;
};

// Read and ordered by the code points of the names lower-cased by the Unicode default full mapping,
// independent of locale (I -> i, İ -> i + U+0307, ı stays ı); persons of equal keys keep the order
// they were read in. Any thread.
PersonList read_person_list(PersonManager& persons);

}  // namespace crm
