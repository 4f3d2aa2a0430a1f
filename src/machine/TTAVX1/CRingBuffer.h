// The two ring buffers of the tension calibration: a fixed capacity, and a push onto a full
// buffer drops the oldest value. CAverageFilter is the buffer of measured tensions whose mean
// empties it.
#pragma once

#include <cstddef>
#include <vector>

namespace TTAVX1 {

template <class T>
class CRingBuffer {
public:
    explicit CRingBuffer(std::size_t capacity) : m_data(capacity) {}

    void push(const T& value)
    {
        if (m_data.empty()) return;
        m_data[m_write] = value;
        m_write = (m_write + 1) % m_data.size();
        if (m_count == m_data.size()) {
            m_read = (m_read + 1) % m_data.size();
        } else {
            ++m_count;
        }
    }
    // The oldest value; false when empty.
    bool pop(T& value)
    {
        if (m_count == 0) return false;
        value = m_data[m_read];
        m_read = (m_read + 1) % m_data.size();
        --m_count;
        return true;
    }
    void clear()
    {
        m_count = 0;
        m_read = 0;
        m_write = 0;
    }
    // The held values, oldest first.
    std::vector<T> values() const
    {
        std::vector<T> held;
        for (std::size_t i = 0; i < m_count; ++i) held.push_back(m_data[(m_read + i) % m_data.size()]);
        return held;
    }
    std::size_t count() const { return m_count; }
    std::size_t capacity() const { return m_data.size(); }

private:
    std::vector<T> m_data;
    std::size_t m_count = 0;
    std::size_t m_read = 0;
    std::size_t m_write = 0;
};

class CAverageFilter : public CRingBuffer<double> {
public:
    using CRingBuffer::CRingBuffer;

    // The mean of every held value (0 for none); the filter is empty afterwards.
    double average()
    {
        double sum = 0.0;
        std::size_t n = 0;
        double value = 0.0;
        while (pop(value)) {
            sum += value;
            ++n;
        }
        return n == 0 ? 0.0 : sum / static_cast<double>(n);
    }
};

}  // namespace TTAVX1
