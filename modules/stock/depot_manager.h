#pragma once

#include "core/records/base_manager.h"
#include "core/records/records_stock.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace stock {

// The profile's depots; building one makes sure the central depot exists.
class DepotManager : public core::db::BaseManager<core::db::Depot> {
 public:
  explicit DepotManager(core::db::DataManager& data_manager);

  QStringList get_depot_names();
  // With a cursor the depot is read inside that transaction, in one round trip.
  std::optional<QString> get_id_by_name(const QString& name, core::Cursor* cursor = nullptr);
};

}  // namespace stock
