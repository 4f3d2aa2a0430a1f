// The announcement of a parameter's current values: the public sets send one after every
// change, clear and reset they apply and for every member when they start; packages that
// publish measured or computed values send it too. It reaches only the receivers subscribed to
// its id. The class keeps, per id, the last parameter delivered, so that any code can read the
// current values of a parameter at any time without waiting for the next change.
//
//     class CSpeedView : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
//         CSpeedView() { subscribe(307, true); }
//         void receive(const PARI::CMsgPARParameterChanged& m) override { show(*m.getParameter()); }
//     };
//     MMU::CRcPtrConst<PARI::CParameter> now = PARI::CMsgPARParameterChanged::getLastParameter(307);
#pragma once

#include <cstdint>

#include "parameters/PARI/TParameterMessage.h"

namespace PARI {

class IParameterSet;

class CMsgPARParameterChanged : public TParameterMessage<CMsgPARParameterChanged> {
    QEL_MESSAGE_CLASS(CMsgPARParameterChanged);

public:
    class CMsgPARParameterChangedSender;
    using CMsgPARParameterChangedReceiver = TParameterReceiver<CMsgPARParameterChanged>;

    static constexpr std::uint32_t kPoolSize = 256;

    CMsgPARParameterChanged() = default;
    explicit CMsgPARParameterChanged(const CParameter* parameter) : TParameterMessage(parameter) {}

    // Keeps the parameter as the last one of its id, then delivers it to the id's receivers.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // As the request's text, then " Default=", " Min=" and " Max=" for the values it has.
    void writeTraceText(BTI::ITypedWriter& writer) override;

    static CParamReceiverTable& getReceiverTable();
    // The parameter last delivered for the id (a snapshot shared by all readers; never change
    // it); empty when none was, and for ids outside 0 to 706.
    static MMU::CRcPtrConst<CParameter> getLastParameter(std::int32_t id);
    // For tests: forgets every last parameter.
    static void resetLastParameters();
};

class CMsgPARParameterChanged::CMsgPARParameterChangedSender : public MSGI::TMsgSender<CMsgPARParameterChanged> {
public:
    // One announcement with a clone of the parameter (empty is a failed check); the serial.
    std::uint32_t send(const MMU::CRcPtr<CParameter>& parameter);
    std::uint32_t send(const MMU::CRcPtrConst<CParameter>& parameter);
    // One announcement per member, in id order.
    void sendSet(const IParameterSet& set);
};

}  // namespace PARI
