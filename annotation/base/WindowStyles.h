#pragma once
// Window style switches of the annotation program's windows, and helper programs.

class QWidget;

// Per-pixel alpha for the window (a translucent top-level window). True when the style
// changed; nothing happens when it already matches.
bool SetLayeredStyle(QWidget* window, bool on);

// Click-through: input passes to the windows below. True when the style changed.
bool SetTransparentStyle(QWidget* window, bool on);

// Starts the desktop's on-screen keyboard; false when none is installed.
bool ShowOnScreenKeyboard();
