#pragma once

// How the process's allocator behaves over a day at the counter: a report of a ten-year shop
// reads a year of records on a few threads and frees them again, and with the allocator's
// defaults the large blocks among those stayed resident as free space in the threads' arenas.
// Set once, before the first thread starts.

namespace core {

void settle_allocator();

}  // namespace core
