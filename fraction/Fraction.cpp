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
// step can overflow or trap; only the final terms are checked against 32 bits. A result is
// in lowest terms with its sign in front, as a pupil writes it: -4/9, never 4/-9 or -8/18.
CFraction CFraction::ReduceWide(Wide n, Wide d)
{
    if (d == 0)
        return n == 0 ? CFraction(0, 1) : Fitted(n, 0);   // any other n/0 is carried as it is
    if (n == 0)
        return CFraction(0, 1);
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Wide g = gcdOf(n < 0 ? -n : n, d);
    return Fitted(n / g, d / g);
}

CFraction CFraction::Fitted(Wide n, Wide d)
{
    constexpr Wide lo = std::numeric_limits<int32_t>::min();
    constexpr Wide hi = std::numeric_limits<int32_t>::max();
    if (n < lo || n > hi || d < lo || d > hi)
        return Overflowed();
    return CFraction(int32_t(n), int32_t(d));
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
