// An ordered list of (key, value) pairs that answers which pair has the key nearest to a
// given key: sorted on first use after a change (by key, equal keys by value), searched by
// bisection. Below the first key the first pair answers, above the last key the last one;
// between two keys the nearer one, the higher one at equal distance. Duplicate keys are
// allowed. The count is a 16-bit signed number, so a map takes at most 32,767 pairs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace PDU {

template <class Key, class Value>
class CSmartMap {
public:
    using Pair = std::pair<Key, Value>;
    static constexpr std::int32_t kMaxPairs = 32767;

    // False (nothing added) once the map is full.
    bool add(const Key& key, const Value& value)
    {
        if (size() >= kMaxPairs) return false;
        m_pairs.emplace_back(key, value);
        m_sorted = false;
        return true;
    }
    void sort()
    {
        std::sort(m_pairs.begin(), m_pairs.end());
        m_sorted = true;
    }
    // The pair of the nearest key; null for an empty map.
    const Pair* findNearest(const Key& key)
    {
        if (!m_sorted) sort();
        std::int32_t lo = 0;
        std::int32_t hi = size() - 1;
        if (hi < 0) return nullptr;
        if (hi == 0) return &m_pairs[0];
        std::int32_t mid = 0;
        do {
            mid = (lo + hi) / 2;
            if (key > keyAt(mid)) {
                lo = mid + 1;
                if (key < keyAt(lo)) hi = mid;
            } else if (key == keyAt(mid)) {
                return &m_pairs[std::size_t(mid)];
            } else {
                hi = mid - 1;
                if (hi >= 0 && key > keyAt(hi)) lo = mid;
            }
        } while (lo < hi);
        if (hi < 0) return &m_pairs[0];
        if (hi < mid) return distance(keyAt(mid), key) > distance(key, keyAt(mid - 1)) ? at(mid - 1) : at(mid);
        return distance(keyAt(mid + 1), key) > distance(key, keyAt(mid)) ? at(mid) : at(mid + 1);
    }

    std::int32_t size() const { return static_cast<std::int32_t>(m_pairs.size()); }
    bool isSorted() const { return m_sorted; }
    const std::vector<Pair>& pairs() const { return m_pairs; }

private:
    const Key& keyAt(std::int32_t index) const { return m_pairs[std::size_t(index)].first; }
    const Pair* at(std::int32_t index) const { return &m_pairs[std::size_t(index)]; }
    // a - b in the key type; integer keys in 64 bits, so that no distance overflows.
    static auto distance(const Key& a, const Key& b)
    {
        if constexpr (std::is_integral_v<Key>) {
            return static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
        } else {
            return a - b;
        }
    }

    bool m_sorted = false;
    std::vector<Pair> m_pairs;
};

}  // namespace PDU
