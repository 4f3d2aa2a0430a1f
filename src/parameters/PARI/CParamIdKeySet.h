// A set of parameter ids 0 to 735 as 23 words of 32 bits (id n is bit n mod 32 of word
// n / 32), with iteration in ascending id order that skips zero words and zero bytes. A plain
// value without heap storage and without lock; an id outside 0 to 735 is a failed check.
//
//     PARI::CParamIdKeySet::CIterator it;
//     while (ids.findNext(it)) use(it.next());
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace PARI {

class IParameterSet;

class CParamIdKeySet {
public:
    static constexpr std::int32_t kWordCount = 23;
    static constexpr std::int32_t kIdLimit = kWordCount * 32;

    class CIterator {
    public:
        // Moves past the id findNext stopped at and answers it.
        std::int32_t next();
        // The id findNext stopped at; -1 before the first and after the last.
        std::int32_t getId() const { return m_current; }

    private:
        friend class CParamIdKeySet;
        std::uint16_t m_bit = 0;
        std::int16_t m_current = -1;
        std::int32_t m_word = 0;
    };

    CParamIdKeySet() = default;
    CParamIdKeySet(std::initializer_list<std::int32_t> ids);
    explicit CParamIdKeySet(const std::vector<std::int32_t>& ids);
    // The ids of the set's members.
    explicit CParamIdKeySet(const IParameterSet& set);

    void clear() { m_words.fill(0); }
    void insert(std::int32_t id);
    void erase(std::int32_t id);
    bool contains(std::int32_t id) const;
    bool isEmpty() const;
    // Empties the list, then appends the ids in ascending order.
    void toList(std::vector<std::int32_t>& ids) const;
    // True when an id is left at or after the iterator's position (the iterator stops on it).
    bool findNext(CIterator& it) const;

    CParamIdKeySet& operator|=(const CParamIdKeySet& other);
    CParamIdKeySet& operator-=(const CParamIdKeySet& other);
    CParamIdKeySet& operator&=(const CParamIdKeySet& other);
    CParamIdKeySet operator|(const CParamIdKeySet& other) const { return CParamIdKeySet(*this) |= other; }
    CParamIdKeySet operator-(const CParamIdKeySet& other) const { return CParamIdKeySet(*this) -= other; }
    CParamIdKeySet operator&(const CParamIdKeySet& other) const { return CParamIdKeySet(*this) &= other; }
    bool operator==(const CParamIdKeySet& other) const { return m_words == other.m_words; }

private:
    static std::uint32_t bitOf(std::int32_t id);

    std::array<std::uint32_t, kWordCount> m_words{};
};

}  // namespace PARI
