/*
 * Keeps the window thread's holder in one process-wide slot, filled by setInstance and emptied by
 * endInstance. Between the two, getInstance insists on a holder while findInstance may return
 * null.
 */
#include "framework/THMI/IWinThread.h"

#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/CInstanceSlot.h"

namespace THMI {

namespace {

UTIL::CInstanceSlot<IWinThread> s_holder;

}  // namespace

IWinThread::~IWinThread() = default;

void IWinThread::setInstance(IWinThread* holder)
{
    s_holder.set(holder);
}

IWinThread& IWinThread::getInstance()
{
    IWinThread* holder = s_holder.get();
    QEL_ASSERT(holder != nullptr);
    return *holder;
}

IWinThread* IWinThread::findInstance()
{
    return s_holder.get();
}

void IWinThread::endInstance()
{
    IWinThread* holder = s_holder.get();
    QEL_ASSERT(holder != nullptr);
    // The thread ends while the holder is still installed and alive.
    holder->endWindowThread();
    delete s_holder.take();
}

}  // namespace THMI
