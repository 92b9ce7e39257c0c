// The agenda page's side of the utility manager: loading the chosen day's note into the editor.

#include "ui/window/utility_manager.h"

#include "core/logging.h"
#include "modules/tools/calendar_manager.h"
#include "ui/window/main_window.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontComboBox>
#include <QPushButton>
#include <QTextEdit>

#include <exception>

namespace utils {

void UtilityManager::_load_calendar_note() {
  ZivazezEdovaRaz& w = *main_app;
  if (!w.calendar) return;
  try {
    if (!w.calendar_manager || !w.notes_text) throw std::runtime_error("agenda editor not built");
    const QString selected_date_str = w.calendar->selectedDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QVariantMap note_data = w.calendar_manager->get_note_data(selected_date_str);
    w.notes_text->setHtml(note_data.value(QStringLiteral("html")).toString());
    if (w.agenda_reminder_checkbox)
      w.agenda_reminder_checkbox->setChecked(note_data.value(QStringLiteral("is_reminder")).toBool());
    // Changing the tools raises their signals, so the window applies the same family and size to
    // the editor's current format.
    if (w.font_combo) w.font_combo->setCurrentFont(w.notes_text->currentFont());
    if (w.font_size_combo)
      w.font_size_combo->setCurrentText(QString::number(static_cast<int>(w.notes_text->fontPointSize())));
    if (w.bold_btn) w.bold_btn->setChecked(w.notes_text->fontWeight() == QFont::Bold);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Ajanda notu yüklenirken hata: ") + QString::fromUtf8(e.what());
  }
}

}  // namespace utils
