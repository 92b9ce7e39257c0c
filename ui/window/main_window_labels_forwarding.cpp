// The window's side of the labels screen: it is made with the window and reads the window's
// pages; the window's members hand on to it.

#include "ui/window/main_window.h"

#include "ui/labels/labels_screen.h"

void ZivazezEdovaRaz::_create_labels_screen() { labels_screen = new LabelsScreen(*this, stock_widgets, this); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_open_bulk_barcode_dialog() { labels_screen->_open_bulk_barcode_dialog(); }
