#pragma once

// The chosen depot's product and scrap stock to a PDF ("pdf") or XLSX ("excel") report; no control
// calls it.

#include <QString>

class ZivazezEdovaRaz;

namespace depots {

void _export_depot_content(ZivazezEdovaRaz& window, const QString& export_type);

}  // namespace depots
