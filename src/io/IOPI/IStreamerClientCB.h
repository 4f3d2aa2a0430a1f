// The completion callback of IIC transfers: the device calls exactly one of these per
// transfer, possibly before the transfer call returns.
#pragma once

#include <cstdint>

namespace IOPI {

class IStreamerClientCB {
public:
    virtual void onError(std::int32_t code) = 0;
    virtual void onReadDone() = 0;
    virtual void onWriteDone() = 0;

protected:
    ~IStreamerClientCB() = default;
};

}  // namespace IOPI
