#pragma once

// What a screen's page builder may ask of the window's interface builder: a step of its page built
// later, while the window opens, and the pages of other screens that its page holds.

#include <QString>

#include <functional>

class QFrame;
class QObject;
class QWidget;

class PageBuilder {
 public:
  // Builds a page of `category` (or a step of it) now or, while the window opens, later.
  virtual void build_page(QObject* category, std::function<void()> build) = 0;

  virtual QWidget* create_stock_status_subtab(const QString& stock_type) = 0;
  virtual QWidget* create_product_definitions_subtab(const QString& stock_type) = 0;
  virtual QWidget* create_pos_style_tab(const QString& stock_type, const QString& transaction_type) = 0;
  virtual QWidget* create_taxes_tab() = 0;
  virtual QWidget* create_data_transfer_tab() = 0;
  virtual QFrame* create_summary_card() = 0;

 protected:
  ~PageBuilder() = default;
};
