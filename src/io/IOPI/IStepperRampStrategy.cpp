/*
 * Holds the common part of ramp strategies and the default consumer. A consumer overrides just the
 * outputs it uses, as the rest are dropped here, apart from a reversal, which is traced as an
 * error. Reading loads the attributes first and then resolves named strategies with the object
 * read as root.
 */
#include "io/IOPI/IStepperRampStrategy.h"

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

IStepperRampStrategy::IStepperRampCB::~IStepperRampCB() = default;

void IStepperRampStrategy::IStepperRampCB::onBlockEnd() {}

void IStepperRampStrategy::IStepperRampCB::addDelay(std::int32_t) {}

void IStepperRampStrategy::IStepperRampCB::invertDirection()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "This consumer cannot invert the direction within a motion");
}

void IStepperRampStrategy::IStepperRampCB::onBlockStart(std::int32_t) {}

void IStepperRampStrategy::IStepperRampCB::setCurrentTable(const std::vector<std::int32_t>&, std::uint16_t,
                                                           IStepperRampStrategy*)
{
}

void IStepperRampStrategy::IStepperRampCB::addStep(std::uint16_t) {}

void IStepperRampStrategy::IStepperRampCB::useCurrentTable(std::uint16_t) {}

void IStepperRampStrategy::IStepperRampCB::useCurrentTableItemIndex(const std::uint32_t&) {}

void IStepperRampStrategy::IStepperRampCB::useStepDivisor(std::uint16_t) {}

void IStepperRampStrategy::IStepperRampCB::beginBlock(std::int32_t repeatCount)
{
    // For beginBlock(3), beginBlock(5), endBlock, endBlock the consumer gets onBlockStart(3) and a
    // single onBlockEnd; the inner 5 is dropped.
    if (++m_nesting == 1) onBlockStart(repeatCount);
}

void IStepperRampStrategy::IStepperRampCB::endBlock()
{
    --m_nesting;
    QEL_ASSERT(m_nesting >= 0);
    if (m_nesting == 0) onBlockEnd();
}

SERI::IInputStreamer& IStepperRampStrategy::readFrom(SERI::IInputStreamer& streamer)
{
    // Set before the attributes are read, so that code running during the read can ask isReading;
    // it stays set until writeTo clears it.
    m_reading = true;
    SERI::IComplexType::readFrom(streamer);
    // References found while resolving may point here before anything owns the object.
    addRef();
    // Must run between addRef and releaseUnowned: a temporary reference to this root would
    // otherwise take the count from 1 back to 0 and delete the object in the middle of reading.
    resolveReferences(*this);
    releaseUnowned();
    return streamer;
}

SERI::IOutputStreamer& IStepperRampStrategy::writeTo(SERI::IOutputStreamer& streamer)
{
    m_reading = false;
    return SERI::IComplexType::writeTo(streamer);
}

void IStepperRampStrategy::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StrategyName", m_strategyName);
}

void IStepperRampStrategy::resolveReferences(IStepperRampStrategy&) {}

CStepperRampStrategyRef IStepperRampStrategy::findStrategy(const std::string& name)
{
    // Compares only this strategy's own name, so a strategy with children must override this to
    // make them findable.
    return name == m_strategyName ? CStepperRampStrategyRef(this) : CStepperRampStrategyRef();
}

const char* IStepperRampStrategy::getConfigurationError() const
{
    return nullptr;
}

void IStepperRampStrategy::getRunStrategies(std::vector<IStepperRampStrategy*>&) const {}

IStepperRampStrategy::Nesting IStepperRampStrategy::getNesting() const
{
    return Nesting::kAnywhere;
}

}  // namespace IOPI
