/*
 * Estimates the bobbin thread without keeping a length of its own: each update reads the last
 * announced parameters, computes a new remaining length and sends it as a change request. An
 * announcement of that parameter comes back through receive and is turned into the fill level and
 * the condition items. Stitches gather in m_stitchCounter, which is emptied once it passes 500 or
 * when the motor-stopped state is entered. The statechart decides when they count, since the
 * trigger is registered on entry to Activated and unregistered on its exit.
 */
#include "machine/LTOZorva/CLowerThreadObserver.h"

#include <optional>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/LTOZorva/LTOEvents.h"
#include "machine/LTOZorva/TraceChannel.h"

namespace LTOZorva {

QEL_DEFINE_POOL(evLTODeInit, 8);
QEL_DEFINE_POOL(evLTOEnterLocked, 8);
QEL_DEFINE_POOL(evLTOEnterOperational, 8);
QEL_DEFINE_POOL(evLTOMainDriveStarted, 8);
QEL_DEFINE_POOL(evLTOMainDriveStopped, 8);

namespace {

constexpr double kThreadPerStitchMm = 0.36;
constexpr double kMmPerInch = 25.4;
constexpr double kYardsPerMm = 0.00109361;

// The effective value of the parameter's last announcement, when it has one.
const PARI::CVariant* lastValue(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder)
{
    // The pointer returned comes out of this parameter, so the caller's holder keeps a reference
    // to it while the value is read.
    holder = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = holder.get() != nullptr ? holder->getValue(PARI::CParameter::Temp, true) : nullptr;
    return value != nullptr && value->isScalar() ? value : nullptr;
}

// Empty, not 0, when nothing usable was announced, so that callers can tell an unknown length from
// an empty bobbin.
std::optional<double> lastNumber(std::int32_t id)
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* value = lastValue(id, holder);
    if (value == nullptr) return std::nullopt;
    return value->isFloat() ? static_cast<double>(value->getFloat()) : static_cast<double>(value->getLong());
}

std::optional<bool> lastFlag(std::int32_t id)
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* value = lastValue(id, holder);
    if (value == nullptr) return std::nullopt;
    return value->getLong() != 0;
}

}  // namespace

// The statechart as its rows.
struct CLowerThreadObserver::CChart : OXF::OMChartOf<CLowerThreadObserver, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,       kRoot},
        {kLocked,        kWorking},
        {kOperational,   kWorking},
        {kActivated,     kOperational},
        {kMotorStopped,  kActivated},
        {kMotorRunning,  kActivated},
        {kDeinitialized, kRoot},
    };
    // MotorStopped and MotorRunning both lie inside Activated, so the trigger stays registered
    // across motor stops and goes only when Operational is left, by a lock or a deinit.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state        entry                        exit
        {kOperational,  &S::reportInserted,          {}},
        {kActivated,    &S::startObserving,          &S::stopObserving},
        {kMotorStopped, &S::consumeCountedAndSave,   {}},
    };
    // The deinit row on Working covers all states nested in it. MotorStopped has no row for a
    // further stop event, so repeated stops cause no second save request, and no row leads out of
    // Deinitialized.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source       trigger                          guard  actions  target
        {kWorking,      evLTODeInit::eventId,            {},    {},      kDeinitialized},
        {kLocked,       evLTOEnterOperational::eventId,  {},    {},      kOperational},
        {kOperational,  evLTOEnterLocked::eventId,       {},    {},      kLocked},
        {kMotorStopped, evLTOMainDriveStarted::eventId,  {},    {},      kMotorRunning},
        {kMotorRunning, evLTOMainDriveStopped::eventId,  {},    {},      kMotorStopped},
    };
};

CLowerThreadObserver::CLowerThreadObserver(OXF::OMThread* thread) : OMReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    // The observer itself requests changes of kRemainingId only, which is not subscribed here, so
    // its own requests do not come back as input.
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kFillLevelId, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kFullBobbinId, true);
    // The fill level is missing because this class publishes it, and the stitches per inch because
    // they are read at each update and need no reaction.
    for (std::int32_t id : {kRemainingId, kFullBobbinId, kMonitorId}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    makeChart(CChart::table());
}

CLowerThreadObserver::~CLowerThreadObserver()
{
    unregisterWindow("");
    cancelEvents();
}

void CLowerThreadObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CLowerThreadObserver::queue(OXF::IOxfEvent* event)
{
    // Qualified because the message sender bases have a send too. The call stands outside the
    // assertion, so it does not depend on the check being evaluated.
    const bool queued = OMReactive::send(event);
    QEL_ASSERT(queued);
}

void CLowerThreadObserver::enterOperational(SYMI::CConfirmationTokenPtr token)
{
    queue(new evLTOEnterOperational(std::move(token)));
}

void CLowerThreadObserver::enterLocked(SYMI::CConfirmationTokenPtr token)
{
    queue(new evLTOEnterLocked(std::move(token)));
}

void CLowerThreadObserver::deInit(SYMI::CConfirmationTokenPtr token)
{
    queue(new evLTODeInit(std::move(token)));
}

// Nothing without a stitch length; a KMT_SPI of 0 or below has none.
void CLowerThreadObserver::consumeStitches(std::int32_t count)
{
    if (count <= 0) return;
    const std::optional<double> stitchesPerInch = lastNumber(kStitchesPerInchId);
    const std::optional<double> remaining = lastNumber(kRemainingId);
    // The callers reset their counter in any case, so stitches dropped here are not made up later.
    if (!stitchesPerInch || !remaining) return;
    if (*stitchesPerInch <= 0.0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "KMT_SPI ", static_cast<float>(*stitchesPerInch),
                  " gives no stitch length: nothing consumed");
        return;
    }
    const double stitches = count;
    // Example: 501 stitches at KMT_SPI 10 use 180.36 mm at 0.36 mm each and 1272.54 mm of stitch
    // length, together 1452.9 mm or about 1.59 yards; 50 yards become about 48.41.
    const double consumed = (stitches * kThreadPerStitchMm + stitches * kMmPerInch / *stitchesPerInch) * kYardsPerMm;
    const double left = *remaining - consumed;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendFloat(kRemainingId, static_cast<float>(left < 0.0 ? 0.0 : left));
}

void CLowerThreadObserver::observeTrigger(bool on)
{
    if (on) registerWindow(kTrigger, 0);
    else unregisterWindow(kTrigger);
}

void CLowerThreadObserver::reportItem(std::int32_t item, bool fulfilled)
{
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(item, fulfilled, false);
}

void CLowerThreadObserver::receive(const USSI::CMsgUSSSet& message)
{
    if (message.getActivate()) queue(new evLTOMainDriveStarted);
    else queue(new evLTOMainDriveStopped);
}

void CLowerThreadObserver::receive(const UMSI::CMsgUMSPositionWindowReached& message)
{
    // Leaving the window is ignored, so one pass through it counts as one stitch.
    if (!message.getInWindow()) return;
    // The comparison is strict, so the 501st stitch triggers the update and all 501 are consumed
    // together.
    if (++m_stitchCounter > kStitchesPerUpdate) {
        consumeStitches(m_stitchCounter);
        m_stitchCounter = 0;
    }
}

void CLowerThreadObserver::receive(const PARI::CMsgPARChangeParameter& message)
{
    const PARI::CParameter* request = message.getParameter().get();
    const PARI::CVariant* value = request != nullptr ? request->getValue(PARI::CParameter::Temp, true) : nullptr;
    if (value == nullptr || !value->isScalar()) return;
    const double wanted = value->isFloat() ? static_cast<double>(value->getFloat()) : static_cast<double>(value->getLong());
    if (message.getParameterId() == kFillLevelId) {
        const std::optional<double> full = lastNumber(kFullBobbinId);
        if (!full) return;
        // Example: 25 percent of a 200 yard bobbin asks for 50 yards. A negative wish becomes 0;
        // one above 100 percent passes here and is cut back in onFillLevelChanged.
        const double remaining = wanted * *full / 100.0;
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendFloat(kRemainingId,
                                                                              static_cast<float>(remaining < 0.0 ? 0.0 : remaining));
    } else if (message.getParameterId() == kFullBobbinId) {
        // A new bobbin length counts as a full bobbin. The requested value is used because the
        // last announcement may still hold the old length.
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendFloat(kRemainingId, static_cast<float>(wanted));
    }
}

void CLowerThreadObserver::receive(const PARI::CMsgPARParameterChanged& message)
{
    const std::int32_t id = message.getParameterId();
    if (id == kMonitorId) {
        const std::optional<bool> monitor = lastFlag(kMonitorId);
        // Switching the monitor off withdraws earlier reports of missing thread. Switching it on
        // reports nothing by itself; the next announced length decides.
        if (monitor && !*monitor) {
            reportItem(kInsertedItem, true);
            reportItem(kNotInsertedItem, true);
        }
    } else if (id == kRemainingId || id == kFullBobbinId) {
        onFillLevelChanged();
    }
}

void CLowerThreadObserver::onFillLevelChanged()
{
    const std::optional<double> remaining = lastNumber(kRemainingId);
    const std::optional<double> full = lastNumber(kFullBobbinId);
    // The cast makes a full length below 1, such as 0.9, count as none, which also keeps 0 out of
    // the division.
    if (!remaining || !full || static_cast<std::int32_t>(*full) <= 0) return;
    auto level = static_cast<float>(*remaining * 100.0 / *full);
    if (level < 0.0f) {
        level = 0.0f;
    } else if (level > 100.0f) {
        level = 100.0f;
        // Example: 240 of 200 yards gives 120 percent, published as 100, and a request for 200.
        // Once 200 is announced the level is exactly 100, so the request is not repeated.
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendFloat(kRemainingId, static_cast<float>(*full));
    }
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(
        kFillLevelId, new PARI::CVariant(level), new PARI::CVariant(std::int32_t(0)), new PARI::CVariant(100.0f))));
    // Thread left is reported whatever the monitor says. At level 0 with the monitor off or not
    // yet announced, nothing is sent and the last report stands.
    if (level > 0.0f) {
        reportItem(kInsertedItem, true);
    } else if (const std::optional<bool> monitor = lastFlag(kMonitorId); monitor && *monitor) {
        reportItem(kInsertedItem, false);
    }
}

void CLowerThreadObserver::receive(const CCVI::CMsgCCVConditionItemUserCancelled& message)
{
    // A cancelled item 37 is answered by reporting it fulfilled; other items are ignored.
    if (message.getConditionItem() == kNotInsertedItem) reportItem(kNotInsertedItem, true);
}

void CLowerThreadObserver::reportInserted()
{
    reportItem(kInsertedItem, true);
    reportItem(kNotInsertedItem, true);
}

void CLowerThreadObserver::consumeCountedAndSave()
{
    // Stitches that arrive after this entry stay in the counter for the next update.
    if (m_stitchCounter > 0) {
        consumeStitches(m_stitchCounter);
        m_stitchCounter = 0;
    }
    // Sent after the change request for the new length, and also when no stitches were counted.
    PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
}

}  // namespace LTOZorva
