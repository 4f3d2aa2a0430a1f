// Key input control: turns the simulated key presses and releases of the application bus into
// the machine's key-state messages (CMsgKICKeyStateChanged), one for each, nothing filtered.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "interfaces/KICI/IKeyInputControlMGR.h"
#include "interfaces/KICI/KeyMessages.h"
#include "messaging/MSBI/TListeningBusClient.h"
#include "messaging/MSBI/TListeningClientsMGR.h"

namespace KICS {

// The event number, 15401 here and 15402 below, is part of the type, and each event has its own
// pool, defined in the source file.
struct evKICSTerminate : OXF::OMEventOf<15401> {
    QEL_DECLARE_POOL(evKICSTerminate);
};
struct evKICSPrepareTerminate : OXF::OMEventOf<15402> {
    QEL_DECLARE_POOL(evKICSPrepareTerminate);
};

// The base takes the prepare event first and the terminate event second, the reverse of their
// declaration above.
class CKeyInputControl : public MSBI::TListeningBusClient<evKICSPrepareTerminate, evKICSTerminate>,
                         public KICI::IKeyInputControl {
public:
    explicit CKeyInputControl(OXF::OMThread* thread);

    std::string getName() const override { return "KICS::CKeyInputControl"; }
    void onMsgSimKeyPressed(const MSBI::CMsgSimKeyPressed& key) override;
    void onMsgSimKeyReleased(const MSBI::CMsgSimKeyReleased& key) override;

private:
    KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender m_sender;
};

// Creates its single client in createClients and gives it the manager's own thread.
class CKeyInputControlMGR : public MSBI::TListeningClientsMGR<KICI::IKeyInputControlMGR, CKeyInputControl> {
public:
    CKeyInputControlMGR() : TListeningClientsMGR("KICS") {}

    // Null as long as the client list is empty, so callers must check the result. The front entry
    // is enough because createClients adds just one client.
    KICI::IKeyInputControl* getKeyInputControl() override { return clients().empty() ? nullptr : clients().front(); }

private:
    void createClients() override { addClient(new CKeyInputControl(getThread())); }
};

}  // namespace KICS
