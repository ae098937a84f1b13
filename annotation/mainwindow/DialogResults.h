#pragma once
// Results of the program's modal boxes, numbered as the callers have always compared them.

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Button sets of the program's message box.
inline constexpr int MB_SET_OK = 1;
inline constexpr int MB_SET_YESNO = 2;
inline constexpr int MB_SET_OKCANCEL = 3;
inline constexpr int MB_SET_YESNOCANCEL = 4;
