#pragma once

// Input as the platform hands it to Qt: queued in Qt's window-system queue and handled there, with
// everything Qt does on that way (a window covered by a modal window, for one, gets no close).

class QWidget;

namespace testsupport {

// Queues the close that Alt+F4 or the title bar's close button sends to `window`'s top-level
// window; Qt handles it at its next turn of the event loop.
void queue_window_close(QWidget& window);
// Has Qt handle what the window system has queued, now.
void handle_window_system_events();
// Both: a press of Alt+F4 on `window` that Qt handles at once.
void press_window_close(QWidget& window);

}  // namespace testsupport
