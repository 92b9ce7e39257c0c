/*
 * Binds each tax manager to its table by passing a fixed table name and the caller's DataManager
 * to the generic base; the tax_applications constructor also serves the period reader, which
 * inherits it.
 */
#include "modules/tax/tax_managers.h"

namespace tax {

TaxDefinitionManager::TaxDefinitionManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("taxes")) {}

TaxProfileManager::TaxProfileManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("tax_profiles")) {}

TaxProfileItemManager::TaxProfileItemManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("tax_profile_items")) {}

TaxApplicationManager::TaxApplicationManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("tax_applications")) {}

}  // namespace tax
