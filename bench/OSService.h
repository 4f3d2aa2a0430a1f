// Installs the OS service once per benchmark program, before the first benchmark needs it.
#pragma once

#include "framework/OSSWin32/COSServiceMGR.h"

inline void ensureOSService()
{
    static const bool installed = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        return true;
    }();
    (void)installed;
}
