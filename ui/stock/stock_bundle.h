#pragma once

// The stock bundle of one stock type: its six pages in one tab widget (stock status, definitions,
// both counters, depot transfer, stock value report). No navigation entry builds it. The builders
// and the report are the window's stock bundle screen's (stock_bundle_screen.h); the transfer
// page's handlers act on the window.

#include <QString>

class InterfaceBuilder;
class QWidget;
class ZivazezEdovaRaz;

namespace stock_bundle {

QWidget* create_generic_stock_tab(InterfaceBuilder& builder, const QString& stock_type);
QWidget* create_stock_transfer_subtab(InterfaceBuilder& builder, const QString& stock_type);
QWidget* create_stock_report_subtab(InterfaceBuilder& builder, const QString& stock_type);

// The transfer page's product list: what its source depot holds above 0; empty without a source.
void _update_transfer_product_combo(ZivazezEdovaRaz& window, const QString& stock_type);
// The transfer page's move: gold piece by piece through the picker, coins and scrap in bulk.
void _execute_stock_transfer(ZivazezEdovaRaz& window, const QString& stock_type);
// Replaces the report page's text; nothing is caught.
void _generate_stock_report_text(ZivazezEdovaRaz& window, const QString& stock_type);

}  // namespace stock_bundle
