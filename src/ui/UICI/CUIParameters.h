// The parameter-adapter set of a sub-application or a window: one value model per machine
// parameter (CUIParamAdapter), made on demand and fed with the parameter's announcements. The
// set keeps its adapters without counting them: an adapter lives while widgets hold it and
// leaves the set (which stops listening to its id) when it goes; destroying the set first
// leaves the adapters on their last values. It sends the adapters' change requests, and offers
// the actions that save the parameter settings and clear the TEMP layer.
//
// Window thread: made there (its receiver gets the announcements there), used only there.
#pragma once

#include <cstdint>
#include <map>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UICI/IUIAction.h"

namespace UICI {

class CUIParamAdapter;

class CUIParameters : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                      public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    class CActionSaveSettings : public IUIAction, public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
    public:
        using IUIAction::execute;
        // One save request; the value is ignored.
        void execute(float value) override;
    };

    class CActionClearSettings : public PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerSender, public IUIAction {
    public:
        using IUIAction::execute;
        // A request to clear layer 2 (TEMP); the value is ignored.
        void execute(float value) override;
    };

    CUIParameters();
    // Tells every adapter it has no owner any more (they are not deleted) and lets the actions go.
    ~CUIParameters() override;
    CUIParameters(const CUIParameters&) = delete;
    CUIParameters& operator=(const CUIParameters&) = delete;

    // The adapter of the id: the one in the set, else a new one that gets the last announced
    // value (none when there was none). The caller takes its own reference.
    CUIParamAdapter* getParamAdapter(std::int32_t id);
    // From an adapter that goes: the set stops listening to its id and forgets it.
    void removeParamAdapter(CUIParamAdapter* adapter);
    // The last announced parameter of the id (empty when none).
    MMU::CRcPtrConst<PARI::CParameter> readParameter(std::int32_t id) const;

    // Made on the first call; the set keeps one reference.
    CActionClearSettings* getClearSettingsAction();
    CActionSaveSettings* getSaveSettingsAction();

    // An announcement that changes nothing the adapter shows (effective value, DEFAULT, minimum
    // and maximum) does not reach it.
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    std::size_t getAdapterCount() const { return m_adapters.size(); }

private:
    std::map<std::int32_t, CUIParamAdapter*> m_adapters;
    MMU::CRcPtr<CActionClearSettings> m_clearSettingsAction;
    MMU::CRcPtr<CActionSaveSettings> m_saveSettingsAction;
};

}  // namespace UICI
