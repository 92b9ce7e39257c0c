#include "ui/gold_entry/remote_scan.h"

#include "ui/gold_entry/gold_entry_logging.h"

namespace stock {

std::unique_ptr<RemoteScanDialog> make_remote_barcode_scanner(QWidget* parent) {
  (void)parent;
  qCInfo(lc_gold_entry) << "Telefon tarayıcısı bu sürümde yok; tarama açılmadı.";
  return nullptr;
}

}  // namespace stock
