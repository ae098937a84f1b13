#pragma once
// The figures library's start: the program, tests and fuzz targets call it before they
// read documents.

// Registers the object kinds of the figures library with the object factory and readies
// what they draw with (the formula fonts at 24 and value strings kept, as the annotation
// program shows formulas). Safe to call more than once; true when every kind is registered.
bool RegisterFigureKinds();
