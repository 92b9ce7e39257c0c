#pragma once

// The steps every debt settlement on the window shares: the record behind the selected row, the
// refreshes after a commit, and the failure box.

#include "core/records/records_people.h"

#include <QString>

#include <exception>
#include <optional>

class AppServices;
class WindowRequests;
struct CustomersWidgets;

namespace crm {

class DebtManager;

// The open record behind the first selected row of the receivables table ("Receivable") or the
// payables table (anything else); none when nothing is selected, the record is gone or paid.
std::optional<core::db::DebtRecord> selected_open_debt(const CustomersWidgets& widgets, DebtManager& debts,
                                                       const QString& record_type);

enum class RefreshOrder { CashFirst, AccountFirst };
// After a commit: a refresh that fails is logged, never reported as a failed settlement.
void refresh_after_commit(WindowRequests& requests, RefreshOrder order = RefreshOrder::CashFirst);

// Logs `log_prefix` + the error and shows "Hata" with `shown_prefix` + its shown text.
void report_failure(AppServices& app, const QString& log_prefix, const QString& shown_prefix,
                    const std::exception& error);

}  // namespace crm
