/*
 * Decides from the last announced stitch counts and the stored figures whether a service or a
 * lubrication warning is due. check reads both counts, puts service before lubrication, announces
 * the overrun and afterwards clears warning counts that no longer apply. Those counts move the
 * threshold from one start to the next, so each change is stored at once. readConfiguration has to
 * come before check, or the default figures decide.
 */
#include "machine/MAC/CMaintenanceWatchDog.h"

#include "persistence/PLAI/CAccessSynch.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace MAC {

namespace {

// The last announced value of the id (TEMP with fall-back); 0 when none was announced.
std::int32_t announced(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (!PARI::CParameter::hasValueConst(parameter, PARI::CParameter::Temp, true)) return 0;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value->isScalar() ? value->getLong() : 0;
}

std::int32_t wrapped(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

}  // namespace

void CMaintenanceWatchDog::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "LubricationStitchInterval", m_figures.lubricationStitchInterval);
    SERI::stream(context, "LubricationWarningCount", m_figures.lubricationWarningCount);
    SERI::stream(context, "LubricationWarningLimit", m_figures.lubricationWarningLimit);
    SERI::stream(context, "ServiceStitchInterval", m_figures.serviceStitchInterval);
    SERI::stream(context, "ServiceWarningCount", m_figures.serviceWarningCount);
    SERI::stream(context, "ServiceWarningLimit", m_figures.serviceWarningLimit);
}

bool CMaintenanceWatchDog::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(*this);
}

std::int32_t CMaintenanceWatchDog::overThreshold(std::int32_t stitches, std::uint32_t count, std::uint32_t limit,
                                                 std::uint32_t interval)
{
    // With interval 180000 and limit 3, counts 0 to 2 give stage 0 and the threshold 180000; count
    // 3 gives stage 1 and 360000. So 200000 stitches are 20000 over at first and 160000 under
    // after three warnings. A limit of 0 stays at stage 0 and avoids the division.
    const std::uint32_t stage = limit == 0 ? 0 : count / limit;
    return wrapped(static_cast<std::uint32_t>(stitches) - (stage + 1) * interval);
}

void CMaintenanceWatchDog::check()
{
    if (m_done) return;
    m_done = true;
    CFigures& f = m_figures;
    const std::int32_t service = announced(kStitchesSinceMaintenance);
    const std::int32_t lubrication = announced(kStitchesSinceLubrication);

    std::int32_t over = overThreshold(service, f.serviceWarningCount, f.serviceWarningLimit, f.serviceStitchInterval);
    // Distance past the first interval, whatever the stage; this is the number announced.
    const std::int32_t oneInterval = overThreshold(service, 0, 0, f.serviceStitchInterval);
    // Past three intervals service warnings no longer pause. With interval 2000000, count 9 and
    // limit 3 the threshold is 8000000, so 6500000 stitches would be under it; 4500000 over is
    // used instead.
    if (over < 0 && service > wrapped(3 * f.serviceStitchInterval)) over = oneInterval;
    if (over > 0) {
        announce(kStitchesOverMaintenance, oneInterval);
        ++f.serviceWarningCount;
        store();
    } else {
        // Looked at only when no service warning went out, so one check gives at most one warning.
        over = overThreshold(lubrication, f.lubricationWarningCount, f.lubricationWarningLimit,
                             f.lubricationStitchInterval);
        if (over > 0) {
            announce(kStitchesOverLubrication, overThreshold(lubrication, 0, 0, f.lubricationStitchInterval));
            ++f.lubricationWarningCount;
            store();
        }
    }
    // Below one interval, as after a reset of the reference, the count returns to 0 and the next
    // warning comes at the first threshold again.
    if (service < wrapped(f.serviceStitchInterval) && f.serviceWarningCount != 0) {
        f.serviceWarningCount = 0;
        store();
    }
    if (lubrication < wrapped(f.lubricationStitchInterval) && f.lubricationWarningCount != 0) {
        f.lubricationWarningCount = 0;
        store();
    }
}

void CMaintenanceWatchDog::announce(std::int32_t id, std::int32_t value)
{
    send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
}

void CMaintenanceWatchDog::store()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    if (persistence == nullptr) return;
    PLAI::CAccessSynch synch;
    persistence->storeObject(*this, synch);
    // The store works with the local synch object, so the method must not return before it is
    // finished.
    synch.wait();
}

}  // namespace MAC
