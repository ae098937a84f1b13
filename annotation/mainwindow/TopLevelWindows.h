#pragma once
// Top-level windows of other programs on the X display, found by their exact title or by
// the program names in their WM_CLASS.

#include <QString>
#include <QStringList>

// Raises the first top-level window titled exactly `title` above the others and gives it
// the focus: through the window manager when one runs, else directly. False when there is
// no X display or no such window.
bool RaiseWindowByTitle(const QString& title);
// Whether a top-level window with exactly that title exists.
bool WindowWithTitleExists(const QString& title);
// Raises the first top-level window whose WM_CLASS instance or class is one of `names`
// (compared without case) and gives it the focus, as above. False when there is none.
bool RaiseWindowByClass(const QStringList& names);
