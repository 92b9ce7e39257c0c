/*
 * Copies customers, product definitions and service types with their jobs from one profile's
 * managers to another's, and on request deletes the originals. The first three are matched by
 * lower-cased name against a set taken before the loop, jobs by an id derived from the target
 * profile and the source job. For services the type pass has to come first, because it fills the
 * map from source type id to target type id that the job pass reads. A source record is deleted
 * only after its copy was added, so an add that raises leaves the original in place.
 */
#include "modules/transfer/profile_packages.h"

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "core/text_case.h"
#include "modules/crm/person_manager.h"
#include "modules/services/service_manager.h"
#include "modules/stock/product_definition_manager.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>

#include <openssl/evp.h>

namespace transfer {

using core::db::Person;
using core::db::ProductDefinition;
using core::db::ServiceDefinition;
using core::db::ServiceJob;

namespace {

// The set holds folded names, so a lookup has to fold its own text with the same unicode_lower or
// it misses.
QSet<QString> lowered(const auto& records, auto name_of) {
  QSet<QString> out;
  for (const auto& record : records) out.insert(core::unicode_lower(name_of(record)));
  return out;
}

// A soft delete or delete that wrote nothing must not let a move report the record as moved.
void require_deleted(bool deleted, const QString& what) {
  if (!deleted) throw core::ValidationError(QStringLiteral("Kaynak kayıt silinemedi: ") + what);
}

QByteArray uuid_v5_bytes(const QByteArray& namespace_bytes, const QByteArray& name) {
  const QByteArray input = namespace_bytes + name;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.constData(), static_cast<size_t>(input.size()), digest, &length, EVP_sha1(), nullptr) != 1 ||
      length < 16)
    throw core::RidodaError(QStringLiteral("SHA-1 özeti hesaplanamadı."));
  QByteArray bytes(reinterpret_cast<const char*>(digest), 16);
  // Only the first 16 bytes of the longer SHA-1 digest are kept. The high half of byte 6 becomes
  // the version, 5, and the top two bits of byte 8 the variant: 0xA7 turns into 0x57, and 0xFF in
  // byte 8 into 0xBF.
  bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0F) | 0x50);
  bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3F) | 0x80);
  return bytes;
}

}  // namespace

QSet<QString> lowered_names(const QStringList& names) {
  return lowered(names, [](const QString& name) { return name; });
}

int transfer_customers(crm::PersonManager& source, core::db::DataManager& target, bool move) {
  crm::PersonManager target_persons(target);
  const QSet<QString> existing = lowered(target_persons.get_all(), [](const Person& p) { return p.full_name; });
  int count = 0;
  for (const Person& person : source.get_all()) {
    if (existing.contains(core::unicode_lower(person.full_name))) continue;
    // Only these four fields are carried. The source id is not among them, so the delete below has
    // to use person.id.
    target_persons.add_item(Person{.full_name = person.full_name,
                                   .phone_number = person.phone_number,
                                   .address = person.address,
                                   .notes = person.notes});
    if (move) require_deleted(source.delete_item(person.id), person.full_name);
    ++count;
  }
  return count;
}

DefinitionCopy copy_product_definitions(const std::vector<ProductDefinition>& definitions,
                                        stock::ProductDefinitionManager& target,
                                        stock::ProductDefinitionManager* delete_from) {
  const QSet<QString> existing =
      lowered(target.get_all(), [](const ProductDefinition& d) { return d.product_name; });
  DefinitionCopy result;
  for (const ProductDefinition& definition : definitions) {
    if (existing.contains(core::unicode_lower(definition.product_name))) {
      ++result.skipped;
      continue;
    }
    // The whole record is copied and the fields tied to the source are then replaced or cleared. A
    // field added to ProductDefinition is therefore carried along unless it is reset here too.
    ProductDefinition copy = definition;
    copy.id = core::db::new_record_id();
    copy.created_at = core::db::creation_stamp();
    copy.updated_at = copy.created_at;
    copy.profile_id.clear();
    copy._branch_name.reset();
    copy.category_id.reset();
    target.add_item(copy);
    if (delete_from) require_deleted(delete_from->delete_item(definition.id), definition.product_name);
    ++result.copied;
  }
  return result;
}

ServiceCopy transfer_services(core::db::DataManager& source, core::db::DataManager& target, bool move) {
  services::ServiceManager from(source);
  services::ServiceManager to(target);
  ServiceCopy result;

  // Source type id -> the target type its jobs belong to.
  QHash<QString, QString> target_type_of;
  QHash<QString, QString> target_type_by_name;
  for (const ServiceDefinition& existing : to.definitions()) {
    const QString key = core::unicode_lower(existing.name);
    // When the target holds several types whose names fold to the same key, the first one listed
    // receives the jobs.
    if (!target_type_by_name.contains(key)) target_type_by_name.insert(key, existing.id);
  }
  const QSet<QString> existing_names(target_type_by_name.keyBegin(), target_type_by_name.keyEnd());
  QStringList copied_types;
  for (const ServiceDefinition& definition : from.definitions()) {
    const QString key = core::unicode_lower(definition.name);
    if (existing_names.contains(key)) {
      target_type_of.insert(definition.id, target_type_by_name.value(key));
      continue;
    }
    const ServiceDefinition copy{.name = definition.name, .custom_columns = definition.custom_columns};
    to.add_definition(copy);
    // The copy is const, so the id recorded here is the one it was built with, and the jobs below
    // will point at it.
    target_type_of.insert(definition.id, copy.id);
    copied_types << definition.id;
    ++result.definitions;
  }

  QSet<QString> existing_jobs;
  for (const ServiceJob& job : to.jobs()) existing_jobs.insert(job.id);
  QStringList copied_jobs;
  for (const ServiceJob& job : from.jobs()) {
    const QString id = copied_job_id(target.profile_id, job.id);
    // A job already present is left out of copied_jobs too, so a move does not delete it by name
    // in the job loop below.
    if (existing_jobs.contains(id)) continue;
    // Both copied and skipped types are in the map, so a miss means the job names a type that the
    // source's definitions did not list. The run stops there instead of adding a job without a
    // type.
    const auto type = target_type_of.constFind(job.service_def_id);
    if (type == target_type_of.constEnd())
      throw core::ValidationError(QStringLiteral("İş kaydının hizmet tanımı bulunamadı: ") + job.id);
    ServiceJob copy = job;
    copy.id = id;
    copy.service_def_id = type.value();
    copy.profile_id.clear();
    copy._branch_name.reset();
    to.add_job(copy);
    copied_jobs << job.id;
    ++result.jobs;
  }

  if (move) {
    // Jobs first: a type's delete would otherwise take its jobs along.
    for (const QString& job_id : copied_jobs) require_deleted(from.delete_job(job_id), job_id);
    for (const QString& type_id : copied_types) require_deleted(from.delete_definition(type_id), type_id);
  }
  return result;
}

QString copied_job_id(const QString& target_profile_id, const QString& source_job_id) {
  // QUuid gives the null value for text it cannot parse. The fallback hashes that text under the
  // null namespace, so the same profile id leads to the same space in every run.
  QUuid space(target_profile_id);
  // An id that is no UUID still gets a namespace of its own.
  if (space.isNull())
    space = QUuid::fromRfc4122(uuid_v5_bytes(QUuid().toRfc4122(), target_profile_id.toUtf8()));
  return QUuid::fromRfc4122(uuid_v5_bytes(space.toRfc4122(), source_job_id.toUtf8())).toString(QUuid::WithoutBraces);
}

}  // namespace transfer
