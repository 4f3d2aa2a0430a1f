// How every update task and storage-device task reports the end of one run, exactly once:
// a failure with its reason, a success with a value (the space queries), or a plain success.
// Implementations only post an event to their own statechart, so a report made on another
// thread (a device error) is still handled on the receiver's thread.
#pragma once

#include <cstdint>

namespace AUC {

class IAUCTaskResult {
public:
    enum EReason : std::int32_t {
        eInsufficientMemory = 0,
        eNoMemoryStick = 1,
        eInvalidFiles = 2,
        eOperationFailed = 3,
    };

    virtual ~IAUCTaskResult() = default;
    virtual void taskFailed(std::int32_t reason) = 0;
    virtual void taskSucceededWithValue(float value) = 0;
    virtual void taskSucceeded() = 0;
};

}  // namespace AUC
