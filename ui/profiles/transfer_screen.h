#pragma once

// The data transfer page's handlers (filling its lists, loading the target profile's accounts,
// one transfer run behind both profiles' passwords) and carrying stock data into another profile.
// The object is a child of the window and works on the window's transfer widgets; the window's
// transfer members forward to it.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class AppServices;
class WindowRequests;
struct TransferWidgets;

class TransferScreen : public QObject {
  Q_OBJECT

 public:
  TransferScreen(AppServices& app, WindowRequests& requests, TransferWidgets& transfer_widgets,
                 QHash<QString, QVariantMap>& stock_widgets, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  TransferWidgets& transfer_widgets;
  // The window's `stock_widgets`: a stock type's status page holds the selected stock row.
  QHash<QString, QVariantMap>& stock_widgets;
  // The names of the profiles other than the open one, as the window reads them; a failed read is
  // logged and gives none.
  std::function<QStringList()> other_profile_names;

  void _populate_transfer_tab_combos();
  void _on_transfer_target_profile_changed();
  void _execute_data_transfer();
  void _transfer_stock_to_profile(const QString& stock_type);
  void _copy_definitions_to_profile(const QString& stock_type);
};
