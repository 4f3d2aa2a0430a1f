// What receives exceptions: one operation per kind name and the generic onException. Every
// kind operation forwards to onException by default, and onException does nothing; a handler
// overrides onException to see every exception, or single kind operations to see only those
// kinds. Exceptions call the operation of their class themselves (IException::accept), so a
// handler never tests the class. Kinds with a class of their own receive that class.
//
// The exception manager hands exceptions to registered handlers through notifyException;
// packages derive from CExceptionHandler, which does that on the package's own thread.
#pragma once

namespace EXMI {

class IException;
class CQEL_Abort;
class CQEL_DataError;
class CQEL_DataNotFound;
class CQEL_HwError;
class CQEL_Info;
class CQEL_LowMemory;
class CQEL_MainDriveBlocked;
class CQEL_MemoryPoolEmpty;
class CQEL_MemoryPoolLow;
class CQEL_OutOfMemory;
class CQEL_SerialBufferOverflow;
class CQEL_ThreadWatchdogDeadlineMissed;

class IExceptionHandler {
public:
    virtual ~IExceptionHandler();

    virtual void notifyException(IException& exception) = 0;

    virtual void onEMM_Busy(IException& exception);
    virtual void onEMM_HwError(IException& exception);
    virtual void onEMM_NotAvailable(IException& exception);
    virtual void onException(IException& exception);
    virtual void onMDC_NotReachable(IException& exception);
    virtual void onPDC_TouchOutOfRange(IException& exception);
    virtual void onSWC_UnavailableXAxis(IException& exception);
    virtual void onSWC_UnsuportedFunction(IException& exception);
    virtual void onQEL_Abort(CQEL_Abort& exception);
    virtual void onQEL_KmtError(IException& exception);
    virtual void onQEL_ConditionViolation(IException& exception);
    virtual void onQEL_CurrentOverload(IException& exception);
    virtual void onQEL_DataCatalogError(IException& exception);
    virtual void onQEL_DataError(CQEL_DataError& exception);
    virtual void onQEL_DataFormatError(IException& exception);
    virtual void onQEL_DataNotFound(CQEL_DataNotFound& exception);
    virtual void onQEL_EbyError(IException& exception);
    virtual void onQEL_GoniometryFailure(IException& exception);
    virtual void onQEL_HwError(CQEL_HwError& exception);
    virtual void onQEL_IllegalSimultaneousMove(IException& exception);
    virtual void onQEL_Info(CQEL_Info& exception);
    virtual void onQEL_LowMemory(CQEL_LowMemory& exception);
    virtual void onQEL_MainDriveBlocked(CQEL_MainDriveBlocked& exception);
    virtual void onQEL_MemoryPoolEmpty(CQEL_MemoryPoolEmpty& exception);
    virtual void onQEL_MemoryPoolLow(CQEL_MemoryPoolLow& exception);
    virtual void onQEL_OutOfMemory(CQEL_OutOfMemory& exception);
    virtual void onQEL_PositioningSpeedNotReached(IException& exception);
    virtual void onQEL_SerialBufferOverflow(CQEL_SerialBufferOverflow& exception);
    virtual void onQEL_SewError(IException& exception);
    virtual void onQEL_ThreadBreak(IException& exception);
    virtual void onQEL_ThreadRunOut(IException& exception);
    virtual void onQEL_ThreadWatchdogDeadlineMissed(CQEL_ThreadWatchdogDeadlineMissed& exception);
    virtual void onQEL_UspError(IException& exception);
};

}  // namespace EXMI
