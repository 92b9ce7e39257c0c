// Posting scheduled transactions: the due check at start-up with one prompt per due item, and the
// completion that the prompt and the page's complete button share.

#include "ui/money/money_screen.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/scheduled_items.h"
#include "modules/prompts.h"
#include "ui/widgets/user_action.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"

#include <QDate>
#include <QSet>
#include <QTableWidget>

#include <optional>
#include <vector>

namespace {

// Shown only by the completion path. The start-up check leaves out items on accounts the employee
// may not use, so no prompt appears for them there.
const QString kNoRight = QStringLiteral("Bu hesabı kullanma yetkiniz yok.");

// The accounts an employee may post to; nothing for the administrator, who may use all.
std::optional<QSet<QString>> usable_accounts(AppServices& w) {
  // An empty optional and an empty set mean opposite things here: no value lifts the restriction,
  // while an empty set, as for an employee with no accessible account, bars every target.
  if (w.current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin")) return std::nullopt;
  QSet<QString> ids;
  // Cash and card ids go into one set because a scheduled item names its target by id alone,
  // without saying which side it belongs to.
  for (const auto& account : w._get_accessible_cash_accounts()) ids.insert(account.id);
  for (const auto& account : w._get_accessible_card_accounts()) ids.insert(account.id);
  return ids;
}

// The check for no value must come first, since it is what makes the dereference on the right
// valid. With a set of A and B, target A passes and C fails; with no set both pass.
bool may_use(const std::optional<QSet<QString>>& usable, const QString& target) {
  return !usable || usable->contains(target);
}

// "Unknown" unless a map holds the target and its account manager finds the account; a target of
// the cash map whose account is gone stays unknown without asking the card side.
QString account_label(AppServices& w, const QString& target) {
  // Joins the translated account kind and the account's name, so an account named Main on the cash
  // side reads as the word for cash followed by (Main).
  const auto labelled = [&w](const char* kind, const QString& name) {
    return w.lang[QString::fromLatin1(kind)] + QStringLiteral(" (") + name + QLatin1Char(')');
  };
  // Either map pointer may be null, which counts as not holding the target. The account managers
  // are asked only after their map has confirmed the id.
  if (w.cash_managers && w.cash_managers->contains(target)) {
    if (const auto account = w.cash_account_manager->find_by_id(target)) return labelled("cash", account->name);
  } else if (w.card_managers && w.card_managers->contains(target)) {
    if (const auto account = w.card_account_manager->find_by_id(target)) return labelled("card", account->name);
  }
  return QStringLiteral("Unknown");
}

// Builds the prompt's text as rich text, one line per field. The caller must show it with rich
// text on, or the tags would appear as plain characters.
QString due_prompt_body(AppServices& w, const core::db::ScheduledTransaction& item) {
  // The lookup uses the lower-case word and falls back to the stored one: Income is looked up as
  // income, and shows as Income if the dictionary has no such entry.
  const QString type = w.lang.get(item.transaction_type.toLower(), item.transaction_type);
  // Without a currency manager the prompt still shows the plain number followed by the currency
  // code, so a missing formatter does not stop the item from being offered.
  const QString amount = w.currency_manager ? w.currency_manager->format_currency(item.amount, item.currency)
                                            : QString::number(item.amount) + QLatin1Char(' ') + item.currency;
  const std::pair<const char*, QString> lines[] = {{"due_date", item.due_date},
                                                   {"transaction_type", type},
                                                   {"amount", amount},
                                                   {"description", item.description},
                                                   {"source", account_label(w, item.target)}};
  const QString indent = QStringLiteral("\n        ");
  QStringList parts;
  // Stored texts and names may hold markup characters; only our own tags are read as markup.
  for (const auto& [key, value] : lines)
    parts << QStringLiteral("<b>") + w.lang[QString::fromLatin1(key)].toHtmlEscaped() + QStringLiteral(":</b> ") +
                 value.toHtmlEscaped();
  return indent + parts.join(QStringLiteral("<br>") + indent) + indent;
}

}  // namespace

// Works in two stages: inside the try it reads and filters the items into its own copies, and only
// then does it open any box. The copies matter because the pending list ends with the try block,
// while the prompts run afterwards and may change the stored records.
void MoneyScreen::_check_for_due_transactions() {
  std::vector<core::db::ScheduledTransaction> due;
  try {
    if (!app.scheduled_transaction_manager) return;
    const std::vector<core::db::ScheduledTransaction> pending =
        app.scheduled_transaction_manager->get_pending_transactions();
    const std::optional<QSet<QString>> usable = usable_accounts(app);
    // The result holds positions in the pending list, not items, so the list must stay unchanged
    // until the loop ends. The day comes from the same clock that completion uses.
    for (const std::size_t index : cash::scheduled::due_positions(pending, core::now().date()))
      if (may_use(usable, pending[index].target)) due.push_back(pending[index]);
  } catch (const std::exception& e) {
    // The reminders after this check still run; the items are offered again at the next start.
    qCCritical(lc_config).noquote() << QStringLiteral("Due scheduled transactions could not be read: ") +
                                           QString::fromUtf8(e.what());
    return;
  }
  if (due.empty()) return;
  QString text = app.lang[QStringLiteral("there_are_due_transactions")];
  // The count is taken after the account filter: with five items due and two of them on accounts
  // the employee may not use, the text says 3 and three prompts follow.
  text.replace(QStringLiteral("{count}"), QString::number(due.size()));
  prompts::information(app.dialog_parent(), app.lang[QStringLiteral("due_transactions_notification")], text);
  for (const core::db::ScheduledTransaction& item : due) _handle_due_transaction(item);
}

// Asks about one item and acts on the answer: complete, postpone or leave alone. The action refers
// to the caller's item instead of copying it, so the item has to live until the boxes are closed;
// the loop over the due list ensures that.
void MoneyScreen::_handle_due_transaction(const core::db::ScheduledTransaction& item) {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_handle_due_transaction"),
                          QStringLiteral("Scheduled transaction could not be updated."), [this, &item] {
    // The one rich-text box: due_prompt_body escapes every value it shows.
    enum Choice { Complete, Postpone, Ignore };
    // The answer is compared with the enumerators, whose values 0, 1 and 2 are the positions in
    // the button list. Reordering one without the other would make a button do another's work.
    // Escape counts as Ignore, so closing the box posts nothing.
    const int chosen = prompts::active().message(
        prompts::Message{.icon = prompts::Icon::NoIcon,
                         .title = app.lang[QStringLiteral("due_transactions_notification")],
                         .text = due_prompt_body(app, item),
                         .rich_text = true,
                         .parent = app.dialog_parent(),
                         .buttons = {app.lang[QStringLiteral("complete_now")], app.lang[QStringLiteral("postpone")],
                                     app.lang[QStringLiteral("ignore")]},
                         .default_button = Complete,
                         .escape_button = Ignore});
    if (chosen == Complete) {
      _complete_scheduled_transaction(item);
      return;
    }
    // Ignoring writes nothing, so the item stays pending with its old due date.
    if (chosen != Postpone) return;
    const std::optional<QString> typed = prompts::active().text_input(
        app.dialog_parent(), app.lang[QStringLiteral("postpone")], app.lang[QStringLiteral("postpone_for_days")]);
    // The typed text goes in unparsed. The helper alone decides whether the date stays, the input
    // is refused or a new date results, and only the last case reaches the update below.
    const cash::scheduled::Postponement moved = cash::scheduled::postpone(item.due_date, typed);
    if (moved.outcome == cash::scheduled::Postponement::Outcome::Unchanged) return;
    if (moved.outcome == cash::scheduled::Postponement::Outcome::Refused) {
      prompts::warning(app.dialog_parent(), app.lang[QStringLiteral("warning")],
                       app.lang[QStringLiteral("invalid_value")]);
      return;
    }
    // Only the due date is written. A false result ends here with an error box, so the success
    // message and the redraw below follow a stored change only.
    if (!app.scheduled_transaction_manager->update_item(item.id, {{QStringLiteral("due_date"), moved.due_date}})) {
      prompts::critical(app.dialog_parent(), app.lang[QStringLiteral("error")],
                        QStringLiteral("Scheduled transaction could not be updated."));
      return;
    }
    app._show_status_message(app.lang[QStringLiteral("transaction_postponed")]);
    update_scheduled_transactions_display();
  });
}

// Checks that the account exists, then the right to use it, and only then posts. The passed record
// serves for its target and id; the posting itself receives just the id and the day. Its own
// failures are shown here, so both callers can simply return afterwards.
void MoneyScreen::_complete_scheduled_transaction(const core::db::ScheduledTransaction& item) {
  const bool known = (app.cash_managers && app.cash_managers->contains(item.target)) ||
                     (app.card_managers && app.card_managers->contains(item.target));
  if (!known) {
    prompts::critical(app.dialog_parent(), app.lang[QStringLiteral("error")],
                      QStringLiteral("Account for scheduled transaction not found (ID: ") + item.target +
                          QLatin1Char(')'));
    return;
  }
  try {
    // The rights are read anew for each completion, because the page's button arrives here without
    // the filter of the start-up check.
    std::optional<QSet<QString>> usable = usable_accounts(app);
    if (!may_use(usable, item.target)) {
      prompts::critical(app.dialog_parent(), QStringLiteral("Yetki Hatası"), kNoRight);
      return;
    }
    // Stands for a map that is null, so that the posting gets an empty map instead. Declared
    // outside the call so that it outlives it.
    const AppServices::TransactionManagers none;
    // The set of usable accounts is moved into the context, so it must not be read after this
    // statement.
    cash::scheduled::complete_item({.db = app.data_manager->db,
                                    .profile_id = app.data_manager->profile_id,
                                    .scheduled = *app.scheduled_transaction_manager,
                                    .cash_managers = app.cash_managers ? *app.cash_managers : none,
                                    .card_managers = app.card_managers ? *app.card_managers : none,
                                    .currency_manager = app.currency_manager,
                                    .usable_accounts = std::move(usable),
                                    .source = QStringLiteral("ZivazezEdovaRaz._complete_scheduled_transaction")},
                                   item.id, core::now().date());
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Scheduled transaction complete error: ") +
                                           QString::fromUtf8(e.what());
    // The server's own words only through the database failure text, never raw.
    const QString reason = core::is_database_failure(e) ? core::database_failure_message(e)
                                                        : definitions::failure_text(e, QString());
    prompts::critical(app.dialog_parent(), app.lang[QStringLiteral("error")],
                      QStringLiteral("Scheduled transaction could not be completed:\n") + reason);
    return;
  }
  // Reached only when the posting did not throw. The refresh names both the movements and the
  // schedule, since completing an item touches the two.
  app._show_status_message(app.lang[QStringLiteral("transaction_completed")], 3000);
  app.refresh_bus->tell_committed({QStringLiteral("financial_transactions"), QStringLiteral("scheduled_transactions")});
  // The dashboard (shown at start-up, when the due items are asked) follows the writers' calls only.
  requests.refresh_dashboard_cards();
}

// Takes the selected row's id and leaves the rest to the shared completion, after a confirmation.
// No manager, no selection or a vanished record ends the action without a message.
void MoneyScreen::_complete_selected_scheduled_transaction() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_complete_selected_scheduled_transaction"),
                          QStringLiteral("Scheduled transaction could not be completed."), [this] {
    if (!app.scheduled_transaction_manager) return;
    const QString id = app._get_selected_row_id(money_widgets.scheduled_transactions_table);
    if (id.isEmpty()) return;
    // The record is read by id instead of from the table's texts, so a row drawn before the item
    // was completed is caught by the status test and not posted again from here.
    const std::optional<core::db::ScheduledTransaction> record = app.scheduled_transaction_manager->find_by_id(id);
    if (!record || record->status == QLatin1String(cash::scheduled::COMPLETED)) return;
    if (!app._show_confirm_dialog(app.lang[QStringLiteral("complete_now")],
                              QLatin1Char('\'') + record->description + QStringLiteral("' - ") +
                                  app.lang[QStringLiteral("confirm_delete_prompt")]))
      return;
    _complete_scheduled_transaction(*record);
  });
}
