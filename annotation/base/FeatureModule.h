#pragma once
// Features whose libraries are large (PDF pages, sound and video, speech, handwriting) live in
// modules of their own, loaded when the feature is first used: the program starts without
// mapping and relocating them. A module sits beside the executable or in its "lib" folder
// and has one entry point that returns its interface.

#include <QString>

#include <functional>

// The entry point `symbol` of the module file `file` (e.g. "libInkoraPdf.so"), loaded once
// and kept for the life of the process; null when the module cannot be loaded, after one
// warning that names the module and the reason. Safe from any thread.
void* FeatureModuleEntry(const char* file, const char* symbol);

// Why the last load of that module, or of an entry point from it, failed; empty when the
// last one succeeded or none was tried.
QString FeatureModuleError(const char* file);

// Whether loading that module was tried and failed: its notice has been told, and a feature
// that fails for it says nothing of its own (that would blame the user's file or device).
bool FeatureModuleMissing(const char* file);

// A request the user makes (an import, a print, a photo) says a missing module once, though
// the loader tells its notice only the first time: the request takes this mark before it starts
// and, when it failed, asks SayFeatureModuleMissing with it.
int FeatureModuleNoticeMark();
// Whether the module is missing; if so, its notice is told again unless it was told since mark.
bool SayFeatureModuleMissing(const char* file, int mark);

// Told once per module that cannot be loaded (and again for a request, above), with a sentence
// for the user, on the thread that asked for it; empty stops telling. The warning on the
// terminal comes in any case.
void SetFeatureModuleNotice(std::function<void(const QString& text)> notice);

// The folders searched, in order: the executable's own and its "lib" folder.
QStringList FeatureModuleFolders();
// Searches these folders instead (an empty list: the usual ones again); for modules not yet
// asked for.
void SetFeatureModuleFoldersForTests(const QStringList& folders);
