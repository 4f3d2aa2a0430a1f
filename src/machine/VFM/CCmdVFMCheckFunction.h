// Script command: whether a virtual function fires. "TimeoutMs" 0 answers at once whether the
// function is active by the present key states; above 0 it waits at most that long for the
// function to fire, below 0 without limit. Keys held already count only when they change.
//
//     <Element v="CCmdVFMCheckFunction"><TimeoutMs>500 </TimeoutMs><FunctionId>32 </FunctionId></Element>
//
// The command has a key-code handler of its own on its session's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/VFMI/VirtualFunctionCallbacks.h"

namespace VFM {

class CKeyCodeHandler;

class CCmdVFMCheckFunction : public CMDI::TCmd<CCmdVFMCheckFunction>, public VFMI::CVirtualFunctionCB {
    QEL_COMMAND(CCmdVFMCheckFunction);

    CCmdVFMCheckFunction();
    ~CCmdVFMCheckFunction() override;

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onTimeout() override;
    // The function fired: ends a running command successfully; whether it ran.
    bool onVirtualFunction() override;

protected:
    void doPrepare() override;
    void doTerminate() override;

private:
    void stopWaiting();

    std::int32_t m_timeoutMs = 0;
    std::int32_t m_functionId = 0;
    std::unique_ptr<CKeyCodeHandler> m_handler;
};

}  // namespace VFM
