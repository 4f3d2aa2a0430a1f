#include "framework/OXF/NTThread.h"

#include "framework/OXF/OXF.h"

namespace OXF {

namespace {

void endOwnThread(OMOSThreadHandle handle)
{
    // The thread ends when its entry returns; its handle goes to the handle closer.
    closeHandleLater(std::move(handle));
}

void endOtherThread(OMOSThreadHandle handle)
{
    // A thread is never killed from outside: one that has not started ends without running,
    // one that runs goes on until its entry returns.
    handle.cancelStart();
}

}  // namespace

NTThread::NTThread(OMOSThreadEntry entry, void* parameter, const char* name, std::uint32_t stackSize)
    : handle_(host::createSuspendedThread(
          [entry, parameter]() -> std::uint32_t {
              entry(parameter);
              return 0;
          },
          name ? name : "", stackSize)),
      id_(handle_.id())
{
}

NTThread::NTThread(OMOSThreadId osThreadId) : handle_(host::ThreadHandle::current()), wrapped_(true)
{
    id_ = osThreadId != 0 ? osThreadId : handle_.id();
}

NTThread::~NTThread()
{
    if (wrapped_ || !endOnDestroy_.load()) return;
    OMOSEndFunction end = nullptr;
    OMOSThreadHandle argument;
    getEndFunction(end, argument, isCurrentThread());
    end(std::move(argument));
}

std::uint32_t NTThread::getAffinity()
{
    return handle_.affinity();
}

OMOSThreadId NTThread::getHandle(OMOSThreadHandle& handle)
{
    handle = handle_;
    return id_;
}

OMOSThreadId NTThread::getId()
{
    return id_;
}

void NTThread::getEndFunction(OMOSEndFunction& function, OMOSThreadHandle& argument, bool fromOwnThread)
{
    function = fromOwnThread ? endOwnThread : endOtherThread;
    argument = handle_;
}

void NTThread::resume()
{
    // The thread may run to its end and delete this object before resume returns: resume
    // through a copy of the handle.
    host::ThreadHandle handle = handle_;
    handle.resume();
}

void NTThread::setAffinity(std::uint32_t mask)
{
    handle_.setAffinity(mask);
}

void NTThread::setEndOnDestroy(bool endOnDestroy)
{
    endOnDestroy_.store(endOnDestroy);
}

void NTThread::setPriority(std::int32_t priority)
{
    handle_.setPriority(priority);
}

void NTThread::start()
{
    resume();
}

void NTThread::suspend()
{
    handle_.suspend();
}

}  // namespace OXF
