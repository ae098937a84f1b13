#pragma once
// What every fuzz target of the drawing and formula code needs once per process.

#include <QString>

// A headless GUI application for fonts and images. Never destroyed, so the caches it owns
// stay reachable when the leak checker looks at exit.
void StartHeadlessGui();

// A private temporary folder for the whole run, where embedded files are extracted.
// Returns its path without a trailing slash.
QString UseScratchTempFolder();
