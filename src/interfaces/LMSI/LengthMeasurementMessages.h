// The length measurement system: whether it is active, and a change of its measured value.
// Neither its sender nor its receiver is part of this system.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace LMSI {

class CMsgLMSActivate : public MSGI::TMessage<CMsgLMSActivate> {
    QEL_MESSAGE(CMsgLMSActivate);

    CMsgLMSActivate() = default;
    explicit CMsgLMSActivate(bool active) : m_active(active) {}
    bool getLenghtMeasurementSystemIsActive() const { return m_active; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "LenghtMeasurementSystemIsActive", m_active); }

private:
    bool m_active = false;
};

class CMsgLMSValueChanged : public MSGI::TMessage<CMsgLMSValueChanged> {
    QEL_MESSAGE(CMsgLMSValueChanged);

    CMsgLMSValueChanged() = default;
    explicit CMsgLMSValueChanged(std::int32_t delta) : m_delta(delta) {}
    std::int32_t getDelta() const { return m_delta; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Delta", m_delta); }

private:
    std::int32_t m_delta = 0;
};

}  // namespace LMSI
