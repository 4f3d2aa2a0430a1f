/*
 * Lets only changed item states through to the receivers and answers queries from the same
 * process-wide table. deliver() writes the states that isFulfilled() and needsUserConfirmation()
 * read, while observer counts and report limits are kept beside them and do not affect delivery.
 * The member functions that use the table hold the channel's lock while they do.
 */
#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"

#include <map>
#include <utility>

#include "framework/OXF/OMProtected.h"
#include "framework/TCSI/CTraceChannel.h"
#include "messaging/MSGI/MessageCaches.h"

namespace CCVI {

QEL_DEFINE_MESSAGE_POOL(CMsgCCVConditionItemStateChanged, 30);

namespace {

// In lastStates the pair is fulfilled first, needs confirmation second. A missing key means that
// no state was delivered, or that no report limit was set.
struct CItemStates {
    std::map<std::int32_t, std::pair<bool, bool>> lastStates;
    std::int32_t observerCounts[kConditionItemCount] = {};
    std::map<std::int32_t, std::int32_t> reportLimits;
};

CItemStates& itemStates()
{
    static CItemStates states;
    return states;
}

// Builds the table during static initialisation instead of at the first delivery. Statics are
// destroyed in reverse order, so it also outlives those constructed after it.
[[maybe_unused]] CItemStates& s_statesAtLoad = itemStates();

OXF::OMProtected& statesLock()
{
    return CMsgCCVConditionItemStateChanged::getClassChannel().getMutex();
}

}  // namespace

// The result is always false, so a caller can trace and refuse in one return statement.
bool refuseUnknownItem(const MSGI::IMessage& message, const std::string& itemName)
{
    QEL_TRACE(message.getChannel().getTraceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              message.getClassName(), ": unknown ConditionItemName \"", itemName, "\" refused");
    return false;
}

void CMsgCCVConditionItemStateChanged::serialize(SERI::ISerContext& context)
{
    TConditionItemMessage::serialize(context);
    SERI::stream(context, "FulFilled", m_fulfilled);
    SERI::stream(context, "NeedsUserConfirmation", m_needsUserConfirmation);
}

bool CMsgCCVConditionItemStateChanged::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    if (!namesItem()) return false;
    // The static's initialiser runs once, so the reset function is listed a single time, at the
    // first delivery that names an item.
    static const bool listed = (MSGI::listLastValues(&CMsgCCVConditionItemStateChanged::resetItemStates), true);
    static_cast<void>(listed);
    {
        OXF::OMResourceGuard guard(statesLock());
        const std::pair<bool, bool> state(m_fulfilled, m_needsUserConfirmation);
        auto& lastStates = itemStates().lastStates;
        const auto found = lastStates.find(getConditionItem());
        // If item 20 was last (true, false), the same pair stops here, while (true, true) goes on.
        // A first report goes on even if it equals the defaults of the queries.
        if (found != lastStates.end() && found->second == state) return true;
        lastStates[getConditionItem()] = state;
    }
    // The state is stored and this function's guard released before the receivers run, so a
    // receiver that calls isFulfilled() already gets the new state.
    return IMessage::deliver(receivers, addressee);
}

bool CMsgCCVConditionItemStateChanged::isFulfilled(std::int32_t item)
{
    OXF::OMResourceGuard guard(statesLock());
    const auto& lastStates = itemStates().lastStates;
    const auto found = lastStates.find(item);
    return found == lastStates.end() || found->second.first;
}

bool CMsgCCVConditionItemStateChanged::needsUserConfirmation(std::int32_t item)
{
    OXF::OMResourceGuard guard(statesLock());
    const auto& lastStates = itemStates().lastStates;
    const auto found = lastStates.find(item);
    return found != lastStates.end() && found->second.second;
}

bool CMsgCCVConditionItemStateChanged::isObserved(std::int32_t item)
{
    // observerCounts is a plain array, so the index must be checked before use; the maps take
    // whatever key they are given.
    QEL_ASSERT(item >= 0 && item < kConditionItemCount);
    OXF::OMResourceGuard guard(statesLock());
    return itemStates().observerCounts[item] > 0;
}

void CMsgCCVConditionItemStateChanged::changeObserverCount(std::int32_t item, bool add)
{
    QEL_ASSERT(item >= 0 && item < kConditionItemCount);
    OXF::OMResourceGuard guard(statesLock());
    std::int32_t& count = itemStates().observerCounts[item];
    count += add ? 1 : -1;
    QEL_ASSERT(count >= 0);
}

void CMsgCCVConditionItemStateChanged::setViolationReportLimit(std::int32_t item, std::int32_t count)
{
    OXF::OMResourceGuard guard(statesLock());
    itemStates().reportLimits[item] = count;
}

std::int32_t CMsgCCVConditionItemStateChanged::getViolationReportLimit(std::int32_t item)
{
    OXF::OMResourceGuard guard(statesLock());
    const auto& limits = itemStates().reportLimits;
    const auto found = limits.find(item);
    return found == limits.end() ? -1 : found->second;
}

// With a limit of 2, two calls return true and leave 1 and then 0; the third returns false and the
// limit stays 0. Test and countdown share one lock, so two threads cannot both take the last
// report.
bool CMsgCCVConditionItemStateChanged::takeViolationReport(std::int32_t item)
{
    OXF::OMResourceGuard guard(statesLock());
    auto& limits = itemStates().reportLimits;
    const auto found = limits.find(item);
    if (found == limits.end() || found->second < 0) return true;
    if (found->second == 0) return false;
    --found->second;
    return true;
}

void CMsgCCVConditionItemStateChanged::resetItemStates()
{
    OXF::OMResourceGuard guard(statesLock());
    CItemStates& states = itemStates();
    states.lastStates.clear();
    states.reportLimits.clear();
    // Observers that raised a count before the reset must not lower it afterwards, as the count
    // would become -1 and fail the check in changeObserverCount().
    for (std::int32_t& count : states.observerCounts) count = 0;
}

}  // namespace CCVI
