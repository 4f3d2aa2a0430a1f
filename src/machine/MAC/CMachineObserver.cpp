/*
 * Counts the machine's stitches and minutes and carries the figures between the live counters, the
 * EEPROM record and the published parameters. readConfiguration fills the counters, initialize
 * starts the statechart and then the window and power-down notices, and from there timer, motor
 * and power-down events drive counting and storing through the chart's rows. Change requests enter
 * beside the chart, alter the counters directly and come back as an event once their store is
 * done. The states share m_timeout, so a state that starts a timer cancels it on leaving.
 */
#include "machine/MAC/CMachineObserver.h"

#include <limits>
#include <string>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/Kibibytes.h"
#include "machine/MAC/MACEvents.h"
#include "machine/MAC/TraceChannel.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "persistence/SDDI/CStitchCounterData.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "serialisation/SERI/Serialize.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOI/IPowerDownObserverMGR.h"

namespace MAC {

namespace {

using TCSI::Category::Default;
using Mode = CStitchCounters::EMode;

enum EParameter : std::int32_t {
    kStitchesOverMaintenance = 252,
    kStitchesOverLubrication = 254,
    kTimePowerOn = 468,
    kTimeStandby = 469,
    kTimeWorking = 470,
    kTimeSewing = 471,
    kTimeEmbroidery = 472,
    kTimeKmt = 473,
    kStitchesTotal = 474,
    kStitchesSewing = 475,
    kStitchesEmbroidery = 476,
    kStitchesKmt = 477,
    kStitchesSinceLubrication = 490,
    kStitchesSinceMaintenance = 491,
    kObservedFlashFreeSizeKb = 513,
};

// The ids the constructor subscribes to. A further settable figure needs an entry here and a case
// in applyChangeRequest, and one in countFits if it goes into a total.
constexpr std::int32_t kChangeRequests[] = {kStitchesOverLubrication, kStitchesOverMaintenance, kTimePowerOn,
                                            kTimeStandby, kTimeSewing, kTimeEmbroidery, kTimeKmt,
                                            kStitchesSewing, kStitchesEmbroidery, kStitchesKmt};

// Subtracts in unsigned arithmetic, where running over the range wraps instead of being undefined.
// The answer may be negative: 100 power-on minutes against 130 working minutes give -30.
std::int32_t difference(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

// The statechart as its rows.
struct CMachineObserver::CChart : OXF::OMChartOf<CMachineObserver, CChart> {
    // Each row is a state and its parent. evMACDeInit and evMACCountersStored have their rows at
    // Working, so they are answered in whichever of its substates is active.
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Working,             ROOT},
        {stopped,             Working},
        {running,             Working},
        {state_storeCounters, Working},
        {state_powerdown,     Working},
        {Deinitialized,       ROOT},
    };
    // Entering stopped or running starts a full minute, so it is the transition of each state to
    // itself on the timeout that keeps the minutes coming. state_powerdown starts no timer, so no
    // minute is counted there.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state              entry                                            exit
        {stopped,             &S::startMinute,                                 &S::cancelOwnTimeout},
        {running,             &S::startMinute,                                 &S::cancelOwnTimeout},
        {state_storeCounters, {&S::storeAndClearUnsaved, &S::startStoreWait},  &S::cancelOwnTimeout},
        {state_powerdown,     &S::storeAtPowerDown,                            {}},
    };
    // Where two rows share source and trigger, the guarded one stands first and the unguarded one
    // is the fallback. Guards look at the state before the row's actions run: with 6 unsaved
    // minutes the next timeout passes isStoreDue, its actions make that 7, and the entry of
    // state_storeCounters then stores with the seventh minute included.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source             trigger                       guard                   actions                                                target
        // Decision: the end of the system stores, unless a power-down has ended the counting.
        {Working,             evMACDeInit::eventId,         &S::isNotPoweredDown,   {&S::stopObserving, &S::storeAtEnd},                   Deinitialized},
        {Working,             evMACDeInit::eventId,         {},                     &S::stopObserving,                                     Deinitialized},
        // Only the latest store publishes; an earlier one's notice is taken and dropped.
        {Working,             evMACCountersStored::eventId, &S::isLatestStore,      &S::publish,                                           OXF::OMStay},
        {Working,             evMACCountersStored::eventId, {},                     {},                                                    OXF::OMStay},
        {stopped,             &S::m_timeout,                &S::isStoreDue,         {&S::minuteTick, &S::countUnsavedMinute, &S::publish}, state_storeCounters},
        {stopped,             &S::m_timeout,                {},                     {&S::minuteTick, &S::countUnsavedMinute, &S::publish}, stopped},
        {stopped,             evMACPowerDown::eventId,      {},                     {},                                                    state_powerdown},
        {stopped,             evMACMotorStart::eventId,     {},                     &S::markRunning,                                       running},
        {running,             &S::m_timeout,                {},                     {&S::minuteTick, &S::countUnsavedMinute},              running},
        {running,             evMACMotorStop::eventId,      &S::hasUnsavedMinutes,  {&S::markStopped, &S::publish},                        state_storeCounters},
        {running,             evMACMotorStop::eventId,      {},                     {&S::markStopped, &S::publish},                        stopped},
        {running,             evMACPowerDown::eventId,      {},                     {},                                                    state_powerdown},
        {state_storeCounters, &S::m_timeout,                &S::isRunning,          {},                                                    running},
        {state_storeCounters, &S::m_timeout,                {},                     {},                                                    stopped},
        // A start or stop while the counters are stored is kept for the state that follows.
        {state_storeCounters, evMACMotorStart::eventId,     {},                     &S::markRunning,                                       OXF::OMStay},
        {state_storeCounters, evMACMotorStop::eventId,      {},                     &S::markStopped,                                       OXF::OMStay},
        {state_storeCounters, evMACPowerDown::eventId,      {},                     {},                                                    state_powerdown},
    };
};

void CMachineObserver::CConfiguration::serialize(SERI::ISerContext& context)
{
    // The string is the name the flag is streamed under, so it belongs to the stored format.
    SERI::stream(context, "StoreCountersAtPowerdown", storeCountersAtPowerdown);
}

void CMachineObserver::CPowerDownCB::onPowerDown()
{
    // Only an event is queued here; whether and what to store is decided on entry to
    // state_powerdown.
    m_owner.sendOrFail(new evMACPowerDown);
}

CMachineObserver::CMachineObserver(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    makeChart(CChart::table());
    for (std::int32_t id : kChangeRequests) PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
    // Window notices do not wait in this object's queue but run on the sender's thread, at the
    // same time as the statechart. The handler for them must therefore keep to the stitch counter
    // and leave the chart's fields alone.
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::setDirectDelivery(true);
}

CMachineObserver::~CMachineObserver()
{
    // No store answers to a statechart that is going.
    m_store.awaitWrites();
    // A power-down manager without an observer is accepted at this point, unlike in stopObserving.
    // After a normal end the registration is already gone and the call does nothing.
    leavePowerDown(false);
    cancelTimeout(m_timeout);
}

PDOI::IPowerDownObserver* CMachineObserver::powerDownObserver(bool mustExist)
{
    PDOI::IPowerDownObserverMGR* manager = PDOI::IPowerDownObserverMGR::getInstance();
    if (manager == nullptr) return nullptr;
    PDOI::IPowerDownObserver* observer = manager->getPowerDownObserver();
    QEL_ASSERT(observer != nullptr || !mustExist);
    return observer;
}

void CMachineObserver::leavePowerDown(bool mustExist)
{
    // Both stopObserving and the destructor come through here; the flag makes the second call
    // harmless and covers an observer that never registered.
    if (!m_registeredPowerDown) return;
    if (PDOI::IPowerDownObserver* observer = powerDownObserver(mustExist)) observer->unregisterPowerDown(&m_powerDown);
    m_registeredPowerDown = false;
}

bool CMachineObserver::resolveRelations()
{
    PDOI::IPowerDownObserverMGR::getInstance();
    return true;
}

bool CMachineObserver::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    bool answer = persistence != nullptr && persistence->loadObject(m_configuration);
    // Taken before the device is fetched and held to the end of the function, so it spans the
    // read.
    SDDI::IEepromDevice::CAcquire access;
    if (SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance()) {
        answer = true;
        SDDI::CStitchCounterData data;
        if (eeprom->readStitchCounter(data)) {
            m_counters.fromRecord(data);
        } else {
            QEL_TRACE(MAC::traceChannel(), TCSI::Level::Warning, Default,
                      "The stitch counter could not be read from the EEPROM; it starts at 0");
        }
        // Done after a failed read too, and before publish, so that the first figures announced
        // are already the capped ones. CMaintenanceWatchDog::check works on the last announced 490
        // and 491 and sees 0 if there was no publication before it.
        m_counters.capReferences();
        publish();
    }
    return answer;
}

void CMachineObserver::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    m_started = startBehavior();
    // After a failed start neither the window nor the power-down is registered, so there is
    // nothing to take back.
    if (!m_started) {
        token->fail();
        return;
    }
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::registerWindow(kWindowName, 0);
    // Without a power-down manager the observer still counts, it just gets no power-down notice.
    // The flag is set only after a registration, as leavePowerDown relies on it.
    if (PDOI::IPowerDownObserver* observer = powerDownObserver(true)) {
        observer->registerPowerDown(&m_powerDown);
        m_registeredPowerDown = true;
    }
}

void CMachineObserver::prepareTerminate(const SYMI::CConfirmationTokenPtr& token)
{
    // The token rides in the event. storeAtEnd hands it on to the callback of the last store;
    // after a power-down the chart takes the row without a store and nothing holds the token back.
    sendOrFail(new evMACDeInit(token));
}

// Leaves m_storesQueued alone, because that number belongs to the statechart's thread and this
// method may be called from others. A store made here therefore does not make an awaited notice
// look outdated.
bool CMachineObserver::storeCounters(bool withBackup)
{
    SDDI::CStitchCounterData data;
    m_counters.toRecord(data);
    return m_store.writeAndWait(data, withBackup);
}

// The record is filled before the write is queued, so stitches counted while it waits go into the
// next store and not into this one.
void CMachineObserver::queueStore(bool withBackup, SYMI::CConfirmationTokenPtr token)
{
    SDDI::CStitchCounterData data;
    m_counters.toRecord(data);
    ++m_storesQueued;
    if (token.isNull()) {
        m_store.write(data, withBackup);
    } else {
        // The callback keeps its own copy of the token and clears it when the write has ended,
        // whatever the result, so a failed write does not hold up the end of the system. It is
        // mutable because a captured copy could not be changed otherwise.
        m_store.write(data, withBackup, [token](bool) mutable { token = nullptr; });
    }
}

void CMachineObserver::queueStoreAndPublish()
{
    SDDI::CStitchCounterData data;
    m_counters.toRecord(data);
    // The callback needs its own copy of the number: it runs later on the store's worker, when
    // m_storesQueued may have moved on, and that field is not for other threads to read.
    const std::uint64_t store = ++m_storesQueued;
    m_store.write(data, true, [this, store](bool) {
        // Publishing is left to the statechart's thread, so the worker only sends a notice. If the
        // send is refused the event still belongs to this callback and is deleted here.
        auto* stored = new evMACCountersStored(store);
        if (!OMReactive::send(stored)) delete stored;
    });
}

// Messages.

// On the drive's thread.
void CMachineObserver::receive(const UMSI::CMsgUMSPositionWindowReached& message)
{
    // Only the entry into the window counts; counting the exit as well would make two stitches of
    // one pass. The name keeps out notices of other windows.
    if (message.getInWindow() && message.getWindowName() == kWindowName) m_counters.countStitch();
}

// A state other than 0 and 1 can only come from outside (a tool through the gateway).
void CMachineObserver::receive(const UMSI::CMsgUMSDriveState& message)
{
    // The states become events instead of setting m_running here, so the flag changes only in
    // transitions. A repeated 1 while running finds no row in the chart and changes nothing.
    switch (message.getState()) {
    case 1: sendOrFail(new evMACMotorStart); break;
    case 0: sendOrFail(new evMACMotorStop); break;
    default:
        QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, Default, "CMsgUMSDriveState with the unknown State ",
                  message.getState(), " is ignored");
    }
}

void CMachineObserver::receive(const PARI::CMsgPARChangeParameter& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    // The value belongs to the parameter, which the reference held above keeps alive until the end
    // of the method.
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isScalar()) return;
    applyChangeRequest(parameter->getId(), value->getLong());
}

// A count set from outside is never negative, and the totals it makes must fit a long.
bool CMachineObserver::countFits(std::int32_t id, std::int32_t value) const
{
    if (value < 0) return false;
    // Adds up the two other modes and leaves out the one being set, as its old figure is about to
    // be replaced. The sum has 64 bits, so the test itself cannot overflow. With 2000000000
    // embroidery and 100000000 stitch regulator stitches, sewing may be set to 47483647 at most;
    // one more is refused.
    const auto others = [&](Mode mode, auto field) {
        std::int64_t sum = 0;
        for (Mode m : {Mode::Sewing, Mode::Embroidery, Mode::StitchRegulator}) {
            if (m != mode) sum += (m_counters.record(m).*field).load();
        }
        return sum + value <= std::numeric_limits<std::int32_t>::max();
    };
    using Record = CStitchCounters::CRecord;
    switch (id) {
    case kTimeSewing: return others(Mode::Sewing, &Record::workingMinutes);
    case kTimeEmbroidery: return others(Mode::Embroidery, &Record::workingMinutes);
    case kTimeKmt: return others(Mode::StitchRegulator, &Record::workingMinutes);
    case kStitchesSewing: return others(Mode::Sewing, &Record::stitches);
    case kStitchesEmbroidery: return others(Mode::Embroidery, &Record::stitches);
    case kStitchesKmt: return others(Mode::StitchRegulator, &Record::stitches);
    // An id that goes into no total, such as kTimePowerOn, only has to be non-negative.
    default: return true;
    }
}

void CMachineObserver::applyChangeRequest(std::int32_t id, std::int32_t value)
{
    // The two reset ids are commands and not counts, so they skip this test. Only 0 acts on them;
    // any other value returns from the switch without a store or a publication.
    if (id != kStitchesOverLubrication && id != kStitchesOverMaintenance && !countFits(id, value)) {
        QEL_TRACE(MAC::traceChannel(), TCSI::Level::Warning, Default, "change of parameter ", id, " to ", value,
                  " refused: counts are not negative and their totals fit 2147483647");
        // Whoever asked hears the figures as they stay.
        publish();
        return;
    }
    switch (id) {
    case kStitchesOverLubrication:
        if (value != 0) return;
        m_counters.resetLubrication();
        break;
    case kStitchesOverMaintenance:
        if (value != 0) return;
        m_counters.resetMaintenance();
        break;
    case kTimePowerOn: m_counters.setPowerOnMinutes(value); break;
    case kTimeSewing: m_counters.record(Mode::Sewing).workingMinutes.store(value); break;
    case kTimeEmbroidery: m_counters.record(Mode::Embroidery).workingMinutes.store(value); break;
    case kTimeKmt: m_counters.record(Mode::StitchRegulator).workingMinutes.store(value); break;
    case kStitchesSewing: m_counters.record(Mode::Sewing).stitches.store(value); break;
    case kStitchesEmbroidery: m_counters.record(Mode::Embroidery).stitches.store(value); break;
    case kStitchesKmt: m_counters.record(Mode::StitchRegulator).stitches.store(value); break;
    default: return;
    }
    // Reached only by the cases that altered the counters, the others having returned above. The
    // new figures are not announced here but by the row for evMACCountersStored.
    queueStoreAndPublish();
}

// Publishing.

void CMachineObserver::publishLong(std::int32_t id, std::int32_t value)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
}

// The figures are read one after the other while the drive's thread may go on counting, so the
// total and its parts can differ by a stitch within one round.
void CMachineObserver::publish()
{
    const CStitchCounters& c = m_counters;
    publishLong(kTimePowerOn, c.getPowerOnMinutes());
    publishLong(kTimeWorking, c.totalWorkingMinutes());
    // Standby time has no counter of its own: 500 power-on minutes with 320 working minutes are
    // published as 180.
    publishLong(kTimeStandby, difference(c.getPowerOnMinutes(), c.totalWorkingMinutes()));
    publishLong(kTimeSewing, c.record(Mode::Sewing).workingMinutes.load());
    publishLong(kTimeEmbroidery, c.record(Mode::Embroidery).workingMinutes.load());
    publishLong(kTimeKmt, c.record(Mode::StitchRegulator).workingMinutes.load());
    publishLong(kStitchesTotal, c.totalStitches());
    publishLong(kStitchesSewing, c.record(Mode::Sewing).stitches.load());
    publishLong(kStitchesEmbroidery, c.record(Mode::Embroidery).stitches.load());
    publishLong(kStitchesKmt, c.record(Mode::StitchRegulator).stitches.load());
    publishLong(kStitchesSinceLubrication, c.stitchesSinceLubrication());
    publishLong(kStitchesSinceMaintenance, c.stitchesSinceMaintenance());
}

void CMachineObserver::publishFreeSpace()
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // Without a file factory 0 is announced.
    publishLong(kObservedFlashFreeSizeKb, kibibytes(files != nullptr ? files->getFreeBytes() : 0));
}

// m_running fits the state whose minute has run out, since state_storeCounters keeps the flag
// current and chooses the next state by it. The free space goes out while the motor runs too,
// unlike the counters.
void CMachineObserver::minuteTick()
{
    m_counters.countMinute(m_running);
    publishFreeSpace();
}

// The statechart.

void CMachineObserver::startMinute()
{
    m_timeout = scheduleTimeout(kMinuteMs, nullptr);
}

void CMachineObserver::cancelOwnTimeout()
{
    cancelTimeout(m_timeout);
}

// The record taken by queueStore already holds the unsaved minutes, so their count starts again at
// 0. This also makes a motor stop within the next minute go to stopped without another store.
void CMachineObserver::storeAndClearUnsaved()
{
    queueStore(true);
    m_unsavedMinutes = 0;
}

void CMachineObserver::startStoreWait()
{
    // This wait is not tied to the write. When it runs out, the chart goes on to running or
    // stopped by m_running, even if the worker is still writing.
    m_timeout = scheduleTimeout(kStoreMs, nullptr);
}

void CMachineObserver::storeAtPowerDown()
{
    // The one store of the statechart that is queued without the backup copy.
    if (m_configuration.storeCountersAtPowerdown) queueStore(false);
}

// Stands before storeAtEnd in its row, so the window is given up before the last record is taken.
void CMachineObserver::stopObserving()
{
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::unregisterWindow(kWindowName);
    leavePowerDown(true);
}

void CMachineObserver::storeAtEnd()
{
    // Reads the token from the event being handled, so this action only fits rows triggered by
    // evMACDeInit.
    queueStore(true, OXF::takenEvent<evMACDeInit>(*this).token);
}

// If one change request queues store 4 and another queues store 5 before the first notice is
// handled, notice 4 does not match and is dropped, and notice 5 publishes both changes at once.
bool CMachineObserver::isLatestStore() const
{
    return OXF::takenEvent<evMACCountersStored>(*this).store == m_storesQueued;
}

// Forgets the chart's own timeout when it is destroyed, so that a later cancelOwnTimeout or the
// destructor does not work on a dead pointer. Other timeouts go to the base class.
bool CMachineObserver::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_timeout = nullptr;
    return true;
}

}  // namespace MAC
