// The run-control fixture: the command-test framework, a run-control manager whose control
// lives on the script thread (as a script makes it), a tap on that thread that journals what
// the control sends, in order, and a peer on a thread "Peer" that plays the speed sensor, the
// drive, the condition service and the stitch regulator.
#pragma once

#include "commands/CommandTesting.h"

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands/CCVI/ConditionSetMessages.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/USCI/CMsgUSCState.h"
#include "machine/USC/CUpperShaftControl.h"
#include "machine/USC/CUpperShaftControlMGR.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace run_control_testing {

using namespace command_testing;

// Journals every message the run control sends, as text, in the order received:
// "answer <id> <state>", "move <window> <soft> <direction> <rotations> <speed>", "check <set>",
// "assert <set>", "ignore <set>", "led <id> <on>", "state <started> <soft>", "disable <set>",
// "sew <command>", "change <id> <value>".
class Tap : public MSSI::CMsgMSSResult::CMsgMSSResultReceiver,
            public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver,
            public CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetReceiver,
            public CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetReceiver,
            public CCVI::CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetReceiver,
            public KICI::CMsgKICActivateLED::CMsgKICActivateLEDReceiver,
            public USCI::CMsgUSCState::CMsgUSCStateReceiver,
            public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver,
            public ASLI::CMsgASLSew::CMsgASLSewReceiver,
            public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    // The change requests of the needle-stop toggles.
    Tap()
    {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(39, true);
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(260, true);
    }
    void receive(const MSSI::CMsgMSSResult& m) override
    {
        add("answer " + std::to_string(m.getId()) + " " + std::to_string(m.getState()));
    }
    void receive(const UMSI::CMsgUMSMoveToWindow& m) override
    {
        lastMove = static_cast<std::int32_t>(m.getSession());
        add("move " + m.getWindowName() + " " + std::to_string(m.getSoftStop()) + " " + std::to_string(m.getDirection()) +
            " " + std::to_string(m.getRotations()) + " " + std::to_string(m.getSpeed()));
    }
    void receive(const CCVI::CMsgCCVCheckConditionSet& m) override { add("check " + m.getConditionName()); }
    void receive(const CCVI::CMsgCCVCheckAndAssertConditionSet& m) override { add("assert " + m.getConditionName()); }
    void receive(const CCVI::CMsgCCVIgnoreConditionSet& m) override { add("ignore " + m.getConditionName()); }
    void receive(const KICI::CMsgKICActivateLED& m) override
    {
        add("led " + std::to_string(m.getLEDID()) + " " + std::to_string(m.getActivate()));
    }
    void receive(const USCI::CMsgUSCState& m) override
    {
        add("state " + std::to_string(m.getStarted()) + " " + std::to_string(m.getSoftStop()));
    }
    void receive(const UMSI::CMsgUMSDisableStart& m) override { add("disable " + std::to_string(m.getSet())); }
    void receive(const ASLI::CMsgASLSew& m) override
    {
        lastSew = static_cast<std::int32_t>(m.getSession());
        add("sew " + std::to_string(m.getCommand()));
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        const PARI::CVariant* value = m.getParameter()->getValue(PARI::CParameter::Temp, false);
        add("change " + std::to_string(m.getParameter()->getId()) + " " + (value ? std::to_string(value->getLong()) : "none"));
    }

    // The entries since the last take whose kind is one of those given (all without).
    std::vector<std::string> take(std::initializer_list<const char*> kinds = {})
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> kept;
        for (const std::string& entry : m_entries) {
            bool wanted = kinds.size() == 0;
            for (const char* kind : kinds) wanted = wanted || entry.rfind(std::string(kind) + " ", 0) == 0;
            if (wanted) kept.push_back(entry);
        }
        m_entries.clear();
        return kept;
    }

    std::atomic<std::int32_t> lastMove{0};
    std::atomic<std::int32_t> lastSew{0};

private:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The run control's partners.
struct Peer : MSSI::CMsgMSSSet::CMsgMSSSetSender,
              UMSI::CMsgUMSResult::CMsgUMSResultSender,
              CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultSender,
              ASLI::CMsgASLSewResult::CMsgASLSewResultSender,
              UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender,
              PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
              MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender,
              MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionSender {};

class RunControlTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        resetStates();
        peerRunner = &make<thread_manager_testing::OnThread>(registered("Peer").getThread());
        settledWith = peerRunner;
        USCI::IUpperShaftControlMGR::setInstance(&manager);
        onScriptThread([this] { tap = new Tap; });
        onPeer([this] { peer = new Peer; });
    }
    void TearDown() override
    {
        onScriptThread([this] {
            manager.releaseControl(thread);
            USC::CUpperShaftControl::deleteParameterSet();
            delete tap;
        });
        onPeer([this] { delete peer; });
        settledWith = nullptr;
        resetStates();
        CommandTest::TearDown();
    }
    static void resetStates()
    {
        UMSI::CMsgUMSDisableStart::resetDisabling();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
    }
    void onPeer(std::function<void()> action) { ASSERT_TRUE(peerRunner->run(std::move(action))); }
    // Makes the control of the type on the script thread; null when the manager refuses.
    USCI::IUpperShaftControl* create(std::int32_t type)
    {
        USCI::IUpperShaftControl* made = nullptr;
        onScriptThread([&] { made = manager.getControl(type, thread); });
        settle();
        return made;
    }
    template <class Variant>
    Variant& createAs(std::int32_t type)
    {
        Variant* made = dynamic_cast<Variant*>(create(type));
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // Runs the action with the control on the script thread, then lets everything settle.
    template <class Variant>
    void on(Variant& control, std::function<void(Variant&)> action)
    {
        onScriptThread([&] { action(control); });
        settle();
    }

    // The partners' messages, each followed by a settle.
    void sensor(std::int32_t state, std::uint32_t value = 0)
    {
        fromPeer([&] { lastRequest = static_cast<std::int32_t>(static_cast<MSSI::CMsgMSSSet::CMsgMSSSetSender&>(*peer).send(state, value)); });
    }
    void drive(std::int32_t state, std::int32_t reason = 0, std::int32_t id = -1)
    {
        const std::int32_t answered = id < 0 ? tap->lastMove.load() : id;
        fromPeer([&] { static_cast<UMSI::CMsgUMSResult::CMsgUMSResultSender&>(*peer).send(answered, state, 0u, reason); });
    }
    void condition(const std::string& set, bool ok) { fromPeer([&] { static_cast<CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultSender&>(*peer).send(set, ok); }); }
    void regulator(std::int32_t result, std::int32_t id = -1)
    {
        const std::int32_t answered = id < 0 ? tap->lastSew.load() : id;
        fromPeer([&] { static_cast<ASLI::CMsgASLSewResult::CMsgASLSewResultSender&>(*peer).send(result, answered); });
    }
    void disableStart(bool set) { fromPeer([&] { peer->CMsgUMSDisableStartSender::send(set); }); }
    void publish(std::int32_t id, std::int32_t value)
    {
        fromPeer([&] { peer->CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value)))); });
    }
    void publishBool(std::int32_t id, bool value)
    {
        fromPeer([&] { peer->CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value)))); });
    }
    void subMode(std::int32_t mode) { fromPeer([&] { static_cast<MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender&>(*peer).send(0, mode); }); }
    void toggle() { fromPeer([&] { static_cast<MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionSender&>(*peer).send(); }); }
    // Ready and stopped: the first (0,0) of the sensor; the journal is emptied.
    void readyAndStopped()
    {
        sensor(MSSI::eStop);
        tap->take();
    }
    // An action script (a member of "startupscripts.zip") that waits 50 ms, then fails or succeeds.
    void shipScript(const std::string& member, bool fails)
    {
        std::filesystem::create_directories(root / "zip");
        testing_support::writeFile(root / "zip" / member,
                                   script({element("CCmdWait", attribute("TimeoutMs", "50")), probe(1, fails ? "<Fail>1</Fail>" : "")}));
        ASSERT_TRUE(testing_support::runIn(root / "zip", "zip -q -r '" + (root / "startupscripts.zip").string() + "' " + member));
    }

    USC::CUpperShaftControlMGR manager;
    Tap* tap = nullptr;
    Peer* peer = nullptr;
    // The number of the last request of the sensor.
    std::int32_t lastRequest = 0;
    thread_manager_testing::OnThread* peerRunner = nullptr;

private:
    void fromPeer(std::function<void()> action)
    {
        onPeer(std::move(action));
        settle();
    }
};

}  // namespace run_control_testing
