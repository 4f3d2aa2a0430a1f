/*
 * Turns positions reported by the machine position into edge events for the encoder windows.
 * readConfiguration loads the window definitions, then initialize binds the I/O points, builds one
 * node per encoder position and initialises the definitions. startWindows gives the active windows
 * their first edge; after that onPositionReached and onInterrupt work out the edge crossed and
 * sendEdge passes it to that edge's node. The mark counts decide which positions interrupt at all.
 * An encoder size of 0 stands for an unusable setup: there are then no nodes, and initialize
 * removes all windows.
 */
#include "machine/UMS/CWindowEncoderManager.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IMachinePosition.h"
#include "machine/UMS/CEncoder2Window.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CPropagatePosParam.h"
#include "machine/UMS/CSyncObserver.h"
#include "machine/UMS/CWindow2Msg.h"
#include "machine/UMS/CWindowData.h"
#include "machine/UMS/DriveBlocked.h"
#include "machine/UMS/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

// The one registered manager: set by the constructor, cleared by the destructor, and compared by
// getInstance and isCurrent. It is atomic, so reading the pointer does not race with those writes.
std::atomic<CWindowEncoderManager*> s_encoderManager{nullptr};

template <class... Items>
void windowEncoderTrace(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

bool prepare(IOPI::IIOPoint* point)
{
    // The point is enabled even if startup failed; the result is true only if both succeeded.
    const bool started = point->startup();
    return point->enable() && started;
}

}  // namespace

CWindowEncoderManager::CWindowEncoderManager(OXF::OMThread* thread) : m_thread(thread)
{
    // The exchange needs a variable holding the expected null. If a manager is already registered,
    // it stays registered and the check below fails.
    CWindowEncoderManager* none = nullptr;
    const bool first = s_encoderManager.compare_exchange_strong(none, this);
    QEL_ASSERT(first);
}

CWindowEncoderManager::~CWindowEncoderManager()
{
    // The machine position lets go of this manager first, so no interrupt is passed to it while
    // its windows and nodes are taken down. A position still marked is disabled once, however high
    // its count.
    if (m_machinePosition != nullptr) {
        m_machinePosition->setInterruptCB(nullptr);
        for (std::size_t position = 0; position < m_markCounts.size(); ++position) {
            if (m_markCounts[position] > 0) m_machinePosition->disablePositionInterrupt(static_cast<std::int32_t>(position));
        }
    }
    m_positionPublisher.reset();
    m_windowMessages.reset();
    m_syncObserver.reset();
    m_syncLostObserver.reset();
    // The map owns its definitions through raw pointers, so they must be deleted before the
    // entries are cleared.
    for (auto& [name, window] : m_windows) delete window;
    m_windows.clear();
    m_nodes.clear();
    m_windowData.reset();
    s_encoderManager.store(nullptr);
}

CWindowEncoderManager* CWindowEncoderManager::getInstance(OXF::OMThread* thread)
{
    CWindowEncoderManager* manager = s_encoderManager.load();
    return manager != nullptr && manager->m_thread == thread ? manager : nullptr;
}

bool CWindowEncoderManager::isCurrent(const CWindowEncoderManager* manager)
{
    return manager != nullptr && s_encoderManager.load() == manager;
}

void CWindowEncoderManager::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "EncoderSize", m_encoderSize);
    SERI::stream(context, "ReactionTimeUs", m_reactionTimeUs);
    // The manager passes itself as the factory, so create makes the definitions that are read.
    SERI::stream(context, "Windows", m_windows, *this);
}

SERI::IComplexType* CWindowEncoderManager::create(const std::string& typeName)
{
    // A window gets the minimum-time callback only here, at construction, and setMinTimeCB does
    // not reach existing windows. The callback therefore has to be set before readConfiguration.
    if (typeName == CWindow2Encoder::kTypeName) return new CWindow2Encoder(m_minTimeCB);
    if (typeName == CTrigger2Encoder::kTypeName) return new CTrigger2Encoder;
    windowEncoderTrace(TCSI::Level::Error, kTypeName, ": no window of the type '", typeName, "'");
    return nullptr;
}

bool CWindowEncoderManager::readConfiguration()
{
    bool read = false;
    // A failed read makes the result false but does not end the step; the probe, the window data
    // and the checks still follow.
    if (PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance()) read = persistence->readConfiguration(*this);
    if (!read) windowEncoderTrace(TCSI::Level::Error, kTypeName, " could not be read");
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // The probe is optional, so its absence is no error. It has to be found before initialize,
    // which hands it to the nodes.
    if (points != nullptr && points->existsIOPoint("doProbe1")) {
        IOPI::IDigitalOutput* probe = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint("doProbe1"));
        if (probe != nullptr && prepare(probe)) {
            probe->setValue(0);
            m_probe = probe;
        }
    }
    if (!m_windowData) m_windowData = std::make_unique<CWindowData>(this);
    // Evaluated on its own line, because inside the return expression a failed read would skip the
    // check and leave unsuitable windows in the map.
    const bool valid = isConfigurationValid();
    return read && valid;
}

bool CWindowEncoderManager::isConfigurationValid()
{
    // This return leaves the windows in the map; initialize later sets the size to 0 and deletes
    // them.
    if (m_encoderSize < 1 || m_encoderSize > kMaxEncoderSize) {
        windowEncoderTrace(TCSI::Level::Error, kTypeName, ": EncoderSize ", m_encoderSize, " lies outside 1 to ", kMaxEncoderSize);
        return false;
    }
    bool valid = true;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        CManager2Encoder* window = it->second;
        // Positions count from 0, so with 10 positions a window from 3 to 9 stays and one from 3
        // to 10 is removed. A start above the stop passes this check.
        if (window->getStart() < m_encoderSize && window->getStop() < m_encoderSize) {
            ++it;
            continue;
        }
        windowEncoderTrace(TCSI::Level::Error, "The window ", it->first, " (", window->getStart(), " to ", window->getStop(),
              ") lies outside the encoder's ", m_encoderSize, " positions and is left out");
        delete window;
        // Erasing invalidates the iterator, so the loop goes on with the one returned.
        it = m_windows.erase(it);
        valid = false;
    }
    return valid;
}

void CWindowEncoderManager::initialize(SYMI::CConfirmationTokenPtr token)
{
    bool complete = true;
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    IOPI::IIOPoint* position = points != nullptr ? points->getIOPoint("IO_MachinePosition") : nullptr;
    m_machinePosition = IOPI::IMachinePosition::fromIOPoint(position);
    if (m_machinePosition != nullptr) {
        prepare(m_machinePosition);
        m_machinePosition->setThread(m_thread);
        if (IOPI::INumericIOPoint* range = IOPI::INumericIOPoint::fromIOPoint(position)) {
            // The range maximum is the highest position, so the number of positions is one more: a
            // maximum of 714 means 715. If this differs from the configured size, the size becomes
            // 0, and the range check further down then fails the step.
            const auto positions = static_cast<std::uint32_t>(range->getRangeMax()) + 1u;
            if (positions != m_encoderSize) {
                windowEncoderTrace(TCSI::Level::Error, kTypeName, ": EncoderSize ", m_encoderSize, " differs from the ", positions,
                      " positions of IO_MachinePosition");
                m_encoderSize = 0;
            }
        }
    }
    if (points != nullptr) {
        m_directionInput = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diUmsAbDirection"));
        m_speedInput = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSpeed2"));
    }
    if (m_machinePosition == nullptr || m_directionInput == nullptr || m_speedInput == nullptr) {
        windowEncoderTrace(TCSI::Level::Error, "The encoder windows need IO_MachinePosition, diUmsAbDirection and diSpeed2");
        // The step goes on after a failure, and the token is told only near the end.
        complete = false;
    } else {
        prepare(m_directionInput);
        prepare(m_speedInput);
    }
    if (m_encoderSize < 1 || m_encoderSize > kMaxEncoderSize) {
        complete = false;
        m_encoderSize = 0;
    }
    QEL_ASSERT(m_nodes.empty());
    // mark indexes this vector without a range check, so it needs its full size before any edge is
    // registered.
    m_markCounts.assign(m_encoderSize, 0);
    // The nodes are made before the windows are initialised, so getPositionNode can already answer
    // when init receives this manager.
    for (std::uint32_t i = 0; i < m_encoderSize; ++i) {
        m_nodes.push_back(std::make_unique<CEncoder2Window>(static_cast<std::int32_t>(i), this, m_thread));
        if (m_probe != nullptr && m_probeWindowName.empty()) m_nodes.back()->setProbeOutput(m_probe);
    }
    m_syncObserver = std::make_unique<CSyncObserver>(*this, m_thread);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        // With size 0, init is not called and the definition is deleted. A definition whose init
        // fails is deleted too, and either case fails the step.
        if (m_encoderSize != 0 && it->second->init(this, it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = m_windows.erase(it);
        complete = false;
    }
    if (m_machinePosition != nullptr) {
        m_syncLostObserver = std::make_unique<CSyncLostObserver>(*this, m_thread);
        // Reports the synchronisation at once; the observer takes it once this step is done.
        m_machinePosition->setSyncCB(m_syncObserver.get());
        // Connected only now, because an interrupt leads to sendEdge, which indexes the nodes.
        m_machinePosition->setInterruptCB(this);
    }
    if (!complete) token->fail();
    m_windowMessages = MSGI::makeSubscribed<CWindow2Msg>(*this);
    m_positionPublisher = std::make_unique<CPropagatePosParam>(this);
}

CManager2Encoder* CWindowEncoderManager::getWindow(const std::string& name)
{
    // find is used because operator[] would insert a null entry for an unknown name, and the loops
    // over the map dereference every entry. The manager keeps ownership of the window returned.
    const auto found = m_windows.find(name);
    if (found != m_windows.end()) return found->second;
    windowEncoderTrace(TCSI::Level::Error, "Unknown Window: ", name);
    return nullptr;
}

bool CWindowEncoderManager::getPosition(std::int32_t& position)
{
    return m_machinePosition != nullptr && m_machinePosition->getPosition(position);
}

bool CWindowEncoderManager::readInput(IOPI::IDigitalInput* input, std::int32_t& value)
{
    return input != nullptr && input->getValue(value);
}

std::int32_t CWindowEncoderManager::getDirection()
{
    std::int32_t speed = 0;
    // 0 means standstill or a speed input that cannot be read. Otherwise an unreadable direction
    // input gives -1, because isForward then returns false.
    if (!readInput(m_speedInput, speed) || speed == 0) return 0;
    return isForward() ? 1 : -1;
}

bool CWindowEncoderManager::isForward()
{
    std::int32_t direction = 0;
    return readInput(m_directionInput, direction) && direction != 0;
}

CEncoder2Window* CWindowEncoderManager::getPositionNode(std::uint32_t index)
{
    QEL_ASSERT(index < m_nodes.size());
    return m_nodes[index].get();
}

void CWindowEncoderManager::startWindows(std::int32_t position, bool forward)
{
    OSSI::TimeStamp now = 0;
    // Taken once before the loop, so all active windows get the same time for their first edge.
    OSSI::IOSServiceMGR::getTimeStamp(now);
    for (auto& [name, window] : m_windows) {
        if (window->isActive()) window->onEdge(position, forward, now);
    }
    // Connected only at the start, so a loss of synchronisation is not reported through this
    // observer before the windows have run.
    if (m_machinePosition != nullptr && m_syncLostObserver) m_machinePosition->setSyncLostCB(m_syncLostObserver.get());
    m_started = true;
}

void CWindowEncoderManager::onSyncError()
{
    raiseDriveBlocked("Sync Error");
    m_conditionSender.send(kSyncItem, false, false);
    windowEncoderTrace(TCSI::Level::Error, "Main Motor Blocked: Sync Error");
}

void CWindowEncoderManager::registerInterruptOnEdge(std::int32_t edge)
{
    windowEncoderTrace(TCSI::Level::Info, "Register Interrupt on Edge ", edge);
    // Arriving forward at the edge's own position crosses it, and so does arriving backward at the
    // position before. With 10 positions, edge 4 marks 4 and 3, and edge 0 marks 0 and 9. Adding
    // the size before subtracting 1 keeps the remainder from going negative at edge 0.
    mark(edge, true);
    mark((edge + static_cast<std::int32_t>(m_encoderSize) - 1) % static_cast<std::int32_t>(m_encoderSize), true);
}

void CWindowEncoderManager::unregisterInterruptOnEdge(std::int32_t edge)
{
    windowEncoderTrace(TCSI::Level::Info, "Unregister Interrupt on Edge ", edge);
    // Takes back the same two marks, so each call has to match an earlier registration or the
    // counts no longer fit the edges in use.
    mark(edge, false);
    mark((edge + static_cast<std::int32_t>(m_encoderSize) - 1) % static_cast<std::int32_t>(m_encoderSize), false);
}

void CWindowEncoderManager::mark(std::int32_t position, bool on)
{
    // Neighbouring edges share a position: edge 4 marks 4 and 3, edge 5 marks 5 and 4, so position
    // 4 counts 2. The interrupt is switched on at the first mark and off when the last one goes,
    // so releasing edge 5 leaves position 4 enabled for edge 4.
    std::int32_t& count = m_markCounts[static_cast<std::size_t>(position)];
    count += on ? 1 : -1;
    if (m_machinePosition == nullptr) return;
    if (on && count == 1) m_machinePosition->enablePositionInterrupt(position);
    if (!on && count == 0) m_machinePosition->disablePositionInterrupt(position);
}

void CWindowEncoderManager::noteDeviation(std::int32_t position)
{
    std::int32_t now = position;
    if (!getPosition(now)) return;
    const std::int32_t deviation = now - position;
    if (deviation > m_maxDeviation) m_maxDeviation = deviation;
    if (traceChannel().isEnabled(TCSI::Level::Info)) {
        windowEncoderTrace(TCSI::Level::Info, "Maximale Fensterabweichung: ", m_maxDeviation);
        // Cleared once traced; while the Info level is off, the maximum keeps building up over the
        // calls.
        m_maxDeviation = 0;
    }
}

void CWindowEncoderManager::forget(CWindowCB* callback)
{
    // The manager does not record which windows hold a callback, so it asks all of them.
    for (auto& [name, window] : m_windows) window->unregisterAll(callback);
}

void CWindowEncoderManager::onPositionReached(std::int32_t position, bool forward)
{
    // The edge becomes an index into the nodes, so a position outside the encoder is dropped.
    // Testing for size 0 also keeps the remainder below from dividing by zero.
    if (m_encoderSize == 0 || position < 0 || static_cast<std::uint32_t>(position) >= m_encoderSize) return;
    // With 10 positions, arriving at 4 gives edge 4 forward and edge 5 backward; arriving backward
    // at 9 wraps to edge 0.
    const auto edge = forward ? static_cast<std::uint32_t>(position) : (static_cast<std::uint32_t>(position) + 1u) % m_encoderSize;
    sendEdge(static_cast<std::int32_t>(edge), forward);
}

void CWindowEncoderManager::onInterrupt()
{
    std::int32_t position = 0;
    if (m_encoderSize == 0 || !getPosition(position) || position < 0) return;
    const bool forward = isForward();
    // Unlike onPositionReached, this wraps a position beyond the encoder instead of dropping it:
    // with 10 positions, 12 becomes 2, which gives edge 2 forward or edge 3 backward.
    const std::uint32_t at = static_cast<std::uint32_t>(position) % m_encoderSize;
    sendEdge(static_cast<std::int32_t>(forward ? at : (at + 1u) % m_encoderSize), forward);
}

void CWindowEncoderManager::sendEdge(std::int32_t edge, bool forward)
{
    CEncoder2Window& node = *m_nodes[static_cast<std::size_t>(edge)];
    // Marks come in pairs, so a reported position can lead to an edge that was not registered:
    // with only edge 4 registered, arriving forward at 3 gives edge 3. A node that is not armed
    // ends the path here.
    if (!node.isArmed()) return;
    // Set before the node sends its event, so the output rises ahead of the work the event causes.
    if (m_probe != nullptr && forward && edge == m_probeStartEdge) m_probe->setValue(1);
    node.sendEvent(forward);
}

void CWindowEncoderManager::forgetMinTimeCB()
{
    // Clearing the member covers windows that create makes later; the loop covers those already in
    // the map.
    m_minTimeCB = nullptr;
    for (const auto& [name, window] : m_windows) window->forgetMinTimeCB();
}

}  // namespace UMS
