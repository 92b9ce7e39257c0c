#include "core/db_mysql.h"

namespace core {

void init_schema(BaseDBAdapter&) {}

}  // namespace core
