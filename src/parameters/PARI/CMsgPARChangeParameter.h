// The request to change one parameter: it carries a parameter of the id whose effective value
// (TEMP with fall-back) is the wanted value, and reaches only the receivers subscribed to that
// id, which are the public parameter sets holding it. Any package, the user interface, scripts
// and the PC links send it; nothing answers it but the announcement that follows.
//
//     PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender requests;   // on a worker thread
//     requests.sendLong(307, 900);                  // a parameter whose DEFAULT is 900
//     requests.sendIncrement(307, 10);              // from the last announced value, clamped
#pragma once

#include <cstdint>

#include "parameters/PARI/TParameterMessage.h"

namespace PARI {

class IParameterSet;

class CMsgPARChangeParameter : public TParameterMessage<CMsgPARChangeParameter> {
    QEL_MESSAGE_CLASS(CMsgPARChangeParameter);

public:
    class CMsgPARChangeParameterSender;
    using CMsgPARChangeParameterReceiver = TParameterReceiver<CMsgPARChangeParameter>;

    static constexpr std::uint32_t kPoolSize = 256;

    CMsgPARChangeParameter() = default;
    explicit CMsgPARChangeParameter(const CParameter* parameter) : TParameterMessage(parameter) {}

    static CParamReceiverTable& getReceiverTable();
};

class CMsgPARChangeParameter::CMsgPARChangeParameterSender : public MSGI::TMsgSender<CMsgPARChangeParameter> {
public:
    // One request with a clone of the parameter (empty is a failed check); true when a
    // receiver took it.
    bool send(const MMU::CRcPtr<CParameter>& parameter);
    bool send(const MMU::CRcPtrConst<CParameter>& parameter);
    // One request per member; true when every one was taken.
    bool sendSet(const IParameterSet& set);
    // A new parameter of the id whose only value is the given one, as DEFAULT.
    bool sendBool(std::int32_t id, bool value);
    bool sendLong(std::int32_t id, std::int32_t value);
    bool sendFloat(std::int32_t id, float value);
    // The last announced parameter of the id with its effective value plus the step (as long
    // or float), clamped into its MIN and MAX when it has both, as TEMP; nothing when the id
    // was never announced or its value is not a number.
    void sendIncrement(std::int32_t id, std::int32_t step);
    void sendFloatIncrement(std::int32_t id, float step);

private:
    bool sendValue(std::int32_t id, CVariant* value);
    template <class Step>
    void sendStep(std::int32_t id, Step step);
};

}  // namespace PARI
