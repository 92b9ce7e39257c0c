#pragma once

// All 21 record types.

#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
