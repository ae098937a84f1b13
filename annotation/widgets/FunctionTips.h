#pragma once
// Button tips of the function bars, looked up in the language file by the function id.

#include <QString>

// The language key of a function's tip: the id itself, except where the calibration
// server's texts own the number (keys 0 to 10; both programs read the same language
// files): those functions take 1000 + id.
int FunctionTipKey(int functionId);

// The tip of a function in the current language, the layout's tip when the language file
// has none.
QString FunctionTip(int functionId, const QString& layoutTip);
