#pragma once

#include "core/records/base_manager.h"
#include "core/records/records_stock.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <set>
#include <vector>

namespace stock {

// One sale of a piece as the day's sold list shows it.
struct SoldEntry {
  QString sell_date;
  QString barcode;
  QString product_type;
  QString sell_to;
  QString sell_method;
  QString depot;  // the depot the piece left; empty when the sale named none

  bool operator==(const SoldEntry&) const = default;
};

// The life record of each barcoded piece: entry, re-entries, sales and moves between depots,
// kept as a movement list in movements_json. Writes on a caller's cursor join its transaction.
// Entries and sales fail loudly: an update that writes nothing raises, and no write replaces a
// stored movement list that cannot be read.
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

  // The pieces sold on `date_str` ("DD.MM.YYYY", compared as text; empty: every day), in the
  // depot `depot_name` (case and blanks ignored; empty: every depot), newest first. Read from the
  // sale movements, so a piece sold that day stays listed after it came back; a record with a sale
  // date but no sale movement is listed from its sell fields. Sales of one minute stand latest first
  // by the order of each piece's last sale; a piece's own sales of that minute stand together.
  std::vector<SoldEntry> get_sold_entries(const QString& date_str = QString(), const QString& depot_name = QString());
  // A movement with `event` "sell", or whose description names both a sale and a leaving.
  static bool _is_sell_movement(const nlohmann::ordered_json& movement);
  // The movement telling that the sale movement at `index` of the list no longer stands (its line
  // was deleted or edited): the sale stays where it is, and this one follows it. `back`: whether
  // the piece came back into stock with it, or stays where a later deal left it.
  static nlohmann::ordered_json _sale_undone_movement(const nlohmann::ordered_json& sale, std::size_t index, bool back);
  // The position of the sale a movement tells undone; none for every other movement.
  static std::optional<std::size_t> _undone_sale(const nlohmann::ordered_json& movement);
  // The positions of the sales of a movement list that no longer stand.
  static std::set<std::size_t> _undone_sales(const nlohmann::ordered_json& movements);

  // Without a cursor an update that writes nothing is passed over (the record manager logs it);
  // on a cursor it raises like the other writes.
  void log_movement(const QString& barcode, const QString& from_loc, const QString& to_loc, const QString& desc,
                    const QString& user = QStringLiteral("Admin"), core::Cursor* cursor = nullptr);
  // `gram` and `price`: numbers or number texts; a new record with an unreadable one raises
  // before anything is written. A re-entry makes the card the piece as it came back: its weight
  // and price (those that read), and its entry movement carries both, so that undoing it can give
  // the card back the entry's before. `record`: the statement line that bought the piece, named by
  // the entry movement so that undoing the line finds its own purchase (none for other entries).
  void register_buy(const QString& barcode, const QString& p_type, const QVariant& gram, const QString& karat,
                    const QString& source, const QVariant& price, const QString& method,
                    core::Cursor* cursor = nullptr, const QString& record = QString());
  // An entry movement: a first entry or a re-entry ("İlk Giriş (…)", "Tekrar Giriş (…)").
  static bool _is_buy_movement(const nlohmann::ordered_json& movement);
  // The movement telling that the entry at `index` of the list no longer stands (its line was
  // deleted or edited): the piece left `depot` back to whom it was bought from.
  static nlohmann::ordered_json _buy_undone_movement(const nlohmann::ordered_json& buy, std::size_t index,
                                                     const QString& depot);
  // The position of the entry a movement tells undone; none for every other movement.
  static std::optional<std::size_t> _undone_buy(const nlohmann::ordered_json& movement);
  // `record`: the statement line that made the sale, named by the sale movement so that undoing
  // the line finds its own sale (none for sales no line undoes). The movement carries the piece as
  // the sale took it ("gram", "cost"): `held`, its stock row as it left, else the card's weight and
  // price; undoing the sale puts back that piece, whatever the card says by then.
  void register_sell(const QString& barcode, const QVariant& target, const QVariant& price, const QVariant& method,
                     core::Cursor* cursor = nullptr, const QVariant& depot = QVariant(),
                     const QVariant& sold_at = QVariant(), const QString& user = QStringLiteral("Sistem"),
                     const QString& record = QString(), const std::optional<PieceHeld>& held = std::nullopt);
  // The piece as a sale or entry movement tells it, each part none when the movement does not. A
  // sale's cost of 0 is told: the row it left cost nothing.
  static std::optional<double> _movement_grams(const nlohmann::ordered_json& movement);
  static std::optional<double> _movement_cost(const nlohmann::ordered_json& movement);
  // The statement line a sale or entry movement names; empty for movements stored without one.
  static QString _sale_record(const nlohmann::ordered_json& movement);
  // A movement's value as text; a missing key and the empty values (null, "", 0, false, [] and
  // {}) give "".
  static QString _movement_text(const nlohmann::ordered_json& movement, const char* key);

 private:
  struct Loaded {
    core::db::BarcodeHistory record;
    bool movements_unreadable = false;
  };
  std::optional<Loaded> _load(const QString& barcode, core::Cursor* cursor);
  // Appends `movement` and writes the record with `updates`; raises when the stored list is
  // unreadable, and when nothing was written unless `may_miss`. `locked`: the record's row as the
  // caller read it locked on `cursor`.
  void _append_and_update(Loaded& loaded, const nlohmann::ordered_json& movement, core::db::ColumnMap updates,
                          core::Cursor* cursor, bool may_miss = false, const core::db::OrderedRow* locked = nullptr);
  // The narrowing of the day's read to rows that can hold a sale of `day`, or none.
  static QString _day_condition(const QString& day, core::Params& params);
};

}  // namespace stock
