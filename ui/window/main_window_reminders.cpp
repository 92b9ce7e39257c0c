// The start-up reminders: today's agenda note when it is a reminder, and the unpaid debts due from
// today to a week from today, in one box.

#include "ui/window/main_window.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/logging.h"
#include "core/records/records_people.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/prompts.h"
#include "modules/tools/calendar_manager.h"

#include <QTextDocument>

#include <exception>

namespace {

// The plain text of a reminder note for today; empty when there is none to show.
QString todays_reminder_text(utils::CalendarManager* store, const QDate& today) {
  if (!store) return {};
  QVariantMap note;
  try {
    note = store->get_note_data(today.toString(QStringLiteral("dd.MM.yyyy")));
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QString::fromUtf8(e.what());
    return {};
  }
  const QString html = note.value(QStringLiteral("html")).toString();
  if (!note.value(QStringLiteral("is_reminder")).toBool() || html.trimmed().isEmpty()) return {};
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText().trimmed();
}

}  // namespace

void ZivazezEdovaRaz::_show_startup_reminders() {
  const QDate today = core::now().date();
  QStringList lines;
  const QString note_text = todays_reminder_text(calendar_manager, today);
  if (!note_text.isEmpty()) {
    lines << QStringLiteral("<b>") + lang[QStringLiteral("agenda_reminders_for_today")].toHtmlEscaped() +
                 QStringLiteral("</b>");
    lines << QStringLiteral("- ") + note_text.toHtmlEscaped();
  }

  QStringList due_lines;
  try {
    const auto debts = debt_manager ? debt_manager->get_all() : std::vector<core::db::DebtRecord>();
    const QString due_label = lang[QStringLiteral("due_date")].toHtmlEscaped();
    for (const core::db::DebtRecord& debt : debts) {
      if (!debt.due_date || debt.due_date->trimmed().isEmpty() || debt.is_paid) continue;
      const QDate due = QDate::fromString(debt.due_date->trimmed(), QStringLiteral("d.M.yyyy"));
      if (!due.isValid() || due < today || due > today.addDays(7)) continue;
      QString amount;
      if (debt.debt_type == QLatin1String("Cash")) {
        const double remaining = debt.total_amount_base - debt.paid_amount_base;
        amount = currency_manager ? currency_manager->format_currency(
                                        currency_manager->_convert_to_display_currency(remaining, display_currency),
                                        display_currency)
                                  : core::format_number(remaining) + QLatin1Char(' ') + display_currency;
      } else {
        amount = core::format_number(debt.product_quantity - debt.paid_quantity, 3) + QLatin1Char(' ') +
                 debt.product_type.value_or(QString());
      }
      due_lines << QStringLiteral("- ") + debt.person_full_name.toHtmlEscaped() + QStringLiteral(": ") +
                       amount.toHtmlEscaped() + QStringLiteral(" (") + due_label + QStringLiteral(": ") +
                       debt.due_date->toHtmlEscaped() + QLatin1Char(')');
    }
  } catch (const std::exception& e) {
    // The note still shows; the debts are looked at again at the next start.
    qCCritical(lc_config).noquote() << QStringLiteral("Start-up reminders: debts could not be read: ") +
                                           QString::fromUtf8(e.what());
    due_lines.clear();
  }
  if (!due_lines.isEmpty()) {
    lines << QStringLiteral("<br><b>") + lang[QStringLiteral("upcoming_due_dates")].toHtmlEscaped() +
                 QStringLiteral("</b>");
    lines << due_lines;
  }

  if (lines.isEmpty()) {
    _show_status_message(lang[QStringLiteral("no_reminders")]);
    return;
  }
  prompts::Message box;
  box.icon = prompts::Icon::Information;
  box.title = lang[QStringLiteral("reminders")];
  box.text = lines.join(QStringLiteral("<br>"));
  box.rich_text = true;
  box.parent = this;
  prompts::active().message(box);
}
