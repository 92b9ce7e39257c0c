// The statement's edit, delete and export buttons are wired on the accounts screen; their dialogs
// and writers are not built yet, so a press does nothing.

#include "ui/customers/crm_manager.h"

namespace crm {

void CRMManager::_acc_excel_edit_transaction() {}
void CRMManager::_acc_excel_delete_transaction() {}
void CRMManager::_export_account_pdf() {}
void CRMManager::_export_account_excel() {}

}  // namespace crm
