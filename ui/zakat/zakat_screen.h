#pragma once

// The zakat tab of the tools category and its handlers: the store calculation from a nisab start
// date and the quick calculation of a visiting customer's declaration. The object is a child of
// the main window and holds the widgets its handlers read; a rebuilt tab replaces it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class AppServices;
class PageBuilder;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace cash {
class RatesRefresh;
}
namespace zakat {
class ZakatCalculator;
}

class ZakatScreen : public QObject {
  Q_OBJECT

 public:
  // One line of the guest declaration.
  struct GuestAssetRow {
    QPointer<QWidget> widget;
    QPointer<QComboBox> type_combo;
    QPointer<QComboBox> detail_combo;
    QPointer<QDoubleSpinBox> amount_spin;
    QPointer<QPushButton> remove_btn;
  };

  ZakatScreen(AppServices& app, PageBuilder& builder);

  // The window's screen; nullptr when the user may see no zakat page.
  static ZakatScreen* of(AppServices& app);

  AppServices& main_app;

  // ---- layout ----
  // The store page with perm_zakat, then the guest page with perm_zakat_guest.
  QTabWidget* create_zakat_tab();
  QWidget* _create_store_zakat_ui();
  QWidget* _create_guest_zakat_ui();
  // Today less 355 days in the date field; neither saves nor calculates.
  void _set_zakat_date_last_year();

  // ---- store page ----
  // Saves the start date, then reads the shop report on a worker with the rates held at the press
  // (the button says it is calculating, the window keeps painting) and fills the cards and the
  // table from it. Without prices the "Uyarı" box says so and the page keeps what it showed; any
  // other failure shows "Hata". A press while one runs does nothing.
  void _calculate_zakat();

  // ---- guest page ----
  // {"label", "value"} maps, new on every call.
  QList<QVariantMap> _guest_gold_detail_options() const;
  QList<QVariantMap> _guest_silver_detail_options() const;
  void _add_guest_asset_row();
  void _update_guest_asset_row_ui(const GuestAssetRow& row);
  // The last row stays and only loses its amount.
  void _remove_guest_asset_row(const GuestAssetRow& row);
  // The summary, or why there is none, goes into guest_result_label once the rates fetch has
  // answered; the Calculate button waits disabled meanwhile. The rows stay as they are.
  void _calculate_guest_zakat();

  QPointer<QDateEdit> zakat_start_date;
  QPointer<QPushButton> zakat_calculate_button;
  QPointer<QFrame> lbl_zakat_assets, lbl_zakat_debts, lbl_zakat_net, lbl_zakat_result;
  // A view over reports::ReportTableModel: a shop's report can list 100,000 stock rows.
  QPointer<QTableView> zakat_table;
  QList<GuestAssetRow> guest_asset_rows;
  QPointer<QVBoxLayout> guest_asset_rows_layout;
  QPointer<QDoubleSpinBox> guest_debt_spin;
  QPointer<QComboBox> guest_debt_currency;
  QPointer<QLabel> guest_result_label;
  QPointer<QPushButton> guest_calculate_button;

 private:
  // The store calculation under way for its lifetime: the Calculate button disabled and saying so.
  class CalculatingScope {
   public:
    explicit CalculatingScope(ZakatScreen& screen);
    ~CalculatingScope();
    CalculatingScope(const CalculatingScope&) = delete;
    CalculatingScope& operator=(const CalculatingScope&) = delete;

   private:
    QPointer<ZakatScreen> screen_;
    QPointer<QPushButton> button_;
    QString idle_text_;
  };

  bool store_calculating_ = false;
  // The window's calculator, its one ZakatCalculator child.
  zakat::ZakatCalculator& calculator() const;
  // The guest summary from the form as it is when the rates are there.
  void _show_guest_zakat();
  cash::RatesRefresh* guest_rates_ = nullptr;
  // The builder that lays the tab out; used only while it does.
  PageBuilder& builder_;
};
