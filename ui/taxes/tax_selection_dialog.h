#pragma once

// The choice of the taxes that apply to one cart or quick transaction: one checkable entry per
// active definition. The chosen records are copies, so a later edit of a definition leaves an
// earlier choice as it was.

#include "core/records/records_money.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <vector>

class QListWidget;
class QListWidgetItem;

namespace tax {

class TaxSelectionDialog : public QDialog {
 public:
  // Inactive definitions are left out; entries whose id is in `selected_ids` start ticked.
  explicit TaxSelectionDialog(const std::vector<core::db::TaxDefinition>& available_taxes,
                              const QStringList& selected_ids = {}, QWidget* parent = nullptr);

  // One map per ticked entry at OK, in list order: id, name, rate (double), type.
  QVariantList selected_taxes;
  QListWidget* list_widget = nullptr;
  QHash<const QListWidgetItem*, core::db::TaxDefinition> items_map;

  // Empty unless the dialog was accepted.
  QVariantList get_selected_taxes() const { return selected_taxes; }
  void _on_accept();

  // "VAT (%20.0)" for a percent tax, "Stamp (150.0 (Sabit))" for any other type.
  static QString entry_text(const core::db::TaxDefinition& tax);
};

}  // namespace tax
