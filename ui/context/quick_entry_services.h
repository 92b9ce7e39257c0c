#pragma once

// The customer module's quick entry services drawn from the context: its managers, the accounts the
// signed-in user may use, the language, the user's name and the display currency. The customer
// controller posts through them, and so does the money screen's exchange on a customer's account.

class AppServices;

namespace crm {

struct QuickEntryServices;

// The context's managers and user as the quick entry posting reaches them.
QuickEntryServices quick_entry_services(AppServices& main_app);

}  // namespace crm
