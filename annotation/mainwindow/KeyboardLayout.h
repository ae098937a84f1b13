#pragma once
// What a key of the keyboard carries without Shift: the digit keys keep their number when
// Shift turns their symbol into '!', '"' and so on.

#include <cstdint>

// The digit 0 to 9 at shift level 0 of the X key code, -1 for other keys. Without an X
// display the key codes of the common PC layouts (10 to 19 for 1 to 9 and 0) are used.
int DigitOfKeyCode(uint32_t keyCode);
