#pragma once

// The open profile's data access object, and the read-only boss view over several profiles.

#include "core/database/db_adapters.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace core::db {

class DataManager {
 public:
  // Opens the live profile named by `profile_file_path` ("Merkez", "Merkez.json" and
  // "C:\\profiles\\Merkez.json" all name Merkez). No name: no profile, empty profile_id.
  // Throws core::ValidationError "Profile not found: <name>" for a missing or deleted profile.
  explicit DataManager(const std::optional<QString>& profile_file_path = std::nullopt);
  // Same, over a given adapter (tests, tools).
  DataManager(BaseDBAdapter& adapter, const std::optional<QString>& profile_file_path);
  virtual ~DataManager() = default;
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;

  BaseDBAdapter& db;
  QString profile_id;
  std::optional<QString> profile_name;
  bool is_aggregate = false;

  // Read only when is_aggregate; a plain data manager leaves them empty.
  QStringList profile_ids;
  QMap<QString, QString> profile_map;

  bool is_read_only() const { return is_aggregate; }

  QString _get_profile_id(const QString& name);

  // "agenda_notes": note key -> value (JSON parsed; text that is no JSON stays text). Any other
  // key gives `default_value` without touching the database.
  QVariant load_data(const QString& key, const QVariant& data_class = QVariant(),
                     const QVariant& default_value = QVariant());
  // "agenda_notes": writes, each with one change event, the entries whose text changed since this
  // manager last loaded or saved them, and deletes those it saw then that are missing now. Other
  // keys store nothing. The boss view refuses every key with core::ReadOnlyError.
  void save_data(const QString& key, const QVariantMap& data);

  // The file-name part of a Windows or POSIX path without its extension; nullopt when empty.
  static std::optional<QString> _profile_name_from_path(const QString& text);

 protected:
  struct AggregateTag {};
  DataManager(AggregateTag, BaseDBAdapter& adapter);

 private:
  void _open(const std::optional<QString>& profile_file_path);

  // Note keys this manager has seen stored (last load or save); only these may be deleted.
  QSet<QString> seen_agenda_keys_;
};

// The boss view: queries read every listed profile, every write is refused.
class AggregateDataManager : public DataManager {
 public:
  AggregateDataManager(const QStringList& profile_ids, const QMap<QString, QString>& profile_map);
  AggregateDataManager(BaseDBAdapter& adapter, const QStringList& profile_ids,
                       const QMap<QString, QString>& profile_map);
};

inline constexpr const char* BOSS_VIEW_NAME = "👑 Patron Görünümü (Tüm Şubeler)";
inline constexpr const char* BOSS_VIEW_SAVE_REFUSAL = "👑 Patron Modunda (Read-Only) veri kaydedilemez!";

}  // namespace core::db
