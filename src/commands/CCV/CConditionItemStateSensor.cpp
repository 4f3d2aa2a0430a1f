/*
 * Links one condition item to its set checker through a callback, and combines the item's shared
 * state with local rules on whether that state counts. activate() and deactivate() switch the
 * state subscription and the observer count together, while the subscription to the user's answers
 * is made once by subscribe(). Both the queries and the incoming state messages pass through
 * isRelevant(), so an item whose monitor is off neither blocks the set nor reaches the checker.
 */
#include "commands/CCV/CConditionItemStateSensor.h"

#include "commands/CCV/CLastParameter.h"
#include "commands/CCV/ConditionParameters.h"
#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"

namespace CCV {

namespace {

constexpr std::int32_t kFeedDogLowered = 19;
constexpr std::int32_t kFeedDogRaised = 20;
constexpr std::int32_t kPresserFootLowered = 23;
constexpr std::int32_t kPresserFootRaised = 24;

}  // namespace

CConditionSensorCB::~CConditionSensorCB() = default;

// The receiver bases start unsubscribed so that no message can reach an object still under
// construction; subscribe() must follow.
CConditionItemStateSensor::CConditionItemStateSensor(std::int32_t item)
    : StateReceiver(NotSubscribed{}), ConfirmedReceiver(NotSubscribed{}), CancelledReceiver(NotSubscribed{}), m_item(item)
{
    QEL_ASSERT(CCVI::isConditionItem(item));
}

void CConditionItemStateSensor::subscribe()
{
    ConfirmedReceiver::subscribe();
    CancelledReceiver::subscribe();
}

CConditionItemStateSensor::~CConditionItemStateSensor()
{
    // Without this the item's observer count would stay raised after the sensor is gone.
    if (m_active) deactivate();
}

void CConditionItemStateSensor::activate()
{
    // Must come before announceViolation(): an inactive sensor is not relevant, so isFulfilled()
    // would return true and no violation would be sent. There is no check for a repeated call, so
    // each activate() needs one deactivate() to keep the observer count balanced.
    m_active = true;
    StateReceiver::subscribe();
    CCVI::CMsgCCVConditionItemStateChanged::changeObserverCount(m_item, true);
    // Resets the item to unfulfilled, so a confirmation given before this activation does not
    // count for it.
    if (CCVI::CMsgCCVConditionItemStateChanged::needsUserConfirmation(m_item)) {
        StateSender::send(m_item, false, true);
    }
    announceViolation();
}

void CConditionItemStateSensor::announceViolation()
{
    if (!isFulfilled()) ViolationSender::send(m_item);
}

void CConditionItemStateSensor::deactivate()
{
    m_active = false;
    StateReceiver::unsubscribe();
    CCVI::CMsgCCVConditionItemStateChanged::changeObserverCount(m_item, false);
}

bool CConditionItemStateSensor::isRelevant() const
{
    if (!m_active) return false;
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (runMode != kRunModeSewing) return true;
    std::int32_t monitor = 0;
    if (m_item == kFeedDogLowered || m_item == kFeedDogRaised) {
        monitor = ParamId::FeedDogMonitorIsOn;
    } else if (m_item == kPresserFootLowered || m_item == kPresserFootRaised) {
        monitor = ParamId::PresserFootMonitorIsOn;
    } else {
        return true;
    }
    bool on = true;
    // A monitor without a boolean value counts as on. Item 23 in Sewing is irrelevant only when
    // PresserFootMonitorIsOn is explicitly false; in Embroidery it stays relevant regardless.
    return !CLastParameter(monitor).getBool(on) || on;
}

bool CConditionItemStateSensor::isFulfilled() const
{
    // A report limit of 0 means violations are not reported, so the item must not hold up the set
    // either.
    if (!isRelevant() || CCVI::CMsgCCVConditionItemStateChanged::getViolationReportLimit(m_item) == 0) return true;
    return CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(m_item);
}

void CConditionItemStateSensor::receive(const CCVI::CMsgCCVConditionItemStateChanged& message)
{
    // Without a callback the violation is not sent on either.
    if (message.getConditionItem() != m_item || m_callback == nullptr || !isRelevant()) return;
    if (message.getFulFilled()) {
        m_callback->onFulfilled();
    } else if (CCVI::CMsgCCVConditionItemStateChanged::getViolationReportLimit(m_item) != 0) {
        m_callback->onViolated();
        ViolationSender::send(m_item);
    }
}

void CConditionItemStateSensor::receive(const CCVI::CMsgCCVConditionItemUserConfirmed& message)
{
    if (message.getConditionItem() != m_item) return;
    // An answer for an item that needs no confirmation is dropped, so it cannot overwrite the
    // state reported by a server.
    if (CCVI::CMsgCCVConditionItemStateChanged::needsUserConfirmation(m_item)) StateSender::send(m_item, true, true);
}

void CConditionItemStateSensor::receive(const CCVI::CMsgCCVConditionItemUserCancelled& message)
{
    if (message.getConditionItem() == m_item && m_callback != nullptr) m_callback->onUserCancelled();
}

}  // namespace CCV
