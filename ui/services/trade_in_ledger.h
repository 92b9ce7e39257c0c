#pragma once

// The managers a delivery books the gold taken in as payment with; repairs and services
// deliver alike.

#include "modules/services/trade_in_intake.h"

class AppServices;

// The caller has checked that the stock, barcode history and product managers are there.
services::TradeInLedger trade_in_ledger(const AppServices& context);
