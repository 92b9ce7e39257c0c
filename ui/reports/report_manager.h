#pragma once

// The reports tab's controller. It reaches the window and the tab's widgets through `main_app`.

#include <QString>

#include <optional>

class ZivazezEdovaRaz;

namespace cash {
class CurrencyManager;
}

namespace reports {

class ReportManager {
 public:
  explicit ReportManager(ZivazezEdovaRaz& main_app);

  ZivazezEdovaRaz* main_app = nullptr;
  cash::CurrencyManager* currency_manager = nullptr;

  // The general report's name in the active language ("Genel Rapor" by default).
  QString _general_report_name() const;
  // Whether `report_type` (or, when empty or absent, the report list's current text) names the
  // general report.
  bool _is_general_report(const std::optional<QString>& report_type = std::nullopt) const;

  // Copies the shown report (type, period, table, visible summary cards) into a PDF ("pdf") or a
  // workbook ("excel") at a path the user picks.
  void _export_report(const QString& export_type);
};

}  // namespace reports
