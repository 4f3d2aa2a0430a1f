/*
 * Remembers the newest announced parameter of each table id and passes announcements on to the
 * receivers. deliver() stores the parameter before it forwards the message, so a receiver asking
 * getLastParameter() does not get the value from before the change. One mutex guards all entries.
 */
#include "parameters/PARI/CMsgPARParameterChanged.h"

#include <mutex>

#include "messaging/MSGI/EveryKeySubscription.h"
#include "messaging/MSGI/MessageCaches.h"
#include "parameters/PARI/IParameterSet.h"

namespace PARI {

QEL_DEFINE_MESSAGE_POOL(CMsgPARParameterChanged, CMsgPARParameterChanged::kPoolSize);

namespace {

// The last parameter delivered per id, under a lock of its own. Never destroyed: its
// parameters may outlive the pools' users up to the end of the process.
struct CLastParameters {
    std::mutex lock;
    MMU::CRcPtrConst<CParameter> entries[CParamReceiverTable::kIds];
};

CLastParameters& lastParameters()
{
    static CLastParameters* const table = [] {
        // Sits in the table's one-time initialiser, so the reset function is listed once, together
        // with the creation.
        MSGI::listLastValues(&CMsgPARParameterChanged::resetLastParameters);
        return new CLastParameters;
    }();
    return *table;
}

// Touching both tables during static initialisation makes their registrations happen without
// waiting for the first announcement or subscription.
[[maybe_unused]] CLastParameters& s_lastAtLoad = lastParameters();
[[maybe_unused]] CParamReceiverTable& s_changedTableAtLoad = CMsgPARParameterChanged::getReceiverTable();

}  // namespace

CParamReceiverTable& CMsgPARParameterChanged::getReceiverTable()
{
    static CParamReceiverTable table;
    // A receiver of every message of the class (the message gateway's) is put on every id.
    [[maybe_unused]] static const bool everyIdOffered = [] {
        MSGI::setEveryKeySubscriber(getClassChannel(), [](MSGI::IMsgReceiver& receiver, bool on) {
            getReceiverTable().subscribeAll(getClassChannel(), receiver, on);
        });
        return true;
    }();
    return table;
}

bool CMsgPARParameterChanged::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    const std::int32_t id = getParameterId();
    // An id outside the table is not remembered, but its message is still forwarded below.
    if (CParamReceiverTable::isTableId(id)) {
        CLastParameters& last = lastParameters();
        // Declared outside the locked block to outlive the lock: dropping a last reference
        // destroys a parameter, and other threads should not wait for that.
        MMU::CRcPtrConst<CParameter> previous;
        {
            std::lock_guard lock(last.lock);
            previous = last.entries[id];
            last.entries[id] = m_parameter.get();
        }
        // The previous entry is released outside the lock.
    }
    return TParameterMessage::deliver(receivers, addressee);
}

void CMsgPARParameterChanged::writeTraceText(BTI::ITypedWriter& writer)
{
    writeParameterTrace(writer, m_parameter.get(), true);
}

MMU::CRcPtrConst<CParameter> CMsgPARParameterChanged::getLastParameter(std::int32_t id)
{
    if (!CParamReceiverTable::isTableId(id)) return {};
    CLastParameters& last = lastParameters();
    std::lock_guard lock(last.lock);
    // The returned pointer is made while the lock is still held, so the parameter has its extra
    // reference before another thread can replace the entry.
    return last.entries[id];
}

void CMsgPARParameterChanged::resetLastParameters()
{
    CLastParameters& last = lastParameters();
    // Must stay declared before the lock: locals are destroyed in reverse order, so the lock is
    // released first and the old parameters go after it. The swap leaves each entry empty.
    MMU::CRcPtrConst<CParameter> dropped[CParamReceiverTable::kIds];
    std::lock_guard lock(last.lock);
    for (std::int32_t id = 0; id < CParamReceiverTable::kIds; ++id) std::swap(dropped[id], last.entries[id]);
}

std::uint32_t CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(const MMU::CRcPtr<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    return IMsgSender::send(*new CMsgPARParameterChanged(parameter.get()));
}

std::uint32_t CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
    const MMU::CRcPtrConst<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    return IMsgSender::send(*new CMsgPARParameterChanged(parameter.get()));
}

void CMsgPARParameterChanged::CMsgPARParameterChangedSender::sendSet(const IParameterSet& set)
{
    IParameterSet::CIterator it;
    // As the loop has no step, getAt() has to move the iterator on; the serials are dropped.
    for (set.begin(it); set.isValid(it);) send(set.getAt(it));
}

}  // namespace PARI
