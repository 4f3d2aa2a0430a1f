// The events of the accessory link. The UART's completions carry the number of the read or
// write they end, so that one from before a restart of the device is told apart.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace BCP {

struct evPACSerialProtokollConnectionFailed : OXF::OMEventOf<28601> {
    QEL_DECLARE_POOL(evPACSerialProtokollConnectionFailed);
};

struct evPACSerialProtokollReceived : OXF::OMEventOf<28602> {
    QEL_DECLARE_POOL(evPACSerialProtokollReceived);
};

struct evPACSerialProtokollSent : OXF::OMEventOf<28603> {
    QEL_DECLARE_POOL(evPACSerialProtokollSent);
};

struct evBCPDataReceived : OXF::OMEventOf<28604> {
    QEL_DECLARE_POOL(evBCPDataReceived);
    explicit evBCPDataReceived(std::uint32_t readSerial) : serial(readSerial) {}
    std::uint32_t serial;
};

struct evBCPDataSent : OXF::OMEventOf<28605> {
    QEL_DECLARE_POOL(evBCPDataSent);
    explicit evBCPDataSent(std::uint32_t writeSerial) : serial(writeSerial) {}
    std::uint32_t serial;
};

struct evBCPStreamError : OXF::OMEventOf<28606> {
    QEL_DECLARE_POOL(evBCPStreamError);
    explicit evBCPStreamError(std::int32_t errorCode) : code(errorCode) {}
    std::int32_t code;
};

struct evBCPStartOfPackageReceived : OXF::OMEventOf<28607> {
    QEL_DECLARE_POOL(evBCPStartOfPackageReceived);
};

struct evBCPPackeReceived : OXF::OMEventOf<28608> {
    QEL_DECLARE_POOL(evBCPPackeReceived);
};

struct evBCPStart : OXF::OMEventOf<28610> {
    QEL_DECLARE_POOL(evBCPStart);
};

struct evBCPStop : OXF::OMEventOf<28611> {
    QEL_DECLARE_POOL(evBCPStop);
};

struct evBCPScriptTerminated : OXF::OMEventOf<28612> {
    QEL_DECLARE_POOL(evBCPScriptTerminated);
};

}  // namespace BCP
