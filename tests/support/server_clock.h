#pragma once

// The test server's clock moved by whole minutes of its zone while this lives, for every connection
// taken meanwhile (a pool resets each connection it hands out again, which reads the server's zone
// anew). The zone it had comes back at the end.

#include "core/database/db_adapters.h"

#include <QString>

namespace testsupport {

class ServerClock {
 public:
  // Made before the test moves it: `span_minutes` is how far it will go, on (> 0) or back (< 0). A
  // server with too few zones left that way starts from the zone at the other end.
  ServerClock(core::BaseDBAdapter& db, int span_minutes);
  ~ServerClock();
  ServerClock(const ServerClock&) = delete;
  ServerClock& operator=(const ServerClock&) = delete;

  // On by `minutes` (back when negative); true once a new connection reads it.
  bool move_by(int minutes);

 private:
  bool set(int offset_minutes);

  core::BaseDBAdapter& db_;
  QString zone_;
  int offset_minutes_ = 0;
};

}  // namespace testsupport
