#include "emulator/PFE/CPlatformEmulatorMGR.h"

#include <string>

#include "emulator/PFE/CDigitalInputPoint.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/TraceChannel.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IThreadOwner.h"
#include "framework/UTIL/CCompletion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "persistence/PLA/CClassCatalog.h"

namespace PFE {

namespace {

CPlatformEmulatorMGR* s_instance = nullptr;

IOPI::IIOPointMGR& pointManager()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    return *points;
}

// Carries a job to the emulator's thread.
struct evPFEStartup : OXF::OMEventOf<29801> {
    explicit evPFEStartup(std::function<void()> work) : job(std::move(work)) {}
    std::function<void()> job;
};

}  // namespace

class CPlatformEmulatorMGR::CThreadOwnerConfiguration : public THMI::IThreadOwner {
public:
    ~CThreadOwnerConfiguration() override { THM::CThreadMgr::instance().unregisterThreadOwner(this); }
    std::string getName() const override { return "PFE"; }
    std::uint32_t getPriority() const override { return defaultPriority; }
};

// Runs one job at a time on the emulator's thread while the caller waits. The last job ends
// the object: the framework deletes it once the job's event is done with.
class CPlatformEmulatorMGR::CEmulatorThread : public OXF::OMReactive {
public:
    explicit CEmulatorThread(OXF::OMThread* thread) : OMReactive(thread) {}

    void run(const std::function<void()>& job, bool last = false)
    {
        UTIL::CCompletion done;
        auto* event = new evPFEStartup([&] {
            job();
            if (last) setShouldTerminate();
            done.signal();
        });
        // A thread that takes no more events leaves the job undone, not the caller waiting.
        if (!send(event)) {
            delete event;
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CPlatformEmulatorMGR: the emulator's thread takes no more jobs, one is not done");
            return;
        }
        done.wait();
    }

    int rootTakeEvent() override
    {
        static_cast<const evPFEStartup*>(getCurrentEvent())->job();
        return OXF::IOxfReactive::eventConsumed;
    }
};

void CPlatformEmulatorMGR::create()
{
    QEL_ASSERT(s_instance == nullptr);
    s_instance = new CPlatformEmulatorMGR;
}

void CPlatformEmulatorMGR::destroy()
{
    QEL_ASSERT(s_instance != nullptr);
    delete s_instance;
    s_instance = nullptr;
}

CPlatformEmulatorMGR* CPlatformEmulatorMGR::getInstance()
{
    return s_instance;
}

CPlatformEmulatorMGR::CPlatformEmulatorMGR()
{
    IOPI::IIOPointMGR& points = pointManager();
    m_digitalInputs.push_back(std::make_unique<CDigitalInputPoint>("diPowerDownDetection", "power down detection"));
    for (const auto& input : m_digitalInputs) points.registerIOPoint(input->getPointId(), input.get());
    if (!THM::CThreadMgr::exists()) return;
    m_owner = std::make_unique<CThreadOwnerConfiguration>();
    THM::CThreadMgr::instance().registerThreadOwner(m_owner.get());
    m_thread = new CEmulatorThread(m_owner->getThread());
    m_thread->run([this] { loadNamespace(); });
}

CPlatformEmulatorMGR::~CPlatformEmulatorMGR()
{
    // The expressions' receivers belong to the emulator's thread.
    if (m_thread != nullptr) m_thread->run([this] { m_namespace.reset(); }, true);
    m_thread = nullptr;
    m_owner.reset();
    IOPI::IIOPointMGR& points = pointManager();
    for (const auto& input : m_digitalInputs) points.unregisterIOPoint(input->getPointId());
}

CDigitalInputPoint* CPlatformEmulatorMGR::findDigitalInput(const char* pointId) const
{
    for (const auto& input : m_digitalInputs) {
        if (input->getPointId() == pointId) return input.get();
    }
    return nullptr;
}

void CPlatformEmulatorMGR::loadNamespace()
{
    const PLA::CClassCatalog catalogue;
    const PLA::IClassClass* record = catalogue.findClass("ExpressionNamespace");
    if (record == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "no class catalogue entry \"ExpressionNamespace\": the emulator runs without its namespace");
        return;
    }
    const std::string& path = record->getImportFileName();
    const std::size_t separator = path.rfind('\\');
    const std::string folder = separator == std::string::npos ? "V:\\" : "V:\\" + path.substr(0, separator);
    const std::string file = (separator == std::string::npos ? path : path.substr(separator + 1)) + "1.xml";
    m_namespace = std::make_unique<CExpressionNamespace>();
    if (m_namespace->load(file, folder) && m_namespace->initialize()) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_namespace->getSourceName(),
              ": the expression namespace is refused; the emulator runs without it");
    m_namespace.reset();
}

void CPlatformEmulatorMGR::initializeItems(SYMI::CConfirmationTokenPtr token)
{
    if (m_namespace) m_namespace->initializeItems(token);
}

}  // namespace PFE
