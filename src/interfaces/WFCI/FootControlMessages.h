// Pairing a new wireless foot control: the radio's notices that one was detected and that its
// pedal was pressed, the UI's accept or refusal of it, and the request to reject all. The
// radio is not part of this system.
#pragma once

#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace WFCI {

// The shape of the two notices that name a foot control by its ID.
template <class Self>
class TFootControlNotice : public MSGI::TMessage<Self> {
public:
    TFootControlNotice() = default;
    explicit TFootControlNotice(std::string id) : m_id(std::move(id)) {}
    const std::string& getID() const { return m_id; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "ID", m_id); }

private:
    std::string m_id;
};

class CMsgWFCNewFootControlDetected : public TFootControlNotice<CMsgWFCNewFootControlDetected> {
    QEL_MESSAGE(CMsgWFCNewFootControlDetected);
    using TFootControlNotice::TFootControlNotice;
};

class CMsgWFCNewFootControlPedalPressed : public TFootControlNotice<CMsgWFCNewFootControlPedalPressed> {
    QEL_MESSAGE(CMsgWFCNewFootControlPedalPressed);
    using TFootControlNotice::TFootControlNotice;
};

class CMsgWFCAcceptNewFootControl : public MSGI::TMessage<CMsgWFCAcceptNewFootControl> {
    QEL_MESSAGE(CMsgWFCAcceptNewFootControl);

    CMsgWFCAcceptNewFootControl() = default;
    CMsgWFCAcceptNewFootControl(std::string id, bool accept) : m_id(std::move(id)), m_accept(accept) {}
    const std::string& getID() const { return m_id; }
    bool getAccept() const { return m_accept; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "ID", m_id);
        SERI::stream(c, "Accept", m_accept);
    }

private:
    std::string m_id;
    bool m_accept = false;
};

class CMsgWFCRejectAllFeetControls : public MSGI::TMessage<CMsgWFCRejectAllFeetControls> {
    QEL_MESSAGE(CMsgWFCRejectAllFeetControls);
};

}  // namespace WFCI
