/*
 * Works out a tension offset for each stitch from needle, feed and speed data and passes it with
 * the base tension to the handler. Needle messages store the positions, the calculation window
 * turns them into m_tensionOffset, and the adjustment window applies the speed influence and the
 * limits before setting the stepper. Before a start the pattern check chooses an arrangement
 * factor, from which the traversing-range message derives the minimum window time. The windows are
 * registered in activate, so nothing is calculated until it has run with the strategy enabled.
 */
#include "machine/TTAVX1/CDynamicThreadTension.h"
#include "machine/TTAVX1/ITension2StepperPosition.h"

#include <algorithm>
#include <cmath>

#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/TTAVX1/CDynamicFFX.h"
#include "machine/TTAVX1/CDynamicNBC.h"
#include "machine/TTAVX1/CSnapshotPatternCheck.h"
#include "machine/TTAVX1/CStitchArrangement.h"
#include "machine/TTAVX1/CTTAHandler.h"
#include "machine/TTAVX1/CTwoPointLinearEquation.h"
#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "platform/WrappingArithmetic.h"
#include "serialisation/SERI/Serialize.h"

using host::wrappingAdd;

namespace TTAVX1 {

namespace {

std::int32_t scaled(double mm)
{
    return PARI::CVariant::truncateToLong(mm * CDynamicThreadTension::kPositionScale);
}

// Taken in 64 bits because the negative of the smallest 32-bit value does not fit in 32 bits.
std::int64_t magnitude(std::int64_t value)
{
    return value < 0 ? -value : value;
}

// Microseconds since the stamp.
std::int32_t since(OSSI::TimeStamp start)
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    return OSSI::IOSServiceMGR::getElapsedMicroseconds(start, now);
}

OSSI::TimeStamp now()
{
    OSSI::TimeStamp stamp = 0;
    OSSI::IOSServiceMGR::getTimeStamp(stamp);
    return stamp;
}

}  // namespace

CDynamicThreadTension::CDynamicThreadTension(CTTAHandler& handler)
    : m_handler(handler),
      m_lmrOffset(std::make_unique<CDynamicLMROffset>()),
      m_speedFactor(std::make_unique<CDynamicSpeedFactor>()),
      m_speedOffset(std::make_unique<CDynamicSpeedOffset>()),
      m_ffx(std::make_unique<CDynamicFFX>()),
      m_workingPoint(std::make_unique<CDynamicWorkingPoint>()),
      m_nbcFfx(std::make_unique<CDynamicNBCFFX>()),
      m_nbcNpx(std::make_unique<CDynamicNBCNPX>()),
      m_patternCheck(std::make_unique<CSnapshotPatternCheck>(*this)),
      m_offsetTrace(new PARI::CParameter(ParamId::DynamicOffsetTrace, new PARI::CVariant(0.0F), new PARI::CVariant(-1.0F),
                                         new PARI::CVariant(1.0F))),
      m_patternTrace(new PARI::CParameter(ParamId::PatternRecognitionTrace, new PARI::CVariant(0), new PARI::CVariant(0),
                                          new PARI::CVariant(93)))
{
    // The snapshot client exists only with a message bus, and it is given the thread of the
    // parameter receiver.
    if (MSBI::IMsgBusMGR::getInstance() != nullptr) {
        m_snapshotClient = std::make_unique<CDynamicSnapshotClient>(*m_patternCheck, PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::getThread());
    }
    // The speed input is optional. If the point does not exist or is no digital input,
    // m_speedInput stays null and currentSpeed falls back on the speed parameter.
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance(); points != nullptr && points->existsIOPoint("diSpeed2")) {
        IOPI::IIOPoint* point = points->getIOPoint("diSpeed2");
        m_speedInput = IOPI::IDigitalInput::fromIOPoint(point);
        if (m_speedInput != nullptr) {
            point->startup();
            point->enable();
        }
    }
    for (const std::int32_t id : {ParamId::ThreadTension, ParamId::HighestTensionStepsOffset,
                                  ParamId::HigherTensionStepsOffset, ParamId::LowerTensionStepsOffset}) {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
    }
    for (const std::int32_t id : {ParamId::UseDynamicTension, ParamId::DisableDynamicStrategies,
                                  ParamId::DynamicOffsetTraceEnable}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    m_needleMoves.subscribe();
    m_traversingRanges.subscribe();
}

CDynamicThreadTension::~CDynamicThreadTension()
{
    unregisterWindow("");
    // The rows and arrangements are held by plain pointers and belong to this object.
    for (CDynamicTensionRow* row : m_rows) delete row;
    for (CStitchArrangementConfig* arrangement : m_arrangements) delete arrangement;
}

void CDynamicThreadTension::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Enable", m_settings.enable);
    SERI::stream(context, "MaxOffset", m_settings.maxOffset);
    SERI::stream(context, "MinOffset", m_settings.minOffset);
    SERI::stream(context, "FFX", *m_ffx);
    SERI::stream(context, "SpeedOffset", *m_speedOffset);
    SERI::stream(context, "SpeedFactor", *m_speedFactor);
    SERI::stream(context, "WorkingPoint", *m_workingPoint);
    SERI::stream(context, "LMROffset", *m_lmrOffset);
    SERI::stream(context, "NBCFFX", *m_nbcFfx);
    SERI::stream(context, "NBCNPX", *m_nbcNpx);
    // The two lists pass this object as their factory, so their elements are made by create, which
    // knows just these two classes.
    SERI::stream(context, "DynamicTensionTable", m_rows, *this);
    SERI::stream(context, "StitchArrangement", m_arrangements, *this);
}

SERI::IComplexType* CDynamicThreadTension::create(const std::string& typeName)
{
    if (typeName == CDynamicTensionRow::kClassName) return new CDynamicTensionRow;
    if (typeName == CStitchArrangementConfig::kClassName) return new CStitchArrangementConfig;
    // An unknown class name is traced and answered with null rather than passed on to another
    // factory.
    QEL_TRACE(dynamicChannel(), TCSI::Level::Error, TCSI::Category::Default, "Unknown element class: ", typeName);
    return nullptr;
}

void CDynamicThreadTension::buildTable()
{
    // The flag keeps a repeated activate from adding rows to the table a second time.
    if (m_tableBuilt) return;
    for (const CDynamicTensionRow* row : m_rows) m_table.add(row->getStitchWidthDiff(), row->getTensionOffset());
    m_tableBuilt = true;
}

// Loads the configuration first, because both the table and the enable switch are read from it.
// Without a persistence manager the present settings and lists stay in use. The result is true in
// the disabled case as well.
bool CDynamicThreadTension::activate()
{
    if (PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance()) {
        // The old elements are deleted and both lists emptied before the load fills them, so that
        // no pointer to a deleted element remains.
        for (CDynamicTensionRow* row : m_rows) delete row;
        for (CStitchArrangementConfig* arrangement : m_arrangements) delete arrangement;
        m_rows.clear();
        m_arrangements.clear();
        persistence->loadObject(*this);
    }
    buildTable();
    if (m_settings.enable) {
        registerWindow(kAdjustmentWindow, 1);
        registerWindow(kCalculationWindow, 1);
        m_ffx->activate();
        connect();
    } else {
        // The constructor has already subscribed these two, so a disabled configuration has to
        // undo it here.
        m_needleMoves.unsubscribe();
        m_traversingRanges.unsubscribe();
        m_ffx->deactivate();
    }
    return true;
}

// Two switches must agree: the loaded configuration and the parameter, which counts as off until
// it has a value.
bool CDynamicThreadTension::isActive() const
{
    return m_settings.enable && lastBool(ParamId::UseDynamicTension).value_or(false);
}

// Takes the offset of the row found, without interpolating between rows; an empty search result
// counts as offset 0.
double CDynamicThreadTension::table(double widthDifferenceMm)
{
    const auto* nearest = m_table.findNearest(widthDifferenceMm);
    return nearest == nullptr ? 0.0 : nearest->second;
}

// A number that no arrangement carries gives 0, and onTraversingRange then counts no table offset
// for the pattern.
double CDynamicThreadTension::getArrangementFactor(std::int32_t number) const
{
    for (const CStitchArrangementConfig* arrangement : m_arrangements) {
        if (arrangement->getNumber() == number) return arrangement->getUseOffset();
    }
    return 0.0;
}

// The first arrangement that matches wins, so the order in the configuration decides when several
// would fit. The result 0 stands for no match.
std::int32_t CDynamicThreadTension::matchArrangement(double& factor, std::int32_t last, std::int32_t actual,
                                                     std::int32_t next, std::int32_t old)
{
    for (const CStitchArrangementConfig* arrangement : m_arrangements) {
        if (const std::int32_t number = arrangement->match(factor, last, actual, next, old); number != 0) return number;
    }
    return 0;
}

// Picks the movement that governs the stitch: the larger of the one to the next and the one from
// the last position, with a tie going to the next. If the needle stands still on both sides, the
// movement before them is used. The sign is kept, while lower and upper are put in order. Last 0,
// actual 2000 and next 5000 give 3000 with the range 2000 to 5000; with next 1000 instead, the
// result is 2000 with the range 0 to 2000.
std::int32_t CDynamicThreadTension::getPositionDifference(std::int32_t last, std::int32_t actual, std::int32_t next,
                                                          std::int32_t old, std::int32_t& lower, std::int32_t& upper)
{
    const std::int64_t toNext = std::int64_t(next) - actual;
    const std::int64_t fromLast = std::int64_t(actual) - last;
    std::int64_t difference = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (magnitude(toNext) >= magnitude(fromLast) && toNext != 0) {
        difference = toNext;
        a = actual;
        b = next;
    } else if (fromLast != 0) {
        difference = fromLast;
        a = last;
        b = actual;
    } else {
        difference = std::int64_t(last) - old;
        a = old;
        b = last;
    }
    lower = std::min(a, b);
    upper = std::max(a, b);
    return ITension2StepperPosition::saturate(difference);
}

std::int32_t CDynamicThreadTension::calculatePatternOffset(double& offset, std::int32_t last, std::int32_t actual,
                                                           std::int32_t next, std::int32_t old)
{
    // Set at once, so that a stitch without a matching arrangement leaves offset 0 and not the one
    // of the stitch before.
    offset = 0.0;
    double factor = 0.0;
    const std::int32_t number = matchArrangement(factor, last, actual, next, old);
    if (number == 0) return 0;
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    const std::int32_t difference = getPositionDifference(last, actual, next, old, lower, upper);
    // The table is asked in millimetres, so a difference of 3000 looks up 3. The factor comes from
    // the arrangement that matched.
    offset = table(difference / kPositionScale) * factor;
    if (!isDisabled(kLMR)) offset += m_lmrOffset->getRange(lower / kPositionScale, upper / kPositionScale);
    // This caps the upper side alone, at the larger magnitude of the two limits: 20 and -30 give a
    // cap of 30. The signed limits follow in setTension.
    offset = std::min(offset, std::max(std::fabs(m_settings.maxOffset), std::fabs(m_settings.minOffset)));
    return number;
}

// The offset is both input and output: on entry it holds the value of the stitch before, which
// must be saved before calculatePatternOffset overwrites it. The time is that of the change, so
// going from 5 to 12 asks for the traversing time of 7. Without a match it stays 0.
std::int32_t CDynamicThreadTension::evaluate(std::int32_t& minTimeUs, double& offset, std::int32_t last,
                                             std::int32_t actual, std::int32_t next, std::int32_t old)
{
    minTimeUs = 0;
    const double previous = offset;
    QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "Sequence: Actual: ", actual, " Next: ", next,
              " Last: ", last, " Old: ", old);
    const std::int32_t number = calculatePatternOffset(offset, last, actual, next, old);
    if (number != 0) minTimeUs = m_handler.getTraversingTime(offset - previous);
    return number;
}

// Moves the base along with the current time, so a later return to the base does not fall below
// the time set here.
void CDynamicThreadTension::setMinWindowTime(std::int32_t timeUs)
{
    m_minWindowTime = timeUs;
    m_baseMinWindowTime = timeUs;
    QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "SetMinWindowTime ", timeUs);
    sendMinWindowTime();
}

void CDynamicThreadTension::sendMinWindowTime()
{
    const std::int32_t time = isActive() ? m_minWindowTime : 0;
    // Negative times are raised to 0 before the cast, which would otherwise make them huge. While
    // the strategy is inactive the window is sent 0.
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::setMinWindowTime(kAdjustmentWindow, static_cast<std::uint32_t>(std::max(time, 0)));
}

double CDynamicThreadTension::currentSpeed() const
{
    std::int32_t value = 0;
    // The digital input has priority; the parameter serves when there is no input or its read
    // fails, and a parameter without a value gives 0.
    if (m_speedInput != nullptr && m_speedInput->getValue(value)) return value;
    return lastLong(ParamId::CurrentSpeed).value_or(0);
}

void CDynamicThreadTension::onNeedleMove(const NPXI::CMsgNPXMoveToPositionMm& move)
{
    m_needleMm = move.getMm();
    float lastMm = 0.0F;
    float nextMm = 0.0F;
    const bool hasLast = move.getLastMm(lastMm);
    const bool hasNext = move.getNextMm(nextMm);
    // Both neighbours are needed. If one is absent the stored pair is left as it was, and the flag
    // makes calculate skip it.
    m_positionsValid = hasLast && hasNext;
    if (m_positionsValid) {
        m_needleLastMm = lastMm;
        m_needleNextMm = nextMm;
    }
    // Remembered until calculate next finds a pattern, which then clears the flag instead of
    // raising the minimum window time.
    if (UMSI::CMsgUMSDriveState::getLastState() == 0) m_stoppedAtMove = true;
}

void CDynamicThreadTension::receive(const UMSI::CMsgUMSPositionWindowReached& window)
{
    // Leaving a window is ignored, as is every window while the strategy is inactive.
    if (!window.getInWindow() || !isActive()) return;
    const OSSI::TimeStamp start = now();
    if (window.getWindowName() == kCalculationWindow) {
        calculate();
        QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "CalculationTime: ", since(start), "us");
    } else if (window.getWindowName() == kAdjustmentWindow) {
        setTension();
        QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "SetTensionTime: ", since(start), "us");
    }
}

// Combines needle and feed positions into one sequence and stores the resulting offset for
// setTension, which runs in the other window. The needle strategy works before the feed is added
// and the feed strategy on the feed alone, since each keeps a history of its own kind of position.
void CDynamicThreadTension::calculate()
{
    // Without both neighbours no pattern can be formed, so the offset left by the stitch before is
    // cleared.
    if (!m_positionsValid) {
        m_tensionOffset = 0.0;
        return;
    }
    std::int32_t last = scaled(m_needleLastMm);
    std::int32_t actual = scaled(m_needleMm);
    std::int32_t next = scaled(m_needleNextMm);
    std::int32_t old = scaled(m_needleOldMm);
    if (!isDisabled(kNBC)) m_nbcNpx->process(actual, next, last, old);
    // With the history disabled the needle positions are all equal, and only the feed can still
    // make a difference. This comes after the needle strategy so that its stored positions keep
    // up.
    if (isDisabled(kHistory)) last = next = old = actual;
    std::int32_t feedLast = 0;
    std::int32_t feedOld = 0;
    std::int32_t feedNext = 0;
    std::int32_t feedActual = 0;
    if (!isDisabled(kFeed)) {
        feedLast = scaled(m_ffx->getLast());
        feedOld = scaled(m_ffx->getOld());
        feedNext = scaled(m_ffx->getNext());
        feedActual = scaled(m_ffx->getActual());
    }
    if (!isDisabled(kNBC)) m_nbcFfx->process(feedActual, feedNext, feedLast, feedOld);
    // The sums wrap on overflow, which plain signed addition would leave undefined.
    last = wrappingAdd(last, feedLast);
    actual = wrappingAdd(actual, feedActual);
    next = wrappingAdd(next, feedNext);
    old = wrappingAdd(old, feedOld);
    std::int32_t minTime = 0;
    // m_tensionOffset still holds the offset of the stitch before, which evaluate needs for the
    // size of the change.
    const std::int32_t number = evaluate(minTime, m_tensionOffset, last, actual, next, old);
    if (m_offsetTraceEnabled) publish(m_patternTrace, new PARI::CVariant(number));
    if (number != 0) {
        // The window time is only raised here: with 800 set, a need of 1200 makes it 1200, while a
        // need of 500 changes nothing. A move flagged in onNeedleMove does not raise it.
        if (!m_stoppedAtMove && minTime > m_minWindowTime) {
            QEL_TRACE(dynamicChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                      "Mintime Changed! Set MinWindowTime to ", minTime, " myTensionOffset ", m_tensionOffset);
            setMinWindowTime(minTime);
            m_patternOffsetFactor = getArrangementFactor(number);
        } else if (m_stoppedAtMove) {
            m_stoppedAtMove = false;
            if (m_minWindowTime > m_baseMinWindowTime) m_minWindowTime = m_baseMinWindowTime;
        }
    }
    // The message carries just the last and next positions, so the one before them is kept here
    // for the following stitch. It has to come after the evaluation, which still needs the older
    // value.
    m_needleOldMm = m_needleLastMm;
}

// Sets the base tension with the offset of the last calculation, adjusted to the present speed. It
// also runs when a parameter changes, and while the strategy is inactive it sets the base tension
// with offset 0.
void CDynamicThreadTension::setTension()
{
    double offset = 0.0;
    const double speed = currentSpeed();
    if (isActive()) {
        offset = m_tensionOffset;
        // A disabled strategy is replaced by its neutral value, 1 for a factor and 0 for an
        // offset.
        const double workingPoint = isDisabled(kWorkingPoint) ? 1.0 : m_workingPoint->getValue(m_tension);
        QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "WorkingPointTensionFactor: ", workingPoint);
        // Handed over before getValue is called below. The working point reaches the offset only
        // through m_speedFactor, so it has no effect while the speed factor is disabled.
        m_speedFactor->setWorkingPointFactor(workingPoint);
        const double speedFactor = isDisabled(kSpeedFactor) ? 1.0 : m_speedFactor->getValue(speed);
        QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "SpeedTensionFactor: ", speedFactor);
        const double speedOffset = isDisabled(kSpeedOffset) ? 0.0 : m_speedOffset->getValue(speed);
        // An offset of 10 with factor 1.5 and speed offset 2 gives 17, which a maximum of 15 then
        // cuts to 15. Limiting comes last so that the speed influence cannot exceed the limits.
        offset = offset * speedFactor + speedOffset;
        if (offset > m_settings.maxOffset) {
            offset = m_settings.maxOffset;
        } else if (offset < m_settings.minOffset) {
            offset = m_settings.minOffset;
        }
    }
    m_lastSetTension = m_tension;
    QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default, "Set Tension: ", m_tension, " Offset: ", offset,
              " Speed: ", speed);
    if (m_offsetTraceEnabled) publish(m_offsetTrace, new PARI::CVariant(static_cast<float>(offset)));
    // A refusal is traced and not repeated here; the next call sets the tension anew.
    if (!m_handler.setTension(m_tension, offset)) {
        QEL_TRACE(dynamicChannel(), TCSI::Level::Info, TCSI::Category::Default,
                  "Stepper are already Moving at setTension or stepper parameters not set at all");
    }
}

void CDynamicThreadTension::receive(const UMSI::CMsgUMSImmediatelyBeforeStart&)
{
    if (isActive()) {
        const std::int32_t number = m_patternCheck->check();
        m_patternOffsetFactor = getArrangementFactor(number);
        QEL_TRACE(dynamicChannel(), TCSI::Level::Warning, TCSI::Category::Default, "PatternId: ", number,
                  " MaxPatternOffset ", m_patternOffsetFactor);
    }
    // Outside the condition, so that the message is confirmed with the strategy inactive too.
    confirm();
}

// Finds the largest tension change the coming range can demand and makes the adjustment window
// long enough for it. It relies on the arrangement factor chosen at the last start or by
// calculate.
void CDynamicThreadTension::onTraversingRange(const NPXI::CMsgNPXSetMaxTraversingRangeMm& message)
{
    const double range = double(message.getMaxStroke()) + m_ffx->getMaxStroke();
    float lower = 0.0F;
    float upper = 0.0F;
    message.getMaxTraversingRangeMm(lower, upper);
    if (!isActive()) {
        UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::setMinWindowTime(kAdjustmentWindow, 0);
        return;
    }
    QEL_TRACE(dynamicChannel(), TCSI::Level::Warning, TCSI::Category::Default, "PatternOffset ", m_patternOffsetFactor,
              " PositionDiff: ", range);
    // Both directions are looked up because the table need not be symmetrical. With 10 for the
    // range, -14 for its negative and a factor of 0.5, the values are 5 and -7, and 7 counts.
    const double up = table(range) * m_patternOffsetFactor;
    const double down = table(-range) * m_patternOffsetFactor;
    double maxChange = std::max(std::fabs(up), std::fabs(down));
    if (!isDisabled(kLMR)) maxChange += m_lmrOffset->getRange(lower, upper);
    maxChange = std::min(maxChange, std::max(std::fabs(m_settings.maxOffset), std::fabs(m_settings.minOffset)));
    // Base and current time are replaced together, which also drops any increase made by calculate
    // for the former range.
    m_minWindowTime = m_baseMinWindowTime = m_handler.getTraversingTime(maxChange);
    QEL_TRACE(dynamicChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Set MinWindowTime to ", m_minWindowTime,
              " MaxTraversingRange: ", range, " MaxTensionRange: ", maxChange);
    sendMinWindowTime();
}

// Builds a new record with the type the catalogue gives for the id, whatever type the request
// used. Null comes back for a value that is no number or a type outside Bool to Float, a test that
// relies on the order of the enumeration. The value passes through float, which keeps whole
// numbers exact up to 16777216.
MMU::CRcPtr<PARI::CParameter> CDynamicThreadTension::asCatalogueType(const PARI::CParameter& request)
{
    const auto value = numberOf(&request);
    if (!value) return {};
    const auto type = static_cast<PARI::CVariant::EType>(PARI::CParamInfo::getType(request.getId()));
    if (type < PARI::CVariant::Bool || type > PARI::CVariant::Float) return {};
    const PARI::CVariant* min = request.getMin();
    const PARI::CVariant* max = request.getMax();
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(request.getId(), new PARI::CVariant(float(*value), type),
                                                              min != nullptr ? min->clone() : nullptr,
                                                              max != nullptr ? max->clone() : nullptr));
}

void CDynamicThreadTension::receive(const PARI::CMsgPARChangeParameter& request)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = request.getParameter();
    if (parameter.isNull()) return;
    const auto value = numberOf(parameter.get());
    // The other subscribed ids leave the base tension alone but still lead to setTension, so the
    // handler is called again after a change of the steps offsets.
    if (parameter->getId() == ParamId::ThreadTension && value) m_tension = *value;
    setTension();
    // Passed on as it was asked for, in its catalogue type; a value that is no number is not.
    const MMU::CRcPtr<PARI::CParameter> echo = asCatalogueType(*parameter.get());
    if (!echo.isNull()) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(echo);
}

// A value that is no number counts as 0, so it switches the strategy or the trace off and empties
// the mask.
void CDynamicThreadTension::receive(const PARI::CMsgPARParameterChanged& changed)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = changed.getParameter();
    const auto value = numberOf(parameter.get());
    switch (changed.getParameterId()) {
    case ParamId::UseDynamicTension:
        // Switching on starts from the time for no change of tension; the base is left alone. The
        // time is sent before the tension is set.
        if (value.value_or(0.0) != 0.0) m_minWindowTime = m_handler.getTraversingTime(0.0);
        sendMinWindowTime();
        setTension();
        break;
    case ParamId::DisableDynamicStrategies:
        m_disableMask = PARI::CVariant::truncateToLong(value.value_or(0.0));
        setTension();
        break;
    case ParamId::DynamicOffsetTraceEnable:
        m_offsetTraceEnabled = value.value_or(0.0) != 0.0;
        break;
    default:
        break;
    }
}

// The same record is sent each time with a new default value, so its id and limits stay those
// given in the constructor.
void CDynamicThreadTension::publish(MMU::CRcPtr<PARI::CParameter>& record, PARI::CVariant* value)
{
    record->setDefault(value);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(record);
}

}  // namespace TTAVX1
