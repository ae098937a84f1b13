#pragma once
// The desktop session: helper programs the programs start on request, and how it shows
// their windows.

#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

class QWindow;

// The on-screen keyboards tried in order; the first one installed is started.
QStringList OnScreenKeyboardPrograms();

// Starts the first installed on-screen keyboard, detached. False when none is installed
// or it could not be started.
bool StartOnScreenKeyboard();

// Whether windows with an alpha channel are blended with what lies beneath them: always off
// X, and on X while a compositing manager runs.
bool DesktopBlendsWindows();

// What the X server shows where a window is exposed before it paints: a colour, or with
// none what was there before (the default, which lets later exposures keep the old
// picture until the window paints over it). False off X or when the window has no native
// window yet.
bool SetWindowFill(QWindow* window, std::optional<QColor> colour);

// The state a window that covers the screen asks for to be stacked as an ordinary window.
// Window managers of X take an undecorated window as large as a screen for a full-screen
// one and, while it or its tool windows have the focus, stack it above the always-on-top
// windows of every program; they never do so with a maximised window.
Qt::WindowStates ScreenWindowState();
