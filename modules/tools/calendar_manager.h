#pragma once

// The agenda notes of the open profile: one note per day, keyed "dd.MM.yyyy", read once when the
// store is made and served from memory; every change hands the whole map to the data manager.

#include "core/records/base_manager.h"

#include <QString>
#include <QVariantMap>

namespace utils {

// Notes only: the base's record operations are not used; its data is the note map.
class CalendarManager : public core::db::BaseManagerBase {
 public:
  // Reads the profile's notes; a failed read is not caught.
  explicit CalendarManager(core::db::DataManager& data_manager);

  // {"html", "is_reminder"} of the day; a plain-text value gives it as "html" with no reminder;
  // a day without a note gives an empty map. Never changes the map. A stored value that is
  // neither a note nor text raises core::ValidationError.
  QVariantMap get_note_data(const QString& date_str) const;
  // Stores the day's note, or removes it when `html_content` counts as empty (empty, only white
  // space, or an empty editor's body), then saves. The map keeps the change when the save fails;
  // the failure reaches the caller.
  void save_note(const QString& date_str, const QString& html_content, bool is_reminder);
  // Removes the day's note and saves; a day without a note writes nothing.
  void delete_note(const QString& date_str);
  // Hands the whole map to the data manager, which writes only what changed.
  void save();

  const QVariantMap& data() const { return _cached_data; }
  // Replaces the map in memory; writes nothing.
  void set_data(const QVariantMap& notes) { _cached_data = notes; }

  // Whether the editor's HTML counts as no note.
  static bool counts_as_empty(const QString& html_content);

 private:
  QVariantMap _cached_data;
};

}  // namespace utils
