/*
 * Gives the kind operations default bodies that hand the exception to onException, which ignores
 * it. A handler that overrides one operation therefore gets that kind there, while the other kinds
 * still arrive at onException. The exception classes' definitions are included because a
 * CQEL_Abort& converts to IException& only where its base class is known.
 */
#include "system/EXMI/IExceptionHandler.h"

#include "system/EXMI/CQELExceptions.h"

namespace EXMI {

IExceptionHandler::~IExceptionHandler() = default;

// Ends the chain: a kind reaches this body when the handler overrides neither its operation nor
// onException.
void IExceptionHandler::onException(IException&) {}

// Every kind operation forwards to onException.
#define QEL_FORWARD_KIND(Operation, Type) \
    void IExceptionHandler::Operation(Type& exception) { onException(exception); }

// For example, onQEL_HwError(e) calls onException(e); that call is virtual, so a derived handler's
// override is the one that runs. The second argument must equal the parameter type declared in the
// header, or the definition does not compile.
QEL_FORWARD_KIND(onEMM_Busy, IException)
QEL_FORWARD_KIND(onEMM_HwError, IException)
QEL_FORWARD_KIND(onEMM_NotAvailable, IException)
QEL_FORWARD_KIND(onMDC_NotReachable, IException)
QEL_FORWARD_KIND(onPDC_TouchOutOfRange, IException)
QEL_FORWARD_KIND(onSWC_UnavailableXAxis, IException)
QEL_FORWARD_KIND(onSWC_UnsuportedFunction, IException)
QEL_FORWARD_KIND(onQEL_Abort, CQEL_Abort)
QEL_FORWARD_KIND(onQEL_KmtError, IException)
QEL_FORWARD_KIND(onQEL_ConditionViolation, IException)
QEL_FORWARD_KIND(onQEL_CurrentOverload, IException)
QEL_FORWARD_KIND(onQEL_DataCatalogError, IException)
QEL_FORWARD_KIND(onQEL_DataError, CQEL_DataError)
QEL_FORWARD_KIND(onQEL_DataFormatError, IException)
QEL_FORWARD_KIND(onQEL_DataNotFound, CQEL_DataNotFound)
QEL_FORWARD_KIND(onQEL_EbyError, IException)
QEL_FORWARD_KIND(onQEL_GoniometryFailure, IException)
QEL_FORWARD_KIND(onQEL_HwError, CQEL_HwError)
QEL_FORWARD_KIND(onQEL_IllegalSimultaneousMove, IException)
QEL_FORWARD_KIND(onQEL_Info, CQEL_Info)
QEL_FORWARD_KIND(onQEL_LowMemory, CQEL_LowMemory)
QEL_FORWARD_KIND(onQEL_MainDriveBlocked, CQEL_MainDriveBlocked)
QEL_FORWARD_KIND(onQEL_MemoryPoolEmpty, CQEL_MemoryPoolEmpty)
QEL_FORWARD_KIND(onQEL_MemoryPoolLow, CQEL_MemoryPoolLow)
QEL_FORWARD_KIND(onQEL_OutOfMemory, CQEL_OutOfMemory)
QEL_FORWARD_KIND(onQEL_PositioningSpeedNotReached, IException)
QEL_FORWARD_KIND(onQEL_SerialBufferOverflow, CQEL_SerialBufferOverflow)
QEL_FORWARD_KIND(onQEL_SewError, IException)
QEL_FORWARD_KIND(onQEL_ThreadBreak, IException)
QEL_FORWARD_KIND(onQEL_ThreadRunOut, IException)
QEL_FORWARD_KIND(onQEL_ThreadWatchdogDeadlineMissed, CQEL_ThreadWatchdogDeadlineMissed)
QEL_FORWARD_KIND(onQEL_UspError, IException)

#undef QEL_FORWARD_KIND

}  // namespace EXMI
