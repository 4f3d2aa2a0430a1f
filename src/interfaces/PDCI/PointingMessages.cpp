/*
 * Funnels pointer messages through one shared state, which supplies their deltas and decides
 * whether a move is merged or delivered. deliver changes that state without locking here, so its
 * caller must hold the class channel's lock; the static getters, resetState and dispatchTo take it
 * themselves. Once dispatchTo has marked a message as handled, later moves start a new one. The
 * calibration point and result messages only cache their values before delivery.
 */
#include "interfaces/PDCI/PointingMessages.h"

#include "framework/OXF/OMProtected.h"
#include "messaging/MSGI/MessageCaches.h"

namespace PDCI {

QEL_DEFINE_MESSAGE_POOL(CMsgPDCPointingStateChanged, 9);
QEL_DEFINE_MESSAGE_POOL(CMsgPDCSetCalibrationPoint, 12);
QEL_DEFINE_MESSAGE_POOL(CMsgPDCCalibrationDone, 12);
QEL_DEFINE_MESSAGE_POOL(CMsgPDCCalibrationResult, 12);

namespace {

// The class state of the pointing message, guarded by its channel's lock. Built after the
// class pool, so that the pending move goes back to the pool before the pool ends.
struct CPointingState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool pressed = false;
    // The last move that went to the receivers.
    MMU::CRcPtrConst<CMsgPDCPointingStateChanged> pending;
};

CPointingState& pointingState()
{
    // Function statics are destroyed in reverse order of construction, so this call must stay
    // ahead of the declaration of state.
    CMsgPDCPointingStateChanged::getPool();
    static CPointingState state;
    return state;
}

// a - b as the 32-bit original computes it.
std::int32_t difference(std::int32_t a, std::int32_t b)
{
    // The subtraction in 64 bits cannot overflow; the cast then wraps, so 2147483647 - (-1) gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) - b);
}

}  // namespace

bool CMsgPDCPointingStateChanged::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    static const bool listed = (MSGI::listLastValues(&CMsgPDCPointingStateChanged::resetState), true);
    static_cast<void>(listed);
    CPointingState& state = pointingState();
    if (m_action == ePress) state.pressed = true;
    if (m_action == eRelease) state.pressed = false;
    // The deltas need the old position, so they come before state.x and state.y are overwritten.
    m_deltaX = difference(m_x, state.x);
    m_deltaY = difference(m_y, state.y);
    bool folded = false;
    if (m_action == eMove) {
        // Done with, or taken by a receiver: no longer to fold into.
        if (!state.pending.isNull() && (state.pending->getRefCount() == 1 || state.pending->m_handled)) {
            state.pending = nullptr;
        }
        if (!state.pending.isNull()) {
            // With the last position at 10, a move to 15 waits with delta 5; a move to 18 then
            // turns it into position 18, delta 8.
            auto& pending = const_cast<CMsgPDCPointingStateChanged&>(*state.pending.get());
            pending.m_x = m_x;
            pending.m_y = m_y;
            pending.m_deltaX = static_cast<std::int32_t>(static_cast<std::int64_t>(pending.m_deltaX) + m_deltaX);
            pending.m_deltaY = static_cast<std::int32_t>(static_cast<std::int64_t>(pending.m_deltaY) + m_deltaY);
            folded = true;
        } else {
            state.pending = this;
        }
    }
    state.x = m_x;
    state.y = m_y;
    return folded || IMessage::deliver(receivers, addressee);
}

void CMsgPDCPointingStateChanged::dispatchTo(MSGI::IMsgReceiver& receiver) const
{
    {
        // The lock covers only the flag and is released before the receiver runs.
        OXF::OMResourceGuard guard(getClassChannel().getMutex());
        m_handled = true;
    }
    TMessage::dispatchTo(receiver);
}

std::int32_t CMsgPDCPointingStateChanged::getLastPositionX()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    return pointingState().x;
}

std::int32_t CMsgPDCPointingStateChanged::getLastPositionY()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    return pointingState().y;
}

bool CMsgPDCPointingStateChanged::isPressed()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    return pointingState().pressed;
}

void CMsgPDCPointingStateChanged::resetState()
{
    // Declared before the guard and so destroyed after it: the last reference to the move is
    // dropped outside the lock.
    MMU::CRcPtrConst<CMsgPDCPointingStateChanged> pending;
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    CPointingState& state = pointingState();
    pending = state.pending;
    state = CPointingState();
}

bool CMsgPDCSetCalibrationPoint::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    s_last.set({m_x, m_y});
    return IMessage::deliver(receivers, addressee);
}

bool CMsgPDCCalibrationResult::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    s_last.set({m_msgId, m_result});
    return IMessage::deliver(receivers, addressee);
}

}  // namespace PDCI
