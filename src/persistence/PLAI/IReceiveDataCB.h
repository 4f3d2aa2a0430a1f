// The answer callback of requests to the persistence manager, called on the persistence
// thread: onResult answers a load, onStatus a store or another request (1 done, 2 failed).
#pragma once

#include <cstdint>

namespace PLAI {

class IReceiveDataCB {
public:
    static constexpr std::int32_t kStatusDone = 1;
    static constexpr std::int32_t kStatusFailed = 2;

    virtual ~IReceiveDataCB();
    virtual void onResult(bool loaded) = 0;
    virtual void onStatus(std::int32_t status) = 0;
};

}  // namespace PLAI
