#pragma once

#include "core/records/base_manager.h"
#include "core/records/records_stock.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace stock {

// The life record of each barcoded piece: entry, re-entries, sales and moves between depots,
// kept as a movement list in movements_json. Writes on a caller's cursor join its transaction.
// Every write fails loudly: an update that writes nothing raises, and a record whose stored
// movement list cannot be read is never overwritten.
class BarcodeHistoryManager : public core::db::BaseManager<core::db::BarcodeHistory> {
 public:
  explicit BarcodeHistoryManager(core::db::DataManager& data_manager);

  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::BarcodeHistory& item,
                                                        core::db::ColumnMap& sql_data) override;
  std::optional<core::db::BarcodeHistory> _custom_map_from_sql(const core::Row& row) override;

  std::optional<core::db::BarcodeHistory> get_history(const QString& barcode, core::Cursor* cursor = nullptr);

  // A date-time, "DD.MM.YYYY[ HH:MM[:SS]]" (a date alone takes the current time of day) or ISO
  // text; nothing for anything else.
  static std::optional<QDateTime> _parse_event_datetime(const QVariant& value);
  // "DD.MM.YYYY HH:MM" of the value, or of now when it does not read.
  static QString _format_event_datetime(const QVariant& value);

  void log_movement(const QString& barcode, const QString& from_loc, const QString& to_loc, const QString& desc,
                    const QString& user = QStringLiteral("Admin"), core::Cursor* cursor = nullptr);
  // `gram` and `price`: numbers or number texts; a new record with an unreadable one raises
  // before anything is written.
  void register_buy(const QString& barcode, const QString& p_type, const QVariant& gram, const QString& karat,
                    const QString& source, const QVariant& price, const QString& method,
                    core::Cursor* cursor = nullptr);
  void register_sell(const QString& barcode, const QVariant& target, const QVariant& price, const QVariant& method,
                     core::Cursor* cursor = nullptr, const QVariant& depot = QVariant(),
                     const QVariant& sold_at = QVariant(), const QString& user = QStringLiteral("Sistem"));

 private:
  struct Loaded {
    core::db::BarcodeHistory record;
    bool movements_unreadable = false;
  };
  std::optional<Loaded> _load(const QString& barcode, core::Cursor* cursor);
  // Appends `movement` and writes the record with `updates`; raises when nothing was written.
  void _append_and_update(Loaded& loaded, const nlohmann::ordered_json& movement, core::db::ColumnMap updates,
                          core::Cursor* cursor);
};

}  // namespace stock
