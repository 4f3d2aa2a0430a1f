// Helpers of the condition tests: a fixture with messaging started, the worker threads
// "Conditions" (where the condition objects live; the manager's own thread is "CCV"), "Pkg" (a
// package that announces parameters and owns some), "UI" (probes that journal what reaches
// them) and "Other" (a second requester), and the process-wide condition and parameter states
// reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/CMsgCCVLimit.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "commands/CCVI/ConditionSetMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "messaging/MessagingTesting.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "support/TraceLineCollector.h"

namespace condition_testing {

using messaging_testing::Worker;

// What reached the probes, in arrival order.
class Journal {
public:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_entries, {});
    }
    // The entries taken that begin with the prefix.
    std::vector<std::string> take(const std::string& prefix)
    {
        std::vector<std::string> all = take();
        std::erase_if(all, [&](const std::string& e) { return e.rfind(prefix, 0) != 0; });
        return all;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Journals set results ("Result <set> <ok>"), set cancellations ("Cancelled <set>"),
// violations ("Violated <item>") and item states ("State <item> <fulfilled> <confirm>").
class ConditionProbe : public CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultReceiver,
                       public CCVI::CMsgCCVConditionSetUserCancelled::CMsgCCVConditionSetUserCancelledReceiver,
                       public CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedReceiver,
                       public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver {
public:
    explicit ConditionProbe(Journal* journal) : m_journal(journal) {}
    void receive(const CCVI::CMsgCCVConditionSetResult& m) override
    {
        m_journal->add("Result " + m.getConditionName() + (m.getOk() ? " 1" : " 0"));
    }
    void receive(const CCVI::CMsgCCVConditionSetUserCancelled& m) override
    {
        m_journal->add("Cancelled " + m.getConditionName());
    }
    void receive(const CCVI::CMsgCCVConditionItemViolated& m) override
    {
        m_journal->add("Violated " + std::to_string(m.getConditionItem()));
    }
    void receive(const CCVI::CMsgCCVConditionItemStateChanged& m) override
    {
        m_journal->add("State " + std::to_string(m.getConditionItem()) + (m.getFulFilled() ? " 1" : " 0") +
                       (m.getNeedsUserConfirmation() ? " 1" : " 0"));
    }

private:
    Journal* m_journal;
};

// A package that owns parameter ids: journals the change requests it gets ("Request <id> <value>").
class ParameterOwner : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    ParameterOwner(Journal* journal, std::int32_t id) : m_journal(journal) { subscribe(id, true); }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        const PARI::CVariant* value = m.getParameter()->getValue(PARI::CParameter::Temp, true);
        std::string text;
        if (value != nullptr && value->isScalar()) {
            text = std::to_string(value->getLong());
        } else {
            PARI::CVariant::toString(value, text);
        }
        m_journal->add("Request " + std::to_string(m.getParameterId()) + " " + text);
    }

private:
    Journal* m_journal;
};

// Everything a test sends, from the threads it is made on.
struct Senders {
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender announcements;
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender states;
    CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetSender checks;
    CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender asserts;
    CCVI::CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetSender ignores;
    CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender violations;
    CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedSender confirmations;
    CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledSender cancellations;
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender modes;
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender driveStates;
};

inline void resetConditionStates()
{
    PARI::CMsgPARParameterChanged::resetLastParameters();
    CCVI::CMsgCCVConditionItemStateChanged::resetItemStates();
    MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
    UMSI::CMsgUMSDriveState::resetLastState();
}

class ConditionTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        TCSI::setTraceController(&lines);
        resetConditionStates();
        MSGI::IMsgChannel::startMessaging();
        ccv = worker("Conditions");
        pkg = worker("Pkg");
        ui = worker("UI");
        other = worker("Other");
        probe = &makeOn<ConditionProbe>(ui, &journal);
        from = &makeOn<Senders>(pkg);
        fromOther = &makeOn<Senders>(other);
    }
    void TearDown() override
    {
        MessagingTest::TearDown();
        resetConditionStates();
        TCSI::setTraceController(nullptr);
    }
    // Lets every worker take what the last actions led to.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            for (Worker* w : {&pkg, &ccv, &other, &ui}) w->flush();
        }
    }
    // Runs the action on the package thread with its senders, then settles.
    template <class Action>
    void onPkg(Action action)
    {
        pkg.run([&] { action(*from); });
        settle();
    }
    template <class Action>
    void onOther(Action action)
    {
        other.run([&] { action(*fromOther); });
        settle();
    }
    // Announces a parameter whose only value (DEFAULT) is the one given, or none.
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        onPkg([&](Senders& s) { s.announcements.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
    }
    void announceBool(std::int32_t id, bool value) { announce(id, new PARI::CVariant(value)); }
    void reportItem(std::int32_t item, bool fulfilled, bool confirm = false)
    {
        onPkg([&](Senders& s) { s.states.send(item, fulfilled, confirm); });
    }
    void enterMode(std::int32_t runMode)
    {
        onPkg([&](Senders& s) { s.modes.send(runMode, std::int32_t(0)); });
    }

    testing_support::TraceLineCollector lines;
    Journal journal;
    Worker ccv;
    Worker pkg;
    Worker ui;
    Worker other;
    ConditionProbe* probe = nullptr;
    Senders* from = nullptr;
    Senders* fromOther = nullptr;
};

}  // namespace condition_testing
