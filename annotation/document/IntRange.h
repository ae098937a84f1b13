#pragma once
// Whole-number conversions for object geometry. Stored coordinates may be huge or not
// finite, so every conversion saturates at the int range instead of wrapping.

#include "types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// A 64-bit intermediate brought back into the int range.
inline int ClampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Truncation toward zero; a non-finite value gives 0.
inline int TruncToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The rectangle (x, y, w, h) grown by margin on every side.
inline RectXYWH PadRect(int64_t x, int64_t y, int64_t w, int64_t h, int margin)
{
    return RectXYWH(ClampToInt(x - margin), ClampToInt(y - margin), ClampToInt(w + 2 * int64_t(margin)),
                    ClampToInt(h + 2 * int64_t(margin)));
}
