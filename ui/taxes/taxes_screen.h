#pragma once

// The taxes page of the settings tab: its builder, the profile's tax definitions with their
// editor, and the ledger of the latest tax applications. The object is a child of the window and
// works on the window's taxes widgets; the window's taxes members forward to it.

#include <QObject>

class AppServices;
class QWidget;
struct TaxesWidgets;

class TaxesScreen : public QObject {
  Q_OBJECT

 public:
  TaxesScreen(AppServices& app, TaxesWidgets& taxes_widgets, QObject* parent);

  AppServices& app;
  TaxesWidgets& taxes_widgets;

  // The page (ui_builder_taxes.cpp); its buttons are wired to the members below.
  QWidget* build_page();
  // Each catches at its own boundary: a failure shows the "Hata" box and leaves the page as it was.
  void _refresh_taxes_ui();
  void _add_tax_definition();
  void _edit_tax_definition();
  void _delete_tax_definition();
};
