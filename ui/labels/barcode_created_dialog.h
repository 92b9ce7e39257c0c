#pragma once

// The barcodes a purchase just created, printed as an A4 label sheet (PDF) or as one tag each on
// the shop's label printer. Texts come from the window's language with English defaults. Printing
// changes nothing and leaves the dialog open.

#include "core/config.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace core::db {
class SettingsManager;
}

namespace labels {

// The language of the window a dialog is shown over: the main window's own table (the parent or one
// of its owners), else the active language file read anew.
core::SafeLangDict _get_ui_lang(QWidget* parent = nullptr);

class BarcodeCreatedDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BarcodeCreatedDialog(const QStringList& barcode_data, QWidget* parent = nullptr);
  // A single code is held as a one-entry list.
  explicit BarcodeCreatedDialog(const QString& barcode, QWidget* parent = nullptr);

  // The A4 sheet headed "RIDODA", saved where the user chooses and opened; an empty list still
  // gives a file.
  void _print_barcodes();
  // One tag per code on the printer of the profile settings `printer_type` and `printer_name`,
  // read on every press; the summary box gives the count that could not be sent.
  void _print_thermal();

  QStringList barcode_data;
  // The parent window's settings; nullptr without one (thermal printing then warns).
  core::db::SettingsManager* settings_manager = nullptr;
  core::SafeLangDict lang;
  QListWidget* list_widget = nullptr;
  QPushButton* pdf_button = nullptr;
  QPushButton* thermal_button = nullptr;
  QPushButton* ok_button = nullptr;

 private:
  void _init_ui();
};

}  // namespace labels
