// The agenda's side of the window: saving and deleting the selected day's note, the marks of the
// shown month, and the editor's formatting actions.

#include "ui/window/main_window.h"

#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/tools/calendar_manager.h"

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
void show_store_failure(ZivazezEdovaRaz* window, const std::exception& error, const QString& what) {
  qCCritical(lc_config).noquote() << what + QStringLiteral(": ") + QString::fromUtf8(error.what());
  const auto* refusal = dynamic_cast<const core::ReadOnlyError*>(&error);
  prompts::critical(window, QStringLiteral("Hata"), refusal ? refusal->qmessage() : what + QLatin1Char('.'));
}

}  // namespace

void ZivazezEdovaRaz::_save_calendar_note() {
  if (!calendar || !notes_text || !calendar_manager) return;
  const QString key = calendar->selectedDate().toString(kDateKey);
  // The HTML of an editor showing no text is a whole document, never empty: a blank editor is
  // handed over as no content, so the day's note goes.
  const QString content = notes_text->toPlainText().trimmed().isEmpty() ? QString() : notes_text->toHtml();
  const bool reminder = agenda_reminder_checkbox && agenda_reminder_checkbox->isChecked();
  try {
    calendar_manager->save_note(key, content, reminder);
  } catch (const std::exception& e) {
    show_store_failure(this, e, QStringLiteral("Not kaydedilemedi"));
    return;
  }
  _update_calendar_markers();
  _show_status_message(lang[QStringLiteral("note_saved")]);
}

void ZivazezEdovaRaz::_delete_calendar_note() {
  if (!_ensure_delete_permission()) return;
  if (!calendar || !calendar_manager) return;
  try {
    calendar_manager->delete_note(calendar->selectedDate().toString(kDateKey));
  } catch (const std::exception& e) {
    show_store_failure(this, e, QStringLiteral("Not silinemedi"));
    return;
  }
  if (notes_text) notes_text->clear();
  if (agenda_reminder_checkbox) agenda_reminder_checkbox->setChecked(false);
  _update_calendar_markers();
  _show_status_message(lang[QStringLiteral("note_deleted")]);
}

void ZivazezEdovaRaz::_update_calendar_markers(std::optional<int> year, std::optional<int> month) {
  Q_UNUSED(year);
  Q_UNUSED(month);
  // A destroyed calendar reads as null through its guarded pointer.
  if (!calendar || !calendar_manager) return;
  QTextCharFormat note_format;
  note_format.setFontWeight(QFont::Bold);
  QTextCharFormat reminder_format;
  reminder_format.setFontWeight(QFont::Bold);
  reminder_format.setForeground(QBrush(QColor(QStringLiteral("red"))));
  const QTextCharFormat default_format;

  const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
  const QDate last = first.addMonths(1).addDays(-1);
  for (QDate day = first; day <= last; day = day.addDays(1)) {
    if (!calendar) return;
    QVariantMap note;
    try {
      note = calendar_manager->get_note_data(day.toString(kDateKey));
    } catch (const std::exception&) {
      // A stored value that is no note marks nothing; loading that day reports it.
    }
    if (!note.value(QStringLiteral("html")).toString().trimmed().isEmpty())
      calendar->setDateTextFormat(day, note.value(QStringLiteral("is_reminder")).toBool() ? reminder_format : note_format);
    else
      calendar->setDateTextFormat(day, default_format);
  }
}

void ZivazezEdovaRaz::_apply_font_family() {
  if (!font_combo || !notes_text) return;
  notes_text->setCurrentFont(font_combo->currentFont());
}

void ZivazezEdovaRaz::_apply_font_size() {
  if (!font_size_combo || !notes_text) return;
  bool ok = false;
  const int size = font_size_combo->currentText().toInt(&ok);
  if (!ok || size <= 0) return;
  notes_text->setFontPointSize(size);
}

void ZivazezEdovaRaz::_apply_font_color() {
  if (!notes_text) return;
  const std::optional<QColor> colour = prompts::active().colour(this, notes_text->textColor(), QString());
  if (!colour || !colour->isValid()) return;
  notes_text->setTextColor(*colour);
}

void ZivazezEdovaRaz::_apply_bold_style() {
  if (!bold_btn || !notes_text) return;
  notes_text->setFontWeight(bold_btn->isChecked() ? QFont::Bold : QFont::Normal);
}
