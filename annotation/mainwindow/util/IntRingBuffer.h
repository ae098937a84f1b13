#pragma once
// A fixed ring of the last int32 values pushed (the main window's last 15 key codes).
// Get(0) is the oldest value held.

#include <cstdint>
#include <vector>

class CIntRingBuffer {
public:
    explicit CIntRingBuffer(int capacity) : m_data(size_t(capacity > 0 ? capacity : 1), 0) {}

    void Push(int32_t value)
    {
        m_data[size_t(m_count % Capacity())] = value;
        ++m_count;
    }
    int32_t Get(int i) const
    {
        if (i < 0 || i >= Capacity())
            return 0;
        if (m_count < Capacity())
            return m_data[size_t(i)];
        return m_data[size_t((i + m_count) % Capacity())];
    }
    // The index of the newest value once the ring is full; fewer values give their count.
    int GetTopIndex() const { return int(m_count < Capacity() - 1 ? m_count : Capacity() - 1); }
    int Capacity() const { return int(m_data.size()); }
    int64_t Count() const { return m_count; }

private:
    std::vector<int32_t> m_data;
    int64_t m_count = 0;   // values ever pushed; 64 bits so it never wraps
};
