/*
 * Answers note lookups from _cached_data and applies edits there before save() passes the whole
 * map on, under the key the constructor loaded it from. Stored values may be maps or bare text;
 * get_note_data() gives both the same two keys, while save_note() writes only maps.
 */
#include "modules/tools/calendar_manager.h"

#include "core/errors.h"
#include "core/records/data_manager.h"

namespace utils {

namespace {

const QString AGENDA_KEY = QStringLiteral("agenda_notes");

}  // namespace

CalendarManager::CalendarManager(core::db::DataManager& manager) : BaseManagerBase(manager, AGENDA_KEY) {
  _cached_data = data_manager.load_data(AGENDA_KEY, QVariant(), QVariantMap()).toMap();
}

QVariantMap CalendarManager::get_note_data(const QString& date_str) const {
  const auto it = _cached_data.constFind(date_str);
  if (it == _cached_data.constEnd()) return {};
  if (it->typeId() == QMetaType::QVariantMap) return it->toMap();
  if (it->typeId() == QMetaType::QString)
    return {{QStringLiteral("html"), it->toString()}, {QStringLiteral("is_reminder"), false}};
  throw core::ValidationError(QStringLiteral("Okunamayan ajanda notu: ") + date_str);
}

bool CalendarManager::counts_as_empty(const QString& html_content) {
  if (html_content.trimmed().isEmpty()) return true;
  // Spaces are removed from a copy only, so "<body> <p><br></p> </body>" also counts as empty
  // while the note itself keeps its spacing. Line breaks between the tags are not removed and
  // prevent the match.
  QString packed = html_content;
  packed.remove(QLatin1Char(' '));
  return packed.contains(QLatin1String("<body><p><br></p></body>"));
}

void CalendarManager::save_note(const QString& date_str, const QString& html_content, bool is_reminder) {
  if (counts_as_empty(html_content))
    _cached_data.remove(date_str);
  else
    _cached_data.insert(date_str, QVariantMap{{QStringLiteral("html"), html_content},
                                              {QStringLiteral("is_reminder"), is_reminder}});
  save();
}

void CalendarManager::delete_note(const QString& date_str) {
  if (!_cached_data.contains(date_str)) return;
  _cached_data.remove(date_str);
  save();
}

void CalendarManager::save() { data_manager.save_data(AGENDA_KEY, _cached_data); }

}  // namespace utils
