#pragma once

// The barcode label tools that work on the window's pages: the bulk barcode dialog and the label
// of the definition selected on the "Product" definitions list. The object is a child of the
// window; the window's members hand on to it.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

class AppServices;

class LabelsScreen : public QObject {
  Q_OBJECT

 public:
  LabelsScreen(AppServices& app, const QHash<QString, QVariantMap>& pages, QObject* parent);

  AppServices& app;
  // The window's `stock_widgets`: the definitions page of a stock type sits under "def_form".
  const QHash<QString, QVariantMap>& pages;

  // Over the window (Product definitions and stock); no control calls it.
  void _open_bulk_barcode_dialog();
  // One label PDF for the selected gold definition, saved where the user chooses, then opened.
  void _print_selected_barcode_label(const QString& stock_type);
};
