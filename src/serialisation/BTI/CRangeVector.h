// A set of value ranges held as sorted boundaries (value, +1 opening / -1 closing), with
// intersection. Used for allowed-value ranges of parameters and their script checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/TCSI/Assertion.h"

namespace BTI {

using CRangeBoundary = std::pair<double, std::int32_t>;

template <class TBoundaries = std::vector<CRangeBoundary>>
class CRangeVector {
public:
    // Values taken pairwise as (start, end); kinds alternate +1, -1 in the order given.
    explicit CRangeVector(const std::vector<double>& flat)
    {
        m_boundaries.reserve(flat.size());
        std::int32_t kind = 1;
        for (double value : flat) {
            m_boundaries.emplace_back(value, kind);
            kind = -kind;
        }
    }

    CRangeVector(const CRangeVector& other) = default;
    CRangeVector& operator=(const CRangeVector& other) = default;
    ~CRangeVector() = default;

    void swap(CRangeVector& other) { m_boundaries.swap(other.m_boundaries); }

    // Clears the list and appends every boundary value in order.
    void getBoundaries(std::vector<double>* values) const
    {
        QEL_ASSERT(values != nullptr);
        values->clear();
        values->reserve(m_boundaries.size());
        for (const auto& boundary : m_boundaries) values->push_back(boundary.first);
    }

    // Keeps what both this and the other cover. Each side is first reduced to its union,
    // so ranges that overlap inside one vector do not count as covered twice.
    void intersectWith(const CRangeVector& other)
    {
        normalize(1);
        CRangeVector right(other);
        right.normalize(1);
        m_boundaries.reserve(m_boundaries.size() + right.m_boundaries.size());
        m_boundaries.insert(m_boundaries.end(), right.m_boundaries.begin(), right.m_boundaries.end());
        normalize(2);
    }

    CRangeVector intersect(const CRangeVector& other) const
    {
        CRangeVector result(*this);
        result.intersectWith(other);
        return result;
    }

    // Sorts the boundaries (openings first at equal values) and keeps the stretches
    // covered at least `threshold` times.
    void normalize(std::int32_t threshold)
    {
        std::sort(m_boundaries.begin(), m_boundaries.end(),
                  [](const CRangeBoundary& a, const CRangeBoundary& b) {
                      if (a.first != b.first) return a.first < b.first;
                      return a.second > b.second;
                  });
        TBoundaries result;
        result.reserve(m_boundaries.size());
        std::int32_t sum = 0;
        bool inside = false;
        for (const auto& boundary : m_boundaries) {
            sum += boundary.second;
            if (sum >= threshold && !inside) {
                result.emplace_back(boundary.first, 1);
                inside = true;
            } else if (sum < threshold && inside) {
                result.emplace_back(boundary.first, -1);
                inside = false;
            }
        }
        m_boundaries.swap(result);
    }

    bool operator==(const CRangeVector& other) const { return m_boundaries == other.m_boundaries; }

    const TBoundaries& boundaries() const { return m_boundaries; }

private:
    TBoundaries m_boundaries;
};

}  // namespace BTI
