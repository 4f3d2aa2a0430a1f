// What an input poller tells its owner: the value of the watched input, on entering its
// running state and after every reported change. Called on the poller's thread; must not block.
#pragma once

#include <cstdint>

namespace UHDI {

class IInputPollerCB {
public:
    virtual ~IInputPollerCB() = 0;
    virtual void onInputChanged(std::int32_t value) = 0;
};

inline IInputPollerCB::~IInputPollerCB() = default;

}  // namespace UHDI
