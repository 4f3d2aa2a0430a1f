// The user profiles of the stitch-regulation settings, in their least form until issue J4
// (user profiles) replaces them: the one process-wide object (made by getInstance on first use,
// on the window thread) whose applyCurrentProfile applies nothing yet and only counts its
// calls.
#pragma once

#include <cstdint>

namespace UICZorva {

class CUIProfile {
public:
    static CUIProfile* getInstance();
    // For tests: deletes the instance (the next getInstance makes a new one).
    static void deleteInstance();

    void applyCurrentProfile() { ++m_applied; }
    std::int32_t getAppliedCount() const { return m_applied; }

private:
    CUIProfile() = default;

    std::int32_t m_applied = 0;
    static inline CUIProfile* s_instance = nullptr;
};

}  // namespace UICZorva
