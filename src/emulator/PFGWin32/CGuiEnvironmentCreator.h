// The reactive object on the window thread that makes the operating-items window's environment:
// startup sends itself the start-up event and waits until the event has been handled, so the
// environment (and with it its message receivers) belongs to the window thread.
#pragma once

#include <cstdint>
#include <future>
#include <memory>

#include "framework/OXF/OMReactive.h"

namespace OXF {
class OMOSEventFlag;
}

namespace PFGWin32 {

class CGuiEnvironment;

class CGuiEnvironmentCreator : public OXF::OMReactive {
public:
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

    // The statechart: running inside the root.
    void entryAction(int) {}
    void exitAction(int) {}
    int defaultTransition(int state);
    int takeEventIn(int state);

private:
    struct CStates;
    std::unique_ptr<CStates> m_states;
    std::unique_ptr<OXF::OMOSEventFlag> m_created;
    CGuiEnvironment* m_environment = nullptr;
    std::promise<void> m_deleted;  // set by the destructor
};

}  // namespace PFGWin32
