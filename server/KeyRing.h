#pragma once
// The last 15 virtual-key codes; GetAt(0) is the oldest once the ring has wrapped.

#include <array>
#include <cstdint>

class CKeyRing {
public:
    static constexpr int kSize = 15;
    void Add(int32_t key)
    {
        keys_[size_t(count_ % kSize)] = key;
        ++count_;
    }
    int32_t GetAt(int i) const
    {
        if (count_ < kSize)
            return keys_[size_t(i)];
        return keys_[size_t((i + count_) % kSize)];
    }
    int64_t count() const { return count_; }

private:
    std::array<int32_t, kSize> keys_{};
    int64_t count_ = 0;
};
