#pragma once

// The product definitions pages' and the categories page's handlers: the definitions table, the
// form, and adding, updating and deleting definitions and categories. The object is a child of the
// window; the window's definition members forward to it. What it needs of the rest of the window
// it asks for by signal.

#include "ui/widgets/counter_page.h"

#include <QObject>
#include <QString>

class AppServices;
class QWidget;
class WindowRequests;
struct DefinitionsWidgets;

class DefinitionsScreen : public QObject {
  Q_OBJECT

 public:
  DefinitionsScreen(AppServices& app, WindowRequests& requests, DefinitionsWidgets& definitions_widgets,
                    counter::PageRegistry& pages, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  DefinitionsWidgets& definitions_widgets;
  // The window's `stock_widgets`: a stock type's definitions form is its entry's "def_form".
  counter::PageRegistry& pages;

  // The definitions page of a stock type, registered under its "def_form"; the type's entry must
  // exist already.
  QWidget* build_definitions_page(const QString& stock_type);
  // The categories page; its widgets land in `definitions_widgets`.
  QWidget* build_categories_page();

  void _update_generic_product_definition_list(const QString& stock_type);
  void _product_definition_selected(const QString& stock_type);
  void _clear_product_form(const QString& stock_type);
  void _add_product_definition(const QString& stock_type);
  void _update_product_definition(const QString& stock_type);
  void _delete_product_definition(const QString& stock_type);
  void _add_category();
  void _refresh_category_list();
  void _delete_category();
  // The form's update and delete buttons follow the definitions table's selection.
  void _update_product_def_button_states(const QString& stock_type);
};
