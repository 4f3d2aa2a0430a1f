/*
 * Builds change requests and routes them by parameter id. The typed senders wrap their value in a
 * new parameter and, like the step senders, end in send(). The step senders start from the last
 * parameter that CMsgPARParameterChanged keeps, so they depend on an earlier announcement of the
 * id.
 */
#include "parameters/PARI/CMsgPARChangeParameter.h"

#include <algorithm>

#include "messaging/MSGI/EveryKeySubscription.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/IParameterSet.h"

namespace PARI {

QEL_DEFINE_MESSAGE_POOL(CMsgPARChangeParameter, CMsgPARChangeParameter::kPoolSize);

CParamReceiverTable& CMsgPARChangeParameter::getReceiverTable()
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

namespace {
// Builds the table during static initialisation, so that the every-id hook does not wait for the
// first subscription.
[[maybe_unused]] CParamReceiverTable& s_changeTableAtLoad = CMsgPARChangeParameter::getReceiverTable();

// The step added to the value, in the value's own kind.
CVariant* stepped(const CVariant& value, std::int32_t step)
{
    // Adding as unsigned lets an overflow wrap instead of being undefined: 2147483647 plus 1 gives
    // -2147483648.
    return new CVariant(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.getLong()) + static_cast<std::uint32_t>(step)));
}
CVariant* stepped(const CVariant& value, float step)
{
    return new CVariant(value.getFloat() + step);
}

// The number cut into [min, max].
void clampInto(CVariant& value, const CVariant* min, const CVariant* max)
{
    if (min == nullptr || max == nullptr || !min->isScalar() || !max->isScalar()) return;
    // A double holds every long and every float exactly, so bounds and value of different kinds
    // can be compared without loss.
    const double low = min->isFloat() ? min->getFloat() : min->getLong();
    const double high = max->isFloat() ? max->getFloat() : max->getLong();
    const double number = value.isFloat() ? value.getFloat() : value.getLong();
    // std::clamp needs its lower bound first, so swapped bounds are put in order: with MIN 1000
    // and MAX 0, 1010 still becomes 1000.
    const double clamped = std::clamp(number, std::min(low, high), std::max(low, high));
    if (clamped == number) return;
    if (value.isFloat()) {
        value.setFloat(static_cast<float>(clamped));
    } else {
        value.setLong(CVariant::truncateToLong(clamped));
    }
}

}  // namespace

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(const MMU::CRcPtr<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    bool taken = false;
    IMsgSender::send(*new CMsgPARChangeParameter(parameter.get()), nullptr, &taken);
    return taken;
}

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(const MMU::CRcPtrConst<CParameter>& parameter)
{
    QEL_ASSERT(!parameter.isNull());
    bool taken = false;
    IMsgSender::send(*new CMsgPARChangeParameter(parameter.get()), nullptr, &taken);
    return taken;
}

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendSet(const IParameterSet& set)
{
    bool all = true;
    IParameterSet::CIterator it;
    // The loop has no step of its own and relies on getAt() to move the iterator on, so call it
    // once per turn. A request that is not taken does not stop the others, and an empty set gives
    // true.
    for (set.begin(it); set.isValid(it);) {
        if (!send(set.getAt(it))) all = false;
    }
    return all;
}

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendValue(std::int32_t id, CVariant* value)
{
    return send(MMU::CRcPtr<CParameter>(new CParameter(id, value)));
}

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendBool(std::int32_t id, bool value)
{
    return sendValue(id, new CVariant(value));
}

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendLong(std::int32_t id, std::int32_t value)
{
    return sendValue(id, new CVariant(value));
}

bool CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendFloat(std::int32_t id, float value)
{
    return sendValue(id, new CVariant(value));
}

// Steps from the effective value, so a TEMP set earlier counts: from 900 with a step of 10 and
// bounds 0 and 905, the sum 910 is cut to 905 and sent as TEMP.
template <class Step>
void CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendStep(std::int32_t id, Step step)
{
    const MMU::CRcPtrConst<CParameter> last = CMsgPARParameterChanged::getLastParameter(id);
    if (last.isNull()) return;
    const CVariant* value = last->getValue(CParameter::Temp, true);
    if (value == nullptr || !value->isNumeric()) return;
    // The type of the step selects the overload and with it the kind of the result: a float step
    // gives a float.
    MMU::CRcPtr<CVariant> next(stepped(*value, step));
    // The last parameter is a snapshot shared with other readers, so the new TEMP goes into a
    // clone.
    MMU::CRcPtr<CParameter> copy(last->clone());
    clampInto(*next.get(), copy->getMin(), copy->getMax());
    copy->setTemp(next.get());
    send(copy);
}

void CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendIncrement(std::int32_t id, std::int32_t step)
{
    sendStep(id, step);
}

void CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendFloatIncrement(std::int32_t id, float step)
{
    sendStep(id, step);
}

}  // namespace PARI
