/*
 * Keeps the latest stitch snapshots from the bus and turns the current combination into the
 * longest stepper time its needle movement needs. The bus client hands each snapshot to store(),
 * which only keeps the reference; no stitch is looked at until check() runs. check() has
 * listPositions() build a closed list of x positions, slides a window of four over it and asks the
 * pattern to evaluate each window. The longest time goes back into the pattern as its minimum
 * window time.
 */
#include "machine/TTAVX1/CSnapshotPatternCheck.h"

#include <algorithm>

#include "machine/TTAVX1/IDynamicPattern.h"
#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "messaging/MSBI/SewMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "platform/WrappingArithmetic.h"

using host::wrappingAdd;

namespace TTAVX1 {

namespace {

// The pattern the user selected: the first of SEW_ELEMENT_POINTER_INDEX when it has three
// elements or more (not below 0), else 0.
std::int32_t selectedPattern()
{
    // The last published value is used, so a selection never published counts as pattern 0, as
    // does a vector that is too short. A front element of -1 also gives 0, while {2, 0, 5} gives
    // 2.
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(ParamId::ElementPointerIndex);
    const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isLongVector() || value->getLongVector().size() < 3) return 0;
    return std::max(value->getLongVector().front(), 0);
}

}  // namespace

void CSnapshotPatternCheck::store(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>& combination, bool asSecondary)
{
    // A new main combination makes the old secondary one stale, so both change together; storing a
    // secondary one leaves the main one alone.
    if (asSecondary) {
        m_secondary = combination;
    } else {
        m_secondary = nullptr;
        m_main = combination;
    }
}

std::vector<std::int32_t> CSnapshotPatternCheck::listPositions() const
{
    std::vector<std::int32_t> list{0, 0};
    // The two leading zeros are placeholders for the wrap-around. Returned alone they make a list
    // shorter than four, which check() takes as nothing to evaluate.
    if (m_main.isNull()) return list;
    // A combination mode that is not known yet counts as off, which limits the walk to the
    // selected pattern.
    const bool restrict = !lastBool(ParamId::SewModeIsCombination).value_or(false);
    const std::int32_t selected = selectedPattern();
    std::int32_t x = 0;
    for (const MSBI::CSewPatternStitches* pattern = m_main->begin(); pattern != nullptr;
         pattern = m_main->nextPattern(pattern)) {
        const std::int32_t number = pattern->getFirstValue();
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Pattern: ", number);
        // Skipped before any stitch is added, so the dx of other patterns does not shift x for the
        // selected one.
        if (restrict && number != selected) continue;
        bool lastOfSegmentSeen = false;
        std::int32_t segmentIndex = 0;
        for (const MSBI::CSewSegmentStitches* segment = pattern->begin(); segment != nullptr;
             segment = pattern->nextSegment(segment)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Segment: ", ++segmentIndex);
            std::int32_t count = 0;
            // Counted beforehand because the walk below must recognise the last stitch when it
            // reaches it.
            for (const MSBI::CSewStitch* s = segment->begin(); s != nullptr; s = segment->nextStitch(s)) ++count;
            bool first = true;
            std::int32_t i = 1;
            for (const MSBI::CSewStitch* stitch = segment->begin(); stitch != nullptr; stitch = segment->nextStitch(stitch), ++i) {
                // x sums up every stitch, listed or not, since dx is relative; leaving out an
                // unlisted stitch would displace all later positions.
                x = wrappingAdd(x, stitch->dx);
                if (i == count) {
                    lastOfSegmentSeen = true;
                } else if (first) {
                    // The first stitch of a segment counts only when an earlier segment of the
                    // same pattern has ended; the flag starts anew with each pattern.
                    if (lastOfSegmentSeen) list.push_back(x);
                    first = false;
                } else if (stitch->jump == 0) {
                    list.push_back(x);
                }
            }
        }
    }
    const std::size_t n = list.size();
    if (n < 4) return list;
    // Closes the ring: the last two positions replace the placeholders and the first two are
    // appended. Positions 5, 0, 7 stand as 0, 0, 5, 0, 7 and become 0, 7, 5, 0, 7, 5, 0.
    list[0] = list[n - 2];
    list[1] = list[n - 1];
    list.push_back(list[2]);
    list.push_back(list[3]);
    return list;
}

std::int32_t CSnapshotPatternCheck::check()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Check");
    const std::vector<std::int32_t> list = listPositions();
    if (list.size() < 4) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default,
                  "Fewer than two needle positions: nothing to check");
        return 0;
    }
    for (const std::int32_t x : list) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "xPosition: ", x);
    }
    std::int32_t worstTime = 0;
    double offset = 0.0;
    double worstOffset = 0.0;
    std::int32_t worstNumber = 0;
    for (std::size_t e = 3; e < list.size(); ++e) {
        std::int32_t time = 0;
        // The window runs old, last, actual, next from e - 3 to e, but goes in as last, actual,
        // next, old, the order CStitchArrangementConfig::match() also takes.
        const std::int32_t number = m_pattern.evaluate(time, offset, list[e - 2], list[e - 1], list[e], list[e - 3]);
        // Strictly greater, so the earliest of equal windows wins: times 12, 30, 30 report the
        // second window. If no time is above 0, the number stays 0 and the minimum window time
        // becomes 0.
        if (time > worstTime) {
            worstTime = time;
            worstOffset = offset;
            worstNumber = number;
        }
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "maximal PatternTime: ", worstTime,
              " TensionOffset: ", worstOffset);
    m_pattern.setMinWindowTime(worstTime);
    return worstNumber;
}

CDynamicSnapshotClient::CDynamicSnapshotClient(CSnapshotPatternCheck& check, OXF::OMThread* thread)
    : CMsgBusClient(thread), m_check(check)
{
    setAccepting(MSBI::kMsgSewStitchSnapShot, true);
    subscribe(1);
    startBehavior();
}

// Unsubscribing in the body takes place while m_check and the overridden handler still exist.
CDynamicSnapshotClient::~CDynamicSnapshotClient()
{
    unsubscribe();
}

void CDynamicSnapshotClient::onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot& snapshot)
{
    m_check.store(snapshot.getStitches(), !snapshot.isNewCombination());
}

}  // namespace TTAVX1
