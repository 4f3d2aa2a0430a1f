/*
 * Sends encoder readings out as parameter changes, holding back values equal to the last ones
 * sent. Both the constructor and each timer tick go through publish(), while drive state messages
 * only stop or start the timer. The last position and the two last bits are the shared state that
 * decides whether something is sent.
 */
#include "machine/UMS/CPropagatePosParam.h"

#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "parameters/PARI/CVariant.h"

namespace UMS {

CPropagatePosParam::CPropagatePosParam(CWindowEncoderManager* manager)
    : UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver(NotSubscribed{}),
      m_degrees("Position (deg)", traceChannel(), 0.0f), m_manager(manager)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points != nullptr && points->existsIOPoint("eDI_AbsoluteMachinePosition")) {
        m_absolute = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("eDI_AbsoluteMachinePosition"));
        if (m_absolute != nullptr) {
            m_absolute->startup();
            m_absolute->enable();
        }
    }
    // m_force makes this first pass send even values equal to the members' start values, such as
    // position 0; it must be cleared afterwards or every tick would send everything again.
    publish();
    m_force = false;
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver::subscribe();
}

void CPropagatePosParam::publish()
{
    std::int32_t position = 0;
    // The size test keeps the division below from dividing by zero. With 1000 positions per turn,
    // position 250 gives 90 degrees.
    if (m_manager != nullptr && m_manager->getPosition(position) && (position != m_position || m_force) &&
        m_manager->getEncoderSize() != 0) {
        const double degrees = static_cast<double>(position) / m_manager->getEncoderSize() * 360.0;
        m_degrees.set(static_cast<float>(degrees));
        send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kPositionId, new PARI::CVariant(static_cast<float>(degrees)))));
        m_position = position;
    }
    std::int32_t value = 0;
    if (m_absolute != nullptr && m_absolute->getValue(value)) {
        // Higher bits are ignored: a value of 6 leaves 2, so the first bit is sent as false and
        // the second as true.
        const std::int32_t bits = value & 3;
        publishBit(kBit0Id, bits == 1 || bits == 3, m_bit0);
        publishBit(kBit1Id, bits == 2 || bits == 3, m_bit1);
    }
}

void CPropagatePosParam::publishBit(std::int32_t id, bool value, bool& last)
{
    if (value == last && !m_force) return;
    send(MMU::CRcPtr<PARI::CParameter>(
        new PARI::CParameter(id, new PARI::CVariant(value), new PARI::CVariant(false), new PARI::CVariant(true))));
    last = value;
}

void CPropagatePosParam::receive(const MSGI::CMsgTimer&)
{
    publish();
}

void CPropagatePosParam::receive(const UMSI::CMsgUMSDriveState& state)
{
    if (state.getState() == 1) {
        stop();
    } else if (!isRunning()) {
        // Repeated states other than 1 leave a running timer alone, so they do not restart its
        // period.
        startPeriodic(kPeriodMs);
    }
}

}  // namespace UMS
