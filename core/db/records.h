#pragma once

// All 21 record types.

#include "core/db/records_money.h"
#include "core/db/records_people.h"
#include "core/db/records_stock.h"
