#include "core/logging.h"

Q_LOGGING_CATEGORY(lc_config, "core.config")

namespace core {

void setup_logging() {}

}  // namespace core
