// A counted walk over file names: the files of the data root or the members of a file
// container that match a pattern. Walk it with hasNext/next, or with moveNext/getEntry.
// CNameListEnumerator is the enumerator over a list of names taken beforehand.
#pragma once

#include <string>
#include <vector>

#include "framework/MMU/CRefCounted.h"

namespace FSAI {

class IFileEnumerator : public MMU::CRefCounted {
public:
    class CEntry {
    public:
        CEntry() = default;
        explicit CEntry(std::string name) : m_name(std::move(name)) {}
        // A copy of the entry's name (empty for no entry).
        std::string getName() const { return m_name; }

    private:
        std::string m_name;
    };

    ~IFileEnumerator() override;

    // True while entries remain after the current one.
    virtual bool hasNext() const = 0;
    // Advances and answers the new current entry (an empty entry after the last).
    virtual CEntry next() = 0;
    // Advances; false after the last entry.
    virtual bool moveNext() = 0;
    // The current entry (an empty entry before the first moveNext and after the last).
    virtual CEntry getEntry() const = 0;
};

class CNameListEnumerator : public IFileEnumerator {
public:
    explicit CNameListEnumerator(std::vector<std::string> names) : m_names(std::move(names)) {}

    bool hasNext() const override { return m_next < m_names.size(); }
    CEntry next() override;
    bool moveNext() override;
    CEntry getEntry() const override;

private:
    std::vector<std::string> m_names;
    std::size_t m_next = 0;     // index of the entry after the current one
    bool m_hasCurrent = false;  // whether the entry before m_next is current
};

// Whether name matches the pattern, ignoring case: "*" stands for any run of characters,
// "?" for one character.
bool matchesPattern(const std::string& pattern, const std::string& name);

}  // namespace FSAI
