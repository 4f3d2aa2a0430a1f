/*
 * Combines the limits that several origins set under one name and tells the observers when the
 * effective value moves. deliver() hands the message to apply(), which updates the origin's value,
 * computes the extreme again and reuses the same message to carry the result to the observers. The
 * registry takes no lock itself; the message and receiver functions take the channel's lock before
 * they call it. An entry exists only while a limit or an observer needs it.
 */
#include "commands/CCVI/CMsgCCVLimit.h"

#include <cmath>
#include <vector>

#include "framework/OXF/OMProtected.h"
#include "serialisation/SERI/Serialize.h"

namespace CCVI {

QEL_DEFINE_MESSAGE(CMsgCCVLimit);

namespace {

OXF::OMProtected& registryLock()
{
    return CMsgCCVLimit::getClassChannel().getMutex();
}

}  // namespace

void CMsgCCVLimit::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Value", m_value);
    SERI::stream(context, "Set", m_set);
    SERI::stream(context, "Max", m_max);
}

bool CMsgCCVLimit::deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver*)
{
    OXF::OMResourceGuard guard(registryLock());
    return CLimitManager::getInstance().apply(*this);
}

double CMsgCCVLimit::getLimit(const std::string& name, bool max)
{
    OXF::OMResourceGuard guard(registryLock());
    return CLimitManager::getInstance().getLimit(name, max);
}

std::int32_t CMsgCCVLimit::roundToLong(double value)
{
    if (std::isnan(value)) return 0;
    // The range is tested before the cast because converting a double that does not fit is
    // undefined.
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    const double rounded = std::floor(value + 0.5);
    // Rounding can still reach the upper end: 2147483646.6 passes the test above and becomes
    // 2147483647 here.
    return rounded >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(rounded);
}

std::uint32_t CMsgCCVLimit::CMsgCCVLimitSender::send(const std::string& name, double value, bool set, bool max)
{
    // The sender is the key of its limit, so a second value for the same name and side replaces
    // its first.
    return TMsgSender::send(name, value, set, max, this);
}

CMsgCCVLimit::CMsgCCVLimitReceiver::~CMsgCCVLimitReceiver()
{
    leave();
}

void CMsgCCVLimit::CMsgCCVLimitReceiver::leave()
{
    {
        OXF::OMResourceGuard guard(registryLock());
        CLimitManager::getInstance().forget(*this);
    }
    // The guard's scope has ended here, so the base class leaves without this function holding the
    // registry lock.
    TMsgReceiver::leave();
}

void CMsgCCVLimit::CMsgCCVLimitReceiver::observeLimit(const std::string& name, bool on)
{
    OXF::OMResourceGuard guard(registryLock());
    CLimitManager::getInstance().observe(name, on, *this);
}

CMsgCCVLimit::CLimitManager& CMsgCCVLimit::CLimitManager::getInstance()
{
    // Never destroyed: limits may be sent and observed up to the end of the process.
    static CLimitManager* const manager = new CLimitManager;
    return *manager;
}

CMsgCCVLimit::CLimitManager::~CLimitManager() = default;

// If A sets an upper limit of 400 and then B one of 300, the observers get 400 and then 300. When
// B withdraws they get 400 again, and when A withdraws they get kNoLimit.
bool CMsgCCVLimit::CLimitManager::apply(CMsgCCVLimit& message)
{
    const std::string& name = message.getLimitName();
    auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        // Withdrawing from an unknown name changes nothing and must not create an entry.
        if (!message.getSet()) return false;
        found = m_entries.emplace(name, std::make_unique<CLimitEntry>()).first;
    }
    CLimitEntry& entry = *found->second;
    auto& limits = message.getMax() ? entry.upperLimits : entry.lowerLimits;
    if (message.getSet()) {
        limits[message.getOrigin()] = message.getValue();
    } else {
        limits.erase(message.getOrigin());
    }
    // Starting from the neutral extreme makes an empty map give "no limit" without a special case.
    double effective = message.getMax() ? kNoLimit : -kNoLimit;
    for (const auto& [origin, value] : limits) {
        effective = message.getMax() ? std::min(effective, value) : std::max(effective, value);
    }
    double& current = message.getMax() ? entry.effectiveUpper : entry.effectiveLower;
    bool changed = false;
    // A weaker limit, such as an upper 500 beside 400, leaves the effective value as it is: it is
    // stored, but nobody is told and the result is false.
    if (!(std::fabs(effective - current) < 1e-13)) {
        current = effective;
        message.setValue(effective);
        changed = true;
        if (entry.observerCount > 0) entry.observers.deliver(message);
    }
    // This may destroy the entry, so entry, limits and current must not be used after it.
    dropIfUnused(name);
    return changed;
}

double CMsgCCVLimit::CLimitManager::getLimit(const std::string& name, bool max) const
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) return max ? kNoLimit : -kNoLimit;
    return max ? found->second->effectiveUpper : found->second->effectiveLower;
}

// Observing does not deliver the present limit; a new observer that needs it has to ask
// getLimit().
void CMsgCCVLimit::CLimitManager::observe(const std::string& name, bool on, MSGI::IMsgReceiver& receiver)
{
    auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        if (!on) return;
        found = m_entries.emplace(name, std::make_unique<CLimitEntry>()).first;
    }
    CLimitEntry& entry = *found->second;
    if (on) {
        // One count per listed receiver, so that observing twice and stopping once ends it.
        if (!entry.observers.contains(&receiver)) ++entry.observerCount;
        entry.observers.add(&receiver);
    } else if (entry.observers.contains(&receiver)) {
        --entry.observerCount;
        entry.observers.remove(&receiver);
    }
    dropIfUnused(name);
}

void CMsgCCVLimit::CLimitManager::forget(MSGI::IMsgReceiver& receiver)
{
    // The names are copied first because observe() may erase an entry, which would invalidate the
    // iterator of a loop over m_entries.
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_entries) {
        if (entry->observers.contains(&receiver)) names.push_back(name);
    }
    for (const std::string& name : names) observe(name, false, receiver);
}

void CMsgCCVLimit::CLimitManager::dropIfUnused(const std::string& name)
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) return;
    const CLimitEntry& entry = *found->second;
    // Both sides must be empty: a name with only a lower limit keeps its entry.
    if (entry.upperLimits.empty() && entry.lowerLimits.empty() && entry.observers.size() == 0) {
        m_entries.erase(found);
    }
}

}  // namespace CCVI
