#pragma once

// The profile's tax tables: definitions, named tax profiles with their member taxes, and the tax
// applications that tie a stored snapshot to its document. None of the four adds anything to the
// generic record manager; they only bind the table and the record type.

#include "core/records/base_manager.h"
#include "core/records/records_money.h"

namespace tax {

class TaxDefinitionManager : public core::db::BaseManager<core::db::TaxDefinition> {
 public:
  explicit TaxDefinitionManager(core::db::DataManager& data_manager);
};

class TaxProfileManager : public core::db::BaseManager<core::db::TaxProfile> {
 public:
  explicit TaxProfileManager(core::db::DataManager& data_manager);
};

class TaxProfileItemManager : public core::db::BaseManager<core::db::TaxProfileItem> {
 public:
  explicit TaxProfileItemManager(core::db::DataManager& data_manager);
};

// Written once, in the same transaction as its document, and never updated.
class TaxApplicationManager : public core::db::BaseManager<core::db::TaxApplication> {
 public:
  explicit TaxApplicationManager(core::db::DataManager& data_manager);
};

}  // namespace tax
