// The agenda page's side of the utility manager: loading the chosen day's note into the editor.

#include "ui/tools/utility_manager.h"

#include "core/logging.h"
#include "modules/tools/calendar_manager.h"
#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"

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
  if (!tools_widgets.calendar) return;
  try {
    if (!app.calendar_manager || !tools_widgets.notes_text) throw std::runtime_error("agenda editor not built");
    const QString selected_date_str = tools_widgets.calendar->selectedDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QVariantMap note_data = app.calendar_manager->get_note_data(selected_date_str);
    tools_widgets.notes_text->setHtml(note_data.value(QStringLiteral("html")).toString());
    if (tools_widgets.agenda_reminder_checkbox)
      tools_widgets.agenda_reminder_checkbox->setChecked(note_data.value(QStringLiteral("is_reminder")).toBool());
    // Changing the tools raises their signals, so the tools screen applies the same family and size
    // to the editor's current format.
    if (tools_widgets.font_combo) tools_widgets.font_combo->setCurrentFont(tools_widgets.notes_text->currentFont());
    if (tools_widgets.font_size_combo)
      tools_widgets.font_size_combo->setCurrentText(
          QString::number(static_cast<int>(tools_widgets.notes_text->fontPointSize())));
    if (tools_widgets.bold_btn)
      tools_widgets.bold_btn->setChecked(tools_widgets.notes_text->fontWeight() == QFont::Bold);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Ajanda notu yüklenirken hata: ") + QString::fromUtf8(e.what());
  }
}

}  // namespace utils
