// Whether a bobbin is recognised. No package of the system sends or receives it; it can be
// created by name. Its nested classes are spelled "Recognised".
#pragma once

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

class CMsgIOPBobbinRecognition : public MSGI::TMessage<CMsgIOPBobbinRecognition> {
    QEL_MESSAGE_CLASS(CMsgIOPBobbinRecognition);
    using CMsgIOPBobbinRecognisedSender = MSGI::TMsgSender<CMsgIOPBobbinRecognition>;
    using CMsgIOPBobbinRecognisedReceiver = MSGI::TMsgReceiver<CMsgIOPBobbinRecognition>;

    CMsgIOPBobbinRecognition() = default;
    explicit CMsgIOPBobbinRecognition(bool bobbinRecognised) : m_bobbinRecognised(bobbinRecognised) {}

    bool isBobbinRecognised() const { return m_bobbinRecognised; }

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "BobbinRecognised", m_bobbinRecognised); }

private:
    bool m_bobbinRecognised = false;
};

}  // namespace IOPI
