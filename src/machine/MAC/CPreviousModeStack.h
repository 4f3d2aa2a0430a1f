// The modes the mode controller has left, newest on top, for the requests to go back. Each mode
// is held once (pushing it again moves it to the top) and at most 29 are kept: a push that makes
// 30 drops the oldest.
#pragma once

#include <cstddef>
#include <vector>

#include "machine/MAC/CSystemMode.h"

namespace MAC {

class CPreviousModeStack {
public:
    static constexpr std::size_t kDropAt = 30;

    void push(const CSystemMode& mode);
    // The top, taken off; an empty stack is a failed check.
    CSystemMode pop();
    bool empty() const { return m_modes.empty(); }
    std::size_t size() const { return m_modes.size(); }
    // Oldest first.
    const std::vector<CSystemMode>& getModes() const { return m_modes; }

private:
    std::vector<CSystemMode> m_modes;
};

}  // namespace MAC
