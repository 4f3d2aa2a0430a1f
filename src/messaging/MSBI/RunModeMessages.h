// The bus messages around the machine controller's run modes: the system is initialised
// (kind 12, with the welcome text), requests to enter a run mode (kinds 13, 16, 17, 18, 20, 21),
// to shut the system down (kind 22), and whether a run-mode change is allowed now (kind 23).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "messaging/MSBI/BusMessage.h"

namespace MSBI {

// A request for a run mode with a sub-mode; traced as "SubMode: " and the sub-mode's name.
class CSubModeRequest : public IMsg {
public:
    std::int32_t getSubMode() const { return m_subMode; }
    void writeFields(std::string& text) const override;

protected:
    explicit CSubModeRequest(std::int32_t subMode) : m_subMode(subMode) {}

private:
    std::int32_t m_subMode;
};

class CMsgSystemInitialized : public IMsg {
    QEL_BUS_MESSAGE(MsgSystemInitialized);

public:
    explicit CMsgSystemInitialized(std::string text) : m_text(std::move(text)) {}
    // The welcome text.
    const std::string& getText() const { return m_text; }

private:
    std::string m_text;
};

class CMsgEnterInitialMode : public IMsg {
    QEL_BUS_MESSAGE(MsgEnterInitialMode);
};

class CMsgEnterSetupMode : public CSubModeRequest {
    QEL_BUS_MESSAGE(MsgEnterSetupMode);
    explicit CMsgEnterSetupMode(std::int32_t subMode) : CSubModeRequest(subMode) {}
};

class CMsgEnterServiceMode : public CSubModeRequest {
    QEL_BUS_MESSAGE(MsgEnterServiceMode);
    explicit CMsgEnterServiceMode(std::int32_t subMode) : CSubModeRequest(subMode) {}
};

class CMsgEnterProductionTestMode : public CSubModeRequest {
    QEL_BUS_MESSAGE(MsgEnterProductionTestMode);
    explicit CMsgEnterProductionTestMode(std::int32_t subMode) : CSubModeRequest(subMode) {}
};

class CMsgEnterPreviousRunMode : public IMsg {
    QEL_BUS_MESSAGE(MsgEnterPreviousRunMode);
};

class CMsgEnterStitchRegulatorMode : public CSubModeRequest {
    QEL_BUS_MESSAGE(MsgEnterStitchRegulatorMode);
    explicit CMsgEnterStitchRegulatorMode(std::int32_t subMode) : CSubModeRequest(subMode) {}
};

class CMsgTerminateSystem : public IMsg {
    QEL_BUS_MESSAGE(MsgTerminateSystem);
};

class CMsgAllowChangeRunMode : public IMsg {
    QEL_BUS_MESSAGE(MsgAllowChangeRunMode);

public:
    // False while a design is written.
    explicit CMsgAllowChangeRunMode(bool allowed) : m_allowed(allowed) {}
    bool isAllowed() const { return m_allowed; }

private:
    bool m_allowed;
};

}  // namespace MSBI
