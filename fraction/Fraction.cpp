#include "Fraction.h"

#include <limits>

namespace {

template <typename T>
T gcdOf(T a, T b)
{
    while (b != 0) {
        const T t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace

CFraction CFraction::Overflowed()
{
    CFraction f;
    f.overflow_ = true;
    return f;
}

// The raw terms are exact in 128 bits (products of 32-bit values and their sums), so no
// step can overflow or trap; only the final terms are checked against 32 bits.
CFraction CFraction::ReduceWide(Wide n, Wide d)
{
    Wide rn = n;
    Wide rd = d;
    if (d == 0) {
        if (n == 0)
            rd = 1;   // 0/0 becomes 0/1; any other n/0 stays
    } else if (n == 0) {
        rn = 0;
        rd = 1;
    } else if (d % n == 0) {
        rn = 1;
        rd = d / n;   // the sign moves to the denominator
    } else if (n % d == 0) {
        rn = n / d;
        rd = 1;
    } else if (n > 0 && d > 0) {
        // Trial division by every i below the smaller term, reducing again after each hit,
        // ends at the lowest terms; with a negative term it never runs.
        const Wide g = gcdOf(n, d);
        rn = n / g;
        rd = d / g;
    }
    constexpr Wide lo = std::numeric_limits<int32_t>::min();
    constexpr Wide hi = std::numeric_limits<int32_t>::max();
    if (rn < lo || rn > hi || rd < lo || rd > hi)
        return Overflowed();
    return CFraction(int32_t(rn), int32_t(rd));
}

CFraction CFraction::Reduce(int32_t numerator, int32_t denominator)
{
    return ReduceWide(numerator, denominator);
}

CFraction CFraction::Add(const CFraction& o) const
{
    if (overflow_ || o.overflow_)
        return Overflowed();
    return ReduceWide(Wide(numerator_) * o.denominator_ + Wide(o.numerator_) * denominator_,
                      Wide(denominator_) * o.denominator_);
}

CFraction CFraction::Subtract(const CFraction& o) const
{
    if (overflow_ || o.overflow_)
        return Overflowed();
    return ReduceWide(Wide(numerator_) * o.denominator_ - Wide(o.numerator_) * denominator_,
                      Wide(denominator_) * o.denominator_);
}

CFraction CFraction::Multiply(const CFraction& o) const
{
    if (overflow_ || o.overflow_)
        return Overflowed();
    return ReduceWide(Wide(numerator_) * o.numerator_, Wide(denominator_) * o.denominator_);
}

CFraction CFraction::Divide(const CFraction& o) const
{
    if (overflow_ || o.overflow_)
        return Overflowed();
    return ReduceWide(Wide(numerator_) * o.denominator_, Wide(denominator_) * o.numerator_);
}
