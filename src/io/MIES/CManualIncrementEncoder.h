// The two manual increment encoders (codes 1 and 2): each turns the simulated encoder turns of
// the application bus for its own code into CMsgMIEEncoderValueChanged (the turn as Delta, 96
// ticks per rotation); turns of other codes are ignored.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "messaging/MSBI/TListeningBusClient.h"
#include "messaging/MSBI/TListeningClientsMGR.h"

namespace MIES {

struct evMIESPrepareTerminate : OXF::OMEventOf<16201> {
    QEL_DECLARE_POOL(evMIESPrepareTerminate);
};
struct evMIESTerminate : OXF::OMEventOf<16202> {
    QEL_DECLARE_POOL(evMIESTerminate);
};

class CManualIncrementEncoder : public MSBI::TListeningBusClient<evMIESPrepareTerminate, evMIESTerminate>,
                                public MIEI::IManualIncrementEncoder {
public:
    CManualIncrementEncoder(OXF::OMThread* thread, std::uint16_t encoderCode);

    std::string getName() const override { return "MIES::CManualIncrementEncoder"; }
    std::uint16_t getEncoderCode() const { return m_encoderCode; }
    void onMsgSimEncoderValueChanged(const MSBI::CMsgSimEncoderValueChanged& turn) override;

private:
    std::uint16_t m_encoderCode;
    MIEI::CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedSender m_sender;
};

class CManualIncrementEncoderMGR
    : public MSBI::TListeningClientsMGR<MIEI::IManualIncrementEncoderMGR, CManualIncrementEncoder> {
public:
    CManualIncrementEncoderMGR() : TListeningClientsMGR("MIES") {}

    MIEI::IManualIncrementEncoder* getEncoder(std::uint16_t encoderCode) override;

private:
    void createClients() override;
};

}  // namespace MIES
