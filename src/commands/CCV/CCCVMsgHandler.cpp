/*
 * Turns condition-set requests into calls on a per-name checker and sends back the results. A
 * check or an assert makes the checker on demand, while an ignore only looks for an existing one.
 * A checker combines the states of its sensors into one result and sends it in answer to a
 * request. It sends further results when a sensor calls back with a change. The list of requesters
 * decides whether the sensors stay active between requests.
 */
#include "commands/CCV/CCCVMsgHandler.h"

#include <algorithm>

#include "commands/CCV/CConditionSetDescriptorList.h"
#include "commands/CCV/TraceChannel.h"
#include "messaging/MSGI/IMsgSender.h"

namespace CCV {

namespace {

// The command that sent it may have ended, and its sender with it, before this comes round.
OXF::OMThread* sendingThread(const MSGI::IMessage& message)
{
    return message.getSenderThread();
}

}  // namespace

CCCVMsgHandler::CCCVMsgHandler(const CConditionSetDescriptorList& sets) : m_sets(sets) {}

CCCVMsgHandler::~CCCVMsgHandler() = default;

void CCCVMsgHandler::receive(const CCVI::CMsgCCVCheckConditionSet& message)
{
    checkerOf(message.getConditionName()).check();
}

void CCCVMsgHandler::receive(const CCVI::CMsgCCVCheckAndAssertConditionSet& message)
{
    // The thread pointer serves only as an identity to compare; the checker never dereferences it.
    checkerOf(message.getConditionName()).checkAndAssert(sendingThread(message));
}

void CCCVMsgHandler::receive(const CCVI::CMsgCCVIgnoreConditionSet& message)
{
    if (CCheckConditionSet* checker = findChecker(message.getConditionName())) checker->ignore(sendingThread(message));
}

CCCVMsgHandler::CCheckConditionSet* CCCVMsgHandler::findChecker(const std::string& name) const
{
    for (const auto& checker : m_checkers) {
        if (checker->isNamed(name)) return checker.get();
    }
    return nullptr;
}

// Checkers are kept until the handler ends, so a set without configuration is traced once and not
// at each request. They are held by pointer, so the returned reference and the callback pointers
// in the sensors stay valid when the vector grows.
CCCVMsgHandler::CCheckConditionSet& CCCVMsgHandler::checkerOf(const std::string& name)
{
    if (CCheckConditionSet* checker = findChecker(name)) return *checker;
    m_checkers.push_back(std::make_unique<CCheckConditionSet>(m_sets, name));
    return *m_checkers.back();
}

CCCVMsgHandler::CCheckConditionSet::CCheckConditionSet(const CConditionSetDescriptorList& sets, const std::string& name)
    : m_name(name)
{
    CConditionSetDescriptorList::CConditionSetDescriptor* descriptor = sets.find(name);
    if (descriptor == nullptr) {
        QEL_TRACE(CCV::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Conditionset ", name,
                  " is not configured!!!");
        return;
    }
    for (const std::int32_t item : descriptor->getConditionItems()) {
        m_sensors.push_back(MSGI::makeSubscribed<CConditionItemStateSensor>(item));
        m_sensors.back()->setCallback(this);
    }
}

CCCVMsgHandler::CCheckConditionSet::~CCheckConditionSet() = default;

// An asserted set already has active sensors, so a check leaves them alone; switching them off
// here would end the watch for the requesters.
void CCCVMsgHandler::CCheckConditionSet::check()
{
    m_cancellationReported = false;
    const bool idle = m_requesters.empty();
    if (idle) setSensorsActive(true);
    ResultSender::send(m_name, allFulfilled());
    if (idle) setSensorsActive(false);
}

// A thread is listed once however often it asserts, so a single ignore releases it. Each call is
// answered with a result, even when nothing was activated.
void CCCVMsgHandler::CCheckConditionSet::checkAndAssert(OXF::OMThread* requester)
{
    m_cancellationReported = false;
    const bool wasIdle = m_requesters.empty();
    const bool listed = std::find(m_requesters.begin(), m_requesters.end(), requester) != m_requesters.end();
    if (!listed) m_requesters.push_back(requester);
    // Only the step from idle to asserted activates, so the observer counts are raised once;
    // the only requester asserting again gets the violations shown again.
    if (wasIdle) {
        setSensorsActive(true);
    } else if (listed && m_requesters.size() == 1) {
        for (const auto& sensor : m_sensors) sensor->announceViolation();
    }
    ResultSender::send(m_name, allFulfilled());
}

// With threads A and B listed, the ignore from A keeps the sensors active and the one from B
// switches them off. A thread that is not listed changes nothing.
void CCCVMsgHandler::CCheckConditionSet::ignore(OXF::OMThread* requester)
{
    const auto found = std::find(m_requesters.begin(), m_requesters.end(), requester);
    if (found == m_requesters.end()) return;
    m_requesters.erase(found);
    if (m_requesters.empty()) setSensorsActive(false);
}

// Without sensors this is true, because all_of holds for an empty range.
bool CCCVMsgHandler::CCheckConditionSet::allFulfilled() const
{
    return std::all_of(m_sensors.begin(), m_sensors.end(), [](const auto& sensor) { return sensor->isFulfilled(); });
}

void CCCVMsgHandler::CCheckConditionSet::setSensorsActive(bool on)
{
    for (const auto& sensor : m_sensors) {
        if (on) {
            sensor->activate();
        } else {
            sensor->deactivate();
        }
    }
}

// Several sensors may report a cancellation; only the first is passed on until a new check, assert
// or violation clears the flag.
void CCCVMsgHandler::CCheckConditionSet::onUserCancelled()
{
    if (m_cancellationReported) return;
    CancelSender::send(m_name);
    m_cancellationReported = true;
}

// One fulfilled item is not enough: with two of three items fulfilled nothing is sent, and the
// third brings the result true.
void CCCVMsgHandler::CCheckConditionSet::onFulfilled()
{
    if (allFulfilled()) ResultSender::send(m_name, true);
}

// One violated item settles the whole set, so the other sensors need not be asked.
void CCCVMsgHandler::CCheckConditionSet::onViolated()
{
    m_cancellationReported = false;
    ResultSender::send(m_name, false);
}

}  // namespace CCV
