// The data exchange's link to the application bus and to the typed channels of the
// parameters and the embroidery module, on the data exchange's thread. Commands change
// parameters through it, subscribe to their changes and hand designs to the embroidery side;
// it forwards the changes of the subscribed parameters (those holding a value) to the
// service's parameter observer, and the embroidery module's running flag to the service. Its
// bus handler "ADX" accepts no bus message.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "messaging/MSBI/CMsgBusClient.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParamIdKeySet.h"

namespace FSAI {
class IReader;
}
namespace PARI {
class IParamObserver;
}
namespace PCC {
class CCatalogEntry;
}

namespace ADX {

class CService;

class CADXMsgBusClient : public MSBI::CMsgBusClient,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                         public EBYI::CMsgEBYRunningIsAllowed::CMsgEBYRunningIsAllowedReceiver {
public:
    // Built on the thread it receives on.
    explicit CADXMsgBusClient(OXF::OMThread* thread);
    ~CADXMsgBusClient() override;

    std::string getName() const override { return "ADX"; }

    void setParamObserver(PARI::IParamObserver* observer) { m_paramObserver = observer; }
    void setService(CService* service) { m_service = service; }

    // False, with an Error, for an id outside the parameter table (0 to 706).
    bool subscribeParameter(std::int32_t id);
    void unsubscribeParameter(std::int32_t id);
    bool isSubscribed(std::int32_t id) const;
    // A change request of the id to the value the text gives for the parameter's type: bool
    // only for exactly "true", long and float the leading decimal number (0 without one), a
    // string as it is. Nothing is sent for another type or an id the catalogue does not know.
    void changeParameter(std::int32_t id, const std::string& text);
    // Hands the design to the embroidery screens on the bus.
    void stitchOut(const MMU::CRcPtr<FSAI::IReader>& stitchData, const MMU::CRcPtrConst<PCC::CCatalogEntry>& layerData);

    // The value a change request of the id would carry, or none.
    static PARI::CVariant* valueFromText(std::int32_t id, const std::string& text);

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const EBYI::CMsgEBYRunningIsAllowed& message) override;

private:
    PARI::CParamIdKeySet m_subscribedIds;
    PARI::IParamObserver* m_paramObserver = nullptr;
    CService* m_service = nullptr;
};

}  // namespace ADX
