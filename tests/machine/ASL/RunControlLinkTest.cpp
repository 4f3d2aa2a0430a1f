// The stitch regulation's link to the run control, with a run-control manager played by the
// test: the run control of each new sub-mode, the thread-tension scaling, and the watch of the
// shaft security after the display's stop.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "interfaces/USCI/IUpperShaftControl.h"
#include "machine/ASL/CASLUSC.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

using namespace kmt_testing;
using CASLUSC = ASL::CAutomaticStitchLengthMGR::CASLUSC;

namespace {

// A run-control manager and its controls that log what is asked of them.
class StandInControls : public USCI::IUpperShaftControlMGR {
public:
    class Control : public USCI::IUpperShaftControl {
    public:
        // Control keeps only a reference to the manager that owns it, so its calls land in the
        // same log as create and release and their order can be compared.
        explicit Control(StandInControls& owner) : m_owner(owner) {}
        // Start enabling and disabling leave no entry, so the expected logs neither demand nor
        // forbid these calls.
        void disableStart() override {}
        void enableStart() override {}
        void setStartConditionSet(const std::string& name) override { m_owner.add("start set " + name); }
        void setRunConditionSet(const std::string& name) override { m_owner.add("run set " + name); }
        void stopAtNeedleStopPosition(bool soft) override { m_owner.add(soft ? "stop soft" : "stop"); }

    private:
        StandInControls& m_owner;
    };

    USCI::IUpperShaftControl* getControl(std::int32_t type, OXF::OMThread*) override
    {
        // Logged before the check below: a second create without a release still shows up, but
        // yields null and leaves the control already held in place.
        add("create " + std::to_string(type));
        if (m_control) return nullptr;
        m_control = std::make_unique<Control>(*this);
        return m_control.get();
    }
    USCI::IUpperShaftControl* findControl(OXF::OMThread*) override { return m_control.get(); }
    bool releaseControl(OXF::OMThread*) override
    {
        // Logged even when no control is held, which is why the first switch in the tests already
        // expects a "release".
        add("release");
        const bool had = m_control != nullptr;
        m_control.reset();
        return had;
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> log;
        // Swapping empties the log, so each take() returns only what was added since the previous
        // one.
        log.swap(m_log);
        return log;
    }
    void add(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(text);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::unique_ptr<Control> m_control;
};

// The change requests of QEL_THREAD_TENSION and the security requests, as text.
class Requests : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                 public USSI::CMsgUSSSet::CMsgUSSSetReceiver,
                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                 public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender,
                 public USSI::CMsgUSSSet::CMsgUSSSetSender {
public:
    Requests() { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(CASLUSC::kQelThreadTension, true); }
    void receive(const PARI::CMsgPARChangeParameter& request) override
    {
        // A request without a value is logged as "none" instead of being dereferenced;
        // std::to_string prints six decimals, so 2.0F reads "300 = 2.000000".
        const PARI::CVariant* value = request.getParameter()->getValue(PARI::CParameter::Temp, true);
        add("300 = " + (value != nullptr ? std::to_string(value->getFloat()) : std::string("none")));
    }
    void receive(const USSI::CMsgUSSSet& message) override { add(message.getActivate() ? "uss on" : "uss off"); }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

private:
    void add(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(text);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

// The link lives on the asl worker and the requester on the UI worker, so the tests reach each
// through run() on its own thread and let both settle before they compare logs.
class RunControlLinkTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        // Installed before the link is made, so the link finds this manager whenever it first
        // looks for one.
        USCI::IUpperShaftControlMGR::setInstance(&controls);
        link_ = &makeOn<CASLUSC>(*asl, asl->thread);
        ui = std::make_unique<messaging_testing::Worker>(worker("UI", 10));
        requests = &makeOn<Requests>(*ui);
    }
    void TearDown() override
    {
        // controls is a member of the fixture, so the shared instance pointer must be cleared
        // before the fixture is destroyed.
        USCI::IUpperShaftControlMGR::clearInstance(&controls);
        KmtTest::TearDown();
    }
    std::vector<std::string> enter(std::int32_t runMode, std::int32_t subMode)
    {
        // The switch runs on the link's thread; the log is taken only after run() has come back,
        // so it holds what this one switch caused.
        asl->run([&] { link_->switchUpperShaftControl(runMode, subMode); });
        return controls.take();
    }
    // Everything the UI worker heard once the link's thread has settled.
    std::vector<std::string> heard()
    {
        // A message from the UI worker may make the link answer, and that answer has to travel
        // back. Each round flushes the link first and then the UI, and the repeats cover follow-up
        // messages.
        for (int i = 0; i < 3; ++i) {
            asl->flush();
            ui->flush();
        }
        return requests->take();
    }
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        // Requests inherits send() from three sender bases, so the qualified name has to pick the
        // message.
        ui->run([&] { requests->PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
    }
    void stopFromTheDisplay()
    {
        ui->run([&] { requests->VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender::send(CASLUSC::kStopRunControl); });
    }
    void security(bool on)
    {
        // Requests is also a receiver of this message, so the test hears its own "uss on" or "uss
        // off" in the log.
        ui->run([&] { requests->USSI::CMsgUSSSet::CMsgUSSSetSender::send(on); });
    }

    StandInControls controls;
    CASLUSC* link_ = nullptr;
    std::unique_ptr<messaging_testing::Worker> ui;
    Requests* requests = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(RunControlLinkTest, EachNewSubModeReleasesTheRunControlAndMakesTheOneOfTheSubMode)
{
    const Log made0 = {"release", "create 0", "start set SWC_KMTMode", "run set SWC_KMTMode"};
    const Log made2 = {"release", "create 2", "start set SWC_KMTMode", "run set SWC_KMTMode"};
    // The steps build on each other: repeating 0,0 expects an empty log, 6,6 is the only step here
    // that creates type 2, and 2,49 and 3,20 release without creating.
    const struct {
        std::int32_t runMode, subMode;
        Log expected;
    } steps[] = {
        {0, 1, {}},  // Idle, the sub-mode it starts with
        {0, 0, made0},
        {0, 0, {}},
        {6, 6, made2},
        {6, 5, made0},
        {2, 82, made0},
        {2, 49, {"release"}},
        {3, 20, {"release"}},
        {0, 0, made0},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(enter(step.runMode, step.subMode), step.expected) << step.runMode << "," << step.subMode;
    }
}

// The run control follows the mode, whichever way the machine came: Sewing/Default after
// StitchRegulator/Default (the same sub-mode number) has the sewing run control, and a mode
// that needs none drops the one it had.
TEST_F(RunControlLinkTest, TheSameSubModeInAnotherRunModeGetsTheRunControlOfThatMode)
{
    const Log made0 = {"release", "create 0", "start set SWC_KMTMode", "run set SWC_KMTMode"};
    // From 0,0 to 2,0 only the run mode differs, yet a release is expected, so comparing sub-mode
    // numbers alone would fail here. Repeating 2,0 expects nothing.
    const struct {
        std::int32_t runMode, subMode;
        Log expected;
    } steps[] = {
        {3, 160, {"release"}},
        {6, 0, {"release"}},
        {0, 0, made0},
        {2, 0, {"release"}},
        {2, 0, {}},
        {0, 0, made0},
        {6, 5, made0},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(enter(step.runMode, step.subMode), step.expected) << step.runMode << "," << step.subMode;
    }
}

TEST_F(RunControlLinkTest, TheThreadTensionIsScaledByTheStitchesPerInch)
{
    // The announced tension is 4.0 in each row: 1 per inch halves it to 2.0, 2 per inch gives
    // three quarters, 3.0, and 0 or no announcement leaves it at 4.0.
    const struct {
        PARI::CVariant* spi;
        const char* tension;
    } cases[] = {{new PARI::CVariant(std::int32_t{1}), "300 = 2.000000"},
                 {new PARI::CVariant(std::int32_t{2}), "300 = 3.000000"},
                 {new PARI::CVariant(std::int32_t{0}), "300 = 4.000000"},
                 {nullptr, "300 = 4.000000"}};
    for (const auto& c : cases) {
        PARI::CMsgPARParameterChanged::resetLastParameters();
        if (c.spi != nullptr) announce(CASLUSC::kKmtSpi, c.spi);
        // Drains anything the stitches per inch caused, so the entry checked below comes from the
        // tension announcement.
        heard();
        announce(CASLUSC::kSewThreadTension, new PARI::CVariant(4.0F));
        EXPECT_EQ(heard().back(), c.tension);
    }
    // Without a thread tension nothing is asked.
    PARI::CMsgPARParameterChanged::resetLastParameters();
    // The reset comes first because the last row above announced a tension of 4.0.
    announce(CASLUSC::kKmtSpi, new PARI::CVariant(std::int32_t{1}));
    EXPECT_EQ(heard(), Log{});
}

TEST_F(RunControlLinkTest, AfterTheDisplaysStopTheActiveSecurityIsDroppedWhenItDoesNotGoWithin2Seconds)
{
    stopFromTheDisplay();
    EXPECT_EQ(heard(), Log{});
    EXPECT_EQ(controls.take(), Log{});  // no run control yet

    // enter() also takes the log of the switch, so the later check of controls sees the stop
    // alone.
    enter(0, 0);
    security(true);
    EXPECT_EQ(heard(), Log{"uss on"});
    // Deactivated in time: the watch ends silently.
    stopFromTheDisplay();
    heard();
    // "stop" rather than "stop soft": the link asks for the needle stop with soft false.
    EXPECT_EQ(controls.take(), Log{"stop"});
    asl->run([&] { EXPECT_TRUE(link_->isIn(CASLUSC::kStopping)); });
    // One step is 10 ms, so this is 1000 ms, half of the time allowed.
    step(100);
    security(false);
    heard();
    asl->run([&] { EXPECT_TRUE(link_->isIn(CASLUSC::kIdle)); });
    // Now 300 steps, or 3000 ms, after the stop: a watch that was still running would have
    // reported by here.
    step(200);
    EXPECT_EQ(count(2, "CASLUSC: USS was not deactivated within 2 seconds. Drop off safety circuit!"), 0U);

    // Not deactivated: after 2000 ms the link drops the circuit itself, once.
    security(true);
    // Removes the test's own "uss on", so that the log checked at the end can only hold the link's
    // request.
    heard();
    stopFromTheDisplay();
    // Lets the stop reach the link before time moves on; otherwise the steps below could pass
    // before the watch has begun.
    heard();
    // 199 steps are 1990 ms, just short of the limit, so the link must still be waiting; the
    // single step after it completes the 2000 ms.
    step(199);
    heard();
    asl->run([&] { EXPECT_TRUE(link_->isIn(CASLUSC::kStopping)); });
    step(1);
    // The count covers the whole test, and the check for 0 above makes this the first and only
    // such trace.
    EXPECT_TRUE(tickUntil([&] { return count(2, "CASLUSC: USS was not deactivated within 2 seconds. Drop off safety circuit!") == 1; }));
    // The test sends no security(false) in this part, so the one "uss off" comes from the link.
    EXPECT_EQ(heard(), Log{"uss off"});
    asl->run([&] { EXPECT_TRUE(link_->isIn(CASLUSC::kIdle)); });
}

// With the security off, the display's stop only stops the run control: no watch, no drop.
TEST_F(RunControlLinkTest, WithTheSecurityOffTheDisplaysStopStartsNoWatch)
{
    enter(0, 0);
    security(false);
    // Swallows the "uss off" sent by the test itself; without this the empty log expected at the
    // end could not show that the link sent none.
    heard();
    stopFromTheDisplay();
    heard();
    EXPECT_EQ(controls.take(), Log{"stop"});
    asl->run([&] { EXPECT_TRUE(link_->isIn(CASLUSC::kIdle)); });
    // 2500 ms, well past the 2000 ms limit, so a watch started by mistake would have dropped the
    // circuit and left its trace.
    step(250);
    EXPECT_EQ(heard(), Log{});
    EXPECT_EQ(count(2, "CASLUSC: USS was not deactivated within 2 seconds. Drop off safety circuit!"), 0U);
}

}  // namespace
