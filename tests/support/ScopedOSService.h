// Installs a COSServiceMGR for the lifetime of the object (tests of every folder use it).
#pragma once

#include "framework/OSSWin32/COSServiceMGR.h"

class ScopedOSService {
public:
    ScopedOSService() { OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR); }
    ~ScopedOSService() { OSSI::IOSServiceMGR::deleteInstance(); }
    ScopedOSService(const ScopedOSService&) = delete;
    ScopedOSService& operator=(const ScopedOSService&) = delete;
};
