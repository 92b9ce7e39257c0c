#pragma once

// Finds label printers (TCP port 9100 open) on the machine's local /24 networks on a worker thread
// and hands the chosen one's address back. A worker still running when the dialog goes is left to
// end on its own and deletes itself then.

#include "modules/devices/printer_discovery_worker.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QCloseEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class ThermalPrinterDiscoveryDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kStopWaitMs = 4000;

  // `network` empty: the label printer driver's own look-ups and probe.
  explicit ThermalPrinterDiscoveryDialog(QWidget* parent = nullptr, devices::DiscoveryNetwork network = {});
  ~ThermalPrinterDiscoveryDialog() override;

  void start_scan();
  void _on_scan_finished(const QStringList& local_ips, const QVariantList& devices);
  void _on_scan_failed(const QString& message);
  void _on_worker_finished();
  void _use_selected();
  void _stop_worker();
  void reject() override;

  QString selected_printer_ip;
  QPointer<devices::ThermalPrinterDiscoveryWorker> worker;

  QLabel* info_label = nullptr;
  QLabel* local_ip_label = nullptr;
  QProgressBar* progress = nullptr;
  QListWidget* result_list = nullptr;
  QPushButton* scan_btn = nullptr;
  QPushButton* use_btn = nullptr;
  QPushButton* cancel_btn = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  devices::DiscoveryNetwork network_;
  // Results of a scan that was stopped, or of an earlier one, are dropped.
  int scan_generation_ = 0;
};
