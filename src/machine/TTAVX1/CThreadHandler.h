// The thread handler of the thread tension: it loads the stored parameter set of the sewing
// thread in use ("TTA_THREAD_" and the thread's name) and announces every parameter of it. The
// calibrate step loads the thread QEL_TTA_CURRENT_THREAD names; a change request of that
// parameter loads the named thread and, when its set is stored, announces the new name. The
// handler serves those requests alone: as a callback of the public set "TTA", which holds the
// parameter so that it is announced at start, it keeps the set from applying them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PARI {
class CParamSetPacker;
}

namespace TTAVX1 {

class CThreadHandler : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                       public PARI::CPublicParamSetPacker::CPublicParamSetPackerCB {
public:
    static constexpr const char* kPrefix = "TTA_THREAD_";
    static constexpr std::int32_t kCurrentThread = 502;  // QEL_TTA_CURRENT_THREAD

    // On the thread-tension thread.
    CThreadHandler();
    ~CThreadHandler() override;

    // Loads and announces the thread's set; whether it was stored.
    bool loadThread(const std::string& name);
    // The calibrate step: the thread QEL_TTA_CURRENT_THREAD names (a Warning and none when it
    // was never announced); the token copy is released on return.
    void loadCurrentThread(SYMI::CConfirmationTokenPtr token);

    void receive(const PARI::CMsgPARChangeParameter& request) override;
    // Requests of QEL_TTA_CURRENT_THREAD are not for the set.
    MMU::CRcPtr<PARI::CParameter> filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request) override;

    // The set loaded last, or null.
    PARI::CParamSetPacker* getThreadSet() const { return m_packer.get(); }

private:
    std::unique_ptr<PARI::CParamSetPacker> m_packer;
};

}  // namespace TTAVX1
