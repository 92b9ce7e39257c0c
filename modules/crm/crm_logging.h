#pragma once

#include <QLoggingCategory>

// The customer module's own logger, "modules.crm".
Q_DECLARE_LOGGING_CATEGORY(lc_crm)
