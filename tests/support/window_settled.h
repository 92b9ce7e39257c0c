#pragma once

// A test that puts up the real message boxes must first let the window's own first-shown boxes
// pass: the device list's first fill runs 50 ms after the build and may warn.

class QWidget;
class ZivazezEdovaRaz;

namespace testsupport {

// True once the device list has had its first fill and no cloud call of the window (the device
// list, the start-up probe of the cloud session, which logs an offline answer) is still running.
bool wait_for_window_settled(ZivazezEdovaRaz& window, int timeout_ms = 60000);

// Two start-up texts reach the status line late: the start-up checks' "no reminders" half a second
// after the load, and the exchange page's rates refresh a second after it is built, when its worker
// answers; on a busy machine in either order. Called at once on a new window of a profile without
// reminders, this waits for the load and both texts, then clears the line, so a test reads only
// what it caused. False when one did not come in time.
bool wait_for_start_up_texts(ZivazezEdovaRaz& window, int timeout_ms = 60000);

// Shows `page` (one of the main tabs) and returns once the full refresh the tab change starts 50 ms
// later has run: that refresh spins a loop of its own, and coming in the middle of a walk through
// modal dialogs it keeps a closed dialog's parent up as the active modal. True at once when the page
// was shown already; false when the refresh did not come in time.
bool show_main_page(ZivazezEdovaRaz& window, QWidget* page, int timeout_ms = 60000);

// Runs the event loop until a timer of `ms` started now has fired. The thread's timers come due in
// order, so every timer of this thread due before it (a tab change's 50 ms refresh, a page's first
// fill) has run too, however slowly a loaded machine turns the loop: unlike a fixed wait, which may
// end before a late loop has run a timer that came due. False when even that never came.
bool wait_past_timers(int ms, int timeout_ms = 60000);

}  // namespace testsupport
