/*
 * Defines the logging category used by the cloud reachability check.
 */
#include "ui/gold_entry/gold_entry_logging.h"

Q_LOGGING_CATEGORY(lc_gold_entry, "ui.gold_entry")
