#pragma once
// Top-level windows of other programs on the X display, found by their exact title.

#include <QString>

// Raises the first top-level window titled exactly `title` above the others and gives it
// the focus: through the window manager when one runs, else directly. False when there is
// no X display or no such window.
bool RaiseWindowByTitle(const QString& title);
// Whether a top-level window with exactly that title exists.
bool WindowWithTitleExists(const QString& title);
