// The SP write of one parameter: the value text of the request (payload bytes 5 on, up to a
// zero byte) is read by the parameter's catalogue type and asked of the parameter service as a
// change request; the reply to the accessory waits for the announcement of the parameter, or
// fails after 5000 ms. A value equal to the one last announced is answered at once (not for
// strings). One watcher per accepted request sends exactly one reply.
//
// The watchers are kept in one list on the link's thread: a write of an id whose watcher is
// still open is refused without a reply; watchers that have answered are purged at the next
// write request.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace BCP {

class CBCP_SP_ChangeParam : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                            public MSGI::CMsgTimer::CMsgTimerReceiver,
                            public BCPI::CMsgBCPPackage::CMsgBCPPackageSender,
                            public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    using PackagePtr = MMU::CRcPtr<BCPI::CBCPPackage>;

    static constexpr std::uint32_t timeoutMs = 5000;

    // The SP command 1: a new watcher for the request unless one of its id is still open.
    static void request(const PackagePtr& package);
    // Purges the answered watchers; false (with a Warning, or an Error for an id outside the
    // catalogue) when an open one has the request's id.
    static bool isFree(const BCPI::CBCPPackage& request);
    // Deletes every watcher; on the link's thread, when the link ends.
    static void deleteAll();
    // Watchers in the list, answered or not.
    static std::size_t getListSize();

    // Checks and starts the change; a request that fails its checks is answered at once.
    explicit CBCP_SP_ChangeParam(PackagePtr request);
    ~CBCP_SP_ChangeParam() override;

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    // Sends the one reply; later calls do nothing.
    void finish(bool success);

    bool isDone() const { return m_done; }
    std::int32_t getId() const { return m_id; }

private:
    void start();
    bool isKnownId() const;
    // Subscribes to the id, starts the time-out and asks for the change.
    template <class Send>
    void change(Send send);

    PackagePtr m_request;
    std::int32_t m_id = 0;
    bool m_done = false;
    bool m_subscribed = false;
};

}  // namespace BCP
