// The fabric and technique advisor's model in its least form, until the advisor's issue
// replaces it: the state flag that the advisor window clears when it opens. Window thread.
#pragma once

namespace UICSew {

class CUICSewOrvissa {
public:
    bool getStateFlag() const { return m_stateFlag; }
    void setStateFlag(bool on) { m_stateFlag = on; }
    void clearStateFlag() { m_stateFlag = false; }

private:
    bool m_stateFlag = true;
};

}  // namespace UICSew
