/*
 * Runs the emulator as a statechart on its own thread. Start-up loads the namespace, falling back
 * to the built-in one, and registers the IIC device; the first item announcement then requests the
 * initialized state, whose entry makes the ticker. The public requests only queue events, but
 * startup and shutdown also block until the emulator's thread has handled theirs, so calling them
 * on that thread would wait forever. Shut-down removes the parts in order and leaves the last
 * signal to the destructor.
 */
#include "emulator/PFE/CPlatformEmulator.h"

#include <string>

#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CSimIIcDevice.h"
#include "emulator/PFE/CTickDemand.h"
#include "emulator/PFE/PFEEvents.h"
#include "emulator/PFE/TraceChannel.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/CCompletion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "persistence/PLA/CClassCatalog.h"

namespace PFE {

// The shipped namespace, compiled in (made from data/ExpressionNamespace1.xml at build time).
extern const char* const kBuiltInNamespace;

namespace {

// Ends the emulator on its own thread; the completion is signalled when its parts are gone.
struct evPFEShutdown : OXF::OMEventOf<29805> {
    explicit evPFEShutdown(UTIL::CCompletion& done) : done(done) {}
    UTIL::CCompletion& done;
};


}  // namespace

// Waits for the first item description, then asks its emulator for the state initialized.
class CPlatformEmulator::CMsgReceiver : public PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver {
public:
    explicit CMsgReceiver(CPlatformEmulator& emulator) : m_emulator(&emulator) {}
    void detach() { m_emulator = nullptr; }

    using CMsgPFEItemInitializedReceiver::receive;
    void receive(const std::string&, std::uint32_t, bool, const std::string&, double, double) override
    {
        // One announcement is enough: a further request would find no row in the chart once
        // initialized is reached.
        unsubscribe();
        QEL_ASSERT(m_emulator != nullptr);
        m_emulator->requestInitialized();
    }

private:
    CPlatformEmulator* m_emulator;
};

// The statechart as its rows: the start-up neither leaves nor enters a state, and nothing
// leaves initialized; the shut-down, taken in every state, ends the emulator.
struct CPlatformEmulator::CChart : OXF::OMChartOf<CPlatformEmulator, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kRunning,     kRoot},
        {kIdle,        kRunning},
        {kInitialized, kRunning},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state     entry            exit
        {kInitialized, &S::makeTicker,  &S::deleteTicker},
    };
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger                      guard  actions          target
        {kRoot,    evPFEShutdown::eventId,      {},    &S::tearDown,    OXF::OMStay},
        {kRunning, evPFEStartup::eventId,       {},    &S::initialize,  OXF::OMStay},
        {kIdle,    evPFEDoInitialize::eventId,  {},    {},              kInitialized},
    };
};

CPlatformEmulator::CPlatformEmulator(OXF::OMThread* thread)
    : OMTableReactive(thread), m_startupFlag(OXF::getOSFactory()->createEventFlag())
{
    makeChart(CChart::table());
}

CPlatformEmulator::~CPlatformEmulator()
{
    delete m_startupFlag;
    // m_shutDown is null unless tearDown has run, so a deletion without a shut-down signals
    // nobody. The signal stands last because the completion lives on the stack of the thread
    // waiting in shutdown.
    if (m_shutDown) m_shutDown->signal();
}

void CPlatformEmulator::startup()
{
    auto* event = new evPFEStartup;
    // A refused event never reaches initialize, the only place that signals the flag, so waiting
    // for it would not end.
    if (!send(event)) {
        dropRefused(event, "start-up");
        return;
    }
    m_startupFlag->wait(OXF::OMOSEventFlag::waitForever);
}

void CPlatformEmulator::initializeItems(SYMI::CConfirmationTokenPtr token)
{
    // Without a namespace nothing is initialized, and the token passed in is simply released on
    // return.
    if (m_namespace) m_namespace->initializeItems(token);
}

bool CPlatformEmulator::requestInitialized()
{
    auto* event = new evPFEDoInitialize;
    if (send(event)) return true;
    dropRefused(event, "initialise request");
    return false;
}

void CPlatformEmulator::shutdown()
{
    // The event carries only a reference to this local object. It stays valid because the wait
    // below lasts until the destructor of the emulator signals it.
    UTIL::CCompletion done;
    auto* event = new evPFEShutdown(done);
    if (!send(event)) {
        dropRefused(event, "shut-down");
        return;
    }
    done.wait();
}

bool CPlatformEmulator::isInitialized() const
{
    return isIn(kInitialized);
}

void CPlatformEmulator::makeTicker()
{
    m_ticker = std::make_unique<CEmulatorTicker>();
}

void CPlatformEmulator::deleteTicker()
{
    m_ticker.reset();
}

void CPlatformEmulator::initialize()
{
    // Made before the namespace, so that it is in place when the first item announces itself.
    m_itemReceiver = std::make_unique<CMsgReceiver>(*this);
    QEL_ASSERT(!m_namespace);
    loadNamespace();
    QEL_ASSERT(!m_iicDevice);
    m_iicDevice = std::make_unique<CSimIIcDevice>();
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance()) {
        // When the id is taken, the device object is still kept but not registered; tearDown
        // therefore checks whose point is registered before it removes one.
        if (points->existsIOPoint(CSimIIcDevice::kPointId)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the point id '",
                      CSimIIcDevice::kPointId, "' is registered already; the emulator's device is left out");
        } else {
            points->registerIOPoint(CSimIIcDevice::kPointId, m_iicDevice.get());
        }
    }
    // Signalled whatever the outcome of the loading, since startup waits without a time limit. It
    // comes last, so the caller finds both the namespace and the device set up.
    m_startupFlag->signal();
}

void CPlatformEmulator::loadNamespace()
{
    const PLA::CClassCatalog catalogue;
    if (const PLA::IClassClass* record = catalogue.findClass("ExpressionNamespace")) {
        const std::string& path = record->getImportFileName();
        const std::size_t separator = path.rfind('\\');
        // The path is split at its last backslash: "A\B\C" gives the folder "V:\A\B" and the file
        // "C1.xml", while a plain "C" gives "V:\" and "C1.xml".
        const std::string folder = separator == std::string::npos ? "V:\\" : "V:\\" + path.substr(0, separator);
        const std::string file = (separator == std::string::npos ? path : path.substr(separator + 1)) + "1.xml";
        m_namespace = std::make_unique<CExpressionNamespace>();
        // Both steps must succeed; a namespace that loads but does not initialize is refused like
        // one that cannot be read.
        if (m_namespace->load(file, folder) && m_namespace->initialize()) {
            reportLoaded();
            return;
        }
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_namespace->getSourceName(),
                  ": the expression namespace is refused; the emulator runs on ", kFallbackSource);
        // The refused namespace is deleted before the built-in one is made, so the two do not
        // exist side by side. The trace above still needs its source name.
        m_namespace.reset();
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "no class catalogue entry \"ExpressionNamespace\": the emulator runs on ", kFallbackSource);
    }
    m_namespace = std::make_unique<CExpressionNamespace>();
    if (m_namespace->loadText(kBuiltInNamespace, kFallbackSource) && m_namespace->initialize()) {
        reportLoaded();
        return;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kFallbackSource,
              " is refused as well; the emulator runs without a namespace");
    // From here on getNamespace returns null and initializeItems does nothing, while start-up
    // itself still completes.
    m_namespace.reset();
}

void CPlatformEmulator::reportLoaded()
{
    std::int32_t points = 0;
    IOPI::IIOPointMGR* manager = IOPI::IIOPointMGR::getInstance();
    // Walks all names the manager knows until it returns an empty one, so the count includes
    // points that others have registered. The IIC device is not in it, because initialize
    // registers the device after the loading.
    for (std::string name = manager ? manager->getFirstIOPointName() : ""; !name.empty(); name = manager->getNextIOPointName()) {
        ++points;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, m_namespace->getSourceName(), ": ",
              std::int32_t(m_namespace->getExpressions().size()), " expressions loaded, ", points,
              " I/O points registered");
}

void CPlatformEmulator::tearDown()
{
    UTIL::CCompletion& done = OXF::takenEvent<evPFEShutdown>(*this).done;
    // The shut-down row stays in its state, so the exit action of initialized does not run and the
    // ticker has to go here. It goes first, so that no tick is sent while the expressions are
    // being deleted.
    m_ticker.reset();
    if (m_itemReceiver) m_itemReceiver->detach();
    m_itemReceiver.reset();
    m_namespace.reset();
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // Unregisters the id only if it still stands for this very device. If another point held the
    // id at start-up, that point must remain registered.
    if (m_iicDevice && points != nullptr && points->existsIOPoint(CSimIIcDevice::kPointId) &&
        points->getIOPoint(CSimIIcDevice::kPointId) == m_iicDevice.get()) {
        points->unregisterIOPoint(CSimIIcDevice::kPointId);
    }
    // Deleted only after the unregistering, so the manager is not left with a pointer to a deleted
    // device.
    m_iicDevice.reset();
    // Signalled by the destructor: the caller may end this thread as soon as it returns.
    m_shutDown = &done;
    setShouldTerminate();
}

}  // namespace PFE
