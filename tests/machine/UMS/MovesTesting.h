// A fixture for the position controller on the recording points of FakePointsTest: the drive
// started, the upper-shaft security reported armed, recorders of the drive's results and
// drive states, a move sender on "TST", and a shaft the test turns by hand.
#pragma once

#include "UmsTesting.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "machine/UMS/CPositionController.h"

namespace ums_testing {

class MovesTest : public FakePointsTest {
protected:
    void TearDown() override
    {
        if (m_limits != nullptr) {
            tst.run([this] {
                for (const char* name : {"Speed", "Acceleration"}) {
                    m_limits->send(name, 0.0, false, true);
                    m_limits->send(name, 0.0, false, false);
                }
            });
        }
        FakePointsTest::TearDown();
    }

    void start(bool armed = true)
    {
        const Steps steps = startUms();
        ASSERT_TRUE(steps.configured);
        ASSERT_EQ(steps.initialized, 1);
        if (armed) armSecurity();
        results = &makeOn<Recorder<UMSI::CMsgUMSResult>>(tst, &resultText);
        driveStates = &makeOn<Recorder<UMSI::CMsgUMSDriveState>>(
            tst, [](const UMSI::CMsgUMSDriveState& m) { return std::to_string(m.getState()); });
        m_mover = &makeOn<UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender>(tst);
        log.take();
    }
    // Sends a move; its serial number as text.
    std::string move(const std::string& window, bool softStop, std::int32_t direction, std::uint32_t rotations,
                     std::uint32_t speed)
    {
        std::uint32_t id = 0;
        tst.run([&] { id = m_mover->send(window, softStop, direction, rotations, speed); });
        settle();
        return std::to_string(id);
    }
    // The results that came in the next 20 ms.
    std::vector<std::string> resultsNow()
    {
        advance(std::chrono::milliseconds(20));
        tst.flush();
        return results->take();
    }
    // Imposes (or withdraws) an upper condition limit.
    void limit(const std::string& name, double value, bool set = true, bool max = true)
    {
        if (m_limits == nullptr) m_limits = &makeOn<CCVI::CMsgCCVLimit::CMsgCCVLimitSender>(tst);
        tst.run([&] { m_limits->send(name, value, set, max); });
        settle();
    }
    // Turns the shaft by hand as the motor would at that speed (the sign of counts is the
    // direction), one count at a time; the drive takes each edge before the shaft moves on.
    void turn(std::int32_t counts, std::int32_t rpm)
    {
        speed.value = rpm;
        forward.value = counts > 0 ? 1 : 0;
        for (std::int32_t left = counts; left != 0; left -= counts > 0 ? 1 : -1) {
            position.turnBy(counts > 0 ? 1 : -1);
            settle();
        }
    }
    UMS::CPositionController& controller() { return *ums->getPositionController(); }
    std::uint32_t driveSpeed()
    {
        std::uint32_t rpm = 0;
        onUms([&] { rpm = drive().getReferenceSpeed(); });
        return rpm;
    }
    // The DAC values written, in order.
    std::vector<std::uint32_t> dacWrites()
    {
        std::vector<std::uint32_t> values;
        for (const std::string& entry : log.take()) {
            const std::size_t at = entry.find(" dac ");
            if (at != std::string::npos) values.push_back(static_cast<std::uint32_t>(std::stoul(entry.substr(at + 5))));
        }
        return values;
    }

    Recorder<UMSI::CMsgUMSResult>* results = nullptr;
    Recorder<UMSI::CMsgUMSDriveState>* driveStates = nullptr;

private:
    UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender* m_mover = nullptr;
    CCVI::CMsgCCVLimit::CMsgCCVLimitSender* m_limits = nullptr;
};

}  // namespace ums_testing
