// The holder of the window thread that the program entry installs before any subsystem
// manager exists: it makes the window thread when the thread manager first asks for it, and
// ends it once at shut-down (it answers null from then on).
#pragma once

#include <atomic>

#include "framework/THMI/IWinThread.h"

namespace UUII {

class CUUIWinThreadHolder : public THMI::IWinThread {
public:
    OXF::OMThread* getWindowThread() override;
    void endWindowThread() override;

private:
    std::atomic<bool> m_ended{false};
};

}  // namespace UUII
