#pragma once

// A test that puts up the real message boxes must first let the window's own first-shown boxes
// pass: the device list's first fill runs 50 ms after the build and may warn.

class ZivazezEdovaRaz;

namespace testsupport {

// True once the device list has had its first fill (at once for a window without one).
bool wait_for_window_settled(ZivazezEdovaRaz& window, int timeout_ms = 5000);

}  // namespace testsupport
