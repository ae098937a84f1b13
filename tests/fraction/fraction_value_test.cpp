/*
 * Tests CFraction's value rules. Construction leaves terms as given. Reduce brings a pair to
 * lowest terms with the sign on the numerator, and flags a result with no 32-bit form as overflow.
 * Add, Subtract, Multiply and Divide return reduced exact results without changing their operands.
 * Tables pin chosen cases, including some at INT_MIN and INT_MAX, while exhaustive loops over
 * small values compare results against lowestTerms, a 64-bit trial-division reference. The helpers
 * name and apply let one table drive all four operations, and text prints each result as "n/d" or
 * "overflow".
 */
#include "Fraction.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

enum class Op { Add, Subtract, Multiply, Divide };

// Gives the operator's symbol for failure messages; "?" is reached only for a value outside the
// four enumerators.
const char* name(Op op)
{
    switch (op) {
    case Op::Add: return "+";
    case Op::Subtract: return "-";
    case Op::Multiply: return "*";
    case Op::Divide: return "/";
    }
    return "?";
}

// Calls the CFraction member for the operation, so tables and loops can hold the operator as data;
// a value outside the enumerators gives a default-constructed fraction.
CFraction apply(Op op, const CFraction& a, const CFraction& b)
{
    switch (op) {
    case Op::Add: return a.Add(b);
    case Op::Subtract: return a.Subtract(b);
    case Op::Multiply: return a.Multiply(b);
    case Op::Divide: return a.Divide(b);
    }
    return {};
}

// Lowest terms by trial division, with the sign moved to the numerator, in 64 bits, for
// values small enough that nothing overflows: what a pupil writes.
void lowestTerms(int64_t& n, int64_t& d)
{
    // With a zero denominator, 0/0 becomes 0/1 while any other n/0 stays as it is, matching the
    // table's "5/0" and "-5/0".
    if (d == 0) {
        if (n == 0)
            d = 1;
        return;
    }
    // A zero numerator gives 0/1 whatever the denominator, so 0/-7 becomes 0/1 before the sign
    // step could touch it.
    if (n == 0) {
        d = 1;
        return;
    }
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Divides out each candidate i as often as it divides both terms; no common factor exceeds the
    // smaller magnitude, hence the two bounds. For -12/27, i=3 divides once to give -4/9, and no i
    // up to 4 divides both.
    for (int64_t i = 2; i <= d && i <= (n < 0 ? -n : n); ++i) {
        while (n % i == 0 && d % i == 0) {
            n /= i;
            d /= i;
        }
    }
}

std::string text(const CFraction& f)
{
    // Overflow is checked first, so an overflowed result prints as "overflow" whatever terms it
    // holds.
    return f.Overflow() ? "overflow" : std::to_string(f.Numerator()) + "/" + std::to_string(f.Denominator());
}

} // namespace

TEST(FractionValue, ConstructionKeepsTermsUnchanged)
{
    // A default fraction reads 0/0 and is not reduced to 0/1.
    const CFraction none;
    EXPECT_EQ(none.Numerator(), 0);
    EXPECT_EQ(none.Denominator(), 0);
    const CFraction raw(4, 8);   // a wheel's count over its total stays unreduced
    EXPECT_EQ(text(raw), "4/8");
    CFraction copy(raw);
    EXPECT_EQ(text(copy), "4/8");
    copy = CFraction(-3, 0);
    EXPECT_EQ(text(copy), "-3/0");
    EXPECT_FALSE(copy.Overflow());
}

TEST(FractionValue, ReductionRules)
{
    struct Case {
        int32_t n, d;
        const char* expected;
    };
    const Case cases[] = {
        {6, 8, "3/4"},
        {8, 4, "2/1"},
        {3, 3, "1/1"},
        {0, 5, "0/1"},
        {0, 0, "0/1"},
        {5, 0, "5/0"},
        {-5, 0, "-5/0"},
        {0, -7, "0/1"},
        {15, 18, "5/6"},
        {-2, 8, "-1/4"},        // the sign stays in front
        {2, -8, "-1/4"},        // and moves there from below
        {-6, 9, "-2/3"},
        {6, -9, "-2/3"},
        {-6, -9, "2/3"},
        {-12, 27, "-4/9"},
        {8, -2, "-4/1"},
        {-4, -8, "1/2"},
        {2, 3, "2/3"},
        {4, 6, "2/3"},
        {12, 18, "2/3"},
        {INT_MAX, INT_MAX, "1/1"},
        {INT_MIN, INT_MIN, "1/1"},
        {1, INT_MIN, "overflow"},    // -1/2^31: the denominator has no 32-bit form
        {3, INT_MIN + 1, "-3/2147483647"},
        {INT_MIN, 2, "-1073741824/1"},
        {INT_MIN, 1, "-2147483648/1"},
        {2147483646, 2147483647, "2147483646/2147483647"},
        {2147483646, 2147483644, "1073741823/1073741822"},
        {INT_MIN, -1, "overflow"},   // 2^31 has no 32-bit form (and must not trap)
        {-1, INT_MIN, "overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
        // Reduce is called on the raw pair, so each row checks sign movement, zero handling and
        // the 32-bit limit in one step.
        EXPECT_EQ(text(CFraction::Reduce(c.n, c.d)), c.expected);
    }
}

// The reduction gives exactly what trial division gives, and keeps the value.
TEST(FractionValue, ReductionGivesLowestTermsOnSmallValues)
{
    for (int n = -60; n <= 60; ++n) {
        for (int d = -60; d <= 60; ++d) {
            int64_t ln = n, ld = d;
            lowestTerms(ln, ld);
            const CFraction r = CFraction::Reduce(n, d);
            ASSERT_EQ(r.Numerator(), ln) << n << "/" << d;
            ASSERT_EQ(r.Denominator(), ld) << n << "/" << d;
            // A zero denominator has no value to keep, so for it only the terms are compared.
            if (d != 0) {   // and the value is unchanged
                // Cross-multiplication in 64 bits: n/d equals rn/rd exactly when n*rd == d*rn, as
                // for 6/8 and 3/4, where both products are 24.
                ASSERT_EQ(int64_t(n) * r.Denominator(), int64_t(d) * r.Numerator()) << n << "/" << d;
            }
        }
    }
}

TEST(FractionValue, OperationsTable)
{
    struct Case {
        CFraction a;
        Op op;
        CFraction b;
        const char* expected;
    };
    const Case cases[] = {
        {{1, 4}, Op::Add, {1, 4}, "1/2"},        // raw 8/16
        {{2, 3}, Op::Add, {1, 6}, "5/6"},        // raw 15/18
        {{1, 4}, Op::Subtract, {1, 2}, "-1/4"},  // raw -2/8
        {{2, 9}, Op::Subtract, {2, 3}, "-4/9"},  // raw -12/27
        {{1, 10}, Op::Subtract, {1, 2}, "-2/5"}, // raw -8/20
        {{3, 16}, Op::Subtract, {1, 4}, "-1/16"},// raw -4/64
        {{3, 4}, Op::Multiply, {4, 3}, "1/1"},   // raw 12/12
        {{1, 2}, Op::Divide, {0, 1}, "1/0"},     // a zero divisor is carried, not trapped
        {{0, 1}, Op::Divide, {0, 1}, "0/1"},
        {{0, 0}, Op::Add, {0, 0}, "0/1"},        // two unset operands
        {{3, 8}, Op::Add, {5, 8}, "1/1"},
        {{5, 6}, Op::Subtract, {5, 6}, "0/1"},
        {{2, 5}, Op::Divide, {4, 5}, "1/2"},
        {{-1, 2}, Op::Multiply, {1, 3}, "-1/6"},
        {{1, 2}, Op::Divide, {-3, 4}, "-2/3"},   // raw 4/-6
        {{-1, 2}, Op::Divide, {-1, 4}, "2/1"},
        {{7, 16}, Op::Multiply, {16, 7}, "1/1"},
        {{3, 5}, Op::Subtract, {1, 5}, "2/5"},   // raw 10/25
        // Near the integer limits the exact result is kept when it fits in 32 bits ...
        {{INT_MAX, 2}, Op::Add, {1, 2}, "1073741824/1"},             // raw 2^32/4
        {{INT_MIN, INT_MIN}, Op::Add, {INT_MIN, INT_MIN}, "2/1"},    // raw 2^63/2^62
        {{INT_MIN, INT_MIN}, Op::Multiply, {INT_MIN, INT_MIN}, "1/1"},
        {{INT_MAX, INT_MAX - 1}, Op::Subtract, {1, 1}, "1/2147483646"},
        {{INT_MAX, 1}, Op::Divide, {INT_MAX, 1}, "1/1"},
        {{INT_MIN, 3}, Op::Multiply, {3, INT_MIN}, "1/1"},
        // ... and reported when it does not.
        {{INT_MAX, 1}, Op::Add, {INT_MAX, 1}, "overflow"},
        {{INT_MIN, 1}, Op::Subtract, {1, 1}, "overflow"},
        {{INT_MIN, 1}, Op::Multiply, {-1, 1}, "overflow"},
        {{INT_MIN, 1}, Op::Divide, {-1, 1}, "overflow"},
        {{1, INT_MAX}, Op::Divide, {INT_MAX, 1}, "overflow"},
        {{50000, 1}, Op::Divide, {0, 50000}, "overflow"},   // 2.5e9 over 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << text(c.a) << " " << name(c.op) << " " << text(c.b));
        // Copies are taken before the call so that the two checks after it can show the operation
        // left both operands unchanged.
        const CFraction a = c.a, b = c.b;
        EXPECT_EQ(text(apply(c.op, c.a, c.b)), c.expected);
        EXPECT_EQ(text(c.a), text(a));   // neither operand changes
        EXPECT_EQ(text(c.b), text(b));
    }
}

TEST(FractionValue, OverflowPropagatesThroughLaterOperations)
{
    // INT_MAX + 1 is 2^31, which has no int32 form, so the sum overflows and its terms read 0/0.
    const CFraction big = CFraction(INT_MAX, 1).Add(CFraction(1, 1));
    ASSERT_TRUE(big.Overflow());
    EXPECT_EQ(big.Numerator(), 0);
    EXPECT_EQ(big.Denominator(), 0);
    // An overflowed operand on either side of any operation must yield an overflowed result.
    for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide}) {
        EXPECT_TRUE(apply(op, big, CFraction(1, 2)).Overflow()) << name(op);
        EXPECT_TRUE(apply(op, CFraction(1, 2), big).Overflow()) << name(op);
    }
}

// Every result of the four operations on small operands is the exact rational value.
TEST(FractionValue, ResultsAreExactRationals)
{
    // Covers all 15^4 = 50625 operand pairs, zero denominators included; each result must equal
    // the textbook formula in lowest terms, e.g. 1/2 + 1/3 = (1*3 + 1*2)/(2*3) = 5/6.
    for (int a = -7; a <= 7; ++a)
        for (int b = -7; b <= 7; ++b)
            for (int c = -7; c <= 7; ++c)
                for (int d = -7; d <= 7; ++d) {
                    const CFraction x(a, b), y(c, d);
                    struct Exact {
                        Op op;
                        int64_t n, d;
                    };
                    const Exact exact[] = {
                        {Op::Add, int64_t(a) * d + int64_t(c) * b, int64_t(b) * d},
                        {Op::Subtract, int64_t(a) * d - int64_t(c) * b, int64_t(b) * d},
                        {Op::Multiply, int64_t(a) * c, int64_t(b) * d},
                        {Op::Divide, int64_t(a) * d, int64_t(b) * c},
                    };
                    for (const Exact& e : exact) {
                        const CFraction r = apply(e.op, x, y);
                        // Every term lies within ±7, so no raw term exceeds 98 in magnitude, and
                        // none may be reported as overflow.
                        ASSERT_FALSE(r.Overflow());
                        int64_t ln = e.n, ld = e.d;
                        lowestTerms(ln, ld);
                        ASSERT_EQ(r.Numerator(), ln) << a << "/" << b << name(e.op) << c << "/" << d;
                        ASSERT_EQ(r.Denominator(), ld) << a << "/" << b << name(e.op) << c << "/" << d;
                        // The value check runs only when the exact denominator is nonzero, as in
                        // the reduction test.
                        if (e.d != 0) {
                            ASSERT_EQ(e.n * r.Denominator(), e.d * r.Numerator());
                        }
                    }
                }
}
