// The lower-thread observer in a system with the parameter services and the shipped "LTO"
// set: stitches (passes of its trigger) counted into consumed thread every 501 and at each
// stop of the drive, one save request per stop, the fill level requested and published, and
// the lower-thread items.
#include <gtest/gtest.h>

#include <cstdio>

#include "../UMS/UmsTesting.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "machine/LTOZorva/CLowerThreadObserver.h"
#include "machine/LTOZorva/CLowerThreadObserverMGR.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "support/ThreadTesting.h"

using namespace ums_testing;

namespace {

using LTO = LTOZorva::CLowerThreadObserver;

// "<id> <value>" (to 4 decimals: the remaining length is a float) of each announced change of the remaining thread and the fill level.
class ParameterLog : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    ParameterLog()
    {
        subscribe(LTO::kRemainingId, true);
        subscribe(LTO::kFillLevelId, true);
    }
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Temp, true);
        if (value == nullptr) return;
        char text[64];
        std::snprintf(text, sizeof text, "%d %.4f", message.getParameter()->getId(),
                      value->isFloat() ? static_cast<double>(value->getFloat()) : static_cast<double>(value->getLong()));
        std::lock_guard lock(m_mutex);
        m_seen.emplace_back(text);
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_seen, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

class LowerThreadObserverTest : public UmsTest {
protected:
    void TearDown() override
    {
        if (m_manager != nullptr) {
            testing_support::StepOutcome outcome;
            onLto([&] { m_manager->doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome))); });
            onLto([] {});
            onLto([this] { m_manager->doTerminate(); });
            delete m_manager;
        }
        UmsTest::TearDown();
    }
    void addManagers() override
    {
        UmsTest::addManagers();
        testing_support::writeFile(root / "LTO1.xml", shipped("LTO1.xml"));
    }

    // The manager on its own thread, through the steps up to the first run mode.
    void start()
    {
        log = &makeOn<ParameterLog>(tst);
        saves = &makeOn<Recorder<PARI::CMsgPARSaveParameterSettings>>(tst, [](const auto&) { return std::string("save"); });
        m_requests = &makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(tst);
        m_passes = &makeOn<UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender>(tst);
        m_drive = &makeOn<USSI::CMsgUSSSet::CMsgUSSSetSender>(tst);
        tst.run([this] { m_drive->send(false); });
        m_manager = new LTOZorva::CLowerThreadObserverMGR;
        m_manager->registerWithThreadMgr();
        m_thread = &make<thread_manager_testing::OnThread>(m_manager->getThread());
        testing_support::StepOutcome outcome;
        onLto([&] {
            m_manager->doCreateSubSystem();
            ASSERT_TRUE(m_manager->doResolveRelations());
            ASSERT_TRUE(m_manager->doReadConfiguration());
            m_manager->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
            m_manager->onRunModeEntered(SYMI::ERunModes(0), SYMI::ESYMISubModes(0),
                                        SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        });
        settleAll();
        ASSERT_EQ(outcome.done, 2);
        ASSERT_TRUE(isIn(LTO::kMotorStopped));
        saves->take();
        log->take();
    }
    void onLto(std::function<void()> action) { ASSERT_TRUE(m_thread->run(std::move(action))); }
    // Lets the observer, the parameter controller and "TST" take what was sent, twice round.
    void settleAll()
    {
        for (int round = 0; round < 3; ++round) {
            tst.flush();
            onLto([] {});
            step(1);
        }
        tst.flush();
    }
    bool isIn(LTO::State state)
    {
        bool in = false;
        onLto([&] { in = m_manager->getObserver()->isIn(state); });
        return in;
    }
    void passes(int count)
    {
        tst.run([&] {
            for (int i = 0; i < count; ++i) {
                m_passes->send(std::string(LTO::kTrigger), true, 1, 0);
                m_passes->send(std::string(LTO::kTrigger), false, 1, 0);
            }
        });
        settleAll();
    }
    void drive(bool running)
    {
        tst.run([&] { m_drive->send(running); });
        settleAll();
    }
    void request(std::int32_t id, float value)
    {
        tst.run([&] { m_requests->sendFloat(id, value); });
        settleAll();
    }
    void requestLong(std::int32_t id, std::int32_t value)
    {
        tst.run([&] { m_requests->sendLong(id, value); });
        settleAll();
    }
    void requestBool(std::int32_t id, bool value)
    {
        tst.run([&] { m_requests->sendBool(id, value); });
        settleAll();
    }
    // The announcements, once there are at least this many (they pass the parameter
    // controller's thread).
    std::vector<std::string> logUntil(std::size_t count)
    {
        std::vector<std::string> seen;
        testing_support::eventually([&] {
            settleAll();
            for (std::string& entry : log->take()) seen.push_back(std::move(entry));
            return seen.size() >= count;
        });
        return seen;
    }
    static bool fulfilled(std::int32_t item) { return CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(item); }

    ParameterLog* log = nullptr;
    Recorder<PARI::CMsgPARSaveParameterSettings>* saves = nullptr;

private:
    LTOZorva::CLowerThreadObserverMGR* m_manager = nullptr;
    thread_manager_testing::OnThread* m_thread = nullptr;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender* m_requests = nullptr;
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender* m_passes = nullptr;
    USSI::CMsgUSSSet::CMsgUSSSetSender* m_drive = nullptr;
};

}  // namespace

TEST_F(LowerThreadObserverTest, EveryFiveHundredAndFirstStitchAndEveryStopConsumeThread)
{
    start();
    // A full bobbin of 100 yards, 10 stitches per inch: 501 stitches take 1.588906 yards.
    drive(true);
    EXPECT_TRUE(isIn(LTO::kMotorRunning));
    passes(500);
    EXPECT_TRUE(log->take().empty());
    passes(1);
    EXPECT_EQ(logUntil(2), (std::vector<std::string>{"647 98.4111", "337 98.4111"}));
    // The stop takes the stitches since, and asks once for a save.
    passes(10);
    drive(false);
    EXPECT_EQ(saves->take(), std::vector<std::string>{"save"});
    const std::vector<std::string> afterStop = logUntil(2);
    ASSERT_EQ(afterStop.size(), 2u);
    EXPECT_EQ(afterStop[0], "647 98.3794");
    // A stop without stitches still asks for a save.
    drive(true);
    drive(false);
    EXPECT_EQ(saves->take(), std::vector<std::string>{"save"});
    EXPECT_TRUE(log->take().empty());
}

TEST_F(LowerThreadObserverTest, TheFillLevelFollowsTheRemainingThreadAndIsCutAtAFullBobbin)
{
    start();
    // Half a bobbin of 200 yards is 100 yards.
    requestLong(LTO::kFullBobbinId, 200);
    logUntil(2);
    // The request itself is announced first; the observer's level follows the new length.
    requestLong(LTO::kFillLevelId, 50);
    EXPECT_EQ(logUntil(3), (std::vector<std::string>{"337 50.0000", "647 100.0000", "337 50.0000"}));
    // More than a full bobbin is cut back to it.
    request(LTO::kRemainingId, 250.0f);
    const std::vector<std::string> seen = logUntil(4);
    EXPECT_EQ(seen.back(), "337 100.0000");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "647 200.0000"), seen.end());
}

TEST_F(LowerThreadObserverTest, AnEmptyBobbinIsReportedOnlyWhileTheMonitorIsOn)
{
    start();
    EXPECT_TRUE(fulfilled(LTO::kInsertedItem));
    EXPECT_TRUE(fulfilled(LTO::kNotInsertedItem));
    requestBool(LTO::kMonitorId, true);
    request(LTO::kRemainingId, 0.0f);
    EXPECT_FALSE(fulfilled(LTO::kInsertedItem));
    requestBool(LTO::kMonitorId, false);
    EXPECT_TRUE(fulfilled(LTO::kInsertedItem));
    EXPECT_TRUE(fulfilled(LTO::kNotInsertedItem));
    // Never below an empty bobbin.
    drive(true);
    passes(501);
    drive(false);
    for (const std::string& entry : log->take()) EXPECT_EQ(entry.find('-'), std::string::npos) << entry;
}
