#pragma once

// The sales module: the sales table's record manager and the counter posting service. The payment
// dialog joins them with the payment screens.

#include "modules/sales/sale_manager.h"
#include "modules/sales/transaction_service.h"
