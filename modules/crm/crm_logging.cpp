/*
 * Defines the category object once; the header only declares it.
 */
#include "modules/crm/crm_logging.h"

Q_LOGGING_CATEGORY(lc_crm, "modules.crm")
