/*
 * Holds the node pool as a function-local static, which C++ initialises once even when first calls
 * coincide.
 */
#include "ui/UICSew/PackageObjects.h"

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"
#include "ui/UUII/CUUIWinThread.h"

namespace UICSew {

MMU::CPagedPool& pointNodePool()
{
    static MMU::CPagedPool pool(20);
    return pool;
}

void checkOnWindowThread()
{
    if (UUII::CUUIWinThread* thread = UUII::CUUIWinThread::findInstance()) QEL_ASSERT(thread->isCallingThread());
}

}  // namespace UICSew
