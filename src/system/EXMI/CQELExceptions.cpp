/*
 * Gives each exception class its kind code, text and severity, and routes it by double dispatch:
 * the virtual accept picks the class, then calls the handler operation for that class with the
 * object itself. A handler thus gets the concrete type without casts. The operation follows from
 * the class and not from the stored kind code, which matters for CQEL_Info.
 */
#include "system/EXMI/CQELExceptions.h"

#include "framework/TCSI/Assertion.h"
#include "system/EXMI/IExceptionHandler.h"

namespace EXMI {

namespace {

// Shared by the accept methods, so that a null handler is a failed check before the reference is
// formed.
IExceptionHandler& checked(IExceptionHandler* handler)
{
    QEL_ASSERT(handler != nullptr);
    return *handler;
}

}  // namespace

CQEL_Info::CQEL_Info(const char* text, std::int32_t severity) : IException(Kind::Info, text, severity) {}
// Takes the code as given, without looking it up. Even code 2, raised this way, reaches onQEL_Info
// and not onQEL_HwError. The order of the arguments differs from the base class, where the text
// comes before the severity.
CQEL_Info::CQEL_Info(std::int32_t id, std::int32_t severity, const char* text) : IException(id, text, severity) {}
void CQEL_Info::accept(IExceptionHandler* handler) { checked(handler).onQEL_Info(*this); }

CQEL_Abort::CQEL_Abort(std::uint32_t address, const std::string& threadName)
    : CQEL_Abort(address, threadName, "abort handler invoked")
{
}
// The severity is fixed to Fatal, so a caller can choose the text but cannot soften an abort.
CQEL_Abort::CQEL_Abort(std::uint32_t address, const std::string& threadName, const std::string& text)
    : IException(Kind::Abort, text.c_str(), Fatal), m_address(address), m_threadName(threadName)
{
}
void CQEL_Abort::accept(IExceptionHandler* handler) { checked(handler).onQEL_Abort(*this); }

CQEL_HwError::CQEL_HwError(const char* text, std::int32_t severity) : IException(Kind::HwError, text, severity) {}
void CQEL_HwError::accept(IExceptionHandler* handler) { checked(handler).onQEL_HwError(*this); }

CQEL_DataError::CQEL_DataError(const char* text, std::int32_t severity) : IException(Kind::DataError, text, severity) {}
void CQEL_DataError::accept(IExceptionHandler* handler) { checked(handler).onQEL_DataError(*this); }

CQEL_OutOfMemory::CQEL_OutOfMemory() : IException(Kind::OutOfMemory, "Out Of Memory!", Fatal) {}
void CQEL_OutOfMemory::accept(IExceptionHandler* handler) { checked(handler).onQEL_OutOfMemory(*this); }

// The base starts with a null text, and the body then sets the one composed with the pool name: a
// pool called "A" gives "Memory Pool empty: A".
CQEL_MemoryPoolEmpty::CQEL_MemoryPoolEmpty(const std::string& poolName)
    : IException(Kind::MemoryPoolEmpty, nullptr, Warning), m_poolName(poolName)
{
    setText(("Memory Pool empty: " + poolName).c_str());
}
void CQEL_MemoryPoolEmpty::accept(IExceptionHandler* handler) { checked(handler).onQEL_MemoryPoolEmpty(*this); }

// The text stays the same for every pool, so a handler that must tell pools apart needs
// getPoolName and getFreeCount.
CQEL_MemoryPoolLow::CQEL_MemoryPoolLow(const std::string& poolName, std::int32_t freeCount)
    : IException(Kind::MemoryPoolLow, "Memory Pool low", Warning), m_freeCount(freeCount), m_poolName(poolName)
{
}
void CQEL_MemoryPoolLow::accept(IExceptionHandler* handler) { checked(handler).onQEL_MemoryPoolLow(*this); }

// The value travels beside the text and is not worked into it; a handler reads it through
// getValue.
CQEL_DataNotFound::CQEL_DataNotFound(const char* text, std::int32_t severity, std::int32_t value)
    : IException(Kind::DataNotFound, text, severity), m_value(value)
{
}
void CQEL_DataNotFound::accept(IExceptionHandler* handler) { checked(handler).onQEL_DataNotFound(*this); }

CQEL_ThreadWatchdogDeadlineMissed::CQEL_ThreadWatchdogDeadlineMissed(const char* text, std::int32_t severity)
    : IException(Kind::ThreadWatchdogDeadlineMissed, text, severity)
{
}
void CQEL_ThreadWatchdogDeadlineMissed::accept(IExceptionHandler* handler)
{
    checked(handler).onQEL_ThreadWatchdogDeadlineMissed(*this);
}

// Callers supply just the text, as the severity is always Error.
CQEL_MainDriveBlocked::CQEL_MainDriveBlocked(const char* text) : IException(Kind::MainDriveBlocked, text, Error) {}
void CQEL_MainDriveBlocked::accept(IExceptionHandler* handler) { checked(handler).onQEL_MainDriveBlocked(*this); }

CQEL_SerialBufferOverflow::CQEL_SerialBufferOverflow(const char* text, std::int32_t severity)
    : IException(Kind::SerialBufferOverflow, text, severity)
{
}
void CQEL_SerialBufferOverflow::accept(IExceptionHandler* handler) { checked(handler).onQEL_SerialBufferOverflow(*this); }

// Only a warning, unlike CQEL_OutOfMemory, which is fatal; the two also reach different handler
// operations, so a handler interested in both must override both or their common default.
CQEL_LowMemory::CQEL_LowMemory()
    : IException(Kind::LowMemory, "Low Memory. Please Save your Data and restart Machine", Warning)
{
}
void CQEL_LowMemory::accept(IExceptionHandler* handler) { checked(handler).onQEL_LowMemory(*this); }

}  // namespace EXMI
