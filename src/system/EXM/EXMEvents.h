// The events of the exception manager's registration server, each from a pool of its own. A
// propagation event holds one count of its exception while it exists; a deregistration event
// may carry a waiter, which its end releases (the server has then handled it, or never will).
#pragma once

#include <memory>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace EXMI {
class IException;
class IExceptionHandler;
}  // namespace EXMI

namespace EXM {

class CReleaseWaiter;

struct evEXMPropagate : OXF::OMEventOf<601> {
    QEL_DECLARE_POOL(evEXMPropagate);
    explicit evEXMPropagate(EXMI::IException* exception);
    ~evEXMPropagate() override;
    EXMI::IException* exception;
};

struct evEXMRegister : OXF::OMEventOf<602> {
    QEL_DECLARE_POOL(evEXMRegister);
    explicit evEXMRegister(EXMI::IExceptionHandler* handler) : handler(handler) {}
    EXMI::IExceptionHandler* handler;
};

struct evEXMUnregister : OXF::OMEventOf<603> {
    QEL_DECLARE_POOL(evEXMUnregister);
    explicit evEXMUnregister(EXMI::IExceptionHandler* handler, std::shared_ptr<CReleaseWaiter> waiter = nullptr);
    ~evEXMUnregister() override;
    EXMI::IExceptionHandler* handler;
    std::shared_ptr<CReleaseWaiter> waiter;
};

struct evEXMTerminate : OXF::OMEventOf<604> {
    QEL_DECLARE_POOL(evEXMTerminate);
};

struct evEXMLowMemory : OXF::OMEventOf<605> {
    QEL_DECLARE_POOL(evEXMLowMemory);
    explicit evEXMLowMemory(bool outOfMemory) : outOfMemory(outOfMemory) {}
    bool outOfMemory;
};

struct evEXMDrainTrace : OXF::OMEventOf<606> {
    QEL_DECLARE_POOL(evEXMDrainTrace);
};

}  // namespace EXM
