// The manager interface of the display host ("UUI"): a subsystem manager on the window thread,
// registered once, that gives the window thread and the window manager in use (the one a client
// installed, else a default one that shows the kit's presentation manager as the display).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "system/SYMI/TManagerInterface.h"
#include "ui/UUII/IUUIWindowManager.h"

namespace OXF {
class OMThread;
}

namespace UUII {

class IUUIMGR : public SYMI::TManagerInterface<IUUIMGR> {
public:
    static constexpr const char* code = "UUI";

    // Title "UUIWin", the display size, and the presentation manager as display and root thing.
    class CDefaultWindowManager : public IUUIWindowManager {
    public:
        const char* getTitle() override { return "UUIWin"; }
        PegThing* getDisplayThing() override;
        PegThing* getRootThing() override;
    };

    IUUIMGR();
    ~IUUIMGR() override;

    bool runsOnWindowThread() const override { return true; }

    // The window thread.
    virtual OXF::OMThread* getWinThread() = 0;

    // The installed window manager, else the default one (made on the first call); any thread.
    IUUIWindowManager* getWindowManager();
    void setWindowManager(IUUIWindowManager* manager);

    // Registers the manager once (a failed check for null or a second one).
    static void setThreadOwner(IUUIMGR* owner) { setInstance(owner); }
    static IUUIMGR* getThreadOwner() { return getInstance(); }

private:
    std::mutex m_defaultLock;
    std::unique_ptr<CDefaultWindowManager> m_default;
    std::atomic<IUUIWindowManager*> m_windowManager{nullptr};
};

}  // namespace UUII
