/*
 * Keeps the feed positions around the actual stitch and shifts them at each entry into the
 * work-motion window, using the feed the last message left in m_pendingFeed.
 */
#include "machine/TTAVX1/CDynamicFFX.h"

#include "machine/TTAVX1/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

void CDynamicFFX::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Factor", m_factor);
}

void CDynamicFFX::activate()
{
    if (FFXI::CMsgFFXWorkFeedStateChanged::getSenderCount() <= 0) return;
    registerWindow(kWindow, 0);
    m_workFeed.subscribe();
    m_range.subscribe();
}

void CDynamicFFX::deactivate()
{
    m_workFeed.unsubscribe();
    m_range.unsubscribe();
}

void CDynamicFFX::onWorkFeed(const FFXI::CMsgFFXSetWorkFeedMm& message)
{
    m_pendingFeed = message.getFeedMm();
}

void CDynamicFFX::onTraversingRange(const FFXI::CMsgFFXSetMaxTraversingRangeMm& message)
{
    m_maxStroke = message.getMaxStroke();
}

void CDynamicFFX::receive(const UMSI::CMsgUMSPositionWindowReached& window)
{
    if (window.getWindowName() != kWindow || !window.getInWindow()) return;
    // The order matters, as each line needs values from before the shift. Feeds of 2, 3 and then 0
    // end with next 0, last -3 and old -5.
    m_old = m_last - m_next;
    m_last = m_actual - m_next;
    m_next = m_actual + m_pendingFeed;
    QEL_TRACE(ffxChannel(), TCSI::Level::Info, TCSI::Category::Default, "FFX Next: ", m_next, " Actual: ", m_actual,
              " Last: ", m_last, " Old: ", m_old);
    // Cleared so that one announced feed moves one stitch.
    m_pendingFeed = 0.0;
}

}  // namespace TTAVX1
