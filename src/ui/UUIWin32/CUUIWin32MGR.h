// The display host's subsystem manager ("UUI", the last manager made), on the window thread:
// in the initialise step it makes the host window adapter and hands it to the window thread,
// which confirms the step once the window is open; the terminate step closes the window. The
// host's stand-in for the machine's audio output driver lives from initialise to terminate.
#pragma once

#include <memory>

#include "ui/UUII/IUUIMGR.h"

namespace UUIWin32 {

class CAudioOutputDriver;

class CUUIWin32MGR : public UUII::IUUIMGR {
public:
    static constexpr std::uint32_t defaultPriority = 29;

    CUUIWin32MGR();
    ~CUUIWin32MGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return true; }
    // The window thread of the installed holder.
    OXF::OMThread* getWinThread() override;

    void doCreateSubSystem() override {}
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    // The host's audio output, from the initialise step to the terminate step.
    CAudioOutputDriver* getAudioOutputDriver() const { return m_audio.get(); }

private:
    std::unique_ptr<CAudioOutputDriver> m_audio;
};

}  // namespace UUIWin32
