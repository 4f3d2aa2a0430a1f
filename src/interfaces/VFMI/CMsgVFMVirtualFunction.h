// The UI's request of a machine function by number (its programmable functions send 30/31
// half stitch, 32/33 start/stop main drive, 34 stop the run control, 35/36 cut thread, 44
// toggle presser-foot position); the virtual-function handler and the stitch regulator
// receive it.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace VFMI {

class CMsgVFMVirtualFunction : public MSGI::TMessage<CMsgVFMVirtualFunction> {
    QEL_MESSAGE(CMsgVFMVirtualFunction);

    CMsgVFMVirtualFunction() = default;
    explicit CMsgVFMVirtualFunction(std::int32_t functionId) : m_functionId(functionId) {}
    std::int32_t getFunctionId() const { return m_functionId; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "FunctionId", m_functionId); }

private:
    std::int32_t m_functionId = 0;
};

}  // namespace VFMI
