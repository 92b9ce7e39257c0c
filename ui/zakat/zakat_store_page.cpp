// The store zakat page's Calculate button: the nisab start date is kept as a profile setting, the
// shop report is read on a worker while the window keeps painting, then fills the four cards and
// the detail table, and a box confirms.

#include "ui/zakat/zakat_screen.h"

#include "core/config.h"
#include "core/release_later.h"
#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "modules/zakat/zakat_calculator.h"
#include "ui/widgets/user_action.h"
#include "ui/reports/report_table_model.h"
#include "ui/context/app_services.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/zakat/deducted_amount.h"

#include <QColor>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <memory>

// Takes the busy state before the worker starts. The flag is set even when there is no button,
// because it is what turns a second press away. Screen and button are held by QPointer since
// either may be destroyed while the window keeps painting.
ZakatScreen::CalculatingScope::CalculatingScope(ZakatScreen& screen)
    : screen_(&screen), button_(screen.zakat_calculate_button.data()) {
  screen.store_calculating_ = true;
  if (!button_) return;
  idle_text_ = button_->text();
  button_->setEnabled(false);
  button_->setText(QStringLiteral("Hesaplanıyor..."));
}

// Runs on success and on an exception alike, so the button has its own text back before a warning
// box opens. Screen and button are checked separately, as one can be gone without the other.
ZakatScreen::CalculatingScope::~CalculatingScope() {
  if (screen_) screen_->store_calculating_ = false;
  if (!button_) return;
  button_->setText(idle_text_);
  button_->setEnabled(true);
}

namespace {

// Finds the two labels by object name and skips one that is absent. The style sheet is replaced
// whole, so size and weight are repeated along with the colour.
void set_card(QFrame* card, const QString& title, const QString& value, const QString& color) {
  if (auto* title_label = card->findChild<QLabel*>(QStringLiteral("cardTitle"))) title_label->setText(title);
  if (auto* value_label = card->findChild<QLabel*>(QStringLiteral("cardValue"))) {
    value_label->setText(value);
    value_label->setStyleSheet(QStringLiteral("font-size: 16px; color: ") + color + QStringLiteral("; font-weight: bold;"));
  }
}

reports::ReportCell detail_cell(const zakat::ZakatDetailRow& row, int column, const QString& curr) {
  switch (column) {
    case 0:
      return row.group;
    case 1:
      return row.name;
    case 2:
      return row.karat;
    // The unit depends on the group: a "Nakit" row carries it in karat, so a karat of "USD" puts
    // USD after the amount; "Ziynet" gets none, and the rest are in grams.
    case 3: {
      QString text = core::format_number(row.gross, 2);
      if (row.group == QLatin1String("Nakit")) {
        text += QLatin1Char(' ') + row.karat;
      } else if (row.group != QLatin1String("Ziynet")) {
        text += QStringLiteral(" gr");
      }
      return text;
    }
    // A pure weight of zero or below shows as a dash.
    case 4:
      return row.pure > 0 ? core::format_number(row.pure, 3) + QStringLiteral(" gr") : QStringLiteral("-");
    // Column 5 and beyond give the value; a negative one is red.
    default:
      return reports::ReportCell(core::format_number(row.value) + QLatin1Char(' ') + curr,
                                 row.value < 0 ? std::optional<QColor>(QColor(QStringLiteral("red"))) : std::nullopt);
  }
}

}  // namespace

void ZakatScreen::_calculate_zakat() {
  // A press while a calculation runs (the window keeps turning meanwhile) starts nothing.
  if (store_calculating_) return;
  definitions::run_action(main_app.dialog_parent(), QStringLiteral("_calculate_zakat"), definitions::kReadFailed, [this] {
    // The same text is saved and calculated with, so the stored date matches the report shown.
    const QString date_text = zakat_start_date->date().toString(QStringLiteral("dd.MM.yyyy"));
    main_app.settings_manager->set_setting(QStringLiteral("zakat_nisap_date"), date_text);

    zakat::ZakatCalculator& calc = calculator();
    // Inputs are taken before the worker starts and handed to it as a constant.
    const zakat::ZakatInputs inputs = calc.take_inputs();
    // Shared, because the table's cell function needs the report after this function has returned.
    auto report = std::make_shared<zakat::ZakatReport>();
    const QPointer<ZakatScreen> alive(this);
    try {
      // Lives only inside the try block, so the button is released before the cards are filled.
      const CalculatingScope calculating(*this);
      run_while_painting([&] { *report = calc.calculate_report(inputs, date_text); });
    } catch (const zakat::RatesUnavailableError& e) {
      if (alive) prompts::warning(main_app.dialog_parent(), QStringLiteral("Uyarı"), e.qmessage());
      return;
    }
    // A tab rebuilt meanwhile took this screen with it.
    if (!alive || !zakat_table || !lbl_zakat_assets || !lbl_zakat_debts || !lbl_zakat_net || !lbl_zakat_result) return;
    // Copied out, since the report pointer is moved from below while the cell function still needs
    // the currency.
    const QString curr = report->currency;
    const QString suffix = QLatin1Char(' ') + curr;
    // Gross is rebuilt from net plus debts: net 80,000 and debts 20,000 give 100,000, so the first
    // card less the second equals the third.
    set_card(lbl_zakat_assets, QStringLiteral("Brüt Varlık"),
             core::format_number(report->net_asset_value + report->total_debts) + suffix, QStringLiteral("#388E3C"));
    set_card(lbl_zakat_debts, QStringLiteral("Düşülecek Borçlar"),
             zakat_ui::deducted_amount(core::format_number(report->total_debts)) + suffix, QStringLiteral("#D32F2F"));
    set_card(lbl_zakat_net, QStringLiteral("Net Zekât Matrahı"), core::format_number(report->net_asset_value) + suffix,
             QStringLiteral("#1976D2"));
    // An empty hawl status gives "Ödenecek (-)".
    const QString result_title = QStringLiteral("Ödenecek (") +
                                 (report->hawl_status.isEmpty() ? QStringLiteral("-") : report->hawl_status) +
                                 QLatin1Char(')');
    QString message;
    // The amount due appears only once the nisab is reached; otherwise grey text without a
    // currency replaces it.
    if (report->is_reached) {
      set_card(lbl_zakat_result, result_title, core::format_number(report->zakat_due) + suffix, QStringLiteral("#D32F2F"));
      message = QStringLiteral("ZEKÂT FARZDIR.");
    } else {
      set_card(lbl_zakat_result, result_title, QStringLiteral("NİSAP ALTI"), QStringLiteral("gray"));
      message = QStringLiteral("Nisap sınırının altındasınız.");
    }

    // The view must already carry a ReportTableModel. Everything read through the report pointer
    // comes before this point, as the move leaves it null.
    auto* model = qobject_cast<reports::ReportTableModel*>(zakat_table->model());
    // The rows of the report replaced go on a thread of their own: 100,000 of them take a while.
    const auto shown = core::released_later(std::shared_ptr<const zakat::ZakatReport>(std::move(report)));
    model->set_rows(0, {});
    // The cell function shares ownership of the report and formats a cell when asked, with the row
    // number as index into details.
    model->set_rows(static_cast<int>(shown->details.size()), [shown, curr](int row, int column) {
      return detail_cell(shown->details.at(static_cast<std::size_t>(row)), column, curr);
    });

    prompts::information(main_app.dialog_parent(), QStringLiteral("Hesaplama Tamamlandı"),
                         message + QStringLiteral("\n\nDetaylı döküm tabloya yansıtılmıştır."));
  });
}
