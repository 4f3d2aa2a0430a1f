#include "io/MIES/CManualIncrementEncoder.h"

#include "framework/TCSI/Assertion.h"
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

CManualIncrementEncoderMGR::CManualIncrementEncoderMGR()
{
    setSubSystemInfo("MIES", 1, 2, 3);
}

CManualIncrementEncoderMGR::~CManualIncrementEncoderMGR() = default;

void CManualIncrementEncoderMGR::doCreateSubSystem()
{
    for (std::uint16_t code : {1, 2}) m_encoders.push_back(new CManualIncrementEncoder(getThread(), code));
}

bool CManualIncrementEncoderMGR::doResolveRelations()
{
    return MSBI::isBusRunning();
}

void CManualIncrementEncoderMGR::doInitialize(TokenPtr token)
{
    for (CManualIncrementEncoder* encoder : m_encoders) {
        if (!encoder->startBehavior()) token->fail();
    }
}

void CManualIncrementEncoderMGR::doPrepareTerminate(TokenPtr)
{
    for (CManualIncrementEncoder* encoder : m_encoders) encoder->sendOrFail(new evMIESPrepareTerminate);
}

void CManualIncrementEncoderMGR::doTerminate()
{
    for (CManualIncrementEncoder* encoder : m_encoders) encoder->sendOrFail(new evMIESTerminate);
    m_encoders.clear();
}

MIEI::IManualIncrementEncoder* CManualIncrementEncoderMGR::getEncoder(std::uint16_t encoderCode)
{
    for (CManualIncrementEncoder* encoder : m_encoders) {
        if (encoder->getEncoderCode() == encoderCode) return encoder;
    }
    return nullptr;
}

}  // namespace MIES
