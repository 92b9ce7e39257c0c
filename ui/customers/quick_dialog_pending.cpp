// Members of the quick transaction window whose forms and actions are not part of this version:
// the transfer and exchange bodies, the counter-value rows, the accept actions and printing. Each
// does the least that keeps the window's contract: nothing is accepted, printed or added.

#include "ui/customers/excel_style_transaction_dialog.h"

namespace cash {

void ExcelStyleTransactionDialog::_print_document() {}
void ExcelStyleTransactionDialog::accept_save() {}
void ExcelStyleTransactionDialog::accept_save_as_has() {}
void ExcelStyleTransactionDialog::accept_payment() {}
void ExcelStyleTransactionDialog::_auto_populate_payment() {}
void ExcelStyleTransactionDialog::_add_exchange_row() {}
void ExcelStyleTransactionDialog::_remove_exchange_row() {}
void ExcelStyleTransactionDialog::_init_exchange_ui(QVBoxLayout* layout) { Q_UNUSED(layout); }
void ExcelStyleTransactionDialog::_init_virman_ui(QVBoxLayout* layout) { Q_UNUSED(layout); }

}  // namespace cash
