#pragma once

// Persons (customers and suppliers) of the open profile, and the lookups that turn a typed name
// into the stored person.

#include "core/records/base_manager.h"
#include "core/records/records_people.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace crm {

// What the person list shows of a person.
struct PersonListRow {
  QString id;
  QString full_name;
  QString phone_number;
  // Up to, not including, the first line break; the whole address when it has none.
  QString address_first_line;
};

class PersonManager : public core::db::BaseManager<core::db::Person> {
 public:
  explicit PersonManager(core::db::DataManager& data_manager);

  // The name rules (see person_names.h).
  static QString _clean_person_name(const QVariant& value);
  static QString _person_lookup_key(const QVariant& value);
  static bool _is_prefix_match(const QVariant& raw_value, const QVariant& candidate_name);

  // For "full_name": the stored person meant by a typed name, tolerant of case, blanks, edge
  // punctuation and extra words after the name (the longest stored name at the head of the typed
  // text wins); a typed beginning of a stored name finds nobody. Other attributes: the plain
  // column lookup.
  std::optional<core::db::Person> find_by_attribute(const QString& attr_name,
                                                    const QVariant& value) override;
  // The found person's full name, cleaned; nothing when nobody is found.
  std::optional<QString> resolve_person_name(const QVariant& value);
  // Full names of the profile's persons, ordered by the database's collation.
  QStringList get_person_names();
  // The live persons get_all gives, read as list rows only (a whole record per person costs a
  // shop with a hundred thousand of them most of the list's refill), in no defined order.
  std::vector<PersonListRow> get_person_list_rows();
  // Persons whose name or telephone contains the text (LIKE wildcards kept), at most 50.
  RecordList search_persons(const QString& query_str);
};

}  // namespace crm
