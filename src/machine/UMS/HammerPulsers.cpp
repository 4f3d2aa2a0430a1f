/*
 * Generates the hammer pulses in four ways behind one interface. init looks up the outputs and has
 * to succeed before start or stop, because write asserts that its output exists. The hardware
 * pulser loads its registers in init and afterwards only switches the mode output. The other three
 * run on a timer: start arms it, receive counts milliseconds in steps of kTickMs and picks the
 * output level, and stop ends the timer before writing the resting level.
 */
#include "machine/UMS/HammerPulsers.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CDrive.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

void IPulser::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "IntervalMs", m_intervalMs);
    SERI::stream(context, "WeightMs", m_weightMs);
}

IOPI::IDigitalOutput* IPulser::lookUp(const std::string& name)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    // The name is checked first, so an empty or unknown one gives null without asking for the
    // point.
    if (name.empty() || !points->existsIOPoint(name)) return nullptr;
    IOPI::IDigitalOutput* output = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint(name));
    if (output != nullptr) {
        // The results of startup and enable are not looked at, so a pointer returned shows that
        // the output exists, not that it was enabled.
        output->startup();
        output->enable();
    }
    return output;
}

void IPulser::write(IOPI::IDigitalOutput* output, std::uint32_t value)
{
    QEL_ASSERT(output != nullptr);
    output->setValue(value);
}

std::uint32_t IPulser::maxOf(IOPI::IDigitalOutput* output)
{
    return static_cast<std::uint32_t>(output->getRangeMax());
}

std::uint32_t IPulser::minOf(IOPI::IDigitalOutput* output)
{
    return static_cast<std::uint32_t>(output->getRangeMin());
}

void IPulser::startHammer()
{
    if (m_drive != nullptr && m_driveNotified) m_drive->startHammer();
}

void IPulser::stopHammer()
{
    if (m_drive != nullptr && m_driveNotified) m_drive->stopHammer();
}

bool CPulseByFpga::init()
{
    m_mode = lookUp("doPWMHammerMode5");
    bool complete = m_mode != nullptr;
    // Each value is split over a low and a high register. The default 43 ms gives 2838000 >> 12 =
    // 692, so low 180 and high 2; 15 ms gives 241, so low 241 and high 0.
    const std::uint32_t interval = registerValueOf(m_intervalMs);
    const std::uint32_t weight = registerValueOf(m_weightMs);
    const std::pair<const char*, std::uint32_t> registers[] = {{"doPWMHammerIntervalL", interval % 256},
                                                              {"doPWMHammerIntervalH", interval >> 8},
                                                              {"doPWMHammerWeightL", weight % 256},
                                                              {"doPWMHammerWeightH", weight >> 8}};
    for (const auto& [name, value] : registers) {
        IOPI::IDigitalOutput* output = lookUp(name);
        if (output == nullptr) {
            // The remaining registers are still written, but init reports failure.
            complete = false;
            continue;
        }
        output->setValue(value);
        output->disable();
    }
    return complete;
}

void CPulseByFpga::start()
{
    write(m_mode, 1);
}

void CPulseByFpga::stop()
{
    write(m_mode, 0);
}

bool CPulseByBrake::init()
{
    m_brake = lookUp("doMainMotorBrake");
    return m_brake != nullptr;
}

void CPulseByBrake::start()
{
    m_counter = 0;
    // Stopping first lets a repeated start begin a fresh cycle. The brake is first written by the
    // first tick.
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    startPeriodic(kTickMs);
}

void CPulseByBrake::receive(const MSGI::CMsgTimer&)
{
    m_counter += kTickMs;
    // Cycles come in whole ticks. With 43 and 15 the counter runs 10, 20, 30, 40 and back to 0;
    // the brake output is 0 at counts 0 and 10 and 1 at 20, 30 and 40, a cycle of 50 ms.
    if (m_counter >= m_intervalMs) m_counter = 0;
    write(m_brake, m_counter < m_weightMs ? 0 : 1);
}

void CPulseByBrake::stop()
{
    // The timer ends first, so that no later tick overwrites the 0.
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    write(m_brake, 0);
}

void CPulseByDigitalOut::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "DigitalOut", m_outputName);
    IPulser::serialize(context);
}

bool CPulseByDigitalOut::init()
{
    m_output = lookUp(m_outputName);
    return m_output != nullptr;
}

void CPulseByDigitalOut::start()
{
    // The drive is told before the first pulse, and in stop only after the output is back at its
    // minimum.
    startHammer();
    m_counter = 0;
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    startPeriodic(kTickMs);
}

void CPulseByDigitalOut::receive(const MSGI::CMsgTimer&)
{
    m_counter += kTickMs;
    if (m_counter >= m_intervalMs) m_counter = 0;
    // Counts like the brake pulser but uses the output's own range limits: the minimum below
    // WeightMs, the maximum for the rest of the cycle.
    write(m_output, m_counter < m_weightMs ? minOf(m_output) : maxOf(m_output));
}

void CPulseByDigitalOut::stop()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    write(m_output, minOf(m_output));
    stopHammer();
}

void CPulseByDigitalOutEnable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "DigitalOut", m_outputName);
    SERI::stream(context, "Enable", m_enableName);
    SERI::stream(context, "DelayMs", m_delayMs);
    IPulser::serialize(context);
}

bool CPulseByDigitalOutEnable::init()
{
    m_output = lookUp(m_outputName);
    m_enable = lookUp(m_enableName);
    return m_enable != nullptr && m_output != nullptr;
}

void CPulseByDigitalOutEnable::start()
{
    QEL_ASSERT(m_output != nullptr);
    // The enable output goes on before the pulse output, and stop switches them off in the reverse
    // order.
    if (m_enable != nullptr) write(m_enable, maxOf(m_enable));
    m_delayPending = true;
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    // One timer serves both the delay and the ticks, and m_delayPending tells receive which is
    // running. A negative delay counts as 0, as the cast would otherwise make it a huge unsigned
    // time.
    startOnce(static_cast<std::uint32_t>(std::max(m_delayMs, 0)));
    startHammer();
    write(m_output, maxOf(m_output));
}

void CPulseByDigitalOutEnable::receive(const MSGI::CMsgTimer&)
{
    // The first message only ends the delay and starts the ticks; the output keeps the maximum
    // that start wrote.
    if (m_delayPending) {
        m_delayPending = false;
        MSGI::CMsgTimer::CMsgTimerReceiver::stop();
        startPeriodic(kTickMs);
        m_counter = 0;
        return;
    }
    if (m_counter >= m_intervalMs) m_counter = 0;
    // The level is chosen before the counter advances. With 43 and 15, counts 0 and 10 give the
    // maximum and 20, 30 and 40 the minimum; the next count, 50, starts over at 0.
    write(m_output, m_counter <= m_weightMs ? maxOf(m_output) : minOf(m_output));
    m_counter += kTickMs;
}

void CPulseByDigitalOutEnable::stop()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    write(m_output, minOf(m_output));
    stopHammer();
    if (m_enable != nullptr) write(m_enable, minOf(m_enable));
}

}  // namespace UMS
