// The record of an abort that ended the last run, as an installable provider. The system
// manager's start banner reports a recorded abort once and then clears it. Nothing in this
// system installs a provider, so the banner's abort line stays silent.
#pragma once

#include <cstdint>

namespace SYM {

class IAbortInfo {
public:
    virtual ~IAbortInfo();
    // The code address of the abort.
    virtual std::uint32_t getAbortAddress() = 0;
    virtual bool isAbortRecorded() = 0;
    virtual void clearAbortRecord() = 0;

    // Installs the provider (null removes it); it is not owned.
    static void setAbortRecordProvider(IAbortInfo* provider);
    // 0 without a provider.
    static std::uint32_t getLastAbortAddress();
    // False without a provider.
    static bool isLastAbortRecorded();
    // Nothing without a provider.
    static void clearLastAbortRecord();
};

}  // namespace SYM
