#pragma once
// A system library that one feature needs, loaded when that feature is first used, so the
// programs start without mapping it.

#include <dlfcn.h>

// Opens the library named `soname`, or says once why the feature stays off ("`off`: ...
// cannot be loaded") and gives null.
void* OpenSystemLibrary(const char* soname, const char* off);
// Says that `soname` lacks a function the feature needs.
void SayLibraryLacksAFunction(const char* soname, const char* off);

template <typename F>
bool ResolveFunction(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}
