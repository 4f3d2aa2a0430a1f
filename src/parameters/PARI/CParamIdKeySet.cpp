/*
 * Keeps parameter ids as single bits, so inserting, erasing and testing an id touch one word, and
 * union, difference and intersection are one bit operation per word. Both list constructors and
 * the one from a parameter set go through insert, and bitOf holds the range check that insert,
 * erase and contains share. Reading the ids out is a dialogue of two calls: findNext stops on an
 * id without passing it, and next steps past it.
 */
#include "parameters/PARI/CParamIdKeySet.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/IParameterSet.h"

namespace PARI {

// Without this step findNext would stop on the same id again. After bit 31 the position becomes
// 32, which findNext takes as the end of the word.
std::int32_t CParamIdKeySet::CIterator::next()
{
    ++m_bit;
    return m_current;
}

CParamIdKeySet::CParamIdKeySet(std::initializer_list<std::int32_t> ids)
{
    for (std::int32_t id : ids) insert(id);
}

CParamIdKeySet::CParamIdKeySet(const std::vector<std::int32_t>& ids)
{
    for (std::int32_t id : ids) insert(id);
}

CParamIdKeySet::CParamIdKeySet(const IParameterSet& set)
{
    IParameterSet::CIterator it;
    for (set.begin(it); set.isValid(it);) insert(set.getIdAt(it));
}

std::uint32_t CParamIdKeySet::bitOf(std::int32_t id)
{
    QEL_ASSERT(id >= 0 && id < kIdLimit);
    // Id 70 lies in word 2 and gives bit 6, the mask 0x40.
    return std::uint32_t{1} << (id % 32);
}

void CParamIdKeySet::insert(std::int32_t id)
{
    m_words[static_cast<std::size_t>(id / 32)] |= bitOf(id);
}

void CParamIdKeySet::erase(std::int32_t id)
{
    m_words[static_cast<std::size_t>(id / 32)] &= ~bitOf(id);
}

bool CParamIdKeySet::contains(std::int32_t id) const
{
    return (m_words[static_cast<std::size_t>(id / 32)] & bitOf(id)) != 0;
}

bool CParamIdKeySet::isEmpty() const
{
    for (std::uint32_t word : m_words) {
        if (word != 0) return false;
    }
    return true;
}

void CParamIdKeySet::toList(std::vector<std::int32_t>& ids) const
{
    ids.clear();
    CIterator it;
    while (findNext(it)) ids.push_back(it.next());
}

bool CParamIdKeySet::findNext(CIterator& it) const
{
    for (; it.m_word < kWordCount; ++it.m_word, it.m_bit = 0) {
        const std::uint32_t word = m_words[static_cast<std::size_t>(it.m_word)];
        if (word == 0) continue;
        while (it.m_bit < 32) {
            if ((word >> (it.m_bit & ~7u) & 0xFFu) == 0) {
                // Jumps to the start of the next byte: from bit 10 to (10 | 7) + 1 = 16.
                it.m_bit = static_cast<std::uint16_t>((it.m_bit | 7u) + 1);
                continue;
            }
            if ((word >> it.m_bit & 1u) != 0) {
                it.m_current = static_cast<std::int16_t>(it.m_word * 32 + it.m_bit);
                return true;
            }
            ++it.m_bit;
        }
    }
    it.m_current = -1;
    return false;
}

CParamIdKeySet& CParamIdKeySet::operator|=(const CParamIdKeySet& other)
{
    for (std::size_t i = 0; i < m_words.size(); ++i) m_words[i] |= other.m_words[i];
    return *this;
}

CParamIdKeySet& CParamIdKeySet::operator-=(const CParamIdKeySet& other)
{
    // Ids that only the other set holds change nothing here.
    for (std::size_t i = 0; i < m_words.size(); ++i) m_words[i] &= ~other.m_words[i];
    return *this;
}

CParamIdKeySet& CParamIdKeySet::operator&=(const CParamIdKeySet& other)
{
    for (std::size_t i = 0; i < m_words.size(); ++i) m_words[i] &= other.m_words[i];
    return *this;
}

}  // namespace PARI
