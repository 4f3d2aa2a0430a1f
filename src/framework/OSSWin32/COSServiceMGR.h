// The OS service of this platform: the monotonic clock as performance counter, one
// process-wide critical section for the index rings, atomic counters, the global
// allocator's memory figures and the kernel's thread names.
#pragma once

#include "framework/OSSI/IOSServiceMGR.h"

namespace OSSWin32 {

class COSServiceMGR : public OSSI::IOSServiceMGR {
public:
    static constexpr std::uint32_t kMemoryLimit = 50'176'000;
    // setThreadName with this id names the calling thread.
    static constexpr std::uint32_t kCallingThread = 0xFFFFFFFF;

    COSServiceMGR();
    ~COSServiceMGR() override;

    const char* getOSName() const override;
    std::uint32_t getFreeMemory(std::uint32_t unit) const override;
    void getMemoryUsage(std::uint32_t& limit, std::uint32_t& used) const override;
    void getHeapUsage(std::uint32_t& limit, std::uint32_t& used) const override;
    void getOSVersion(std::string& text) const override;
    void setAbortHandler(AbortHandler handler) override;
    void setSecondaryHandler(Handler handler) override;
    // Names a thread of this process by its kernel thread id; names are cut to 15 characters.
    void setThreadName(std::uint32_t threadId, const char* name) override;

    // Counts per second of the time stamps.
    static std::int64_t getCounterFrequency();
};

}  // namespace OSSWin32
