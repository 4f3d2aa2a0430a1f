// The subsystem manager of an input package whose objects are listening bus clients
// (TListeningBusClient.h): it makes them on its own thread when the subsystem is created, needs
// the running bus to resolve its relations, starts them at initialize (a client that cannot
// start fails the step) and sends each the package's prepare-terminate and terminate events;
// the framework deletes them after the second.
//
//     class CFooMGR : public MSBI::TListeningClientsMGR<FOOI::IFooMGR, CFoo> {
//     public:
//         CFooMGR() : TListeningClientsMGR("FOOS") {}
//         FOOI::IFoo* getFoo() override { return clients().empty() ? nullptr : clients().front(); }
//
//     private:
//         void createClients() override { addClient(new CFoo(getThread())); }
//     };
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "messaging/MSBI/TListeningBusClient.h"
#include "system/SYMI/CConfirmationToken.h"

namespace MSBI {

template <class Interface, class Client>
class TListeningClientsMGR : public Interface {
public:
    static constexpr std::uint32_t defaultPriority = 11;

    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return false; }

    void doCreateSubSystem() override { createClients(); }
    bool doResolveRelations() override { return isBusRunning(); }
    bool doReadConfiguration() override { return true; }
    void doInitialize(SYMI::CConfirmationTokenPtr token) override
    {
        for (Client* client : m_clients) {
            if (!client->startBehavior()) token->fail();
        }
    }
    void doPrepareTerminate(SYMI::CConfirmationTokenPtr) override
    {
        for (Client* client : m_clients) client->sendOrFail(new typename Client::PrepareTerminateEvent);
    }
    void doTerminate() override
    {
        for (Client* client : m_clients) client->sendOrFail(new typename Client::TerminateEvent);
        m_clients.clear();
    }

protected:
    // The name the subsystem's traces carry.
    explicit TListeningClientsMGR(std::string name) { this->setSubSystemInfo(std::move(name), 1, 2, 3); }

    // Makes the clients with addClient, on the manager's thread.
    virtual void createClients() = 0;
    void addClient(Client* client) { m_clients.push_back(client); }
    // Until terminate.
    const std::vector<Client*>& clients() const { return m_clients; }

private:
    std::vector<Client*> m_clients;
};

}  // namespace MSBI
