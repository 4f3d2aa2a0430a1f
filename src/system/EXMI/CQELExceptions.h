// The exception classes of the system, one per kind of fault that has a class of its own;
// each passes itself to the handler operation of its kind. A kind without a class is raised
// as a CQEL_Info with that kind code (its handlers see it in onQEL_Info).
#pragma once

#include <cstdint>
#include <string>

#include "system/EXMI/IException.h"

namespace EXMI {

// Kind codes of the classes (CExceptionInfo.h names all 32 codes).
namespace Kind {
constexpr std::int32_t Info = 0;
constexpr std::int32_t Abort = 1;
constexpr std::int32_t HwError = 2;
constexpr std::int32_t DataError = 3;
constexpr std::int32_t ConditionViolation = 8;
constexpr std::int32_t OutOfMemory = 9;
constexpr std::int32_t MemoryPoolEmpty = 10;
constexpr std::int32_t MemoryPoolLow = 11;
constexpr std::int32_t ThreadBreak = 19;
constexpr std::int32_t ThreadRunOut = 20;
constexpr std::int32_t DataNotFound = 23;
constexpr std::int32_t ThreadWatchdogDeadlineMissed = 26;
constexpr std::int32_t MainDriveBlocked = 28;
constexpr std::int32_t SerialBufferOverflow = 29;
constexpr std::int32_t LowMemory = 31;
}  // namespace Kind

class CQEL_Info : public IException {
public:
    // Kind code 0.
    CQEL_Info(const char* text, std::int32_t severity);
    // Any kind code: how a kind without a class of its own is raised.
    CQEL_Info(std::int32_t id, std::int32_t severity, const char* text);
    void accept(IExceptionHandler* handler) override;
};

class CQEL_Abort : public IException {
public:
    // Text "abort handler invoked"; fatal.
    CQEL_Abort(std::uint32_t address, const std::string& threadName);
    CQEL_Abort(std::uint32_t address, const std::string& threadName, const std::string& text);
    void accept(IExceptionHandler* handler) override;
    std::uint32_t getAddress() const { return m_address; }
    std::string getThreadName() const { return m_threadName; }

private:
    std::uint32_t m_address;
    std::string m_threadName;
};

class CQEL_HwError : public IException {
public:
    CQEL_HwError(const char* text, std::int32_t severity);
    void accept(IExceptionHandler* handler) override;
};

class CQEL_DataError : public IException {
public:
    CQEL_DataError(const char* text, std::int32_t severity);
    void accept(IExceptionHandler* handler) override;
};

class CQEL_OutOfMemory : public IException {
public:
    // "Out Of Memory!", fatal.
    CQEL_OutOfMemory();
    void accept(IExceptionHandler* handler) override;
};

class CQEL_MemoryPoolEmpty : public IException {
public:
    // "Memory Pool empty: " and the pool name. A warning: the pool has already fallen back
    // to the heap, so nothing was refused.
    explicit CQEL_MemoryPoolEmpty(const std::string& poolName);
    void accept(IExceptionHandler* handler) override;
    std::string getPoolName() const { return m_poolName; }

private:
    std::string m_poolName;
};

class CQEL_MemoryPoolLow : public IException {
public:
    // "Memory Pool low" (without the name), a warning.
    CQEL_MemoryPoolLow(const std::string& poolName, std::int32_t freeCount);
    void accept(IExceptionHandler* handler) override;
    std::int32_t getFreeCount() const { return m_freeCount; }
    std::string getPoolName() const { return m_poolName; }

private:
    std::int32_t m_freeCount;
    std::string m_poolName;
};

class CQEL_DataNotFound : public IException {
public:
    CQEL_DataNotFound(const char* text, std::int32_t severity, std::int32_t value);
    void accept(IExceptionHandler* handler) override;
    std::int32_t getValue() const { return m_value; }

private:
    std::int32_t m_value;
};

class CQEL_ThreadWatchdogDeadlineMissed : public IException {
public:
    CQEL_ThreadWatchdogDeadlineMissed(const char* text, std::int32_t severity);
    void accept(IExceptionHandler* handler) override;
};

class CQEL_MainDriveBlocked : public IException {
public:
    // An error.
    explicit CQEL_MainDriveBlocked(const char* text);
    void accept(IExceptionHandler* handler) override;
};

class CQEL_SerialBufferOverflow : public IException {
public:
    CQEL_SerialBufferOverflow(const char* text, std::int32_t severity);
    void accept(IExceptionHandler* handler) override;
};

class CQEL_LowMemory : public IException {
public:
    // "Low Memory. Please Save your Data and restart Machine", a warning.
    CQEL_LowMemory();
    void accept(IExceptionHandler* handler) override;
};

}  // namespace EXMI
