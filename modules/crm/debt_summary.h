#pragma once

// One text of the open balances in a set of debt records: cash per currency, then products per
// product type, as rich text.

#include "core/records/records_people.h"

#include <QString>

#include <vector>

namespace cash {
class CurrencyManager;
}

namespace crm {

// "1,000 TRY | 200 USD<br>2.000 Çeyrek": open cash above 0.01 per currency and open quantities
// above 0.001 per product type, each in code-point order; either part is left out when it lists
// nothing. Errors of the currency service pass on.
QString debt_summary_string(const std::vector<core::db::DebtRecord>& records,
                            const cash::CurrencyManager* currency_manager);

}  // namespace crm
