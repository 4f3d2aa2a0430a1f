/*
 * Walks a list of names taken beforehand and matches names against wildcard patterns. The walk
 * keeps the index after the current entry, so next is moveNext followed by getEntry.
 */
#include "persistence/FSAI/IFileEnumerator.h"

namespace FSAI {

IFileEnumerator::~IFileEnumerator() = default;

IFileEnumerator::CEntry CNameListEnumerator::next()
{
    moveNext();
    return getEntry();
}

bool CNameListEnumerator::moveNext()
{
    m_hasCurrent = m_next < m_names.size();
    if (m_hasCurrent) ++m_next;
    return m_hasCurrent;
}

IFileEnumerator::CEntry CNameListEnumerator::getEntry() const
{
    return m_hasCurrent ? CEntry(m_names[m_next - 1]) : CEntry();
}

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name)
{
    // Greedy match with one backtrack point: the last "*" seen.
    std::size_t p = 0, n = 0;
    // On a mismatch the last "*" takes one more character and matching resumes behind it. With
    // "*ab" and "aab", "b" fails against the second "a", starN goes from 0 to 1, and "ab" then
    // matches the rest.
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace FSAI
