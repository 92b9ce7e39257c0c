#pragma once

// The window's worker threads: the dashboard's in ui/dashboard/dashboard_worker.h, the counter's
// posting thread in ui/counter/transaction_worker.h.

#include "ui/counter/transaction_worker.h"
#include "ui/dashboard/dashboard_worker.h"
