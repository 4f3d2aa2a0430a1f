// Actions on the parameter settings as a whole, kept as things of an application: create
// takes a reference to the action, connect fails (with a FatalError line on "UICUtil") without
// the message bus, terminate gives the reference back.
//   CUIActionParamClearSettings       clears a layer (1 USER, 2 TEMP) of every parameter
//   CUIActionParamResetAllToFactory   resets the parameters of a scope (8 sewing, 4 embroidery,
//                                     16 thread tension, 12 both main groups); for 8 and 12 it
//                                     also tells the sewing side on the bus to reset its
//                                     stitch settings
// The execute value is ignored. Window thread.
#pragma once

#include <cstdint>

#include "parameters/PARI/IAppScope.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICUtil {

class CUIActionParamSettings : public UICI::IUIAction, public UICI::IUIThing {
public:
    bool create() override;
    bool connect() override;
    void terminate() override;
};

class CUIActionParamClearSettings : public CUIActionParamSettings,
                                    public PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerSender {
public:
    explicit CUIActionParamClearSettings(std::int32_t layer) : m_layer(layer) {}

    using IUIAction::execute;
    void execute(float) override;
    std::int32_t getLayer() const { return m_layer; }

private:
    std::int32_t m_layer;
};

class CUIActionParamResetAllToFactory : public CUIActionParamSettings,
                                        public PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactorySender,
                                        public PARI::IAppScope {
public:
    explicit CUIActionParamResetAllToFactory(std::int32_t scope) : m_scope(scope) {}

    using IUIAction::execute;
    void execute(float) override;

    std::int32_t getAppScope() const override { return m_scope; }
    void setAppScope(std::int32_t scope) override { m_scope = scope; }

private:
    std::int32_t m_scope;
};

}  // namespace UICUtil
