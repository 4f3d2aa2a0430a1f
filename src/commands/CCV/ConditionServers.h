// The condition servers of the package: objects that compute the state of condition items and
// report it with CMsgCCVConditionItemStateChanged (a repeated state reaches nobody).
// CParamServer follows a boolean parameter that must have an expected value (optionally
// reporting a violation only after a delay), and asks the parameter's owner to bring it back
// when its item is announced violated. CTestConditionServer follows a text parameter that
// must differ from a given text.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace CCV {

class CConditionServer : public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    virtual ~CConditionServer();

protected:
    void report(std::int32_t item, bool fulfilled, bool needsUserConfirmation);
};

class CParamServer : public CConditionServer,
                     public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                     public MSGI::CMsgTimer::CMsgTimerReceiver,
                     public CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedReceiver,
                     public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    // Subscribes to the parameter and reports the item's state now.
    CParamServer(std::int32_t parameterId, bool expected, std::int32_t item, std::uint32_t delayMs);

    // The parameter has a value and its boolean is the expected one.
    bool matches() const;

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const CCVI::CMsgCCVConditionItemViolated& message) override;

private:
    std::int32_t m_item;
    std::uint32_t m_delayMs;
    bool m_timerPending = false;
    std::int32_t m_parameterId;
    bool m_expected;
};

class CTestConditionServer : public CConditionServer, public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    CTestConditionServer(std::int32_t parameterId, std::int32_t item, std::string text);

    // The parameter has a text value other than the server's text.
    bool differs() const;

    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    std::int32_t m_item;
    std::int32_t m_parameterId;
    std::string m_text;
};

}  // namespace CCV
