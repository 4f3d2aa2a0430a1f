// The events of a handler's automaton. An exception event holds one count of its exception
// for as long as it exists, so an event that is dropped (refused, not consumed, cancelled)
// gives its count back too.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace EXMI {

class IException;

struct evEXMIException : OXF::OMEventOf<11601> {
    QEL_DECLARE_POOL(evEXMIException);
    explicit evEXMIException(IException* exception);
    ~evEXMIException() override;
    IException* exception;
};

struct evEXMITerminate : OXF::OMEventOf<11602> {
    QEL_DECLARE_POOL(evEXMITerminate);
};

}  // namespace EXMI
