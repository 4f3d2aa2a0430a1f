// Turns of the manual rotary encoders per encoder code: CMsgMIEEncoderValueChanged goes to
// the plain receivers and to the receivers registered for its encoder code; its channel keeps
// the last report of any encoder (sticky). The encoder package installs the manager.
//
// Under pool pressure (fewer than 3 free blocks) the sender does not send; the ticks of a
// report it holds back are added to the next report of the same encoder, so no turn is lost.
#pragma once

#include <cstdint>
#include <map>

#include "messaging/MSGI/MessageClass.h"
#include "messaging/MSGI/TKeyedReceivers.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/TManagerInterface.h"

namespace MIEI {

class CMsgMIEEncoderValueChanged : public MSGI::TMessage<CMsgMIEEncoderValueChanged> {
    QEL_MESSAGE_CLASS(CMsgMIEEncoderValueChanged);

    static constexpr std::uint32_t kMinFreeBlocks = 3;
    // What the encoder package sends.
    static constexpr std::int32_t kTicksPerRotation = 96;

    class CMsgMIEEncoderValueChangedSender : public MSGI::TMsgSender<CMsgMIEEncoderValueChanged> {
    public:
        // The serial number sent; 0 when the ticks wait for the next report.
        std::uint32_t send(std::int32_t encoderCode, std::int32_t delta, std::int32_t ticksPerRotation);
    };

    // Off the plain channel: gets the reports of the encoders it registers for.
    class CMsgMIEEncoderValueChangedReceiver : public MSGI::TKeyedReceiver<CMsgMIEEncoderValueChanged, std::int32_t> {
    public:
        void registerEncoderCode(std::int32_t encoderCode, bool add);
    };

    CMsgMIEEncoderValueChanged() = default;
    CMsgMIEEncoderValueChanged(std::int32_t encoderCode, std::int32_t delta, std::int32_t ticksPerRotation)
        : m_encoderCode(encoderCode), m_delta(delta), m_ticksPerRotation(ticksPerRotation)
    {
    }
    std::int32_t getEncoderCode() const { return m_encoderCode; }
    std::int32_t getDelta() const { return m_delta; }
    std::int32_t getTicksPerRotation() const { return m_ticksPerRotation; }
    // Delta scaled to a span per rotation (Delta × span / TicksPerRotation, truncated, held to
    // 32 bits); false for a report without ticks per rotation (0 or less).
    bool scaleDelta(std::int32_t span, std::int32_t& scaled) const;
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "EncoderCode", m_encoderCode);
        SERI::stream(c, "Delta", m_delta);
        SERI::stream(c, "TicksPerRotation", m_ticksPerRotation);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    bool isSticky() const override { return true; }

    static MSGI::TKeyedReceiverTable<std::int32_t>& keyedReceivers();

private:
    std::int32_t m_encoderCode = 0;
    std::int32_t m_delta = 0;
    std::int32_t m_ticksPerRotation = 0;
};

// The handle of one encoder.
class IManualIncrementEncoder {
public:
    virtual ~IManualIncrementEncoder() = default;
};

class IManualIncrementEncoderMGR : public SYMI::TManagerInterface<IManualIncrementEncoderMGR> {
public:
    static constexpr const char* code = "MIE";

    // The encoder of the code (compared as a 16-bit value), or null.
    virtual IManualIncrementEncoder* getEncoder(std::uint16_t encoderCode) = 0;
};

}  // namespace MIEI
