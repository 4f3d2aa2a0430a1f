// Switches logging into named files on or off ("Enable"): the flag that the users of log
// streams consult before they log (CTraceChannel::isLogging). Lines are collected either way.
#pragma once

#include "messaging/MSGI/MessageClass.h"

namespace TCS {

class CMsgTCSEnableLogToFile : public MSGI::TMessage<CMsgTCSEnableLogToFile> {
    QEL_MESSAGE(CMsgTCSEnableLogToFile);

    CMsgTCSEnableLogToFile() = default;
    explicit CMsgTCSEnableLogToFile(bool enable) : m_enable(enable) {}

    bool getEnable() const { return m_enable; }

    void serialize(SERI::ISerContext& context) override;

private:
    bool m_enable = false;
};

}  // namespace TCS
