#pragma once
// Helper programs of the desktop session that the programs start on request.

#include <QString>
#include <QStringList>

// The on-screen keyboards tried in order; the first one installed is started.
QStringList OnScreenKeyboardPrograms();

// Starts the first installed on-screen keyboard, detached. False when none is installed
// or it could not be started.
bool StartOnScreenKeyboard();

// Whether windows with an alpha channel are blended with what lies beneath them: always off
// X, and on X while a compositing manager runs.
bool DesktopBlendsWindows();
