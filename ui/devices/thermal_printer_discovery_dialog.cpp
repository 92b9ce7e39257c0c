#include "ui/devices/thermal_printer_discovery_dialog.h"

#include "modules/prompts.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ThermalPrinterDiscoveryDialog::ThermalPrinterDiscoveryDialog(QWidget* parent, devices::DiscoveryNetwork network)
    : QDialog(parent), network_(std::move(network)) {
  setWindowTitle(QStringLiteral("Termal Yazici Ag Taramasi"));
  setMinimumSize(520, 420);

  auto* layout = new QVBoxLayout(this);
  info_label = new QLabel(QStringLiteral("Aynı yerel agdaki termal yazicilar aranacak.\nTarama, mevcut baski akisi "
                                         "ile uyumlu olarak 9100 portunu kontrol eder."),
                          this);
  info_label->setWordWrap(true);
  layout->addWidget(info_label);
  local_ip_label = new QLabel(this);
  local_ip_label->setWordWrap(true);
  layout->addWidget(local_ip_label);
  progress = new QProgressBar(this);
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  layout->addWidget(progress);
  result_list = new QListWidget(this);
  layout->addWidget(result_list);

  auto* buttons = new QHBoxLayout();
  scan_btn = new QPushButton(QStringLiteral("Agi Yeniden Tara"), this);
  use_btn = new QPushButton(QStringLiteral("Secileni Kullan"), this);
  use_btn->setObjectName(QStringLiteral("primaryButton"));
  use_btn->setEnabled(false);
  cancel_btn = new QPushButton(QStringLiteral("Iptal"), this);
  buttons->addWidget(scan_btn);
  buttons->addStretch();
  buttons->addWidget(use_btn);
  buttons->addWidget(cancel_btn);
  layout->addLayout(buttons);

  connect(scan_btn, &QPushButton::clicked, this, &ThermalPrinterDiscoveryDialog::start_scan);
  connect(use_btn, &QPushButton::clicked, this, &ThermalPrinterDiscoveryDialog::_use_selected);
  connect(cancel_btn, &QPushButton::clicked, this, &ThermalPrinterDiscoveryDialog::reject);
  connect(result_list, &QListWidget::itemDoubleClicked, this, &ThermalPrinterDiscoveryDialog::_use_selected);
  QTimer::singleShot(0, this, &ThermalPrinterDiscoveryDialog::start_scan);
}

ThermalPrinterDiscoveryDialog::~ThermalPrinterDiscoveryDialog() { _stop_worker(); }

void ThermalPrinterDiscoveryDialog::start_scan() {
  if (worker && worker->isRunning()) return;
  selected_printer_ip.clear();
  result_list->clear();
  use_btn->setEnabled(false);
  progress->show();
  info_label->setText(QStringLiteral("Ag taraniyor... Bu islem genelde birkac saniye surer."));
  local_ip_label->clear();
  scan_btn->setEnabled(false);

  const int generation = ++scan_generation_;
  worker = new devices::ThermalPrinterDiscoveryWorker(network_);
  connect(worker, &devices::ThermalPrinterDiscoveryWorker::finished_scan, this,
          [this, generation](const QStringList& local_ips, const QVariantList& found) {
            if (generation == scan_generation_) _on_scan_finished(local_ips, found);
          });
  connect(worker, &devices::ThermalPrinterDiscoveryWorker::failed_scan, this, [this, generation](const QString& message) {
    if (generation == scan_generation_) _on_scan_failed(message);
  });
  connect(worker, &QThread::finished, this, &ThermalPrinterDiscoveryDialog::_on_worker_finished);
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

void ThermalPrinterDiscoveryDialog::_on_scan_finished(const QStringList& local_ips, const QVariantList& found) {
  local_ip_label->setText(QStringLiteral("Tarama cikis IP'leri: ") +
                          (local_ips.isEmpty() ? QStringLiteral("Yerel IPv4 algilanamadi")
                                               : local_ips.join(QStringLiteral(", "))));
  if (found.isEmpty()) {
    info_label->setText(QStringLiteral("Agda otomatik bulunan bir termal yazici yok.\nIP'yi elle girebilir veya "
                                       "yazicinin ayni agda oldugunu kontrol edebilirsiniz."));
    return;
  }
  info_label->setText(QStringLiteral("Bulunan cihazlar listelendi. Secip kullanabilirsiniz."));
  for (const QVariant& entry : found) {
    const QVariantMap printer = entry.toMap();
    QString text = printer.value(QStringLiteral("display_name")).toString();
    if (text.isEmpty()) text = printer.value(QStringLiteral("ip")).toString();
    auto* item = new QListWidgetItem(text.trimmed());
    item->setData(Qt::UserRole, printer.value(QStringLiteral("ip")));
    result_list->addItem(item);
  }
  result_list->setCurrentRow(0);
  use_btn->setEnabled(true);
}

void ThermalPrinterDiscoveryDialog::_on_scan_failed(const QString& message) {
  info_label->setText(QStringLiteral("Ag taramasi sirasinda hata olustu."));
  prompts::warning(this, QStringLiteral("Ag Taramasi"), QStringLiteral("Termal yazici aranamadi:\n") + message);
}

void ThermalPrinterDiscoveryDialog::_on_worker_finished() {
  progress->hide();
  scan_btn->setEnabled(true);
}

void ThermalPrinterDiscoveryDialog::_use_selected() {
  const QListWidgetItem* item = result_list->currentItem();
  if (!item) {
    prompts::information(this, QStringLiteral("Secim Gerekli"), QStringLiteral("Lutfen listeden bir yazici secin."));
    return;
  }
  selected_printer_ip = item->data(Qt::UserRole).toString().trimmed();
  if (selected_printer_ip.isEmpty()) {
    prompts::warning(this, QStringLiteral("Gecersiz Kayit"), QStringLiteral("Secilen kayittan IP bilgisi okunamadi."));
    return;
  }
  accept();
}

void ThermalPrinterDiscoveryDialog::_stop_worker() {
  if (!worker || !worker->isRunning() || worker->isInterruptionRequested()) return;
  ++scan_generation_;
  worker->requestInterruption();
  worker->wait(QDeadlineTimer(kStopWaitMs));
}

void ThermalPrinterDiscoveryDialog::reject() {
  _stop_worker();
  QDialog::reject();
}

void ThermalPrinterDiscoveryDialog::closeEvent(QCloseEvent* event) {
  _stop_worker();
  QDialog::closeEvent(event);
}
