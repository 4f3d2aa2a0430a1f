// The store of the USER values of the parameters with catalogue flag 0x40 (the EEPROM), as
// the value streaming of parameter sets sees it. The package that keeps that store installs
// a finder; until one is installed there is no archive and sets stream their values alone.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CVariant.h"

namespace PARI {

class IParameterArchive {
public:
    using Finder = IParameterArchive* (*)();

    virtual ~IParameterArchive();
    // The value kept for the id, or empty.
    virtual MMU::CRcPtrConst<CVariant> getValue(std::int32_t id) = 0;
    virtual void setValue(std::int32_t id, const CVariant* value) = 0;
    virtual void clearValue(std::int32_t id) = 0;
    // Writes what changed to the device.
    virtual void synchronizeEEProm() = 0;
    // Takes the values of the store's backup copy as they are now, as after a restore put
    // another copy in place, and writes them to the device; false (the values kept) when the
    // copy cannot be read. Nothing to take: true.
    virtual bool takeBackup() { return true; }

    // Null removes the finder.
    static void setFinder(Finder finder);
    // The archive, or none.
    static IParameterArchive* find();
};

}  // namespace PARI
