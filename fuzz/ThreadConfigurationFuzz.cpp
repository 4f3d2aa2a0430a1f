// libFuzzer target of the thread configuration beyond its XML: any text as "ThreadOwnerData.xml"
// is read by the thread manager as the program starts it, and owners of the shipped names (and
// one the file may lack) are given their threads from what it says: priority, stack size, event
// queue, shared or not. Every owner gets a started thread whose name and priority the manager
// answers, the report of missing owners and the thread table are made, and the owners leave
// their threads before the manager and the framework go for the next input.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CThreadConfigurationFile.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IThreadOwner.h"
#include "platform/SteppedTickSource.h"
#include "platform/TickSource.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"

namespace {

class Owner : public THMI::IThreadOwner {
public:
    explicit Owner(std::string name) : m_name(std::move(name)) {}
    std::string getName() const override { return m_name; }
    std::uint32_t getPriority() const override { return 20; }
    bool isShareable() const override { return true; }

private:
    std::string m_name;
};

const char* const kOwners[] = {"BCP", "TCS", "SYM", "EXM", "PFE", "UMS", "FUZZ"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::dataRoot();
    fuzzing::writeFile("ThreadOwnerData.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    static host::SteppedTickSource* ticks = new host::SteppedTickSource;
    host::setTickSource(ticks);
    fuzzing::check(OXF::init(10, 100, true));
    {
        MAIN::CThreadConfigurationFile file;
        THM::CThreadMgr::create(&file);
        THM::CThreadMgr& manager = THM::CThreadMgr::instance();
        std::vector<std::unique_ptr<Owner>> owners;
        for (const char* name : kOwners) {
            owners.push_back(std::make_unique<Owner>(name));
            manager.registerThreadOwner(owners.back().get());
            OXF::OMThread* thread = owners.back()->getThread();
            fuzzing::check(thread != nullptr);
            const std::uint32_t id = thread->getOSThreadId();
            fuzzing::check(manager.findThread(id) == thread && manager.getThreadName(id).find(name) != std::string::npos);
            manager.getPriority(id);
        }
        std::string report;
        manager.reportMissingConfiguration(report);
        std::string table;
        {
            SERI::CBinaryBufferWriter writer(table);
            manager.writeThreadTable(writer);
            writer.flush();
        }
        for (auto& owner : owners) manager.unregisterThreadOwner(owner.get());
        THM::CThreadMgr::destroy();
    }
    OXF::cleanup();
    host::setTickSource(nullptr);
    OXF::setShuttingDown(false);
    fuzzing::clearDataRoot();
    return 0;
}
