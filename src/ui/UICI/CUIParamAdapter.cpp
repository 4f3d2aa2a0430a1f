/*
 * Turns one parameter into numbers, flags and text for a widget, and a widget's number into a
 * change request. Reads go through value(), whose null makes number() give 0 and formatValue an
 * empty text. setValue leaves m_parameter alone and sends through the owner; the result shows once
 * onParameterChanged stores the announced parameter. The special cases per parameter number lie in
 * the limits, the flags and the two format methods.
 */
#include "ui/UICI/CUIParamAdapter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CParamInfo.h"
#include "serialisation/BTI/NumericFunctions.h"
#include "ui/UICI/CUIParameters.h"

namespace UICI {

namespace {

using PARI::CParameter;
using PARI::CVariant;

// The numbers named by the rules below.
enum : std::int32_t {
    kScaleCombinationX = 3,
    kScaleCombinationY = 4,
    kBalanceX = 12,
    kBalanceY = 13,
    kThreadTension = 14,
    kThreadTensionOffset = 15,
    kEbyThreadTensionOffset = 16,
    kCombinationRepeatCount = 22,
    kPatternRepeatCount = 23,
    kCombinationRepeatRemainder = 25,
    kPatternRepeatRemainder = 26,
    kPresserFootIsUp = 54,
    kLowerThreadMonitor = 89,
    kLmsLength = 117,
    kLmsIsActive = 122,
    kCuttingSpaceWidth = 128,
    kEbyThreadTension = 131,
    kPresserFootPressure = 160,
    kCuttingSpaceLength = 167,
    kSrcValue = 175,
    kSkipStitchesCount = 213,
    kOffsetX = 214,
    kScaleX = 215,
    kScaleY = 216,
    kPresserFootRecommendation = 217,
    kQelThreadTension = 300,
    kTaperingLength = 304,
    kPresserFootPosition = 313,
    kMmCounterIsActive = 314,
    kSewPresserFootPressure = 316,
    kPatternOverallLength = 327,
    kPatternAngle = 334,
    kBobbinFillLevel = 337,
    kCombinationAngle = 338,
    kPresserFootName = 350,
    kChangeOffsetX = 382,
    kChangeOffsetY = 383,
    kCutOnTrim = 393,
    kDarningLength = 395,
    kChangeOffsetBalanceX = 404,
    kChangeOffsetBalanceY = 405,
    kThreadless = 440,
    kPfpSensorResolution = 500,
    kAutoTieOn = 512,
    kStitchPlateName = 525,
    kNeedleName = 534,
    kCombinationOverallLength = 552,
};

bool isOneOf(std::int32_t id, std::initializer_list<std::int32_t> ids)
{
    for (std::int32_t candidate : ids) {
        if (candidate == id) return true;
    }
    return false;
}

// Equal within four decimals; a value that is not a number equals nothing.
bool equal(float a, float b)
{
    // The difference must stay below 0.0001: 2.00005 equals 2 (0.5 after scaling), 2.0002 does not
    // (2 after scaling).
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) * 10000.0 < 1.0;
}

float toFloat(const CVariant& value)
{
    return value.isScalar() ? value.getFloat() : 0.0f;
}

// Half away from zero, held to the 32-bit range.
std::int32_t roundToLong(double number)
{
    // Half is moved away from zero before the fraction is cut: 2.5 gives 3 and -2.5 gives -3.
    return CVariant::truncateToLong(number < 0 ? number - 0.5 : number + 0.5);
}

template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[64];
    // A longer result is cut to 63 characters and still ends with a zero.
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

CUIParameterCB::~CUIParameterCB() = default;

CUIParamAdapter::CValueTextProvider::CValueTextProvider(CUIParamAdapter* adapter) : m_adapter(adapter)
{
    QEL_ASSERT(adapter != nullptr);
}

const char* CUIParamAdapter::CValueTextProvider::getText()
{
    if (!m_dirty) return m_buffer.data();
    m_dirty = false;
    const std::string text = m_adapter->formatValue();
    // The + 1 is for the closing zero: 19 characters fit the first 20 bytes, 20 make the buffer
    // grow to 21. Growing may move it, so a pointer returned earlier must not be kept across a
    // change.
    if (text.size() + 1 > m_buffer.size()) m_buffer.resize(text.size() + 1);
    std::memcpy(m_buffer.data(), text.c_str(), text.size() + 1);
    return m_buffer.data();
}

CUIParamAdapter::CUIParamAdapter(std::int32_t id) : m_id(id) {}

// The id is read from m_parameter, not from the moved argument; this works because m_parameter is
// declared, and so initialized, before m_id.
CUIParamAdapter::CUIParamAdapter(MMU::CRcPtrConst<PARI::CParameter> parameter)
    : m_parameter(std::move(parameter)), m_id(CParameter::getIdOf(m_parameter))
{
}

CUIParamAdapter::~CUIParamAdapter()
{
    // Without this the owner's map would keep the address of a destroyed adapter. The owner is
    // null when the set went first.
    if (CUIParameters* owner = getOwner()) owner->removeParamAdapter(this);
}

void CUIParamAdapter::onParameterChanged(MMU::CRcPtrConst<PARI::CParameter> parameter)
{
    m_parameter = std::move(parameter);
    // Marked before the observers are told, so one that reads the text at once gets the new value.
    if (!m_textProvider.isNull()) m_textProvider->setDirty();
    notifyAll();
}

UIF::IUIFTextProvider* CUIParamAdapter::getValueTextProvider()
{
    if (m_textProvider.isNull()) m_textProvider = new CValueTextProvider(this);
    return m_textProvider.get();
}

const CVariant* CUIParamAdapter::value() const
{
    if (m_parameter.isNull()) return nullptr;
    const CVariant* v = m_parameter->getValue(CParameter::Temp, true);
    // An empty value counts as none, so callers test for null only.
    return v != nullptr && !v->isEmpty() ? v : nullptr;
}

float CUIParamAdapter::number() const
{
    const CVariant* v = value();
    return v != nullptr ? toFloat(*v) : 0.0f;
}

// The caller supplies holder so that the parameter stays referenced while the returned value is in
// use.
const CVariant* CUIParamAdapter::related(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder) const
{
    if (getOwner() == nullptr) return nullptr;
    holder = getOwner()->readParameter(id);
    if (holder.isNull()) return nullptr;
    const CVariant* v = holder->getValue(CParameter::Temp, true);
    return v != nullptr && v->isScalar() ? v : nullptr;
}

bool CUIParamAdapter::relatedFlagIs(std::int32_t id, bool flag) const
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const CVariant* v = related(id, holder);
    // An unknown value gives false for either flag, so asking for false is not the opposite of
    // asking for true.
    return v != nullptr && v->getBool() == flag;
}

float CUIParamAdapter::getDefault()
{
    if (m_parameter.isNull()) return 0.0f;
    const CVariant* d = m_parameter->getValue(CParameter::Default, false);
    return d != nullptr ? toFloat(*d) : 0.0f;
}

// The first rule that fits wins: limits fixed by number, the parameter's own maximum, the last
// element of a vector, then 1. Without limits of its own, a parameter holding 2, 4, 8 has maximum
// 8 and minimum 2.
float CUIParamAdapter::getMax()
{
    if (m_parameter.isNull()) return 1.0f;
    if (isOneOf(m_id, {kScaleCombinationX, kScaleCombinationY, kScaleY})) return 1.0f;
    // Together with the -361 in getMin this lies outside the range setValue wraps into, so the
    // clamp leaves a wrapped angle alone.
    if (isOneOf(m_id, {kPatternAngle, kCombinationAngle})) return 361.0f;
    if (!m_parameter->hasNoMax()) {
        const CVariant* max = m_parameter->getMax();
        return max != nullptr && max->isScalar() ? max->getFloat() : 1.0f;
    }
    const CVariant* v = value();
    if (v != nullptr && v->isDoubleVector() && !v->getDoubleVector().empty()) return static_cast<float>(v->getDoubleVector().back());
    return 1.0f;
}

// Same order as getMax, but with a vector's first element and 0 as the last resort.
float CUIParamAdapter::getMin()
{
    if (m_parameter.isNull()) return 0.0f;
    if (isOneOf(m_id, {kScaleCombinationX, kScaleCombinationY, kScaleX, kScaleY})) return 0.0f;
    if (isOneOf(m_id, {kPatternAngle, kCombinationAngle})) return -361.0f;
    if (!m_parameter->hasNoMin()) {
        const CVariant* min = m_parameter->getMin();
        return min != nullptr && min->isScalar() ? min->getFloat() : 0.0f;
    }
    const CVariant* v = value();
    if (v != nullptr && v->isDoubleVector() && !v->getDoubleVector().empty()) return static_cast<float>(v->getDoubleVector().front());
    return 0.0f;
}

float CUIParamAdapter::getValue()
{
    return number();
}

void CUIParamAdapter::setValue(float wanted)
{
    CUIParameters* owner = getOwner();
    if (owner == nullptr) return;
    // Stepping comes before the clamp, so a limit that lies between two steps is still sent
    // exactly.
    if (isOneOf(m_id, {kThreadTension, kEbyThreadTension})) BTI::roundToStep(wanted, 0.025f);
    if (m_id == kOffsetX) BTI::roundToStep(wanted, 0.2f);
    if (isOneOf(m_id, {kPatternAngle, kCombinationAngle})) {
        // One turn is added or taken, enough from -360 to below 720: -30 becomes 330 and 370
        // becomes 10.
        if (wanted < 0.0f) {
            wanted += 360.0f;
        } else if (wanted >= 360.0f) {
            wanted -= 360.0f;
        }
    }
    if (!m_parameter.isNull()) {
        // getMax returns a number even when there is no maximum, so hasNoMax is asked first;
        // otherwise a wanted 5 could be cut to 1.
        if (!m_parameter->hasNoMax() && wanted > getMax()) wanted = getMax();
        if (!m_parameter->hasNoMin() && wanted < getMin()) wanted = getMin();
    }
    // The type comes from the parameter's number, so a request can go out before any parameter has
    // arrived, then unclamped. For a long the fraction is cut: 3.7 sends 3.
    switch (PARI::CParamInfo::getType(m_id)) {
    case CVariant::Bool: owner->sendBool(m_id, wanted > 0.0f); break;
    case CVariant::Long: owner->sendLong(m_id, CVariant::truncateToLong(wanted)); break;
    default: owner->sendFloat(m_id, wanted); break;
    }
}

bool CUIParamAdapter::isActive()
{
    const CVariant* v = value();
    // A value proves that m_parameter is set, so it is tested before the parameter is used. Both
    // limits must exist, as their substitutes 0 and 1 could match by chance.
    if (v != nullptr && !m_parameter->hasNoMin() && !m_parameter->hasNoMax() && v->isScalar()) {
        const float n = number();
        if (equal(n, getDefault()) && equal(n, getMin()) && equal(n, getMax())) return true;
    }
    return m_id == kSewPresserFootPressure && v != nullptr && number() < 0.0f;
}

bool CUIParamAdapter::isEnabled()
{
    if (!hasValue()) return false;
    const float n = number();
    // Equal limits that the value sits on leave nothing to choose. Unlike isActive, this compares
    // exactly and ignores the default.
    if (n == getMax() && n == getMin()) return false;
    if (isOneOf(m_id, {kScaleX, kScaleY})) return !isActive();
    return true;
}

bool CUIParamAdapter::isSelected()
{
    const CVariant* v = value();
    if (v == nullptr) return false;
    // A bool shows its own state, before any rule by number or default.
    if (v->isBool()) return v->getBool();
    const float n = number();
    const float d = getDefault();
    switch (m_id) {
    case kThreadTension:
    case kEbyThreadTension: {
        // Rounds to steps of 25 thousandths: 2010 + 12 gives 80 whole steps, 2000, while 2015 + 12
        // gives 81, 2025. The sum is 64 bits wide, so adding 12 cannot overflow.
        const auto step = [](float x) {
            const std::int64_t thousandths = static_cast<std::int64_t>(CVariant::truncateToLong(static_cast<double>(x) * 1000.0));
            return (thousandths + 12) / 25 * 25;
        };
        const std::int64_t difference = step(n) - step(d);
        // Both sides are multiples of 25, so more than 24 means at least one whole step apart.
        return difference > 24 || difference < -24;
    }
    case kCombinationRepeatRemainder:
    // A remainder whose whole part is 0 is not selected, even when it differs from the default:
    // 0.4 against 1 gives false.
    case kPatternRepeatRemainder: return !equal(n, d) && static_cast<std::int32_t>(n) != 0;
    case 85: case 86: case 87: case 93: case 94: case 95: case 96: case 101: case 110: return n != 0.0f;
    case kPresserFootPressure:
        // With a receiver for this parameter's change requests every visible difference counts.
        // With none it takes more than 5: against a default of 30, 35 is not selected and 36 is.
        if (PARI::CMsgPARChangeParameter::getReceiverCount(kPresserFootPressure) > 0) return !equal(n, d);
        return n > d + 5.0f || n < d - 5.0f;
    // The length itself plays no part; the related flag must be known and false. The next case
    // works the same way.
    case kCuttingSpaceLength: return relatedFlagIs(kLmsIsActive, false);
    case kDarningLength: return relatedFlagIs(kMmCounterIsActive, false);
    case kPresserFootPosition: return n >= 9.0f && n <= 13.0f;
    case kBobbinFillLevel:
        // An unknown flag suppresses nothing, so a level of 20 is selected when neither flag has a
        // value.
        if (relatedFlagIs(kLowerThreadMonitor, false) || relatedFlagIs(kThreadless, true)) return false;
        return n <= 25.0f;
    case kStitchPlateName:
    case kNeedleName: {
        // number() reads text as 0, so the general rule would find all names equal; the strings
        // are compared instead.
        const CVariant* def = m_parameter->getValue(CParameter::Default, false);
        return v->isString() && def != nullptr && def->isString() && v->getString() != def->getString();
    }
    default: return !equal(n, d);
    }
}

bool CUIParamAdapter::isVisible()
{
    // Asked before the value test, so this parameter is visible even without a value.
    if (m_id == kPresserFootIsUp) return true;
    if (!hasValue()) return false;
    if (m_id == kCutOnTrim) {
        MMU::CRcPtrConst<PARI::CParameter> holder;
        // Follows the related flag only when that has a value; otherwise the parameter is visible.
        if (const CVariant* autoTie = related(kAutoTieOn, holder)) return autoTie->getBool();
    }
    return true;
}

std::string CUIParamAdapter::formatLong(std::int32_t n)
{
    switch (m_id) {
    case kCombinationRepeatCount:
    case kPatternRepeatCount:
        if (n > 0) return format("%d", n);
        // With no count to print, x marks a value that differs from its default: 0 gives x against
        // a default of 1, and nothing against 0.
        return isSelected() ? "x" : "";
    case kSkipStitchesCount: return getMax() > 1.0f ? format("%d", n) : "";
    case kBobbinFillLevel: return n <= 8 ? "<8" : format("%d", n);
    case kChangeOffsetX:
    case kChangeOffsetY:
    case kChangeOffsetBalanceX:
    // Divided as double to keep the fraction: 1500 shows as 1.5.
    case kChangeOffsetBalanceY: return format("%.1f", n / 1000.0);
    case 450: case 451: case 452: case 468: case 469: case 470: case 471: case 472: case 473:
        return format("%d:%d", n / 60, n % 60);
    default: return format("%d", n);
    }
}

std::string CUIParamAdapter::formatFloat(float f)
{
    const double x = f;
    switch (m_id) {
    case kBalanceX:
    case kBalanceY:
    case kSewPresserFootPressure: return format("%d", roundToLong(x * 100.0));
    case kThreadTension:
    case kThreadTensionOffset:
    case kEbyThreadTensionOffset:
    case kEbyThreadTension: {
        // Rounds the tenfold value to quarters, which match the 0.025 step of setValue, by adding
        // half a quarter away from zero before the cut. 0.46 becomes 4.6, then 4.725, then 4.5;
        // 0.48 ends at 4.75.
        const double tenfold = x * 10.0;
        const double shifted = tenfold < 0 ? tenfold - 0.125 : tenfold + 0.125;
        const double stepped = std::trunc(shifted / 0.25) * 0.25;
        // 4.5 gives 450, whose last digit 0 allows one decimal; 4.75 gives 475 and needs two.
        const bool noHundredths = roundToLong(std::fabs(stepped) * 100.0) % 10 == 0;
        return format(noHundredths ? "%.1f" : "%.2f", stepped);
    }
    case kLmsLength:
    case kCuttingSpaceLength:
    // Rounds to halves: 3.3 doubles to 6.6, rounds to 7 and shows as 3.5.
    case kDarningLength: return format("%.1f", roundToLong(x * 2.0) / 2.0);
    case kCuttingSpaceWidth:
    case kPatternOverallLength:
    case kCombinationOverallLength: return format("%.1f", x);
    case kSrcValue: return x == std::trunc(x) ? format("%d", CVariant::truncateToLong(x)) : format("%.2f", x);
    case kQelThreadTension: return format("%.4f", x);
    case kTaperingLength: return format("%d", CVariant::truncateToLong(x));
    case kPatternAngle:
    case kCombinationAngle: {
        // Shown half a turn on and wrapped below 360: 0 shows as 180.0 and 200 as 20.0.
        double shown = x + 180.0;
        if (shown >= 360.0) shown -= 360.0;
        return format("%.1f", shown);
    }
    case kPfpSensorResolution: return format("%.3f", x);
    default: return format("%.2f", x);
    }
}

std::string CUIParamAdapter::formatValue()
{
    const CVariant* v = value();
    if (v == nullptr) return "";
    switch (v->getType()) {
    case CVariant::Bool: return v->getBool() ? "1" : "0";
    case CVariant::Long: return formatLong(v->getLong());
    case CVariant::Float: return formatFloat(v->getFloat());
    case CVariant::String: {
        std::string text = v->getString();
        // One closing N is dropped from the copy; the parameter keeps it.
        if ((m_id == kPresserFootRecommendation || m_id == kPresserFootName) && !text.empty() && text.back() == 'N') text.pop_back();
        return text;
    }
    default: return "";
    }
}

}  // namespace UICI
