#pragma once

#include <functional>

class QString;

namespace testsupport {

// Work to run once all tests of the process are done (the shard's MariaDB server stops here).
void at_finish(std::function<void()> step);
void finish();

// Temporary HOME of this test process; the data folder lies under it.
QString temporary_home();

int run_all(int argc, char** argv, bool widgets);

}  // namespace testsupport
