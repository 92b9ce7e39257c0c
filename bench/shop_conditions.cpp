// Every benchmark measures what a shop in Turkey gets: the program's own database server and the
// shop's time zone, both set before main so that nothing has read the zone or started a server.

#include "support/test_database.h"

#include <cstdlib>
#include <ctime>

namespace {

[[maybe_unused]] const bool kShopConditions = [] {
  ::setenv("TZ", "Europe/Istanbul", 1);
  ::tzset();
  testsupport::use_program_server();
  return true;
}();

}  // namespace
