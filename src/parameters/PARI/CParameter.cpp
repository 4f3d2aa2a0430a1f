/*
 * Holds one parameter's value in three layers, Default, User and Temp, together with its static
 * bounds, each kept as a 16-bit handle to a variant. Dynamic bounds, observers and the cut copy of
 * a value live in an additional record that is made only when one is needed, so its absence is a
 * normal state that every user of it must expect. Values enter through the setters, where only
 * TEMP is checked against the range, and leave through getValue, which falls back from TEMP
 * towards Default and cuts to the dynamic range. Changes end in notify, while assign tells nobody.
 */
#include "parameters/PARI/CParameter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/UTIL/StringUtil.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameterAdditionalData.h"
#include "parameters/PARI/TraceChannel.h"
#include "parameters/PARI/ValueHandles.h"

namespace PARI {

QEL_DEFINE_POOL(CParameter, CParameter::kPoolSize);

namespace {

using handles::valueOf;
using Counts = std::array<std::atomic<std::int32_t>, CParameter::kLiveCountIds>;

// Constant initialisation has the counters ready before any dynamic initialiser runs, so
// parameters made by static objects are counted correctly.
constinit Counts s_liveCounts{};
constinit Counts s_maxLiveCounts{};
// Limits the exhaustion trace to one message until a record can be made again.
std::atomic<bool> s_additionalExhaustionReported{false};

bool inLiveTable(std::int32_t id)
{
    return id >= 0 && id < CParameter::kLiveCountIds;
}

// Bounds that take part in the range rules: present, not empty, readable as a number.
bool isUsableBound(const CVariant* bound)
{
    return bound != nullptr && bound->isScalar();
}

// Long below the minimum becomes the minimum, then above the maximum the maximum; floats
// alike; nothing else is clamped. The bounds must be usable.
void clampInPlace(CVariant& value, const CVariant& min, const CVariant& max)
{
    if (value.isLong()) {
        if (value.getLong() < min.getLong()) value.setLong(min.getLong());
        // The maximum is applied last and so wins when the bounds cross: with minimum 10 and
        // maximum 3, the value 5 becomes 10 and then 3.
        if (value.getLong() > max.getLong()) value.setLong(max.getLong());
    } else if (value.isFloat()) {
        if (value.getFloat() < min.getFloat()) value.setFloat(min.getFloat());
        if (value.getFloat() > max.getFloat()) value.setFloat(max.getFloat());
    }
}

}  // namespace

CParameter::CParameterCB::~CParameterCB() = default;

void CParameter::CParameterCB::parameterChanged(CParameter&) {}

CParameter::CParameter(std::int32_t id, CVariant* defaultValue, CVariant* min, CVariant* max)
    : m_id(static_cast<std::uint16_t>(id))
{
    // The id is kept in 16 bits, where -1 would turn into 65535.
    QEL_ASSERT(id != -1);
    // The holders keep a reference during the call, so a variant that gets no handle is freed at
    // the end. A null default is replaced by an empty variant.
    const MMU::CRcPtr<CVariant> holdDefault(defaultValue != nullptr ? defaultValue : new CVariant);
    const MMU::CRcPtr<CVariant> holdMin(min);
    const MMU::CRcPtr<CVariant> holdMax(max);
    handles::store(m_default, holdDefault.get());
    handles::store(m_min, min);
    handles::store(m_max, max);
    countUp(m_id);
}

CParameter::CParameter(std::int32_t id, CBlank) : m_id(static_cast<std::uint16_t>(id))
{
    // Unlike the constructor above, this one puts in no value, not even an empty default. It must
    // still count, because the destructor counts down for every parameter.
    countUp(m_id);
}

CParameter::CParameter(const CParameter& other) : m_id(other.m_id)
{
    handles::share(m_default, other.m_default);
    handles::share(m_max, other.m_max);
    handles::share(m_min, other.m_min);
    handles::share(m_temp, other.m_temp);
    handles::share(m_user, other.m_user);
    // A record without a dynamic bound would carry nothing over (no observers, no clamped value).
    if (other.hasDynamicBound()) {
        // Without a record the copy goes on with the static bounds alone.
        if (CParameterAdditionalData* extra = ensureAdditional()) {
            const CParameterAdditionalData* from = other.additional();
            handles::share(extra->dynamicMin, from->dynamicMin);
            handles::share(extra->dynamicMax, from->dynamicMax);
        }
    }
    countUp(m_id);
}

CParameter::~CParameter()
{
    handles::release(m_default);
    handles::release(m_max);
    handles::release(m_min);
    handles::release(m_temp);
    handles::release(m_user);
    if (m_additional != CVariant::kNoHandle) {
        delete additional();
        m_additional = CVariant::kNoHandle;
    }
    countDown(m_id);
}

CParameter* CParameter::clone() const
{
    return new CParameter(*this);
}

// Takes over the layers and bounds of a parameter with the same id but keeps this one's own
// observers, and does not notify them.
void CParameter::assign(const CParameter& other)
{
    QEL_ASSERT(other.m_id == m_id);
    if (&other == this) return;
    handles::share(m_default, other.m_default);
    handles::share(m_max, other.m_max);
    handles::share(m_min, other.m_min);
    handles::share(m_temp, other.m_temp);
    handles::share(m_user, other.m_user);
    const CParameterAdditionalData* from = other.additional();
    // A new record is made only when the other side has a dynamic bound to hand over. Otherwise a
    // record that already exists is still used, so that its old dynamic bounds are dropped below.
    CParameterAdditionalData* extra = from != nullptr && other.hasDynamicBound() ? ensureAdditional() : additional();
    if (extra == nullptr) return;
    handles::share(extra->dynamicMin, from != nullptr ? from->dynamicMin : CVariant::kNoHandle);
    handles::share(extra->dynamicMax, from != nullptr ? from->dynamicMax : CVariant::kNoHandle);
    // The cut copy belongs to the former value and range; getValue makes a new one when it needs
    // it.
    handles::release(extra->clamped);
}

void CParameter::addRef()
{
    OSSI::IOSServiceMGR::incrementCounter(&m_refCount);
}

void CParameter::release()
{
    if (OSSI::IOSServiceMGR::decrementCounter(&m_refCount) == 0) delete this;
}

std::uint32_t CParameter::getType() const
{
    return CParamInfo::getType(m_id);
}

const char* CParameter::getName() const
{
    return CParamInfo::getName(m_id);
}

CParameterAdditionalData* CParameter::additional() const
{
    return CParameterAdditionalData::fromHandle(m_additional);
}

// Gives the existing record or makes one. The answer is null when no handle can be had, and
// callers then drop the bound or the observer.
CParameterAdditionalData* CParameter::ensureAdditional()
{
    if (m_additional != CVariant::kNoHandle) return additional();
    auto* extra = new CParameterAdditionalData;
    const std::uint16_t handle = CParameterAdditionalData::toHandle(extra);
    if (handle == CVariant::kNoHandle) {
        delete extra;
        // The exchange lets just one of several failing threads write the trace; the next success
        // arms it again.
        if (!s_additionalExhaustionReported.exchange(true)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CParameter: CParameterAdditionalData pool exhausted, observer or range of ", getName(),
                      " not kept");
        }
        return nullptr;
    }
    s_additionalExhaustionReported.store(false, std::memory_order_relaxed);
    m_additional = handle;
    return extra;
}

bool CParameter::hasDynamicBound() const
{
    const CParameterAdditionalData* extra = additional();
    return extra != nullptr && (extra->dynamicMin != CVariant::kNoHandle || extra->dynamicMax != CVariant::kNoHandle);
}

// Looks for the value from the asked layer downwards, so the slots array must stand in the order
// of the layer numbers. With TEMP unset and USER at 50, asking for Temp with fall-back finds 50,
// without it null. A slot that holds an empty variant also ends the search.
const CVariant* CParameter::getValue(std::int32_t layer, bool fallBack) const
{
    if (layer < Default || layer > Temp) return nullptr;
    const std::uint16_t slots[] = {m_default, m_user, m_temp};
    const CVariant* found = nullptr;
    for (std::int32_t at = layer; at >= Default; --at) {
        if (slots[at] != CVariant::kNoHandle) {
            found = valueOf(slots[at]);
            break;
        }
        if (!fallBack) break;
    }
    // Only a Temp read with fall-back is cut, and only under a dynamic bound. With TEMP 50,
    // minimum 0 and a dynamic maximum of 40 it answers 40, while a read without fall-back still
    // shows 50.
    if (found == nullptr || !fallBack || layer != Temp || !hasDynamicBound() || !isOutOfRange(*found)) return found;

    CParameterAdditionalData* extra = additional();
    // The stored layer stays as it is; the cut value lives in the record, so the returned pointer
    // outlasts the call. The next such read writes into the same copy, and an earlier pointer then
    // shows the new value.
    if (extra->clamped == CVariant::kNoHandle) {
        const MMU::CRcPtr<CVariant> copy(new CVariant(*found));
        if (!handles::store(extra->clamped, copy.get())) return found;
    } else {
        valueOf(extra->clamped)->assign(*found);
    }
    CVariant* clamped = valueOf(extra->clamped);
    // Both bounds are present here, because isOutOfRange is true only with two usable ones.
    clampInPlace(*clamped, *getMin(), *getMax());
    return clamped;
}

bool CParameter::hasLayer(std::int32_t layer) const
{
    return getValue(layer, false) != nullptr;
}

bool CParameter::isLayerEmpty(std::int32_t layer, bool fallBack) const
{
    const CVariant* value = getValue(layer, fallBack);
    return value == nullptr || value->isEmpty();
}

bool CParameter::hasValue(const MMU::CRcPtr<CParameter>& parameter, std::int32_t layer, bool fallBack)
{
    return !parameter.isNull() && !parameter->isLayerEmpty(layer, fallBack);
}

bool CParameter::hasValueConst(const MMU::CRcPtrConst<CParameter>& parameter, std::int32_t layer, bool fallBack)
{
    return !parameter.isNull() && !parameter->isLayerEmpty(layer, fallBack);
}

std::int32_t CParameter::getIdOf(const MMU::CRcPtr<CParameter>& parameter)
{
    return parameter.isNull() ? -1 : parameter->getId();
}

std::int32_t CParameter::getIdOf(const MMU::CRcPtrConst<CParameter>& parameter)
{
    return parameter.isNull() ? -1 : parameter->getId();
}

bool CParameter::isNumericWithValue(std::int32_t layer, bool fallBack) const
{
    const std::uint32_t type = getType();
    // Bool does not count as numeric here, unlike in CParamCmd::isNumericType.
    return (type == CVariant::Long || type == CVariant::Float) && !isLayerEmpty(layer, fallBack);
}

const CVariant* CParameter::getMin() const
{
    const CParameterAdditionalData* extra = additional();
    // Each side is chosen on its own: a dynamic minimum can stand beside a static maximum.
    if (extra != nullptr && extra->dynamicMin != CVariant::kNoHandle) return valueOf(extra->dynamicMin);
    return valueOf(m_min);
}

const CVariant* CParameter::getMax() const
{
    const CParameterAdditionalData* extra = additional();
    if (extra != nullptr && extra->dynamicMax != CVariant::kNoHandle) return valueOf(extra->dynamicMax);
    return valueOf(m_max);
}

bool CParameter::hasNoMin() const
{
    // Asks about the static bound only; a dynamic minimum does not change the answer.
    return m_min == CVariant::kNoHandle || valueOf(m_min)->isEmpty();
}

bool CParameter::hasNoMax() const
{
    return m_max == CVariant::kNoHandle || valueOf(m_max)->isEmpty();
}

bool CParameter::isOutOfRange(const CVariant& value) const
{
    const CVariant* min = getMin();
    const CVariant* max = getMax();
    // One bound alone limits nothing: with a minimum of 0 and no maximum, -5 is in range. A value
    // equal to a bound is in range too.
    if (!isUsableBound(min) || !isUsableBound(max)) return false;
    if (value.isLong()) return value.getLong() < min->getLong() || value.getLong() > max->getLong();
    if (value.isFloat()) return value.getFloat() < min->getFloat() || value.getFloat() > max->getFloat();
    return false;
}

void CParameter::notify()
{
    const CParameterAdditionalData* extra = additional();
    if (extra == nullptr || extra->observers.empty()) return;
    // An observer may remove others (or itself) while it is told: those no longer listed are
    // skipped.
    const std::vector<CParameterCB*> observers = extra->observers;
    // Walking a copy keeps the loop valid when an observer changes the list. One added during the
    // round is first told at the next change.
    for (CParameterCB* observer : observers) {
        const CParameterAdditionalData* now = additional();
        if (now != nullptr && std::find(now->observers.begin(), now->observers.end(), observer) != now->observers.end()) {
            observer->parameterChanged(*this);
        }
    }
}

void CParameter::setDefault(CVariant* value)
{
    const MMU::CRcPtr<CVariant> hold(value);
    if (handles::store(m_default, value)) notify();
}

void CParameter::setUser(CVariant* value)
{
    const MMU::CRcPtr<CVariant> hold(value);
    // USER is stored without a range check, and observers are told even when the value is equal to
    // the old one. A value outside the range shows up cut only in a Temp read under a dynamic
    // bound.
    if (handles::store(m_user, value)) notify();
}

// With the static range 0 to 100, a request for 150 is stored as 100. With a dynamic maximum of 40
// as well, the same request is ignored when a TEMP exists; without one, 100 is stored and a Temp
// read with fall-back gives 40. Clamping writes into the variant that was passed in.
void CParameter::setTemp(CVariant* value)
{
    if (value == nullptr) {
        handles::release(m_temp);
        // Clearing notifies even when TEMP was not set.
        notify();
        return;
    }
    const MMU::CRcPtr<CVariant> hold(value);
    if (!isOutOfRange(*value)) {
        // The comparison has to come before the store, which replaces the old value. An equal
        // value in range is stored silently.
        const bool changed = m_temp == CVariant::kNoHandle || !CVariant::isEqual(valueOf(m_temp), value);
        if (handles::store(m_temp, value) && changed) notify();
        return;
    }
    if (!hasDynamicBound()) {
        // The bounds can be used unchecked, since an out-of-range answer needs both of them.
        clampInPlace(*value, *getMin(), *getMax());
    } else {
        // Out of the dynamic range: an existing TEMP stays; a first one is held to the static
        // range and reads cut to the dynamic one.
        if (m_temp != CVariant::kNoHandle) return;
        const CVariant* min = valueOf(m_min);
        const CVariant* max = valueOf(m_max);
        if (isUsableBound(min) && isUsableBound(max)) clampInPlace(*value, *min, *max);
    }
    // There is no comparison on this path: asking for 150 twice under a maximum of 100 stores 100
    // and notifies both times.
    if (handles::store(m_temp, value)) notify();
}

// The catalogue type decides what is stored, not the setter's name: 0.5 becomes true for a bool, 0
// for a long and 0.5 for a float. Other types are a failed check. The slot is never written here;
// its address only selects the setter, so TEMP still passes the range rules.
void CParameter::setNumber(std::uint16_t& slot, double number)
{
    CVariant* value = nullptr;
    switch (getType()) {
    case CVariant::Bool: value = new CVariant(number != 0.0); break;
    case CVariant::Long: value = new CVariant(CVariant::truncateToLong(number)); break;
    case CVariant::Float: value = new CVariant(static_cast<float>(number)); break;
    default: QEL_ASSERT(false);
    }
    if (&slot == &m_temp) {
        setTemp(value);
    } else {
        setUser(value);
    }
}

void CParameter::setTempFloat(float number)
{
    setNumber(m_temp, number);
}

void CParameter::setTempLong(std::int32_t number)
{
    setNumber(m_temp, number);
}

void CParameter::setTempBool(bool value)
{
    setNumber(m_temp, value ? 1.0 : 0.0);
}

void CParameter::setUserFloat(float number)
{
    setNumber(m_user, number);
}

void CParameter::setUserLong(std::int32_t number)
{
    setNumber(m_user, number);
}

void CParameter::setUserBool(bool value)
{
    setNumber(m_user, value ? 1.0 : 0.0);
}

// A new static bound does not touch the stored TEMP: with TEMP at 80 and no dynamic bound, setting
// the maximum to 50 leaves reads at 80 until the next setTemp.
void CParameter::setMin(CVariant* value)
{
    QEL_ASSERT(value != nullptr);
    const MMU::CRcPtr<CVariant> hold(value);
    if (handles::store(m_min, value)) notify();
}

void CParameter::setMax(CVariant* value)
{
    QEL_ASSERT(value != nullptr);
    const MMU::CRcPtr<CVariant> hold(value);
    if (handles::store(m_max, value)) notify();
}

// The stored TEMP stays as it is; only reads through getValue are cut. When no record can be had,
// the bound is dropped and nobody is told.
void CParameter::setDynamicMin(CVariant* value)
{
    QEL_ASSERT(value != nullptr);
    const MMU::CRcPtr<CVariant> hold(value);
    CParameterAdditionalData* extra = ensureAdditional();
    if (extra != nullptr && handles::store(extra->dynamicMin, value)) notify();
}

void CParameter::setDynamicMax(CVariant* value)
{
    QEL_ASSERT(value != nullptr);
    const MMU::CRcPtr<CVariant> hold(value);
    CParameterAdditionalData* extra = ensureAdditional();
    if (extra != nullptr && handles::store(extra->dynamicMax, value)) notify();
}

void CParameter::clearDynamicMin()
{
    CParameterAdditionalData* extra = additional();
    if (extra == nullptr) return;
    handles::release(extra->dynamicMin);
    // The cut copy was made for the old range and is given up with the bound.
    handles::release(extra->clamped);
    // Observers are told whenever a record exists, even if no dynamic minimum was set.
    notify();
}

void CParameter::clearDynamicMax()
{
    CParameterAdditionalData* extra = additional();
    if (extra == nullptr) return;
    handles::release(extra->dynamicMax);
    handles::release(extra->clamped);
    notify();
}

void CParameter::clearTemp()
{
    handles::release(m_temp);
    notify();
}

// True only when the layer held a value and lost it; observers are told only then, whereas
// clearTemp always tells them.
bool CParameter::clearLayer(std::int32_t layer)
{
    QEL_ASSERT(layer != Default);
    std::uint16_t* slot = nullptr;
    // USER can be cleared only when the catalogue marks the parameter with kUserClearable.
    if (layer == User && (CParamInfo::getFlags(m_id) & CParamInfo::kUserClearable) != 0) slot = &m_user;
    if (layer == Temp) slot = &m_temp;
    if (slot == nullptr || *slot == CVariant::kNoHandle) return false;
    handles::release(*slot);
    notify();
    return true;
}

// An observer is listed once, however often it is added. The list keeps the bare pointer, so an
// observer must be removed before it is destroyed. Without a record the call has no effect.
void CParameter::addObserver(CParameterCB* observer)
{
    if (observer == nullptr) return;
    CParameterAdditionalData* extra = ensureAdditional();
    if (extra == nullptr) return;
    auto& observers = extra->observers;
    if (std::find(observers.begin(), observers.end(), observer) == observers.end()) observers.push_back(observer);
}

void CParameter::removeObserver(CParameterCB* observer)
{
    CParameterAdditionalData* extra = additional();
    if (extra == nullptr) return;
    auto& observers = extra->observers;
    // The record stays even when its list becomes empty and lives until the parameter is
    // destroyed.
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

bool CParameter::operator==(const CParameter& other) const
{
    // Compares what a reader would see, after fall-back and cutting: TEMP 5 equals an unset TEMP
    // over USER 5.
    return m_id == other.m_id && CVariant::isEqual(getValue(Temp, true), other.getValue(Temp, true));
}

bool CParameter::isLess(const CParameter& other) const
{
    // The ids are not compared; this parameter's catalogue type governs the comparison.
    return CVariant::isLess(getValue(Temp, true), other.getValue(Temp, true), getType());
}

bool CParameter::isGreater(const CParameter& other) const
{
    return CVariant::isGreater(getValue(Temp, true), other.getValue(Temp, true), getType());
}

void CParameter::countUp(std::int32_t id)
{
    if (!inLiveTable(id)) return;
    const std::size_t at = static_cast<std::size_t>(id);
    const std::int32_t count = s_liveCounts[at].fetch_add(1, std::memory_order_relaxed) + 1;
    std::int32_t most = s_maxLiveCounts[at].load(std::memory_order_relaxed);
    // A failed exchange reloads the maximum, so the loop ends as soon as another thread has
    // recorded a count at least as high.
    while (count > most && !s_maxLiveCounts[at].compare_exchange_weak(most, count, std::memory_order_relaxed)) {
    }
}

void CParameter::countDown(std::int32_t id)
{
    if (inLiveTable(id)) s_liveCounts[static_cast<std::size_t>(id)].fetch_sub(1, std::memory_order_relaxed);
}

std::int32_t CParameter::getLiveCount(std::int32_t id)
{
    // Ids outside the table are not counted and answer 0.
    return inLiveTable(id) ? s_liveCounts[static_cast<std::size_t>(id)].load(std::memory_order_relaxed) : 0;
}

std::int32_t CParameter::getMaxLiveCount(std::int32_t id)
{
    return inLiveTable(id) ? s_maxLiveCounts[static_cast<std::size_t>(id)].load(std::memory_order_relaxed) : 0;
}

// Both outputs are set even on failure, and only the name decides the result. "NAME::USER" gives
// the User layer; an unknown layer word or more than two parts leaves Temp, which is also how
// "NAME::TEMP" gets its layer.
bool CParameter::parseReference(const std::string& text, std::int32_t& id, std::int32_t& layer)
{
    id = -1;
    layer = Temp;
    std::vector<std::string> parts;
    UTIL::split(text, "::", parts);
    if (!parts.empty()) id = CParamInfo::getId(parts[0]);
    if (parts.size() == 2) {
        if (parts[1] == "DEFAULT") layer = Default;
        if (parts[1] == "USER") layer = User;
    }
    return id != -1;
}

}  // namespace PARI
