// The production-test protocol: a test is started, stepped and stopped by CMsgSRCTestCommand,
// reports its progress with CMsgSRCTestResponse (the class keeps the last response, 0 "Not yet
// started" before the first) and gets the operator's confirmation of a step with
// CMsgSRCTestUserConfirmed. Each traces its value by name when sent; a value outside its table
// traces as its number. The production-test controller's manager and the callback through
// which it tells the machine controller's start-up which mode to start in.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/TManagerInterface.h"

namespace SRCI {

// The shape of the three messages: one value with a name table.
template <class Self>
class TTestValueMessage : public MSGI::TMessage<Self> {
public:
    TTestValueMessage() = default;
    explicit TTestValueMessage(std::int32_t value) : m_value(value) {}
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, Self::kAttribute, m_value); }
    void writeTraceText(BTI::ITypedWriter& writer) override
    {
        const char* name = Self::nameOf(m_value);
        writer.writeString(name != nullptr ? std::string(name) : std::to_string(m_value));
    }

protected:
    std::int32_t m_value = 0;
};

class CMsgSRCTestCommand : public TTestValueMessage<CMsgSRCTestCommand> {
    QEL_MESSAGE(CMsgSRCTestCommand);
    using TTestValueMessage::TTestValueMessage;

    enum ECommand : std::int32_t { eStart = 0, eStep = 1, eStop = 2 };
    static constexpr const char* kAttribute = "Command";
    static const char* nameOf(std::int32_t command);

    std::int32_t getCommand() const { return m_value; }
};

class CMsgSRCTestResponse : public TTestValueMessage<CMsgSRCTestResponse> {
    QEL_MESSAGE(CMsgSRCTestResponse);
    using TTestValueMessage::TTestValueMessage;

    enum EResponse : std::int32_t { eNotYetStarted = 0, eRunning = 1, eStepping = 2, ePassed = 3, eFailed = 4 };
    static constexpr const char* kAttribute = "Response";
    static const char* nameOf(std::int32_t response);

    std::int32_t getResponse() const { return m_value; }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    static std::int32_t getLastResponse() { return s_last.get(); }

private:
    static inline MSGI::TValueCache<CMsgSRCTestResponse, std::int32_t> s_last{eNotYetStarted};
};

class CMsgSRCTestUserConfirmed : public TTestValueMessage<CMsgSRCTestUserConfirmed> {
    QEL_MESSAGE(CMsgSRCTestUserConfirmed);
    using TTestValueMessage::TTestValueMessage;

    enum EConfirmation : std::int32_t { eOK = 0, eCancelled = 1 };
    static constexpr const char* kAttribute = "Confirmation";
    static const char* nameOf(std::int32_t confirmation);

    std::int32_t getConfirmation() const { return m_value; }
};

// Waits until the last response is "Response", by the TimeoutMs rule.
class CCmdSRCCheckTestResponse
    : public CMDI::TCmd<CCmdSRCCheckTestResponse, CMDI::TMessageWaitCmd<CMsgSRCTestResponse>> {
    QEL_COMMAND(CCmdSRCCheckTestResponse);

    CCmdSRCCheckTestResponse() { m_timeoutMs = 1; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "Response", m_response);
    }

private:
    bool isFulfilled() override { return CMsgSRCTestResponse::getLastResponse() == m_response; }
    bool matches(const CMsgSRCTestResponse& message) override { return message.getResponse() == m_response; }

    std::int32_t m_response = CMsgSRCTestResponse::eRunning;
};

// Implemented by the machine controller's start-up investigator.
class IPTCPreferredModeCB {
public:
    virtual ~IPTCPreferredModeCB() = default;
    // Production test wanted (non-zero) or not, in the sub mode and run mode given.
    virtual void setPreferredMode(std::int32_t wanted, std::int32_t subMode, std::int32_t runMode) = 0;
};

class IProductionTestController {
public:
    virtual ~IProductionTestController() = default;
    // Answers through the callback's setPreferredMode.
    virtual void requestPreferredMode(IPTCPreferredModeCB* callback) = 0;
};

// The production-test controller's manager ("SRC"); none is installed in this system.
class ISRCMGR : public SYMI::TManagerInterface<ISRCMGR> {
public:
    static constexpr const char* code = "SRC";

    virtual IProductionTestController* getProductionTestController() = 0;
};

}  // namespace SRCI
