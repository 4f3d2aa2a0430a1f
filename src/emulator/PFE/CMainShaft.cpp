/*
 * Turns a speed into an angle tick by tick, and a changing position into a walk over marked
 * counts. For the rotor, resolve builds the watch, connect hooks it to the speed, and a speed
 * change reaches needTicks through it; the tick then reads the speed, sets m_angle and propagates,
 * and compute only hands m_angle out. For the point, a new value goes through onRing to walkTo,
 * and the position is stored after the walk.
 */
#include "emulator/PFE/CMainShaft.h"

#include <cmath>
#include <string>

#include "emulator/PFE/ExpressionLock.h"
#include "serialisation/BTI/NumericFunctions.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/TraceLevels.h"
#include "io/IOPI/IInterruptCB.h"

namespace PFE {

namespace {

// The tick of the emulator, in seconds.
constexpr double kTickSeconds = 10000.0 / 1000000.0;

}  // namespace

// Follows the rotor's speed in the network: each change of it recomputes the watch, which
// tells the rotor that it needs the ticks again.
class CRotor::CSpeedWatch : public CExpression {
public:
    QEL_EXPRESSION_TYPE("Rotor.SpeedWatch");
    using ComputeReadsOnlyInputs = CSpeedWatch;

    explicit CSpeedWatch(CRotor& rotor) : m_rotor(rotor) {}
    void resolve() override {}
    double compute() override
    {
        // Runs within a propagation, so it only raises the demand; the angle itself waits for the
        // next tick.
        m_rotor.needTicks(true);
        return getInputs()[0]->getValue();
    }

private:
    CRotor& m_rotor;
};

CRotor::CRotor()
{
    CMsgPFETick::CMsgPFETickReceiver::setDirectDelivery(true);
}

CRotor::~CRotor()
{
    // Made in resolve and deleted here; it stays null when there is no input.
    delete m_watch;
}

void CRotor::resolve()
{
    m_angle = readFloat("InitialValue");
    loadValue(m_angle);
    m_input = getExpression("Input");
    if (m_input == nullptr) return;
    m_watch = CExpression::make<CSpeedWatch>(*this);
    m_watch->setFullName(getFullName() + ".Input");
    m_watch->appendInput(m_input);
}

void CRotor::connect(CExpressionNamespace& space)
{
    CExpression::connect(space);
    // The speed has to know the watch as its dependant, or a new speed would never wake a shaft
    // that has stopped asking for ticks.
    if (m_watch != nullptr) m_input->addDependant(m_watch);
}

void CRotor::initializeValue()
{
    CExpression::initializeValue();
    if (m_watch != nullptr) m_watch->initializeValue();
}

double CRotor::compute()
{
    return m_angle;
}

void CRotor::receive(const CMsgPFETick&)
{
    OSSI::CMutexGuard guard(expressionLock());
    // Nothing has changed since a tick found that the next one would not move it.
    if (!needsTicks()) return;
    if (m_firstTick) {
        m_firstTick = false;
    } else {
        // Starts from the value the network holds, not from m_angle, so steps below the tolerance
        // do not add up unseen.
        const double before = getValue();
        const double angle = before + m_input->getValue() * kTickSeconds;
        // Whole turns come off however fast the rotor turns, so the angle stays in [0, 1).
        m_angle = angle - std::floor(angle);
        // A shaft that stands (or moves by less than the network sees) changes nothing.
        if (!BTI::isNearlyEqualDouble(m_angle, before, kTolerance)) propagateChange();
    }
    // Has to follow the propagation: the speed may depend on the angle, so the demand is settled
    // with the speed that the new angle gives, whatever the watch asked for meanwhile.
    needTicks(nextTickMoves());
}

// Tries the step of receive without storing it. At speed 0 the answer is false, and so it is at
// 100 turns per second, where each tick is one whole turn.
bool CRotor::nextTickMoves()
{
    const double before = getValue();
    const double angle = before + m_input->getValue() * kTickSeconds;
    return !BTI::isNearlyEqualDouble(angle - std::floor(angle), before, kTolerance);
}

void CRotor::receive(const PFEI::CMsgPFESaveItemValues&)
{
    saveValue();
}

CMachinePositionInputPoint::CMachinePositionInputPoint()
{
    m_identity.setPointId(kPointId);
}

void CMachinePositionInputPoint::resolve()
{
    TNumericPoint::resolve();
    // onRing and walkTo count from 0, so another lower end would not fit them. This only reports;
    // it does not stop the point from working.
    if (getAttributes().count("RangeMin") != 0 && m_identity.getRangeMin() != 0) {
        report(TCSI::Level::Error, "RangeMin must be 0, not " + std::to_string(m_identity.getRangeMin()));
    }
}

void CMachinePositionInputPoint::initializeValue()
{
    TNumericPoint::initializeValue();
    // The first position is stored without a walk, since there is no earlier one to walk from.
    m_position.store(onRing(peekValue()));
    m_initialized = true;
}

void CMachinePositionInputPoint::onValueChanged(double value)
{
    const std::int32_t target = onRing(value);
    // Before the store below, because walkTo takes its starting point from m_position.
    if (m_initialized && m_callback != nullptr) walkTo(target);
    m_initialized = true;
    m_position.store(target);
}

std::int32_t CMachinePositionInputPoint::onRing(double value)
{
    // Widened before 1 is added, so that a large RangeMax cannot overflow the sum and spoil the
    // divisor.
    const std::int64_t ring = std::int64_t(m_identity.getRangeMax()) + 1;
    const std::int64_t count = pointValue(value);
    // The remainder keeps the sign of the count, hence the added ring: on 144 positions -150
    // leaves -6 and becomes 138, while 150 leaves 6 and stays 6.
    const std::int64_t wrapped = (count % ring + ring) % ring;
    if (wrapped != count && !m_offRingReported) {
        m_offRingReported = true;
        report(TCSI::Level::Warning, "the position " + std::to_string(count) + " lies outside the ring of " +
                                         std::to_string(ring) + " counts; taken as " + std::to_string(wrapped));
    }
    return static_cast<std::int32_t>(wrapped);
}

void CMachinePositionInputPoint::walkTo(std::int32_t target)
{
    const std::int64_t ring = std::int64_t(m_identity.getRangeMax()) + 1;
    std::int64_t position = m_position.load();
    std::int64_t delta = target - position;
    const std::int64_t half = ring / 2;
    // On a ring of 144, going from 140 to 4 gives -136, which is below -72 and becomes 8: the walk
    // runs forward over 143 and 0 up to 4.
    if (half < delta) {
        delta -= ring;
    } else if (-half > delta) {
        delta += ring;
    }
    const std::int64_t step = delta > 0 ? 1 : -1;
    // Taken before the loop, which counts delta down to 0.
    const bool forward = delta > 0;
    while (delta != 0) {
        delta -= step;
        position += step;
        if (position < 0) position = ring - 1;
        if (position >= ring) position = 0;
        // m_marks reaches only as far as the highest position named to mark; what lies beyond its
        // end is unmarked.
        if (static_cast<std::uint64_t>(position) < m_marks.size() && m_marks[static_cast<std::size_t>(position)]) {
            m_callback->onPositionReached(static_cast<std::int32_t>(position), forward);
        }
    }
}

bool CMachinePositionInputPoint::getPosition(std::int32_t& position)
{
    // Takes no expression lock, as the value is atomic; while a walk runs it still gives the old
    // position.
    position = m_position.load();
    return true;
}

bool CMachinePositionInputPoint::isSynchronized(bool& synchronized)
{
    synchronized = true;
    return true;
}

void CMachinePositionInputPoint::mark(std::int32_t position, bool on)
{
    // The sign is tested first, because the casts would turn -1 into a huge number.
    QEL_ASSERT(position >= 0 && static_cast<std::uint32_t>(position) >= m_identity.getRangeMin() &&
               static_cast<std::uint32_t>(position) <= m_identity.getRangeMax());
    OSSI::CMutexGuard guard(expressionLock());
    const auto index = static_cast<std::size_t>(position);
    if (m_marks.size() <= index) m_marks.resize(index + 1, false);
    m_marks[index] = on;
}

bool CMachinePositionInputPoint::enablePositionInterrupt(std::int32_t position)
{
    mark(position, true);
    return true;
}

bool CMachinePositionInputPoint::disablePositionInterrupt(std::int32_t position)
{
    mark(position, false);
    return true;
}

bool CMachinePositionInputPoint::setInterruptCB(IOPI::IInterruptCB* callback)
{
    OSSI::CMutexGuard guard(expressionLock());
    m_callback = callback;
    return true;
}

bool CMachinePositionInputPoint::setSyncCB(IOPI::IInterruptCB* callback)
{
    // The callback is not kept. The lock keeps this one call from falling into the middle of a
    // walk.
    OSSI::CMutexGuard guard(expressionLock());
    if (callback != nullptr) callback->onPositionReached(m_position.load(), true);
    return true;
}

}  // namespace PFE
