// The events that reach the data exchange's service from outside its statechart: the start,
// the PC's data, a producer's note that a notification waits, the end of a command, and the
// end of the PC's connection.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace ADX {

struct evADXStart : OXF::OMEventOf<2801> {
    QEL_DECLARE_POOL(evADXStart);
};

struct evADXDataReceived : OXF::OMEventOf<2802> {
    QEL_DECLARE_POOL(evADXDataReceived);
};

struct evADXCommandReceived : OXF::OMEventOf<2804> {
    QEL_DECLARE_POOL(evADXCommandReceived);
};

struct evADXCommandDone : OXF::OMEventOf<2807> {
    QEL_DECLARE_POOL(evADXCommandDone);
    evADXCommandDone(bool succeeded, std::uint32_t commandSequence) : success(succeeded), sequence(commandSequence) {}
    bool success;
    std::uint32_t sequence;
};

struct evADXLinkLost : OXF::OMEventOf<2808> {
    QEL_DECLARE_POOL(evADXLinkLost);
};

}  // namespace ADX
