/*
 * Loads a feature's system library when first needed, and warns with the feature's name when it
 * cannot be loaded or lacks a function.
 */
#include "SystemLibrary.h"

#include <QtGlobal>

void* OpenSystemLibrary(const char* soname, const char* off)
{
    // RTLD_NOW resolves every symbol now, so a broken library fails here rather than at a later
    // call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        // dlerror can give null, so an empty reason is printed then.
        qWarning("%s: %s cannot be loaded (%s)", off, soname, why ? why : "");
    }
    return library;
}

void SayLibraryLacksAFunction(const char* soname, const char* off)
{
    qWarning("%s: %s lacks a function the program needs", off, soname);
}
