// The apply-tax box of a counter page: which of the profile's active tax definitions count in
// that page's cart. The box stays ticked exactly while the page's choice holds a tax.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>

#include "core/config.h"
#include "modules/prompts.h"
#include "modules/tax/tax_managers.h"
#include "ui/widgets/counter_page.h"
#include "ui/widgets/user_action.h"
#include "ui/taxes/tax_selection_dialog.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/widgets/widget_registry.h"
#include "ui/context/app_services.h"

// Takes isChecked() as the state after the click: a cleared box drops the page's taxes, a ticked
// one asks which taxes apply. The choice is stored under "selected_taxes" in the page's record,
// and the box and label are brought into line with it.
void CounterScreen::_on_tax_checkbox_clicked(const QString& stock_type, const QString& transaction_type) {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_on_tax_checkbox_clicked"), definitions::kReadFailed, [&] {
    const std::optional<QVariantMap> record = counter::page_record(pages, stock_type, transaction_type);
    if (!record) return;
    // Held as QPointer because the prompts below run their own event loop, in which the page's
    // widgets can be destroyed. That is why the box is tested again after each of them.
    const QPointer<QCheckBox> box = ui_widgets::registry_widget<QCheckBox>(*record, QStringLiteral("apply_taxes_checkbox"));
    const QPointer<QLabel> label = ui_widgets::registry_widget<QLabel>(*record, QStringLiteral("tax_info_label"));
    // The box is required, the label is not: show() does nothing without it.
    if (!box) return;
    const QString none_text = app.lang.get(QStringLiteral("selected_none"), QStringLiteral("Selected: None"));
    const auto show = [&label](const QString& text) {
      if (label) label->setText(text);
    };
    // Writes to the page's entry in pages. The local record is a copy, so current goes on holding
    // the choice from before the click.
    const auto choose = [&](const QVariantList& taxes) {
      counter::set_page_value(pages, stock_type, transaction_type, QStringLiteral("selected_taxes"), taxes);
    };
    const QVariantList current = record->value(QStringLiteral("selected_taxes")).toList();

    if (!box->isChecked()) {
      choose(QVariantList());
      show(none_text);
    } else {
      std::vector<core::db::TaxDefinition> taxes;
      try {
        // Without a manager the list stays empty and the user gets the same warning as with no
        // definitions.
        if (app.tax_definition_manager) taxes = app.tax_definition_manager->get_all();
      } catch (...) {
        // The box keeps telling whether taxes count in the cart.
        box->setChecked(!current.isEmpty());
        // Passed on to run_action, so the price calculation at the end is skipped.
        throw;
      }
      if (taxes.empty()) {
        prompts::Message warning;
        warning.icon = prompts::Icon::Warning;
        warning.title = app.lang.get(QStringLiteral("warning"), QStringLiteral("Warning"));
        warning.text = app.lang.get(QStringLiteral("defined_tax_missing"),
                                QStringLiteral("No tax definition found. Add one from Settings > Taxes."));
        warning.parent = app.dialog_parent();
        warning.buttons = {app.lang.get(QStringLiteral("ok"), QStringLiteral("OK"))};
        prompts::active().message(warning);
        if (box) box->setChecked(false);
        return;
      }
      // The ids of the earlier choice are given to the dialog as its initial selection.
      QStringList selected_ids;
      for (const QVariant& chosen : current) selected_ids << chosen.toMap().value(QStringLiteral("id")).toString();
      tax::TaxSelectionDialog dialog(taxes, selected_ids, app.dialog_parent());
      if (dialog.exec() == QDialog::Accepted) {
        const QVariantList chosen = dialog.get_selected_taxes();
        choose(chosen);
        // Accepting the dialog with nothing selected has the same effect as clearing the box.
        if (chosen.isEmpty()) {
          if (box) box->setChecked(false);
          show(none_text);
        } else {
          QStringList names;
          for (const QVariant& tax : chosen) names << tax.toMap().value(QStringLiteral("name")).toString();
          // With taxes named A and B and the default text, the label reads "Selected: A, B".
          show(app.lang.get(QStringLiteral("selected_taxes_lbl"), QStringLiteral("Selected:")) + QLatin1Char(' ') +
               names.join(QStringLiteral(", ")));
        }
      } else if (current.isEmpty() && box) {
        // A cancelled dialog changes no choice. With two taxes stored the tick stays; with none it
        // is taken back, since the click alone had set it.
        box->setChecked(false);
      }
    }
    // Must follow the storing of the choice, so that the prices are worked out with the new taxes.
    // It also runs after a cancelled dialog.
    fiyat_hesapla(stock_type, transaction_type);
  });
}
