#pragma once
// The pointer's buttons anywhere on the desktop, also over other programs' windows, which
// the program's own events cannot tell (a tap passed through to the desktop).

// True while the left or right button is held; on a platform without X11 only presses on
// the program's own windows count.
bool DesktopButtonsDown();
