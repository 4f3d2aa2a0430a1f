/*
 * Builds at most one run control at a time, picks its class by the type number and remembers the
 * thread it was built for. Finding and releasing compare that remembered thread with the one
 * passed in. A control of any type has to be released before getControl can build another.
 */
#include "machine/USC/CUpperShaftControlMGR.h"

#include <mutex>

#include "framework/OXF/OMMainThread.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/CUpperShaftControlEMC.h"
#include "machine/USC/CUpperShaftControlKMT.h"
#include "machine/USC/CUpperShaftControlPennaro.h"
#include "machine/USC/CUpperShaftControlSWC.h"

namespace USC {

namespace {

std::mutex& managerLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

CUpperShaftControlMGR::~CUpperShaftControlMGR()
{
    USCI::IUpperShaftControlMGR::clearInstance(this);
}

USCI::IUpperShaftControl* CUpperShaftControlMGR::getControl(std::int32_t type, OXF::OMThread* thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::OMMainThread::instance(false));
    // The test for an existing control and the creation form one step under this lock, so two
    // threads asking together cannot both build one.
    std::lock_guard<std::mutex> hold(managerLock());
    if (m_control) return nullptr;
    switch (type) {
    case USCI::eStitchPattern: m_control = std::make_unique<CUpperShaftControlSWC>(thread); break;
    case USCI::eEmbroidery: m_control = std::make_unique<CUpperShaftControlEMC>(thread); break;
    case USCI::eStitchRegulator: m_control = std::make_unique<CUpperShaftControlKMT>(thread); break;
    case USCI::ePaintAccessory: m_control = std::make_unique<CUpperShaftControlPennaro>(thread); break;
    default: return nullptr;
    }
    // Set after construction; an unknown type has already returned and leaves both fields
    // untouched.
    m_thread = thread;
    return m_control.get();
}

USCI::IUpperShaftControl* CUpperShaftControlMGR::findControl(OXF::OMThread* thread)
{
    return thread != nullptr && thread == m_thread ? m_control.get() : nullptr;
}

bool CUpperShaftControlMGR::releaseControl(OXF::OMThread* thread)
{
    if (thread == nullptr || thread != m_thread) return false;
    const bool had = m_control != nullptr;
    m_control.reset();
    // Clearing the thread makes a second release fail the first test and return false.
    m_thread = nullptr;
    return had;
}

void CUpperShaftControlMGR::endOfProcess()
{
    m_control.reset();
    m_thread = nullptr;
    CUpperShaftControl::deleteParameterSet();
}

}  // namespace USC
