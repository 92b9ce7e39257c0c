#pragma once

// The stock bundle of one stock type: its six pages in one tab widget (stock status, definitions,
// both counters, depot transfer, stock value report), and the value report's handler. No
// navigation entry builds it. The object is a child of the window and registers the pages' widgets
// in the window's `stock_widgets`; the transfer page's handlers are the depots screen's, which the
// window runs when the page asks by signal.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

class AppServices;
class PageBuilder;
class QWidget;

class StockBundleScreen : public QObject {
  Q_OBJECT

 public:
  StockBundleScreen(AppServices& app, QHash<QString, QVariantMap>& pages, QObject* parent);

  AppServices& app;
  // The window's `stock_widgets`: per stock type, its pages' records.
  QHash<QString, QVariantMap>& pages;

  // The six pages of one stock type; the pages of other screens come from `builder`.
  QWidget* create_generic_stock_tab(PageBuilder& builder, const QString& stock_type);
  QWidget* create_stock_transfer_subtab(const QString& stock_type);
  QWidget* create_stock_report_subtab(const QString& stock_type);
  // Replaces the report page's text; nothing is caught.
  void _generate_stock_report_text(const QString& stock_type);

 signals:
  // The transfer page's source depot changed: its product list is filled again.
  void transfer_source_changed(const QString& stock_type);
  // The transfer page's button.
  void transfer_requested(const QString& stock_type);
};
