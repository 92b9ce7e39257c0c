// The person pickers of every screen, refilled from one read of the names.

#include "ui/customers/crm_manager.h"

#include "ui/customers/customers_widgets.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/name_picker.h"
#include "ui/context/app_services.h"

#include "modules/crm/crm_logging.h"
#include "modules/crm/person_manager.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>

#include <exception>

namespace crm {

void CRMManager::update_person_comboboxes(bool force) {
  CustomersWidgets& w = customers_widgets;
  if (!force && other_screens.tabs) {
    const int index = other_screens.tabs->currentIndex();
    if (index == 0 || index >= 6) return;
  }
  // A shop's fifty thousand names are read while the window keeps painting.
  QStringList names;
  run_while_painting([this, &names] { names = person_manager->get_person_names(); });

  // Every screen's person pickers, in refill order.
  const QPointer<QComboBox> named_pickers[] = {
      w.acc_search_combo,
      other_screens.repair_customer_combo,
      other_screens.report_customer_combo,
      other_screens.st_person_combo,
      w.acc_tab_person_combo,
      other_screens.repair_filter_combo,
      w.quick_acc_person_combo,
      other_screens.transfer_customer_select_combo,
  };
  QList<QComboBox*> pickers;
  for (const QPointer<QComboBox>& picker : named_pickers)
    if (QComboBox* combo = picker.data()) pickers.append(combo);
  try {
    for (const QVariantMap& stock_type_entry : std::as_const(other_screens.pages)) {
      for (const QVariant& page : stock_type_entry) {
        if (page.metaType() != QMetaType::fromType<QVariantMap>()) continue;
        QComboBox* combo = AppServices::registry_widget<QComboBox>(page.toMap(), QStringLiteral("person_combo"));
        if (combo && !pickers.contains(combo)) pickers.append(combo);
      }
    }
  } catch (const std::exception& e) {
    qCCritical(lc_crm).noquote() << QStringLiteral("POS person combo collect error: ") + QString::fromUtf8(e.what());
  }

  const QString show_all = main_app->lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"));
  for (QComboBox* combo : std::as_const(pickers)) {
    try {
      if (combo == other_screens.repair_filter_combo.data()) {
        const QStringList entries = QStringList{show_all} + names;
        set_picker_names(combo, entries, entries);
      } else {
        set_picker_names(combo, QStringList{QString()} + names, names);
      }
    } catch (const std::exception& e) {
      qCCritical(lc_crm).noquote() << QStringLiteral("Person combo update error: ") + QString::fromUtf8(e.what());
    }
  }
  emit person_names_read(names);
}

}  // namespace crm
