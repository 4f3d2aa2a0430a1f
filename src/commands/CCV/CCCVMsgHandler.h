// The condition manager's message handler: it answers the check, assert and ignore requests
// of condition sets through one set checker per set name, made at the first request that
// names the set. A checker answers from the last reported states of the set's items through
// one sensor per item; its sensors are active while somebody asserts the set (requesters are
// told apart by the thread of their sender) and for the moment of a one-shot check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/CCV/CConditionItemStateSensor.h"
#include "commands/CCVI/ConditionSetMessages.h"

namespace OXF {
class OMThread;
}

namespace CCV {

class CConditionSetDescriptorList;

class CCCVMsgHandler : public CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetReceiver,
                       public CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetReceiver,
                       public CCVI::CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetReceiver {
public:
    class CCheckConditionSet;

    // The sets come from the manager's configuration, which outlives the handler.
    explicit CCCVMsgHandler(const CConditionSetDescriptorList& sets);
    ~CCCVMsgHandler() override;

    void receive(const CCVI::CMsgCCVCheckConditionSet& message) override;
    void receive(const CCVI::CMsgCCVCheckAndAssertConditionSet& message) override;
    void receive(const CCVI::CMsgCCVIgnoreConditionSet& message) override;

    // The checker of the set, or null when no request named it yet.
    CCheckConditionSet* findChecker(const std::string& name) const;

private:
    CCheckConditionSet& checkerOf(const std::string& name);

    const CConditionSetDescriptorList& m_sets;
    std::vector<std::unique_ptr<CCheckConditionSet>> m_checkers;
};

class CCCVMsgHandler::CCheckConditionSet : public CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultSender,
                                           public CConditionSensorCB,
                                           public CCVI::CMsgCCVConditionSetUserCancelled::CMsgCCVConditionSetUserCancelledSender {
public:
    // Traces "Conditionset <name> is not configured!!!" for a name without configuration;
    // such a set is always fulfilled.
    CCheckConditionSet(const CConditionSetDescriptorList& sets, const std::string& name);
    ~CCheckConditionSet() override;

    void check();
    void checkAndAssert(OXF::OMThread* requester);
    void ignore(OXF::OMThread* requester);
    bool allFulfilled() const;
    void setSensorsActive(bool on);
    bool isNamed(const std::string& name) const { return m_name == name; }
    bool isAsserted() const { return !m_requesters.empty(); }
    std::size_t getSensorCount() const { return m_sensors.size(); }

    void onUserCancelled() override;
    void onFulfilled() override;
    void onViolated() override;

private:
    using ResultSender = CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultSender;
    using CancelSender = CCVI::CMsgCCVConditionSetUserCancelled::CMsgCCVConditionSetUserCancelledSender;

    std::vector<OXF::OMThread*> m_requesters;
    std::string m_name;
    bool m_cancellationReported = false;
    std::vector<std::unique_ptr<CConditionItemStateSensor>> m_sensors;
};

}  // namespace CCV
