// The sewing run control with the parameter services of a running system: a pedal stop
// positions into the needle-up window while parameter 39 (SEW_NEEDLE_STOP_POSITION_IS_UP) is
// true, into the needle-down window once it is changed to false.
#include <gtest/gtest.h>

#include "../UMS/UmsTesting.h"
#include "commands/CCVI/ConditionSetMessages.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "machine/USC/CUpperShaftControl.h"
#include "machine/USC/CUpperShaftControlMGR.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "support/ThreadTesting.h"

using namespace ums_testing;

namespace {

// The windows of the moves the run control sends, and the number of the last.
class NeedleStopMoves : public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver {
public:
    // Messages can arrive while the test calls take(), so the mutex guards the list. The session
    // number is kept because the drive's result has to name the move it ends.
    void receive(const UMSI::CMsgUMSMoveToWindow& m) override
    {
        std::lock_guard lock(m_mutex);
        m_windows.push_back(m.getWindowName());
        last = static_cast<std::int32_t>(m.getSession());
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        // Handing over and emptying happen under one lock, so no move is lost between them.
        return std::exchange(m_windows, {});
    }
    // Atomic because pedalStartAndStop reads it without the mutex.
    std::atomic<std::int32_t> last{0};

private:
    std::mutex m_mutex;
    std::vector<std::string> m_windows;
};

class NeedleStopChoiceTest : public UmsTest {
protected:
    void addManagers() override
    {
        UmsTest::addManagers();
        const std::filesystem::path data = std::filesystem::path(QEL_SOURCE_DIR) / "data";
        // Replaces a copy already in root; without the option copy_file fails when the file
        // exists.
        std::filesystem::copy_file(data / "ClassCatalog.oba", root / "ClassCatalog.oba", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(data / "USC1.xml", root / "USC1.xml", std::filesystem::copy_options::overwrite_existing);
    }
    void SetUp() override
    {
        UmsTest::SetUp();
        peer = worker("Peer");
        moves = &makeOn<NeedleStopMoves>(peer);
        sensor = &makeOn<MSSI::CMsgMSSSet::CMsgMSSSetSender>(peer);
        conditions = &makeOn<CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultSender>(peer);
        drive = &makeOn<UMSI::CMsgUMSResult::CMsgUMSResultSender>(peer);
        USCI::IUpperShaftControlMGR::setInstance(&manager);
        // The control is made on the thread passed to it, and TearDown releases it on the same
        // one.
        tst.run([&] { control = manager.getControl(0, tst.thread); });
        // A fatal failure here skips the test body but not TearDown, hence the null check there.
        ASSERT_NE(control, nullptr);
        settleAll();
    }
    void TearDown() override
    {
        if (control != nullptr) {
            // The control goes first and its parameter set after it, while the base class's
            // workers are still there to run this.
            tst.run([&] {
                manager.releaseControl(tst.thread);
                USC::CUpperShaftControl::deleteParameterSet();
            });
        }
        USCI::IUpperShaftControlMGR::clearInstance(&manager);
        UmsTest::TearDown();
        UMSI::CMsgUMSDisableStart::resetDisabling();
    }
    void settleAll()
    {
        // One round handles what waits at tst and then at the peer; an answer the peer sends back
        // is handled in the next round. A longer exchange of messages would need more rounds.
        for (int i = 0; i < 4; ++i) {
            tst.flush();
            peer.flush();
        }
    }
    void fromPeer(std::function<void()> action)
    {
        // Returns after the reactions have been worked off, so the caller can look at the moves at
        // once.
        peer.run(std::move(action));
        settleAll();
    }
    // A pedal start and stop; the window of the positioning that follows.
    std::vector<std::string> pedalStartAndStop()
    {
        // The stop first gives the start a known state to begin from. The start then needs
        // USC_Default alone, with no module sets, and the take after it drops the run move so that
        // the window of the second stop stands by itself.
        fromPeer([&] { sensor->send(MSSI::eStop, 0); });
        fromPeer([&] { sensor->send(MSSI::eStartFC, 50); });
        fromPeer([&] { conditions->send(std::string("USC_Default"), true); });
        moves->take();
        fromPeer([&] { sensor->send(MSSI::eStop, 0); });
        std::vector<std::string> windows = moves->take();
        // The drive's stop ends the positioning.
        fromPeer([&] { drive->send(moves->last.load(), 0, 0u, 0); });
        return windows;
    }

    USC::CUpperShaftControlMGR manager;
    USCI::IUpperShaftControl* control = nullptr;
    messaging_testing::Worker peer{};
    // This and the senders below are made on the peer in SetUp; the fixture holds plain pointers
    // and does not delete them.
    NeedleStopMoves* moves = nullptr;
    MSSI::CMsgMSSSet::CMsgMSSSetSender* sensor = nullptr;
    CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultSender* conditions = nullptr;
    UMSI::CMsgUMSResult::CMsgUMSResultSender* drive = nullptr;
};

}  // namespace

TEST_F(NeedleStopChoiceTest, ThePedalsStopPositionsIntoTheWindowParameter39Chooses)
{
    EXPECT_EQ(pedalStartAndStop(), std::vector<std::string>{"USC_NeedleStopTop"}) << "the default: needle up";
    tst.run([] { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender().sendBool(39, false); });
    // The change passes through the parameter service, so the test polls until 39 has been
    // announced before it uses the pedal again.
    ASSERT_TRUE(testing_support::eventually([&] {
        settleAll();
        return PARI::CMsgPARParameterChanged::getLastParameter(39).get() != nullptr;
    }));
    EXPECT_EQ(pedalStartAndStop(), std::vector<std::string>{"USC_NeedleStopBottom"});
    tst.run([] { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender().sendBool(39, true); });
    settleAll();
    EXPECT_EQ(pedalStartAndStop(), std::vector<std::string>{"USC_NeedleStopTop"});
}
