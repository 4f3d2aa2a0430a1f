/*
 * Both encoder objects listen for the same simulated message, and each passes on just the turns
 * with its own code. A turn with code 2 is therefore dropped by the first object and sent once by
 * the second, and one with code 3 by neither.
 */
#include "io/MIES/CManualIncrementEncoder.h"

#include "messaging/MSBI/SimulatorMessages.h"

namespace MIES {

QEL_DEFINE_POOL(evMIESPrepareTerminate, 8);
QEL_DEFINE_POOL(evMIESTerminate, 8);

CManualIncrementEncoder::CManualIncrementEncoder(OXF::OMThread* thread, std::uint16_t encoderCode)
    : TListeningBusClient(thread, {MSBI::kMsgSimEncoderValueChanged}), m_encoderCode(encoderCode)
{
}

void CManualIncrementEncoder::onMsgSimEncoderValueChanged(const MSBI::CMsgSimEncoderValueChanged& turn)
{
    if (turn.getEncoder() != m_encoderCode) return;
    m_sender.send(m_encoderCode, turn.getValue(), MIEI::CMsgMIEEncoderValueChanged::kTicksPerRotation);
}

void CManualIncrementEncoderMGR::createClients()
{
    for (std::uint16_t code : {1, 2}) addClient(new CManualIncrementEncoder(getThread(), code));
}

// Null for a code without an encoder, such as 3, and while no clients have been created.
MIEI::IManualIncrementEncoder* CManualIncrementEncoderMGR::getEncoder(std::uint16_t encoderCode)
{
    for (CManualIncrementEncoder* encoder : clients()) {
        if (encoder->getEncoderCode() == encoderCode) return encoder;
    }
    return nullptr;
}

}  // namespace MIES
