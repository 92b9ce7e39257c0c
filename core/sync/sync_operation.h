#pragma once

// One operation (the events of one posting, which share its transaction UUID) as this till knows
// it: the record the push settles by and the pull holds by. An operation is taken, refused, held,
// landed and set aside whole; its state is never read from a count of queue rows or of the events
// above a cursor.

#include <QString>

#include <set>

namespace core::sync_operation {

enum class State {
  Queued,          // waiting here to be sent
  Sent,            // its events answered so far were taken; settled once all of it is
  Refused,         // the cloud refused one of its events as a conflict: taken back whole here
  RefusedForGood,  // the cloud refused one of its events for another reason: taken back whole here
  MadeElsewhere,   // the cloud holds it from another till: this till's copy is taken back whole
  Deferred,        // the cloud put one of its events off: it stays queued whole and goes again
  Held,            // pulled, not all of it in yet: nothing of it lands, the cursor stays before it
  Landed,          // pulled and applied whole (or as much of it as the cloud said there was)
  SetAside,        // pulled and kept apart unapplied, with a notice: its rest did not come in time
  Unwritable,      // pulled and kept apart for good, with a notice: the database refused its data
};

struct Operation {
  QString uuid;
  // Its events: those queued here (push), or the most the cloud gave for it (pull); 0 when unknown.
  qint64 size = 0;
  // The ids of its events in hand: queue ids answered (push), event ids landed or kept (pull).
  std::set<qint64> events;
  State state = State::Queued;

  // Its size known and every event of it in hand.
  bool whole() const { return size > 0 && static_cast<qint64>(events.size()) >= size; }
};

}  // namespace core::sync_operation
