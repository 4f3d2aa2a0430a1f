/*
 * Forwards the static abort calls to the installed provider through one atomic pointer, with a
 * neutral result when there is none.
 */
#include "system/SYM/IAbortInfo.h"

#include <atomic>

namespace SYM {

namespace {
constinit std::atomic<IAbortInfo*> g_provider{nullptr};
}

IAbortInfo::~IAbortInfo() = default;

void IAbortInfo::setAbortRecordProvider(IAbortInfo* provider)
{
    g_provider.store(provider);
}

std::uint32_t IAbortInfo::getLastAbortAddress()
{
    // Loaded once, so that the null test and the call use the same provider even if another thread
    // swaps it in between.
    IAbortInfo* provider = g_provider.load();
    return provider ? provider->getAbortAddress() : 0;
}

bool IAbortInfo::isLastAbortRecorded()
{
    IAbortInfo* provider = g_provider.load();
    return provider && provider->isAbortRecorded();
}

void IAbortInfo::clearLastAbortRecord()
{
    if (IAbortInfo* provider = g_provider.load()) provider->clearAbortRecord();
}

}  // namespace SYM
