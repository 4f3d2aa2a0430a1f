// Test helpers: the OS service installed for one test, and running a body on threads.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "framework/OSSWin32/COSServiceMGR.h"

// Installs a COSServiceMGR for the lifetime of the object.
class ScopedOSService {
public:
    ScopedOSService() { OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR); }
    ~ScopedOSService() { OSSI::IOSServiceMGR::deleteInstance(); }
    ScopedOSService(const ScopedOSService&) = delete;
    ScopedOSService& operator=(const ScopedOSService&) = delete;
};

// Runs body(threadIndex) on count threads at once and joins them.
inline void runOnThreads(int count, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
    for (auto& t : threads) t.join();
}
