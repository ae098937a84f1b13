#pragma once
// The program's millisecond tick and the primary screen's size, both replaceable by
// tests so timing and layout rules can be checked without waiting or a screen.

#include <QSize>

#include <cstdint>
#include <functional>

// Monotonic milliseconds; wraps around at 2^32 like the system tick count.
uint32_t Tick();
// Replaces the tick source (tests); nullptr restores the real clock.
void SetTickSource(std::function<uint32_t()> source);

// Size of the primary screen in logical pixels; 1024 x 768 when there is no screen.
QSize ScreenSize();
// Fixes the size ScreenSize() returns (tests); an invalid size clears the override.
void SetScreenSizeForTests(QSize size);
