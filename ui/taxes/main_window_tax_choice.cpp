// The apply-tax box of a counter page: which of the profile's active tax definitions count in
// that page's cart. The box stays ticked exactly while the page's choice holds a tax.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>

#include "core/config.h"
#include "modules/prompts.h"
#include "modules/tax/tax_managers.h"
#include "ui/counter/counter_page.h"
#include "ui/definitions/definition_pages.h"
#include "ui/taxes/tax_selection_dialog.h"
#include "ui/window/main_window.h"

// The box already shows its new state when this runs. Unticking clears the page's choice; ticking
// asks for taxes, and the tick is taken back if none results. The choice is stored in the page's
// record before the final recalculation.
void ZivazezEdovaRaz::_on_tax_checkbox_clicked(const QString& stock_type, const QString& transaction_type) {
  definitions::run_action(this, QStringLiteral("_on_tax_checkbox_clicked"), definitions::kReadFailed, [&] {
    const std::optional<QVariantMap> record = counter::page_record(*this, stock_type, transaction_type);
    if (!record) return;
    // The prompt and the dialog below run their own event loops, during which the widgets may be
    // deleted. The guarded pointers then become null, hence the repeated tests of `box` after
    // them.
    const QPointer<QCheckBox> box = registry_widget<QCheckBox>(*record, QStringLiteral("apply_taxes_checkbox"));
    const QPointer<QLabel> label = registry_widget<QLabel>(*record, QStringLiteral("tax_info_label"));
    if (!box) return;
    const QString none_text = lang.get(QStringLiteral("selected_none"), QStringLiteral("Selected: None"));
    const auto show = [&label](const QString& text) {
      if (label) label->setText(text);
    };
    const auto choose = [&](const QVariantList& taxes) {
      counter::set_page_value(*this, stock_type, transaction_type, QStringLiteral("selected_taxes"), taxes);
    };
    // This is the choice from before the click. It pre-ticks the dialog and decides where the box
    // returns to after a failure or a cancel.
    const QVariantList current = record->value(QStringLiteral("selected_taxes")).toList();

    if (!box->isChecked()) {
      choose(QVariantList());
      show(none_text);
    } else {
      std::vector<core::db::TaxDefinition> taxes;
      try {
        if (tax_definition_manager) taxes = tax_definition_manager->get_all();
      } catch (...) {
        // The box keeps telling whether taxes count in the cart.
        box->setChecked(!current.isEmpty());
        // Rethrowing leaves the failure to run_action and skips the recalculation; the stored
        // choice has not been touched.
        throw;
      }
      // A missing manager also leaves the vector empty and ends here.
      if (taxes.empty()) {
        prompts::Message warning;
        warning.icon = prompts::Icon::Warning;
        warning.title = lang.get(QStringLiteral("warning"), QStringLiteral("Warning"));
        warning.text = lang.get(QStringLiteral("defined_tax_missing"),
                                QStringLiteral("No tax definition found. Add one from Settings > Taxes."));
        warning.parent = this;
        warning.buttons = {lang.get(QStringLiteral("ok"), QStringLiteral("OK"))};
        prompts::active().message(warning);
        if (box) box->setChecked(false);
        return;
      }
      QStringList selected_ids;
      for (const QVariant& chosen : current) selected_ids << chosen.toMap().value(QStringLiteral("id")).toString();
      tax::TaxSelectionDialog dialog(taxes, selected_ids, this);
      if (dialog.exec() == QDialog::Accepted) {
        const QVariantList chosen = dialog.get_selected_taxes();
        choose(chosen);
        // Pressing OK with nothing ticked counts as choosing no tax: the empty list is already
        // stored, so the tick and the label follow it.
        if (chosen.isEmpty()) {
          if (box) box->setChecked(false);
          show(none_text);
        } else {
          QStringList names;
          for (const QVariant& tax : chosen) names << tax.toMap().value(QStringLiteral("name")).toString();
          // Two chosen taxes named VAT and Stamp read "Selected: VAT, Stamp".
          show(lang.get(QStringLiteral("selected_taxes_lbl"), QStringLiteral("Selected:")) + QLatin1Char(' ') +
               names.join(QStringLiteral(", ")));
        }
      } else if (current.isEmpty() && box) {
        // Cancelling undoes the tick only if no tax was chosen before; an earlier choice stays in
        // force, and so does its tick.
        box->setChecked(false);
      }
    }
    // Unticking, accepting and cancelling all arrive here; the early returns and the rethrow do
    // not.
    fiyat_hesapla(stock_type, transaction_type);
  });
}
