#pragma once

// The dashboard page: title and clock line, balance cards, logo, recent transactions and rates,
// and its drawing from a snapshot. The interface builder inherits it, so each member keeps its
// name on the builder; the dashboard screen builds the page and draws the worker's snapshots
// through it.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class AppServices;
class QFrame;
class QGridLayout;
class QTableWidget;
class QWidget;
struct DashboardWidgets;

class DashboardPage {
 public:
  explicit DashboardPage(AppServices& app);

  // The page; its clock and logo labels land in `labels`. Nothing is read while it is built.
  QWidget* build_dashboard_page(DashboardWidgets& labels);
  void _update_or_create_card(const QString& card_id, const QString& title, const QString& subtitle,
                              const QString& value, int row, int col);
  // The page has nothing a theme change restyles; cards take the theme at the next render.
  void refresh_dashboard_theme(QWidget* dashboard_widget);
  // Collects a snapshot on the calling thread and renders it.
  void update_dashboard_data();
  // The collection step of update_dashboard_data on its own.
  QVariantMap collect_dashboard_snapshot();
  void render_dashboard_snapshot(const QVariant& snapshot);

  QMap<QString, QPointer<QFrame>> dashboard_widgets;
  QPointer<QWidget> cards_area;
  QPointer<QGridLayout> cards_layout;
  QPointer<QTableWidget> dash_trans_table;
  QPointer<QTableWidget> dash_rates_table;

  // ---- the dashboard's texts without widgets, shared with its worker ----
  // The card value: "1,500 TRY | -250.50 EUR", "0.00" when nothing is above 0.01.
  static QString dashboard_value_text(const QVariant& balances);
  // "HH:MM" of an ISO created-at text, "-" when it does not read.
  static QString dashboard_time_text(const QString& created_at);
  // "gram-altin" -> "Gram Altin", "usd" -> "USD".
  static QString dashboard_rate_row_name(const QString& code);
  // The codes of the rates table, in its order.
  static const QStringList& dashboard_rate_codes();
  // The value text of a card whose balance could not be read.
  static QString unknown_balance_text();

 protected:
  ~DashboardPage() = default;
  // The colours of the profile's theme, as the sidebar reads them (empty when the theme is unknown).
  virtual QMap<QString, QString> current_theme_colours(bool fall_back_to_first) const = 0;

 private:
  AppServices& page_app_;
};
