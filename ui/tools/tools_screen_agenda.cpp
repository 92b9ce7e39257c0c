// The agenda's handlers: saving and deleting the selected day's note, the marks of the shown
// month, and the editor's formatting actions.

#include "ui/tools/tools_screen.h"

#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/tools/calendar_manager.h"
#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"

#include <QBrush>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFontComboBox>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextEdit>

#include <exception>

namespace {

const QString kDateKey = QStringLiteral("dd.MM.yyyy");

// A refusal of the boss view is shown as it reads; any other failure by what could not be done.
void show_store_failure(QWidget* window, const std::exception& error, const QString& what) {
  qCCritical(lc_config).noquote() << what + QStringLiteral(": ") + QString::fromUtf8(error.what());
  const auto* refusal = dynamic_cast<const core::ReadOnlyError*>(&error);
  prompts::critical(window, QStringLiteral("Hata"), refusal ? refusal->qmessage() : what + QLatin1Char('.'));
}

}  // namespace

ToolsScreen::ToolsScreen(AppServices& app, WindowRequests& requests, ToolsWidgets& tools_widgets, QObject* parent)
    : QObject(parent), app(app), requests(requests), tools_widgets(tools_widgets) {}

void ToolsScreen::_save_calendar_note() {
  if (!tools_widgets.calendar || !tools_widgets.notes_text || !app.calendar_manager) return;
  const QString key = tools_widgets.calendar->selectedDate().toString(kDateKey);
  // The HTML of an editor showing no text is a whole document, never empty: a blank editor is
  // handed over as no content, so the day's note goes.
  const QString content =
      tools_widgets.notes_text->toPlainText().trimmed().isEmpty() ? QString() : tools_widgets.notes_text->toHtml();
  const bool reminder = tools_widgets.agenda_reminder_checkbox && tools_widgets.agenda_reminder_checkbox->isChecked();
  try {
    app.calendar_manager->save_note(key, content, reminder);
  } catch (const std::exception& e) {
    show_store_failure(app.dialog_parent(), e, QStringLiteral("Not kaydedilemedi"));
    return;
  }
  _update_calendar_markers();
  app._show_status_message(app.lang[QStringLiteral("note_saved")]);
}

void ToolsScreen::_delete_calendar_note() {
  if (!app._ensure_delete_permission()) return;
  if (!tools_widgets.calendar || !app.calendar_manager) return;
  try {
    app.calendar_manager->delete_note(tools_widgets.calendar->selectedDate().toString(kDateKey));
  } catch (const std::exception& e) {
    show_store_failure(app.dialog_parent(), e, QStringLiteral("Not silinemedi"));
    return;
  }
  if (tools_widgets.notes_text) tools_widgets.notes_text->clear();
  if (tools_widgets.agenda_reminder_checkbox) tools_widgets.agenda_reminder_checkbox->setChecked(false);
  _update_calendar_markers();
  app._show_status_message(app.lang[QStringLiteral("note_deleted")]);
}

void ToolsScreen::_update_calendar_markers(std::optional<int> year, std::optional<int> month) {
  Q_UNUSED(year);
  Q_UNUSED(month);
  // A destroyed calendar reads as null through its guarded pointer.
  if (!tools_widgets.calendar || !app.calendar_manager) return;
  QTextCharFormat note_format;
  note_format.setFontWeight(QFont::Bold);
  QTextCharFormat reminder_format;
  reminder_format.setFontWeight(QFont::Bold);
  reminder_format.setForeground(QBrush(QColor(QStringLiteral("red"))));
  const QTextCharFormat default_format;

  const QDate first(tools_widgets.calendar->yearShown(), tools_widgets.calendar->monthShown(), 1);
  const QDate last = first.addMonths(1).addDays(-1);
  for (QDate day = first; day <= last; day = day.addDays(1)) {
    if (!tools_widgets.calendar) return;
    QVariantMap note;
    try {
      note = app.calendar_manager->get_note_data(day.toString(kDateKey));
    } catch (const std::exception&) {
      // A stored value that is no note marks nothing; loading that day reports it.
    }
    if (!note.value(QStringLiteral("html")).toString().trimmed().isEmpty())
      tools_widgets.calendar->setDateTextFormat(
          day, note.value(QStringLiteral("is_reminder")).toBool() ? reminder_format : note_format);
    else
      tools_widgets.calendar->setDateTextFormat(day, default_format);
  }
}

void ToolsScreen::_apply_font_family() {
  if (!tools_widgets.font_combo || !tools_widgets.notes_text) return;
  tools_widgets.notes_text->setCurrentFont(tools_widgets.font_combo->currentFont());
}

void ToolsScreen::_apply_font_size() {
  if (!tools_widgets.font_size_combo || !tools_widgets.notes_text) return;
  bool ok = false;
  const int size = tools_widgets.font_size_combo->currentText().toInt(&ok);
  if (!ok || size <= 0) return;
  tools_widgets.notes_text->setFontPointSize(size);
}

void ToolsScreen::_apply_font_color() {
  if (!tools_widgets.notes_text) return;
  const std::optional<QColor> colour =
      prompts::active().colour(app.dialog_parent(), tools_widgets.notes_text->textColor(), QString());
  if (!colour || !colour->isValid()) return;
  tools_widgets.notes_text->setTextColor(*colour);
}

void ToolsScreen::_apply_bold_style() {
  if (!tools_widgets.bold_btn || !tools_widgets.notes_text) return;
  tools_widgets.notes_text->setFontWeight(tools_widgets.bold_btn->isChecked() ? QFont::Bold : QFont::Normal);
}
