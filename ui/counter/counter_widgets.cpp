/*
 * Creates and destroys the carts here, where unique_ptr sees sales::PosCarts complete.
 */
#include "ui/counter/counter_widgets.h"

#include "modules/sales/pos_cart.h"
#include "ui/counter/transaction_worker.h"

CounterWidgets::CounterWidgets() : pos_carts(std::make_unique<sales::PosCarts>()) {}

CounterWidgets::~CounterWidgets() = default;
