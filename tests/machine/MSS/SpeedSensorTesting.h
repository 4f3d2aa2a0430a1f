// The manual speed sensor on settable inputs (the connection, the pedal and, unless a suite
// leaves it out, the slider, all 0 to 255 but the connection), on the stepped tick: a fixture
// that takes the MSS manager through its steps on its own thread, answers as the run control
// from "TST" and records the sensor's requests, key reports and toggles there.
#pragma once

#include <gtest/gtest.h>

#include "../UMS/UmsTesting.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "machine/MSS/CManualSpeedSensor.h"
#include "machine/MSS/CManualSpeedSensorMGR.h"
#include "machine/MSS/InputObservers.h"
#include "machine/MSS/KeyObservers.h"
#include "machine/VFM/CKeyCodeMap.h"

namespace mss_testing {

using namespace ums_testing;
using namespace std::chrono_literals;
using Sensor = MSSKZ2::CManualSpeedSensor;

// An analogue input whose value and range the test sets.
class AnalogInput : public IOPI::IAnalogInput {
public:
    AnalogInput(std::int32_t minimum, std::int32_t maximum, std::int32_t initial)
        : minimum(minimum), maximum(maximum), value(initial)
    {
    }
    bool startup() override { return true; }
    bool enable() override { return true; }
    bool disable() override { return true; }
    std::int32_t getRangeMax() override { return maximum; }
    std::int32_t getRangeMin() override { return minimum; }
    bool getValue(std::int32_t& v, std::int32_t) override
    {
        v = value;
        return true;
    }
    std::int32_t minimum;
    std::int32_t maximum;
    std::atomic<std::int32_t> value;
};

// Records "<id> <value>" of the parameter notices of the ids it subscribes to.
class ParameterRecorder : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    void receive(const PARI::CMsgPARParameterChanged& m) override
    {
        const PARI::CVariant* value = m.getParameter()->getValue(PARI::CParameter::Temp, true);
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::to_string(m.getParameter()->getId()) + " " +
                         (value == nullptr ? "none" : value->isFloat() ? std::to_string(value->getFloat()) : std::to_string(value->getLong())));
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

class SpeedSensorTest : public UmsTest {
protected:
    void TearDown() override
    {
        if (m_manager != nullptr) {
            testing_support::StepOutcome outcome;
            onMss([&] { m_manager->doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome))); });
            onMss([this] { m_manager->doTerminate(); });
            delete m_manager;
        }
        VFM::CKeyCodeMap::destroyInstance();
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        UmsTest::TearDown();
    }
    // The configuration of the sensor; the shipped one by default.
    virtual std::string sensorText() { return shipped("MSS_ManualSpeedSensor1.xml"); }
    virtual std::string observerText() { return shipped("MSS_FootControlSensorObserver1.xml"); }
    virtual std::string calibrationText() { return shipped("SRC_CALIBRATION_SSU1.xml"); }
    virtual bool withSlider() { return true; }
    void registerPoints() override
    {
        registerPoint("diFootControlConnected", &connected);
        registerPoint("aiFootControl", &pedal);
        if (withSlider()) registerPoint("aiSsuSlider", &slider);
    }
    void addManagers() override
    {
        UmsTest::addManagers();
        testing_support::writeFile(root / "MSS_ManualSpeedSensor1.xml", sensorText());
        testing_support::writeFile(root / "MSS_FootControlSensorObserver1.xml", observerText());
        testing_support::writeFile(root / "SRC_CALIBRATION_SSU1.xml", calibrationText());
    }
    // The shipped sensor configuration with one attribute replaced.
    static std::string sensorWith(const std::string& name, const std::string& value)
    {
        std::string text = shipped("MSS_ManualSpeedSensor1.xml");
        const std::size_t at = text.find("<" + name + ">") + name.size() + 2;
        text.replace(at, text.find("</" + name + ">") - at, value);
        return text;
    }

    // Through the steps up to initialise; whether the configuration was read and the token
    // confirmed.
    bool start()
    {
        requests = &makeOn<Recorder<MSSI::CMsgMSSSet>>(
            tst, [](const MSSI::CMsgMSSSet& m) { return std::to_string(m.getState()) + " " + std::to_string(m.getValue()); });
        keys = &makeOn<Recorder<KICI::CMsgKICKeyStateChanged>>(tst, [](const KICI::CMsgKICKeyStateChanged& m) {
            return std::to_string(m.getKeyCode()) + (m.getKeyPressed() ? " pressed" : " released");
        });
        toggles = &makeOn<Recorder<MSSI::CMsgMSSToggleStopPosition>>(tst, [](const MSSI::CMsgMSSToggleStopPosition&) { return "toggle"; });
        boxes = &makeOn<Recorder<UICI::CMsgUICMessageBoxShow>>(tst, [](const UICI::CMsgUICMessageBoxShow& m) { return m.getText(); });
        closes = &makeOn<Recorder<UICI::CMsgUICMessageBoxClose>>(tst, [](const UICI::CMsgUICMessageBoxClose&) { return "close"; });
        m_results = &makeOn<MSSI::CMsgMSSResult::CMsgMSSResultSender>(tst);
        m_manager = new MSSKZ2::CManualSpeedSensorMGR;
        m_manager->registerWithThreadMgr();
        m_thread = &make<thread_manager_testing::OnThread>(m_manager->getThread());
        testing_support::StepOutcome outcome;
        bool configured = false;
        onMss([&] {
            m_manager->doCreateSubSystem();
            m_manager->doResolveRelations();
            configured = m_manager->doReadConfiguration();
            if (configured) m_manager->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        });
        onMss([] {});
        return configured && outcome.done == 1 && outcome.failed == 0;
    }
    void onMss(std::function<void()> action) { ASSERT_TRUE(m_thread->run(std::move(action))); }
    // Moves the stepped time on, 10 ms at a time, letting the sensor's thread take each tick.
    void tick(std::chrono::milliseconds by)
    {
        for (auto ms = 0ms; ms < by; ms += 10ms) {
            step(1);
            onMss([] {});
            onMss([] {});
        }
    }
    // The run control's answer or command (Id 0: a notice, or an answer to any request).
    void result(std::int32_t state, std::int32_t id = 0)
    {
        tst.run([&] { m_results->send(id, state); });
        onMss([] {});
        onMss([] {});
    }
    // Activates the sensor and lets it see the connection (and the pedal) for the first time.
    void activate(std::int32_t state = 4)
    {
        result(state);
        tick(30ms);
    }
    void press(std::int32_t function)
    {
        onMss([&] { sensor().onVirtualFunction(function); });
        onMss([] {});
    }
    // Moves the pedal to the raw value and polls it.
    void setPedal(std::int32_t raw)
    {
        pedal.value = raw;
        tick(200ms);
    }
    std::vector<std::string> sent()
    {
        tst.flush();
        return requests->take();
    }
    bool isIn(Sensor::State state)
    {
        bool in = false;
        onMss([&] { in = sensor().isIn(state); });
        return in;
    }
    Sensor& sensor() { return *m_manager->getSensor(); }
    // The parameter notices of the id, as "<id> <value>".
    std::vector<std::string> published(std::int32_t id)
    {
        std::vector<std::string> values;
        tst.flush();
        for (const std::string& text : notices->take()) {
            if (text.rfind(std::to_string(id) + " ", 0) == 0) values.push_back(text);
        }
        return values;
    }
    void recordNotices(std::vector<std::int32_t> ids)
    {
        notices = &makeOn<ParameterRecorder>(tst);
        tst.run([&] {
            for (std::int32_t id : ids) notices->subscribe(id, true);
        });
    }

    SettableInput connected{1};
    AnalogInput pedal{0, 255, 0};
    AnalogInput slider{0, 255, 255};
    Recorder<MSSI::CMsgMSSSet>* requests = nullptr;
    Recorder<KICI::CMsgKICKeyStateChanged>* keys = nullptr;
    Recorder<MSSI::CMsgMSSToggleStopPosition>* toggles = nullptr;
    Recorder<UICI::CMsgUICMessageBoxShow>* boxes = nullptr;
    Recorder<UICI::CMsgUICMessageBoxClose>* closes = nullptr;
    ParameterRecorder* notices = nullptr;

private:
    MSSKZ2::CManualSpeedSensorMGR* m_manager = nullptr;
    thread_manager_testing::OnThread* m_thread = nullptr;
    MSSI::CMsgMSSResult::CMsgMSSResultSender* m_results = nullptr;
};

}  // namespace mss_testing
