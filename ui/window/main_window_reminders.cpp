// The start-up reminders: today's agenda note when it is a reminder, and the unpaid debts due from
// today to a week from today, in one box. The server picks the due debts on a worker of their own,
// so a shop's years of debts neither travel nor hold the window.

#include "ui/window/main_window.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/logging.h"
#include "core/records/records_people.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/prompts.h"
#include "modules/tools/calendar_manager.h"
#include "ui/window/startup_reminders_worker.h"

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

// One line per due debt, in the order read.
QStringList due_lines_of(const std::vector<core::db::DebtRecord>& debts, const QString& due_label,
                         cash::CurrencyManager* currency_manager, const QString& display_currency) {
  QStringList lines;
  for (const core::db::DebtRecord& debt : debts) {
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
    lines << QStringLiteral("- ") + debt.person_full_name.toHtmlEscaped() + QStringLiteral(": ") +
                 amount.toHtmlEscaped() + QStringLiteral(" (") + due_label + QStringLiteral(": ") +
                 debt.due_date.value_or(QString()).toHtmlEscaped() + QLatin1Char(')');
  }
  return lines;
}

}  // namespace

void ZivazezEdovaRaz::_show_startup_reminders() {
  const QDate today = core::now().date();
  const QString note_text = todays_reminder_text(calendar_manager, today);
  const auto show = [this, note_text](const std::vector<core::db::DebtRecord>& due_debts) {
    QStringList lines;
    if (!note_text.isEmpty()) {
      lines << QStringLiteral("<b>") + lang[QStringLiteral("agenda_reminders_for_today")].toHtmlEscaped() +
                   QStringLiteral("</b>");
      lines << QStringLiteral("- ") + note_text.toHtmlEscaped();
    }
    if (!due_debts.empty()) {
      lines << QStringLiteral("<br><b>") + lang[QStringLiteral("upcoming_due_dates")].toHtmlEscaped() +
                   QStringLiteral("</b>");
      lines << due_lines_of(due_debts, lang[QStringLiteral("due_date")].toHtmlEscaped(), currency_manager,
                            display_currency);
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
  };
  if (!debt_manager) {
    show({});
    return;
  }

  // A child of the window, so that leaving the window stops and waits for it.
  auto* worker = new StartupRemindersWorker(*debt_manager, today, today.addDays(7));
  worker->setParent(this);
  connect(worker, &QThread::finished, this, [this, worker, show] {
    worker->deleteLater();
    // A window being left shows nothing.
    if (worker->isInterruptionRequested() || runtime_services_stopped_) return;
    if (!worker->error_text.isEmpty()) {
      // The note still shows; the debts are looked at again at the next start.
      qCCritical(lc_config).noquote() << QStringLiteral("Start-up reminders: debts could not be read: ") +
                                             worker->error_text;
      show({});
      return;
    }
    show(worker->due_debts);
  });
  worker->start();
}
