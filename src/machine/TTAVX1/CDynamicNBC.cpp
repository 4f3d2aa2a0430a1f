/*
 * Rewrites the needle and feed positions of a stitch so that skipped stitches drop out of the
 * sequence. The base class follows the skip and declutch messages; the two process methods use its
 * flags and their own stored history, and both return false with the positions untouched while the
 * strategy is not working.
 */
#include "machine/TTAVX1/CDynamicNBC.h"

#include "machine/TTAVX1/TraceChannel.h"
#include "platform/WrappingArithmetic.h"
#include "serialisation/SERI/Serialize.h"

using host::wrappingAdd;
using host::wrappingSub;

namespace TTAVX1 {

CDynamicNBC::CDynamicNBC()
{
    m_skip.subscribe();
    m_declutch.subscribe();
}

void CDynamicNBC::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Enable", m_enable);
}

void CDynamicNBC::onSkipStitch(const NBCI::CMsgNBCSkipStitch& message)
{
    // Shifted before the new flag is taken, or both stitches would carry the same flag.
    m_actualIsSkip = m_nextIsSkip;
    m_nextIsSkip = message.getNext();
}

void CDynamicNBC::onEnableDeclutch(const NBCI::CMsgNBCEnableDeclutch& message)
{
    m_declutchEnabled = message.getNBCDeclutchIsEnabled();
}

void CDynamicNBC::trace(TCSI::CTraceChannel& channel, const char* text, std::int32_t actual, std::int32_t next,
                        std::int32_t last, std::int32_t old) const
{
    QEL_TRACE(channel, TCSI::Level::Info, TCSI::Category::Default, text, actual, " Next: ", next, " Last: ", last,
              " Old: ", old);
}

bool CDynamicNBCNPX::process(std::int32_t& actual, std::int32_t& next, std::int32_t& last, std::int32_t& old)
{
    if (!isWorking()) return false;
    // During a skip this keeps the position of the stitch sewn last.
    if (!m_actualIsSkip) m_storedActual = actual;
    if (m_nextIsSkip) {
        next = m_storedNext;
        last = m_storedLast;
        old = m_storedOld;
        actual = m_storedActual;
        trace(nbcNpxChannel(), "Next is a SkipStitch: Actual: ", actual, next, last, old);
    } else {
        m_storedNext = next;
        last = m_storedLast;
        old = m_storedOld;
        actual = m_storedActual;
        trace(nbcNpxChannel(), "NBC NPX Set Actual: ", actual, next, last, old);
        // The history moves on when the stitch to come is sewn. With 1000 sewn, one skip, then
        // 3000 sewn, the third call reports actual 3000 and last 1000.
        m_storedOld = m_storedLast;
        m_storedLast = m_storedActual;
    }
    if (m_actualIsSkip) {
        actual = next = last = old = 0;
        trace(nbcNpxChannel(), "Actual is a SkipStitch: Actual: ", actual, next, last, old);
    }
    return true;
}

bool CDynamicNBCFFX::process(std::int32_t& actual, std::int32_t& next, std::int32_t& last, std::int32_t& old)
{
    if (!isWorking()) return false;
    m_feedSum = wrappingAdd(m_feedSum, next);
    next = m_feedSum;
    last = m_storedLast;
    old = m_storedOld;
    if (!m_nextIsSkip) {
        trace(nbcFfxChannel(), "NBC FFX Set Actual: ", actual, next, last, old);
        // Positions are relative to the actual stitch, so the older one moves back by the same
        // feed as the new last. With actual 0, feeds of 1000 into a skip and 1500 into a sewn
        // stitch give next 2500, then last -2500.
        m_storedOld = m_storedLast;
        m_storedLast = wrappingSub(actual, m_feedSum);
        m_storedOld = wrappingAdd(m_storedOld, m_storedLast);
        m_feedSum = 0;
    } else {
        trace(nbcFfxChannel(), "Next is a SkipStitch: Actual: ", actual, next, last, old);
    }
    if (m_actualIsSkip) {
        actual = next = last = old = 0;
        trace(nbcFfxChannel(), "Actual is a SkipStitch: Actual: ", actual, next, last, old);
    }
    return true;
}

}  // namespace TTAVX1
