// The drive against the shipped emulated machine: the namespace of data/ loaded in the test
// on an emulator thread, its ticks sent with the framework's, its clock on the stepped time,
// and the safety circuit kept enabling the motor as the upper-shaft security would (a
// monoflop pulse, a flip-flop pulse, then a monoflop pulse every half second).
#pragma once

#include "UmsTesting.h"
#include "emulator/PFE/CEmulatorClock.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "platform/Registry.h"

namespace ums_testing {

class EmulatedShaftTest : public UmsTest {
protected:
    void TearDown() override
    {
        stopUms();
        m_emulator.run([this] {
            m_ticker.reset();
            m_namespace.reset();
        });
        UmsTest::TearDown();
        PFE::CEmulatorClock::setSource(nullptr);
        host::setRegistryFile(m_previousRegistry);
        s_fixture = nullptr;
    }
    void registerPoints() override
    {
        s_fixture = this;
        PFE::CEmulatorClock::setSource([] { return s_fixture->nowMs() * 1000; });
        m_previousRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(root / "registry");
        m_emulator = worker("PFE", 15);
        const std::string text = testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml");
        bool loaded = false;
        m_emulator.run([&] {
            m_namespace = std::make_unique<PFE::CExpressionNamespace>();
            loaded = m_namespace->loadText(text, "ExpressionNamespace1.xml") && m_namespace->initialize();
            m_ticker = std::make_unique<PFE::CMsgPFETick::CMsgPFETickSender>();
        });
        ASSERT_TRUE(loaded);
    }

    // The drive started and the safety circuit's start sequence given.
    void start()
    {
        const Steps steps = startUms();
        ASSERT_TRUE(steps.configured);
        ASSERT_EQ(steps.initialized, 1);
        pulse("doScMonoflopClock");
        pulse("doScFlipflopClock");
        run(50ms);
    }
    // Moves the stepped time on, ticking the emulator and then the framework, so that the drive
    // sees each new speed at its next step, and retriggering the safety monoflop every 500 ms;
    // the check runs after each tick.
    void run(std::chrono::milliseconds by, const std::function<void()>& check = {})
    {
        for (auto ms = 0ms; ms < by; ms += 10ms) {
            m_emulator.run([this] { m_ticker->send(); });
            step(1);
            settle();
            if (nowMs() % 500 == 0) pulse("doScMonoflopClock");
            if (check) check();
        }
    }
    void pulse(const char* output)
    {
        IOPI::IDigitalOutput* clock = IOPI::IDigitalOutput::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint(output));
        clock->setValue(1);
        clock->setValue(0);
    }
    std::int32_t read(const char* input)
    {
        std::int32_t value = -1;
        IOPI::IDigitalInput::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint(input))->getValue(value);
        return value;
    }
    std::int32_t shaftPosition()
    {
        std::int32_t value = -1;
        IOPI::IMachinePosition::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint("IO_MachinePosition"))->getPosition(value);
        return value;
    }
    // Sets an input item of the emulated machine.
    void setItem(const std::string& expression, double value)
    {
        m_emulator.run([&] { dynamic_cast<PFE::CInputExpression&>(*m_namespace->getExpressions().at(expression)).setValue(value); });
    }
    void setSpeed(std::int32_t rpm, std::uint32_t ramp)
    {
        onUms([&] { drive().onSetSpeed(rpm, ramp); });
    }

private:
    static inline EmulatedShaftTest* s_fixture = nullptr;
    messaging_testing::Worker m_emulator{};
    std::unique_ptr<PFE::CExpressionNamespace> m_namespace;
    std::unique_ptr<PFE::CMsgPFETick::CMsgPFETickSender> m_ticker;
    std::filesystem::path m_previousRegistry;
};

}  // namespace ums_testing
