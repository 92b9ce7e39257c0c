// The window's side of the gold batch screen: it is made with the window, and the window's gold
// batch member hands on to it.

#include "ui/window/main_window.h"

#include "ui/gold_batch/gold_batch_screen.h"

void ZivazezEdovaRaz::_create_gold_batch_screen() { gold_batch_screen = new GoldBatchScreen(*this, *this, this); }

void ZivazezEdovaRaz::_open_gold_batch_dialog(const QString& mode) { gold_batch_screen->_open_gold_batch_dialog(mode); }
