// Helpers of the main-shaft drive tests: recording points (outputs that journal every write
// with the stepped time, settable inputs, a machine position that walks its ring like the
// emulated one), window callbacks that record what they are told, and a fixture with the
// parameter services of a running system (persistence on a data root that holds the drive's
// configuration) in which the test takes a UMS manager through its steps on its own thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/IMachinePosition.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/CUpperMainShaftMGR.h"
#include "machine/UMS/CWindowCB.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "parameters/ParamSystemTesting.h"
#include "support/BuildPaths.h"
#include "support/FileAccessTesting.h"
#include "support/StepOutcome.h"
#include "system/ExceptionTesting.h"
#include "commands/CCV/CCCVMGR.h"
#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "system/EXM/CExmMGR.h"

namespace ums_testing {

using namespace std::chrono_literals;

// Writes of the recording outputs: "<ms> <point> <value>".
class WriteLog {
public:
    void add(std::int64_t ms, const std::string& point, std::uint32_t value)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::to_string(ms) + " " + point + " " + std::to_string(value));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

template <class Base>
class Point : public Base {
public:
    bool startup() override { return true; }
    bool enable() override { return true; }
    bool disable() override { return true; }
    std::int32_t getRangeMax() override { return rangeMax; }
    std::int32_t getRangeMin() override { return 0; }
    std::int32_t rangeMax = 1;
};

// A point of a kind without a range.
template <class Base>
class PlainPoint : public Base {
public:
    bool startup() override { return true; }
    bool enable() override { return true; }
    bool disable() override { return true; }
};

// A digital or analogue output that journals its writes with the stepped time.
class RecordingOutput : public Point<IOPI::IAnalogOutput>, public IOPI::IDigitalOutput {
public:
    using Clock = std::function<std::int64_t()>;
    RecordingOutput(std::string name, WriteLog& log, Clock clock, std::int32_t maximum = 1)
        : m_name(std::move(name)), m_log(log), m_clock(std::move(clock))
    {
        rangeMax = maximum;
    }
    std::int32_t getRangeMax() override { return rangeMax; }
    std::int32_t getRangeMin() override { return 0; }
    bool setValue(std::uint32_t value) override
    {
        last = value;
        m_log.add(m_clock(), m_name, value);
        return true;
    }
    std::atomic<std::uint32_t> last{0};

private:
    std::string m_name;
    WriteLog& m_log;
    Clock m_clock;
};

class SettableInput : public Point<IOPI::IDigitalInput> {
public:
    explicit SettableInput(std::int32_t initial = 0) : value(initial) { rangeMax = 65535; }
    bool getValue(std::int32_t& v) override
    {
        v = value;
        return true;
    }
    bool setInterruptCB(IOPI::IInterruptCB*) override { return true; }
    void removeInterruptCB(IOPI::IInterruptCB*) override {}
    std::atomic<std::int32_t> value;
};

// The shaft's encoder: moveTo walks the shorter way round the ring and reports every marked
// position it passes (the new one included) to the callback, on the calling thread; the sync
// callback is told at once (unless told not to) and a loss of sync on request.
class WalkingPosition : public PlainPoint<IOPI::IMachinePosition>, public virtual IOPI::INumericIOPoint {
public:
    explicit WalkingPosition(std::int32_t positions) : rangeMax(positions - 1) {}
    std::int32_t getRangeMax() override { return rangeMax; }
    std::int32_t getRangeMin() override { return 0; }
    bool getPosition(std::int32_t& p) override
    {
        p = position;
        return true;
    }
    bool isSynchronized(bool& s) override
    {
        s = true;
        return true;
    }
    bool enablePositionInterrupt(std::int32_t p) override { return mark(p, true); }
    bool disablePositionInterrupt(std::int32_t p) override { return mark(p, false); }
    bool setInterruptCB(IOPI::IInterruptCB* cb) override
    {
        std::lock_guard lock(m_mutex);
        m_callback = cb;
        return true;
    }
    bool setSyncCB(IOPI::IInterruptCB* cb) override
    {
        if (cb != nullptr && syncAtOnce) cb->onPositionReached(position, true);
        m_sync = cb;
        return true;
    }
    bool setSyncLostCB(IOPI::IInterruptCB* cb) override
    {
        m_syncLost = cb;
        return true;
    }
    void setThread(OXF::OMThread*) override {}

    void moveTo(std::int32_t target)
    {
        std::lock_guard lock(m_mutex);
        const std::int32_t ring = rangeMax + 1;
        std::int32_t delta = target - position;
        if (delta > ring / 2) delta -= ring;
        if (delta < -ring / 2) delta += ring;
        const std::int32_t step = delta > 0 ? 1 : -1;
        for (; delta != 0; delta -= step) {
            position = (position + step + ring) % ring;
            if (m_marks.count(position) != 0 && m_callback != nullptr) m_callback->onPositionReached(position, step > 0);
        }
    }
    // Counts forward (or backward) from the position.
    void turnBy(std::int32_t counts)
    {
        const std::int32_t ring = rangeMax + 1;
        const std::int32_t step = counts > 0 ? ring / 2 - 1 : -(ring / 2 - 1);
        while (counts != 0) {
            const std::int32_t part = std::abs(counts) < std::abs(step) ? counts : step;
            moveTo(((position + part) % ring + ring) % ring);
            counts -= part;
        }
    }
    void loseSync()
    {
        if (m_syncLost != nullptr) m_syncLost->onPositionReached(position, true);
    }
    void sync()
    {
        if (m_sync != nullptr) m_sync->onPositionReached(position, true);
    }
    std::vector<std::int32_t> marks()
    {
        std::lock_guard lock(m_mutex);
        return {m_marks.begin(), m_marks.end()};
    }

    std::int32_t rangeMax;
    std::atomic<std::int32_t> position{0};
    bool syncAtOnce = true;

private:
    bool mark(std::int32_t p, bool on)
    {
        std::lock_guard lock(m_mutex);
        if (on) m_marks.insert(p);
        else m_marks.erase(p);
        return true;
    }

    std::mutex m_mutex;
    std::set<std::int32_t> m_marks;
    IOPI::IInterruptCB* m_callback = nullptr;
    IOPI::IInterruptCB* m_sync = nullptr;
    IOPI::IInterruptCB* m_syncLost = nullptr;
};

// A window callback that records "<window> in|out <direction>".
class WindowRecorder : public UMS::CWindowCB {
public:
    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t,
                  UMSI::CWindow2ReceiverList*) override
    {
        seen.push_back(windowName + (inWindow ? " in " : " out ") + std::to_string(direction));
        if (onSeen) onSeen();
    }
    std::vector<std::string> take() { return std::exchange(seen, {}); }

    std::vector<std::string> seen;
    std::function<void()> onSeen;
};

// Records each message of its class as text, on the thread that made it.
template <class Msg>
class Recorder : public MSGI::TMsgReceiver<Msg> {
public:
    using Format = std::function<std::string(const Msg&)>;
    explicit Recorder(Format format) : m_format(std::move(format)) {}
    void receive(const Msg& message) override
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(m_format(message));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_seen, {});
    }

private:
    Format m_format;
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// "<id> <state> <left> <reason>" of the drive's results.
inline std::string resultText(const UMSI::CMsgUMSResult& m)
{
    return std::to_string(m.getId()) + " " + std::to_string(m.getState()) + " " + std::to_string(m.getLeft()) + " " +
           std::to_string(m.getReason());
}

// A window of the encoder configuration.
struct Window {
    std::string name;
    std::uint32_t start;
    std::uint32_t stop;
    bool trigger = false;
};

inline std::string windowConfiguration(std::uint32_t encoderSize, const std::vector<Window>& windows)
{
    std::string text = "<root>\r\n<UMS_WindowEncoderManager ID=\"1\" VERSION=\"1\">\r\n<EncoderSize>" + std::to_string(encoderSize) +
                       " </EncoderSize>\r\n<ReactionTimeUs>2300 </ReactionTimeUs>\r\n<Windows>\r\n";
    for (const Window& w : windows) {
        text += "<e><Key>" + w.name + "</Key>\r\n";
        text += w.trigger ? "<Value v=\"UMS_Trigger2Encoder\">\r\n<Trigger>" + std::to_string(w.start) + " </Trigger>\r\n"
                          : "<Value v=\"UMS_Window2Encoder\">\r\n<Start>" + std::to_string(w.start) + " </Start>\r\n<Stop>" +
                                std::to_string(w.stop) + " </Stop>\r\n";
        text += "</Value>\r\n</e>\r\n";
    }
    return text + "</Windows>\r\n</UMS_WindowEncoderManager>\r\n</root>\r\n";
}

// The shipped drive configuration with some attributes replaced (name to value).
inline std::string driveConfiguration(const std::map<std::string, std::string>& changes = {})
{
    std::string text = testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/UMS_CDrive1.xml");
    for (const auto& [name, value] : changes) {
        const std::string open = "<" + name + ">";
        const std::size_t at = text.find(open);
        EXPECT_NE(at, std::string::npos) << name;
        const std::size_t end = text.find("</" + name + ">", at);
        text.replace(at + open.size(), end - at - open.size(), value + " ");
    }
    return text;
}

inline std::string catalogueText()
{
    std::string text = "<root>\r\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n";
    const char* classes[][2] = {{"ParameterSet", "PAC\\ParameterSet"},
                                {"CCV_ConditionSets", "CCV\\CCV_ConditionSets"},
                                {"SRC_CALIBRATION_SPEED", "PAC\\SRC_CALIBRATION_SPEED"},
                                {"UMS", "PAC\\UMS"},
                                {"UMS_CDrive", "UMS\\UMS_CDrive"},
                                {"UMS_WindowEncoderManager", "UMS\\UMS_WindowEncoderManager"},
                                {"UMS_CPositionController", "UMS\\UMS_CPositionController"},
                                {"UMS_CMinTimeManager", "UMS\\UMS_CMinTimeManager"},
                                {"UMS_CCurrentObserverConfig", "UMS\\UMS_CCurrentObserverConfig"},
                                {"USS_CUpperShaftSecurity", "USS\\USS_CUpperShaftSecurity"},
                                {"MSS_ManualSpeedSensor", "MSS\\MSS_ManualSpeedSensor"},
                                {"MSS_FootControlSensorObserver", "MSS\\MSS_FootControlSensorObserver"},
                                {"SRC_CALIBRATION_SSU", "PAC\\SRC_CALIBRATION_SSU"},
                                {"LTO", "PAC\\LTO"}};
    for (const auto& [name, file] : classes) {
        text += "<Element v=\"PLA_CClassClass\">\r\n<ClassName>" + std::string(name) + "</ClassName>\r\n<ImportFileName>" + file +
                "</ImportFileName>\r\n<Flags>1 </Flags>\r\n</Element>\r\n";
    }
    text += "</CLASS_CATALOG>\r\n<nextObjIds>\r\n";
    for (std::size_t i = 0; i < std::size(classes); ++i) text += "<e>1 </e>\r\n";
    return text + "</nextObjIds>\r\n</PLA_CClassCatalog>\r\n</root>\r\n";
}

// The parameter services of a running system on the stepped tick, a data root with the
// drive's configuration (the shipped files unless a test suite gives others), the points a
// suite registers, and a UMS manager that the test takes through its steps.
class UmsTest : public param_system_testing::ParamSystemTest {
protected:
    void TearDown() override
    {
        stopUms();
        if (m_securityReports != nullptr) armSecurity(false);
        if (m_exceptions != nullptr) destroyOn(tst, *m_exceptions);
        ParamSystemTest::TearDown();
        // After the condition manager, whose sensors leave the items they observe as it goes.
        CCVI::CMsgCCVConditionItemStateChanged::resetItemStates();
    }

    // A handler of every exception, on the worker "TST", registered from the first call on.
    exception_testing::AllExceptions& exceptions()
    {
        if (m_exceptions == nullptr) {
            m_exceptions = &makeOn<exception_testing::AllExceptions>(tst, tst.thread);
            tst.run([this] {
                m_exceptions->setRegistered(true);
                m_exceptions->startBehavior();
            });
        }
        return *m_exceptions;
    }
    // Reports the upper-shaft security armed (or not) as the security does, from "TST".
    void armSecurity(bool active = true)
    {
        if (m_securityReports == nullptr) m_securityReports = &makeOn<USSI::CMsgUSSState::CMsgUSSStateSender>(tst);
        tst.run([&] { m_securityReports->send(active); });
    }
    // The texts of the exceptions seen so far.
    std::vector<std::string> exceptionTexts()
    {
        std::vector<std::string> texts;
        for (const auto& seen : exceptions().seen()) texts.push_back(std::to_string(seen.id) + " " + seen.text);
        return texts;
    }

    // The configuration files; the shipped ones by default.
    virtual std::string driveText() { return driveConfiguration(); }
    virtual std::string windowText() { return shipped("UMS_WindowEncoderManager1.xml"); }
    virtual std::string controllerText() { return shipped("UMS_CPositionController1.xml"); }
    virtual std::string currentText() { return shipped("UMS_CCurrentObserverConfig1.xml"); }
    static std::string shipped(const std::string& file)
    {
        return testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/" + file);
    }
    // Registers the points of the suite with the I/O-point manager.
    virtual void registerPoints() {}
    // Whether the condition manager (with the shipped condition sets) runs too.
    virtual bool withConditionManager() { return false; }

    void addManagers() override
    {
        testing_support::writeFile(root / "ClassCatalog.oba", catalogueText());
        testing_support::writeFile(root / "SRC_CALIBRATION_SPEED1.xml",
                                   testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/SRC_CALIBRATION_SPEED1.xml"));
        testing_support::writeFile(root / "UMS_CDrive1.xml", driveText());
        testing_support::writeFile(root / "UMS_WindowEncoderManager1.xml", windowText());
        testing_support::writeFile(root / "UMS_CPositionController1.xml", controllerText());
        testing_support::writeFile(root / "UMS_CMinTimeManager1.xml", shipped("UMS_CMinTimeManager1.xml"));
        testing_support::writeFile(root / "UMS_CCurrentObserverConfig1.xml", currentText());
        testing_support::writeFile(root / "UMS1.xml", shipped("UMS1.xml"));
        testing_support::writeFile(root / "CCV_ConditionSets1.xml", shipped("CCV_ConditionSets1.xml"));
        registerPoints();
        add<EXM::CExmMGR>(&EXMI::IExmMGR::setInstance);
        if (withConditionManager()) add<CCV::CCCVMGR, CCVI::ICCVMGR>(&CCVI::ICCVMGR::setInstance);
    }

    // The outcome of the steps up to initialise.
    struct Steps {
        bool resolved = false;
        bool configured = false;
        int initialized = 0;  // 1 confirmed, -1 failed, 0 still open
    };

    // A UMS manager on a thread of its own, taken through the steps up to initialise; the
    // synchronisation the position reports during initialise is taken before this returns.
    Steps startUms()
    {
        ums = new UMS::CUpperMainShaftMGR;
        ums->registerWithThreadMgr();
        // Kept to the end of the test: its thread may still finish a step when run returns.
        umsThread = &make<thread_manager_testing::OnThread>(ums->getThread());
        Steps steps;
        testing_support::StepOutcome outcome;
        onUms([&] {
            ums->doCreateSubSystem();
            steps.resolved = ums->doResolveRelations();
            steps.configured = ums->doReadConfiguration();
            ums->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        });
        settle();
        steps.initialized = outcome.failed > 0 ? -1 : outcome.done > 0 ? 1 : 0;
        return steps;
    }
    // Terminates and deletes the manager (a later startUms makes a new one).
    void stopUms()
    {
        if (ums == nullptr) return;
        onUms([this] { ums->doTerminate(); });
        delete ums;
        ums = nullptr;
        umsThread = nullptr;
    }
    // Runs the action on the UMS thread and waits for it.
    void onUms(std::function<void()> action) { ASSERT_TRUE(umsThread->run(std::move(action))); }
    // Waits until the UMS thread has taken what was queued to it.
    void settle() { onUms([] {}); }
    // Moves the stepped time on, 10 ms at a time, letting the UMS thread take each tick.
    void advance(std::chrono::milliseconds by)
    {
        for (auto ms = 0ms; ms < by; ms += 10ms) {
            step(1);
            settle();
        }
    }
    std::int64_t nowMs() const { return ticks.now().count(); }
    RecordingOutput::Clock clock()
    {
        return [this] { return nowMs(); };
    }
    UMS::CDrive& drive() { return *ums->getDrive(); }
    UMS::CWindowEncoderManager& windows() { return *ums->getWindowEncoderManager(); }
    // The texts of the lines of the channel that begin with the prefix.
    std::vector<std::string> linesOf(const char* channel, const std::string& prefix = "")
    {
        std::vector<std::string> kept;
        for (const std::string& text : lines.texts(channel)) {
            if (text.rfind(prefix, 0) == 0) kept.push_back(text);
        }
        return kept;
    }
    void registerPoint(const std::string& name, IOPI::IIOPoint* point) { IOPI::IIOPointMGR::getInstance()->registerIOPoint(name, point); }

    UMS::CUpperMainShaftMGR* ums = nullptr;
    thread_manager_testing::OnThread* umsThread = nullptr;

private:
    exception_testing::AllExceptions* m_exceptions = nullptr;
    USSI::CMsgUSSState::CMsgUSSStateSender* m_securityReports = nullptr;
};

// The drive's points as recording fakes: speed output (0 to 65535), direction, brake and the
// low-speed output, the measured speed "diSpeed2", the direction input and a walking encoder
// of 144 positions.
class FakePointsTest : public UmsTest {
protected:
    void registerPoints() override
    {
        registerPoint("aoMainMotor", static_cast<IOPI::IAnalogOutput*>(&dac));
        registerPoint("doMainMotorDirection", static_cast<IOPI::IDigitalOutput*>(&direction));
        registerPoint("doMainMotorBrake", static_cast<IOPI::IDigitalOutput*>(&brake));
        registerPoint("doLowSpeedHighCurrent", static_cast<IOPI::IDigitalOutput*>(&lowSpeed));
        registerPoint("diSpeed2", &speed);
        registerPoint("diUmsAbDirection", &forward);
        registerPoint("IO_MachinePosition", static_cast<IOPI::IMachinePosition*>(&position));
    }

    WriteLog log;
    RecordingOutput dac{"dac", log, clock(), 65535};
    RecordingOutput direction{"dir", log, clock()};
    RecordingOutput brake{"brake", log, clock()};
    RecordingOutput lowSpeed{"low", log, clock()};
    SettableInput speed{0};
    SettableInput forward{1};
    WalkingPosition position{144};
};

}  // namespace ums_testing
