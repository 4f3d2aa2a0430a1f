// The exception manager ("EXM"), the subsystem manager to which every exception object is
// handed. For each exception it writes one trace line on the raiser's thread ("Exception: ",
// the kind name, " Info: ", the text) at a level that follows the severity, lists the
// parameters with many live objects when a pool ran empty, takes the system into its
// fatal-error state for a fatal severity, and passes the exception to its registration server,
// which hands it to every registered handler, posts it on the bus and drains the trace at most
// once per 500 ms.
//
// It also installs the system's reports of exhausted memory for its lifetime: the low and empty
// hooks of the memory pools, the global allocator's memory-watch hook (low memory, then out of
// memory, each once per run), the OS service's abort handler and the serial-buffer overflow
// handler; and it publishes the heap usage as the observable "HeapUsageKB".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/OXF/OMProtected.h"
#include "system/EXM/CHeapObserver.h"
#include "system/EXMI/IExmMGR.h"

namespace EXM {

class CRegistrationServer;

class CExmMGR : public EXMI::IExmMGR {
public:
    static constexpr std::uint32_t defaultPriority = 5;
    // Live objects of one parameter id from which the id is listed when a pool ran empty.
    static constexpr std::int32_t manyParameterObjects = 50;
    static constexpr std::int32_t lastListedParameterId = 706;

    // Needs the OS service manager (a failed check otherwise).
    CExmMGR();
    ~CExmMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;
    void onFatalError() override;

    bool isMemoryLow() override;
    bool registerHandler(EXMI::IExceptionHandler* handler) override;
    void registerFatalErrorListener(EXMI::IFatalErrorListener* listener) override;
    void throwException(EXMI::IException* exception) override;
    bool unregisterHandler(EXMI::IExceptionHandler* handler) override;
    void unregisterFatalErrorListener(EXMI::IFatalErrorListener* listener) override;
    void releaseHandler(EXMI::IExceptionHandler* handler) override;

    // The hooks; plain functions, callable from any thread.
    static void onMemoryPoolLow(const char* poolName, std::int32_t freeCount);
    static void onMemoryPoolEmpty(const char* poolName, std::int32_t unused);
    static void onMemoryWatch(std::uint32_t limit, std::uint32_t excess);
    static void onAbort(std::uint32_t programCounter, const char* threadName);
    static void onSerialBufferOverflow();
    // Whether this run has ended up out of memory (reported as such).
    static bool hasRunOutOfMemory();
    // The first fatal exception of this run as its trace line gives it ("Exception: <kind>
    // Info: <text>"); empty when none was raised. It is also said on the error stream at once,
    // whoever else receives the trace.
    static std::string getFatalCause();

    // Null before doCreateSubSystem.
    CRegistrationServer* getRegistrationServer() const { return m_server.load(); }

private:
    OXF::OMProtected m_lock;
    CHeapObserver m_heapObserver;
    std::atomic<bool> m_memoryLow{false};
    std::atomic<CRegistrationServer*> m_server{nullptr};
};

}  // namespace EXM
