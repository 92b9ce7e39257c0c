#pragma once

// The data transfer page between profiles (admins only). The window inherits it: each member keeps
// its name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

struct TransferWidgets {
  // The data transfer page (admins only); its target combo's presence shows the page exists.
  QPointer<QComboBox> transfer_target_profile_combo, transfer_action_combo;
  QPointer<QCheckBox> transfer_chk_customers, transfer_chk_def_product, transfer_chk_def_scrap,
      transfer_chk_def_ziynet, transfer_chk_single_customer, transfer_chk_stock, transfer_chk_services;
  QPointer<QComboBox> transfer_stock_depot_combo;
  QPointer<QGroupBox> transfer_grp_finance;
  QPointer<QComboBox> transfer_finance_source_combo, transfer_finance_currency,
      transfer_finance_target_combo;
  QPointer<QLineEdit> transfer_finance_amount;
  QPointer<QComboBox> transfer_customer_select_combo;
};
