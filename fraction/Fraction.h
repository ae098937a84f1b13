#pragma once
// The exact fraction value of the fraction program: a signed numerator over a signed
// denominator, with no invariant. Only the results of the four operations are reduced: to
// lowest terms with the sign on the numerator (a zero denominator is carried as it is).

#include <cstdint>

class CFraction {
public:
    CFraction() = default;
    CFraction(int32_t numerator, int32_t denominator) : numerator_(numerator), denominator_(denominator) {}
    CFraction(const CFraction&) = default;
    CFraction& operator=(const CFraction&) = default;
    virtual ~CFraction() = default;

    int32_t Numerator() const { return numerator_; }
    int32_t Denominator() const { return denominator_; }

    // Each returns the reduced result and changes neither operand. The arithmetic is exact;
    // a result whose reduced terms do not fit in 32 bits comes back as 0/0 marked Overflow(),
    // as does any operation on an overflowed operand.
    CFraction Add(const CFraction& other) const;
    CFraction Subtract(const CFraction& other) const;
    CFraction Multiply(const CFraction& other) const;
    CFraction Divide(const CFraction& other) const;

    static CFraction Reduce(int32_t numerator, int32_t denominator);

    bool Overflow() const { return overflow_; }

private:
    __extension__ typedef __int128 Wide;

    static CFraction ReduceWide(Wide numerator, Wide denominator);
    static CFraction Overflowed();
    // The terms when both fit in 32 bits, else the overflow mark.
    static CFraction Fitted(Wide numerator, Wide denominator);

    int32_t numerator_ = 0;
    int32_t denominator_ = 0;
    bool overflow_ = false;
};
