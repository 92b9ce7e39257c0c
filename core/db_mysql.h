#pragma once

namespace core {

class BaseDBAdapter;

// Creates what is missing of the schema and runs every start-up migration; called by connect.
void init_schema(BaseDBAdapter& adapter);

}  // namespace core
