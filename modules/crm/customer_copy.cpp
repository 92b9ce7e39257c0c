/*
 * Lists the profiles a copy can go to, copies persons into the chosen one and words the outcome.
 * The copy opens a second data manager on the source's own database, collects the names the target
 * already holds, then counts each source person as added or skipped. The summary turns those two
 * counts into the text for the user.
 */
#include "modules/crm/customer_copy.h"

#include "core/records/data_manager.h"
#include "core/text_case.h"
#include "modules/crm/person_manager.h"

#include <QSet>

namespace crm {

using core::db::Person;

QStringList other_profile_names(core::BaseDBAdapter& db, const QString& current_profile_name) {
  const core::Rows rows =
      db.fetch_all(QStringLiteral("SELECT name FROM profiles WHERE is_active = 1 ORDER BY name ASC"));
  const QString current = current_profile_name.trimmed();
  QStringList names;
  for (const core::Row& row : rows) {
    const QString name = row.value(QStringLiteral("name")).toString().trimmed();
    if (!name.isEmpty() && name != current) names << name;
  }
  return names;
}

std::optional<CustomerCopyResult> copy_persons_to_profile(PersonManager& source,
                                                          const QString& target_profile_name) {
  // Declared before the manager built on it, so it is destroyed after that manager.
  core::db::DataManager target_data(source.db, target_profile_name);
  PersonManager target(target_data);

  // Names the target held before the copy; names written during it are not added, so two source
  // persons equal after lower-casing are both copied into a target that had neither.
  QSet<QString> existing_names_in_target;
  for (const Person& person : target.get_all()) existing_names_in_target.insert(core::unicode_lower(person.full_name));

  const PersonManager::RecordList persons = source.get_all();
  if (persons.empty()) return std::nullopt;

  CustomerCopyResult result;
  for (const Person& person : persons) {
    // Both sides are lower-cased, so "AYNUR" in the source is skipped when the target holds
    // "Aynur".
    if (existing_names_in_target.contains(core::unicode_lower(person.full_name))) {
      ++result.skipped_count;
      continue;
    }
    // Only these four fields are set. The others keep the defaults of a new record and take
    // nothing from the source person.
    Person copy{.full_name = person.full_name,
                .phone_number = person.phone_number,
                .address = person.address,
                .notes = person.notes};
    target.add_item(copy);
    ++result.added_count;
  }
  return result;
}

QString customer_copy_summary(const QString& target_profile_name, const CustomerCopyResult& result) {
  return QStringLiteral("İşlem Tamamlandı.\n\nHedef Profil: ") + target_profile_name +
         QStringLiteral("\nEklenen Müşteri: ") + QString::number(result.added_count) +
         QStringLiteral("\nAtlanan (Zaten Var): ") + QString::number(result.skipped_count);
}

}  // namespace crm
