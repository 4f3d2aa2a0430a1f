// What the users of virtual functions implement: a callback of one function (the key-code
// handler keeps in it, 1-based, which of its delegators holds it; 0 while it is not
// registered), an observer of a pair of functions that enter and leave a state, and the sink of
// the key-click sounds.
#pragma once

#include <cstdint>

namespace VFMI {

class IVirtualFunctionCB {
public:
    virtual ~IVirtualFunctionCB() = default;
    // The function fired; the answer is passed back to the key path.
    virtual bool onVirtualFunction() = 0;
    virtual std::int32_t getDelegatorIndex() const = 0;
    virtual void setDelegatorIndex(std::int32_t index) = 0;
};

class IStateObserver {
public:
    virtual ~IStateObserver() = default;
    virtual void onStateEntered(std::uint16_t enterCode) = 0;
    virtual void onStateLeft(std::uint16_t leaveCode) = 0;
};

class IAudioFeedback {
public:
    virtual ~IAudioFeedback() = default;
    // 1 for a key press, 0 for a release.
    virtual void playFeedback(std::uint8_t sound) = 0;
};

// The delegator index as most callbacks keep it.
class CVirtualFunctionCB : public IVirtualFunctionCB {
public:
    std::int32_t getDelegatorIndex() const override { return m_delegatorIndex; }
    void setDelegatorIndex(std::int32_t index) override { m_delegatorIndex = index; }

private:
    std::int32_t m_delegatorIndex = 0;
};

}  // namespace VFMI
