// The before-start confirmation of the main drive: right before a start the drive asks every
// connected party (CMsgUMSImmediatelyBeforeStart); the manager here counts their answers and
// sends CMsgUMSImmediatelyBeforeStartOk once all have confirmed, or
// CMsgUMSImmediatelyBeforeStartFailed at the first denial. A request with no connected party
// is confirmed at once. Only the request that is outstanding is answered: a confirmation or
// denial with no request open sends nothing, and a party that leaves while it is awaited is
// taken as no longer in the way.
//
//     class CLoader : public UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver {
//         void receive(const UMSI::CMsgUMSImmediatelyBeforeStart&) override { ... confirm(); }
//     };
//     loader.connect();   // from now on each start waits for this party
#pragma once

#include <vector>

#include "messaging/MSGI/MessageClass.h"

namespace UMSI {

class CMsgUMSImmediatelyBeforeStart : public MSGI::TMessage<CMsgUMSImmediatelyBeforeStart> {
    QEL_MESSAGE_CLASS(CMsgUMSImmediatelyBeforeStart);

public:
    class CMsgUMSImmediatelyBeforeStartReceiver;
    using CMsgUMSImmediatelyBeforeStartSender = MSGI::TMsgSender<CMsgUMSImmediatelyBeforeStart>;

    // Marks every connected party awaited (or confirms at once without one), then delivers.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
};

class CMsgUMSImmediatelyBeforeStartOk : public MSGI::TMessage<CMsgUMSImmediatelyBeforeStartOk> {
    QEL_MESSAGE(CMsgUMSImmediatelyBeforeStartOk);
};

class CMsgUMSImmediatelyBeforeStartFailed : public MSGI::TMessage<CMsgUMSImmediatelyBeforeStartFailed> {
    QEL_MESSAGE(CMsgUMSImmediatelyBeforeStartFailed);
};

// A party of the confirmation: idle (not subscribed) until connect, until disconnect.
class CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver
    : public MSGI::TMsgReceiver<CMsgUMSImmediatelyBeforeStart> {
public:
    // Leaves the channel and the manager.
    ~CMsgUMSImmediatelyBeforeStartReceiver() override;
    void leave() override { disconnect(); }

    // Subscribes and joins the manager (once).
    void connect();
    // Leaves both; an awaited answer is no longer awaited.
    void disconnect();
    void confirm();
    void deny();

protected:
    CMsgUMSImmediatelyBeforeStartReceiver();
};

// The counting of the answers; everything under the lock of the request's channel.
class CImmediatelyBeforeStartManager : public CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkSender,
                                       public CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedSender {
public:
    using Party = CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver;

    static void addReceiver(Party& party);
    static void removeReceiver(Party& party);
    static void requestConfirmations();
    static void confirm(Party& party);
    static void deny(Party& party);
    // Whether a request waits for its answer.
    static bool isRequestOutstanding();

private:
    struct Entry {
        bool pending;
        Party* party;
    };

    static CImmediatelyBeforeStartManager& instance();
    void answerIfDecided();
    void trace(const char* text, Party& party);

    std::vector<Entry> m_entries;
    bool m_outstanding = false;
};

}  // namespace UMSI
