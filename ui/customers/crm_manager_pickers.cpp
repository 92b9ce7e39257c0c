// The person pickers of every screen, refilled from one read of the names.

#include "ui/customers/crm_manager.h"

#include "ui/services/service_tab_widget.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/name_picker.h"
#include "ui/window/main_window.h"

#include "modules/crm/crm_logging.h"
#include "modules/crm/person_manager.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>

#include <exception>

namespace crm {
namespace {

using PickerMember = QPointer<QComboBox> ZivazezEdovaRaz::*;

// The window's own pickers in refill order.
constexpr PickerMember NAMED_PICKERS[] = {
    &ZivazezEdovaRaz::acc_search_combo,      &ZivazezEdovaRaz::repair_customer_combo,
    &ZivazezEdovaRaz::report_customer_combo, &ZivazezEdovaRaz::st_person_combo,
    &ZivazezEdovaRaz::acc_tab_person_combo,  &ZivazezEdovaRaz::repair_filter_combo,
    &ZivazezEdovaRaz::quick_acc_person_combo, &ZivazezEdovaRaz::transfer_customer_select_combo,
};

}  // namespace

void CRMManager::update_person_comboboxes(bool force) {
  ZivazezEdovaRaz& w = *main_app;
  if (!force && w.tabs) {
    const int index = w.tabs->currentIndex();
    if (index == 0 || index >= 6) return;
  }
  // A shop's fifty thousand names are read while the window keeps painting.
  QStringList names;
  run_while_painting([this, &names] { names = person_manager->get_person_names(); });

  QList<QComboBox*> pickers;
  for (PickerMember member : NAMED_PICKERS)
    if (QComboBox* combo = (w.*member).data()) pickers.append(combo);
  try {
    for (const QVariantMap& stock_type_entry : std::as_const(w.stock_widgets)) {
      for (const QVariant& page : stock_type_entry) {
        if (page.metaType() != QMetaType::fromType<QVariantMap>()) continue;
        QComboBox* combo = ZivazezEdovaRaz::registry_widget<QComboBox>(page.toMap(), QStringLiteral("person_combo"));
        if (combo && !pickers.contains(combo)) pickers.append(combo);
      }
    }
  } catch (const std::exception& e) {
    qCCritical(lc_crm).noquote() << QStringLiteral("POS person combo collect error: ") + QString::fromUtf8(e.what());
  }

  const QString show_all = w.lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"));
  for (QComboBox* combo : std::as_const(pickers)) {
    try {
      if (combo == w.repair_filter_combo.data()) {
        const QStringList entries = QStringList{show_all} + names;
        set_picker_names(combo, entries, entries);
      } else {
        set_picker_names(combo, QStringList{QString()} + names, names);
      }
    } catch (const std::exception& e) {
      qCCritical(lc_crm).noquote() << QStringLiteral("Person combo update error: ") + QString::fromUtf8(e.what());
    }
  }
  for (ServiceTabWidget* services : w.findChildren<ServiceTabWidget*>()) services->set_customer_names(names);
}

}  // namespace crm
