// Switches of the drive's own observers: the hammer mode and the over-current observation.
#pragma once

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

// Forbid true forbids the drive's hammer mode, false allows it again.
class CMsgUMSHammerForbid : public MSGI::TMessage<CMsgUMSHammerForbid> {
    QEL_MESSAGE(CMsgUMSHammerForbid);

    CMsgUMSHammerForbid() = default;
    explicit CMsgUMSHammerForbid(bool forbid) : m_forbid(forbid) {}
    bool getForbid() const { return m_forbid; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Forbid", m_forbid); }

private:
    bool m_forbid = false;
};

// Restarts the current observer's timer with the period that Start chooses.
class CMsgUMSOverCurrentControl : public MSGI::TMessage<CMsgUMSOverCurrentControl> {
    QEL_MESSAGE(CMsgUMSOverCurrentControl);

    CMsgUMSOverCurrentControl() = default;
    explicit CMsgUMSOverCurrentControl(bool start) : m_start(start) {}
    bool getStart() const { return m_start; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Start", m_start); }

private:
    bool m_start = false;
};

}  // namespace UMSI
