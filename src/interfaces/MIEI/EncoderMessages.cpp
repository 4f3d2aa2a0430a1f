/*
 * Carries encoder turns to plain receivers and to those registered for one encoder, holding ticks
 * back while the message pool is low. The sender adds each delta to a sum kept per encoder and
 * sends as much of it as fits in 32 bits. Delivery then serves both groups of receivers.
 */
#include "interfaces/MIEI/EncoderMessages.h"

#include <limits>

#include "framework/OXF/OMProtected.h"

namespace MIEI {

namespace {

// Ticks held back per encoder, guarded by the channel's lock.
std::map<std::int32_t, std::int64_t>& heldBack()
{
    static std::map<std::int32_t, std::int64_t> ticks;
    return ticks;
}

std::int32_t clamped(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}

}  // namespace

QEL_DEFINE_MESSAGE_POOL(CMsgMIEEncoderValueChanged, 16);

MSGI::TKeyedReceiverTable<std::int32_t>& CMsgMIEEncoderValueChanged::keyedReceivers()
{
    static MSGI::TKeyedReceiverTable<std::int32_t> table(getClassChannel());
    return table;
}

std::uint32_t CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedSender::send(std::int32_t encoderCode,
                                                                                std::int32_t delta,
                                                                                std::int32_t ticksPerRotation)
{
    // The lock covers the sum, the pool check and the send, so two threads reporting the same
    // encoder cannot both send the same ticks.
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    std::int64_t& held = heldBack()[encoderCode];
    held += delta;
    if (getPool().getFreeCount() < kMinFreeBlocks) return 0;
    // With 5 ticks held and a delta of 3, total is 8 and held returns to 0. A sum beyond 32 bits
    // sends the limit and keeps the rest.
    const std::int32_t total = clamped(held);
    held -= total;
    return TMsgSender::send(encoderCode, total, ticksPerRotation);
}

void CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedReceiver::registerEncoderCode(std::int32_t encoderCode,
                                                                                        bool add)
{
    if (add) {
        subscribe(encoderCode);
    } else {
        unsubscribe(encoderCode);
    }
}

bool CMsgMIEEncoderValueChanged::scaleDelta(std::int32_t span, std::int32_t& scaled) const
{
    if (m_ticksPerRotation <= 0) return false;
    // The product is formed in 64 bits before dividing: delta 24, span 100 and 96 ticks per
    // rotation give 25.
    scaled = clamped(static_cast<std::int64_t>(m_delta) * span / m_ticksPerRotation);
    return true;
}

bool CMsgMIEEncoderValueChanged::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    const bool plain = IMessage::deliver(receivers, addressee);
    // Kept as a separate statement because a direct || would skip the keyed receivers whenever a
    // plain one took the message.
    const bool keyed = keyedReceivers().deliver(m_encoderCode, *this, addressee);
    return plain || keyed;
}

}  // namespace MIEI
