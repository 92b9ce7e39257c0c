#pragma once

// What a dialog that reads a barcode needs of a scanner: a modal dialog that, once accepted, holds
// the scanned code (empty until a scan completes). The phone scanner of ui/devices is one; the gold
// dialogs open it through their factory and tests put a scripted one in its place.

#include <QDialog>
#include <QString>

namespace stock {

class RemoteScanDialog : public QDialog {
 public:
  using QDialog::QDialog;
  QString scanned_barcode;
};

}  // namespace stock
