#pragma once

// The chosen depot's product and scrap stock to a PDF ("pdf") or XLSX ("excel") report; no control
// calls it.

#include <QString>

class AppServices;
struct DepotsWidgets;

namespace depots {

void _export_depot_content(AppServices& app, const DepotsWidgets& widgets, const QString& export_type);
}  // namespace depots
