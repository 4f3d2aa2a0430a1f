#include "framework/THMI/IWinThread.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace THMI {

namespace {

std::atomic<IWinThread*> s_holder{nullptr};

}  // namespace

IWinThread::~IWinThread() = default;

void IWinThread::setInstance(IWinThread* holder)
{
    QEL_ASSERT(holder != nullptr);
    IWinThread* none = nullptr;
    QEL_ASSERT(s_holder.compare_exchange_strong(none, holder));
}

IWinThread& IWinThread::getInstance()
{
    IWinThread* holder = s_holder.load();
    QEL_ASSERT(holder != nullptr);
    return *holder;
}

IWinThread* IWinThread::findInstance()
{
    return s_holder.load();
}

void IWinThread::endInstance()
{
    IWinThread* holder = s_holder.load();
    QEL_ASSERT(holder != nullptr);
    holder->endWindowThread();
    s_holder.store(nullptr);
    delete holder;
}

}  // namespace THMI
