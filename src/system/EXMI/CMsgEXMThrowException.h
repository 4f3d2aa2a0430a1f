// The typed message that raises an exception of any kind code: scripts and the message gateway
// create it by name ("ID", "Severity", "Info"); no package sends or receives it. Each dispatch
// raises a CQEL_Info with the message's code, severity and text on the dispatching thread, then
// delivers the message as every message is delivered. A message from outside the process cannot
// raise a fatal exception: its fatal severity is raised as an error.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace EXMI {

class CMsgEXMThrowException : public MSGI::TMessage<CMsgEXMThrowException> {
    QEL_MESSAGE(CMsgEXMThrowException);

    CMsgEXMThrowException() = default;
    CMsgEXMThrowException(std::int32_t id, std::int32_t severity, const std::string& info)
        : m_id(id), m_info(info), m_severity(severity)
    {
    }

    std::int32_t getId() const { return m_id; }
    std::string getInfo() const { return m_info; }
    std::int32_t getSeverity() const { return m_severity; }

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "ID", m_id);
        SERI::stream(c, "Severity", m_severity);
        SERI::stream(c, "Info", m_info);
    }

    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

private:
    std::int32_t m_id = 0;
    std::string m_info;
    std::int32_t m_severity = 0;
};

}  // namespace EXMI
