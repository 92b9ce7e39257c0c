// The shop's legs of an exchange entered on a customer's account, posted on the caller's cursor
// through the customer module's exchange legs.

#include "ui/money/finance_manager.h"

#include "core/database/db_adapters.h"
#include "core/records/data_manager.h"
#include "modules/crm/quick_entry.h"
#include "ui/context/quick_entry_services.h"
#include "ui/context/app_services.h"

namespace cash {

void FinanceManager::_execute_exchange_transaction_from_crm(const QVariantMap& data, core::Cursor* cursor) {
  const crm::QuickEntryServices services = crm::quick_entry_services(main_app);
  if (cursor) {
    crm::execute_exchange_legs(services, data, *cursor);
    return;
  }
  main_app.data_manager->db.posting_scope(
      [&](core::Cursor& own) { crm::execute_exchange_legs(services, data, own); });
}

}  // namespace cash
