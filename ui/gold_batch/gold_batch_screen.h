#pragma once

// The gold batch: the dialog, then the whole batch posted in one transaction. The object is a
// child of the window; the window's gold batch member hands on to it.

#include <QObject>
#include <QString>

class AppServices;
struct CustomersWidgets;

class GoldBatchScreen : public QObject {
  Q_OBJECT

 public:
  GoldBatchScreen(AppServices& app, CustomersWidgets& customers_widgets, QObject* parent);

  AppServices& app;
  // The accounts screen's person field names the party of the batch.
  CustomersWidgets& customers_widgets;

  // `mode`: "Purchase" or "Sale". The label list, the refresh and the success box come only
  // after the commit.
  void _open_gold_batch_dialog(const QString& mode);
};
