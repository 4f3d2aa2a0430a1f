// The reactive object on the window thread that makes the operating-items window's environment:
// startup sends itself the start-up event and waits until the event has been handled, so the
// environment (and with it its message receivers) belongs to the window thread.
#pragma once

#include <cstdint>
#include <future>
#include <memory>

#include "framework/OXF/OMTableReactive.h"

namespace OXF {
class OMOSEventFlag;
}

namespace PFGWin32 {

class CGuiEnvironment;

class CGuiEnvironmentCreator : public OXF::OMTableReactive<CGuiEnvironmentCreator> {
public:
    enum State { kRoot, kRunning };

    explicit CGuiEnvironmentCreator(OXF::OMThread* thread);
    // Also deletes the environment.
    ~CGuiEnvironmentCreator() override;

    // Deletes the creator (and the environment) on its own thread, after what is queued for
    // it, at once when that thread has ended; true once it is gone (within ten seconds).
    static bool end(CGuiEnvironmentCreator* creator);

    // Returns once the environment exists.
    void startup(std::uint32_t itemsThreadId);
    // The start-up transition's action (window thread).
    void createEnvironment(std::uint32_t itemsThreadId);
    CGuiEnvironment* getEnvironment() const { return m_environment; }

private:
    struct CChart;

    // The statechart's action: the environment for the thread the event names.
    void createTakenEnvironment();

    std::unique_ptr<OXF::OMOSEventFlag> m_created;
    CGuiEnvironment* m_environment = nullptr;
    std::promise<void> m_deleted;  // set by the destructor
};

}  // namespace PFGWin32
