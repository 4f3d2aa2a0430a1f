// The bus messages of service and production tests: a test command from the service screens
// (kind 7), the test's response (kind 8), the user's confirmation (kind 34) and the status of
// a production test (kind 33). Kinds 7, 8 and 34 have typed twins on the message channels.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSBI/BusMessage.h"

namespace MSBI {

class CMsgSrcCommand : public IMsg {
    QEL_BUS_MESSAGE(MsgSrcCommand);

public:
    enum ECommand : std::int32_t { eStart = 0, eStep = 1, eStop = 2 };

    explicit CMsgSrcCommand(std::int32_t command) : m_command(command) {}
    std::int32_t getCommand() const { return m_command; }
    void writeFields(std::string& text) const override;

private:
    std::int32_t m_command;
};

class CMsgSrcResponse : public IMsg {
    QEL_BUS_MESSAGE(MsgSrcResponse);

public:
    enum EResponse : std::int32_t {
        eTestNotYetStarted = 0,
        eTestRunning = 1,
        eTestStepping = 2,
        eTestPassed = 3,
        eTestFailed = 4
    };

    explicit CMsgSrcResponse(std::int32_t response) : m_response(response) {}
    std::int32_t getResponse() const { return m_response; }
    void writeFields(std::string& text) const override;

private:
    std::int32_t m_response;
};

class CMsgSrcUserConfirmed : public IMsg {
    QEL_BUS_MESSAGE(MsgSrcUserConfirmed);

public:
    enum EConfirmation : std::int32_t { eConfirmedOK = 0, eConfirmedCancelled = 1 };

    explicit CMsgSrcUserConfirmed(std::int32_t confirmation) : m_confirmation(confirmation) {}
    std::int32_t getConfirmation() const { return m_confirmation; }
    void writeFields(std::string& text) const override;

private:
    std::int32_t m_confirmation;
};

class CMsgPTStatus : public IMsg {
    QEL_BUS_MESSAGE(MsgPTStatus);

public:
    enum EStatus : std::int32_t { eStatusNotYetDone = 0, eStatusPassed = 1, eStatusFailed = 2 };

    // The test is a sub-mode number.
    CMsgPTStatus(std::int32_t test, bool enabled, std::int32_t status)
        : m_test(test), m_enabled(enabled), m_status(status)
    {
    }
    std::int32_t getTest() const { return m_test; }
    bool isEnabled() const { return m_enabled; }
    std::int32_t getStatus() const { return m_status; }
    void writeFields(std::string& text) const override;

private:
    std::int32_t m_test;
    bool m_enabled;
    std::int32_t m_status;
};

}  // namespace MSBI
