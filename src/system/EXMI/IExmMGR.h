// The exception manager as the packages see it: the one place every exception object is
// handed to (throwException), and the registry of exception handlers. The program entry
// installs the manager with setInstance; raisers ask getInstance and raise nothing when there
// is none:
//
//     if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance())
//         exm->throwException(new EXMI::CQEL_DataError("Bad catalogue entry", EXMI::Error));
//
// The manager owns the exception from then on. Handlers register through
// CExceptionHandler::setRegistered in their owner's initialise step or later.
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace EXMI {

class IException;
class IExceptionHandler;
class IFatalErrorListener;

class IExmMGR : public SYMI::ISubSystemMGR {
public:
    // Forgets the manager when it is the installed one.
    ~IExmMGR() override;

    // Stores the manager once (a second call or null is a failed check) and registers it with
    // the system manager.
    static void setInstance(IExmMGR* manager);
    // The installed manager, or null; records the relation while relations are resolved.
    static IExmMGR* getInstance();
    // The installed manager, or null, without recording a relation: for the memory hooks,
    // which run on whatever thread allocates.
    static IExmMGR* findInstance();

    std::string getName() const override { return "EXM"; }

    virtual bool isMemoryLow() = 0;
    // Queues the registration; true when it was queued.
    virtual bool registerHandler(IExceptionHandler* handler) = 0;
    // A second listener replaces the first.
    virtual void registerFatalErrorListener(IFatalErrorListener* listener) = 0;
    // Traces, escalates and passes the exception on; a null exception is a failed check.
    virtual void throwException(IException* exception) = 0;
    // Queues the deregistration; true when it was queued.
    virtual bool unregisterHandler(IExceptionHandler* handler) = 0;
    virtual void unregisterFatalErrorListener(IFatalErrorListener* listener) = 0;
    // Returns once the manager can no longer call the handler: every registration and
    // deregistration of it sent before has been handled, and it is not registered. For the
    // destruction of a handler; a handler must not be destroyed while the manager may call it.
    virtual void releaseHandler(IExceptionHandler* handler) = 0;

protected:
    IExmMGR() = default;
    // Forgets the manager when it is the installed one (first thing in its destruction).
    static void clearInstance(IExmMGR* manager);
};

}  // namespace EXMI
